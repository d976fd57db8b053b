/*
 * Checks the configuration built into the program and the rules for reading a version number. The
 * first test builds the program context from an empty asset table and compares the product,
 * window, security and package values one by one, so changing one of these means changing it here
 * too. The second gives parse_semantic_version one full version and seven malformed ones.
 */
#include "lib/context.h"

#include <gtest/gtest.h>

namespace tsr {
namespace {

TEST(AppContext, BuiltInConfiguration) {
    auto built = program_context(fw::AssetTable{});
    ASSERT_TRUE(built) << built.error().text();
    const ProgramContext& context = *built;
    const fw::Configuration& config = context.app.configuration;
    EXPECT_EQ(config.product.product_name, "Tessaryn");
    EXPECT_EQ(config.product.version, "1.0.15");
    EXPECT_EQ(config.product.identifier, "com.fernwaldstudio.tessaryn");
    ASSERT_EQ(config.windows.size(), 1u);
    const fw::WindowSettings& main = config.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.title, "Tessaryn");
    EXPECT_EQ(main.inner_size.width, 1400);
    EXPECT_EQ(main.inner_size.height, 900);
    EXPECT_EQ(main.min_size.width, 1000);
    EXPECT_EQ(main.min_size.height, 660);
    EXPECT_TRUE(main.create_at_start && main.resizable && main.maximizable && main.visible);
    EXPECT_FALSE(main.drag_drop_handling || main.zoom_hotkeys || main.incognito);
    // Compared as one string, so the order and spacing of the directives count as well as their
    // sources.
    EXPECT_EQ(config.security.csp,
              "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; worker-src 'self' "
              "blob:; font-src 'self' data:; script-src 'self' 'wasm-unsafe-eval'");
    EXPECT_TRUE(context.settings.update_origin.starts_with("https://")) << context.settings.update_origin;
    // At four bytes per RGBA pixel, 4096 bytes are 1024 pixels, for instance 32 by 32.
    EXPECT_EQ(context.app.window_icon.rgba.size(), 4096u);
    const PackageIdentity& package = context.settings.package;
    // The package holds the version as numbers, which must agree with the text "1.0.15" above.
    EXPECT_EQ(package.version.major, 1);
    EXPECT_EQ(package.version.minor, 0);
    EXPECT_EQ(package.version.patch, 15);
    EXPECT_EQ(package.internal_name, "hemforge");
}

TEST(AppContext, SemanticVersionParsing) {
    auto parsed = parse_semantic_version("2.10.3-beta.1+build7");
    ASSERT_TRUE(parsed) << parsed.error().text();
    const SemanticVersion& v = *parsed;
    EXPECT_EQ(v.major, 2);
    EXPECT_EQ(v.minor, 10);
    EXPECT_EQ(v.patch, 3);
    EXPECT_EQ(v.pre_release, "beta.1");
    EXPECT_EQ(v.build, "build7");
    // Refused are too few or too many parts, a leading zero, a letter and an empty part.
    for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.x.0", "1..0"}) {
        auto refused = parse_semantic_version(bad);
        ASSERT_FALSE(refused) << bad;
        EXPECT_EQ(refused.error().text(), std::string("not a semantic version: ") + bad);
    }
}

}  // namespace
}  // namespace tsr
