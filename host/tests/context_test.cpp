#include "lib/context.h"

#include <gtest/gtest.h>

namespace tsr {
namespace {

TEST(AppContext, BuiltInConfiguration) {
    AppContext context = app_context(AssetTable{});
    const Configuration& config = context.configuration;
    EXPECT_EQ(config.product.product_name, "Tessaryn");
    EXPECT_EQ(config.product.version, "1.0.15");
    EXPECT_EQ(config.product.identifier, "com.fernwaldstudio.tessaryn");
    ASSERT_EQ(config.windows.size(), 1u);
    const WindowSettings& main = config.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.title, "Tessaryn");
    EXPECT_EQ(main.inner_size.width, 1400);
    EXPECT_EQ(main.inner_size.height, 900);
    EXPECT_EQ(main.min_size.width, 1000);
    EXPECT_EQ(main.min_size.height, 660);
    EXPECT_TRUE(main.create_at_start && main.resizable && main.maximizable && main.visible);
    EXPECT_FALSE(main.drag_drop_handling || main.zoom_hotkeys || main.incognito);
    EXPECT_EQ(config.security.csp,
              "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; worker-src 'self' "
              "blob:; font-src 'self' data:; script-src 'self' 'wasm-unsafe-eval'");
    EXPECT_TRUE(config.update_origin.starts_with("https://")) << config.update_origin;
    EXPECT_EQ(context.window_icon.rgba.size(), 4096u);
    EXPECT_EQ(context.package.version.major, 1);
    EXPECT_EQ(context.package.version.minor, 0);
    EXPECT_EQ(context.package.version.patch, 15);
    EXPECT_EQ(context.package.internal_name, "hemforge");
}

TEST(AppContext, SemanticVersionParsing) {
    SemanticVersion v = parse_semantic_version("2.10.3-beta.1+build7");
    EXPECT_EQ(v.major, 2);
    EXPECT_EQ(v.minor, 10);
    EXPECT_EQ(v.patch, 3);
    EXPECT_EQ(v.pre_release, "beta.1");
    EXPECT_EQ(v.build, "build7");
    for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.x.0", "1..0"})
        EXPECT_THROW(parse_semantic_version(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace tsr
