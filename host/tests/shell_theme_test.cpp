// The theme of the page's inline shell: resolved from the saved choice or
// the desktop's, kept across starts, and carried by the served page itself,
// so its first frame already has the page's colours.
#include "framework/shell_theme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "documents/testing/folder_test.h"
#include "framework/assets.h"
#include "lib/context.h"
#include "lib/embedded_assets.h"

namespace tsr::fw {
namespace {

class ShellThemeTest : public documents::testing::FolderTest {};

TEST(ShellTheme, TheSavedChoiceWinsOverTheDesktopAndSystemFollowsIt) {
    struct Case {
        std::optional<std::string> saved;
        bool desktop_dark;
        const char* resolved;
    };
    for (const Case& c : {Case{std::nullopt, false, "light"}, Case{std::nullopt, true, "dark"},
                          Case{"light", true, "light"}, Case{"dark", false, "dark"}}) {
        EXPECT_EQ(resolve_shell_theme(c.saved, c.desktop_dark), c.resolved)
            << c.saved.value_or("system") << " " << c.desktop_dark;
    }
}

TEST_F(ShellThemeTest, TheChoiceIsKeptForTheNextStartAndAnythingElseReadsAsSystem) {
    const auto file = m_dir / "state" / kWindowThemeFile;
    EXPECT_EQ(read_saved_theme(file), std::nullopt);  // the first start
    save_theme(file, "light");
    EXPECT_EQ(read_saved_theme(file), "light");
    save_theme(file, std::nullopt);
    EXPECT_EQ(read_saved_theme(file), std::nullopt);
    std::ofstream(file) << "sepia\n";
    EXPECT_EQ(read_saved_theme(file), std::nullopt);
}

TEST(ShellTheme, TheServedShellCarriesTheResolvedThemeAndPaintsItBeforeAnyScript) {
    const AssetTable table = embedded_asset_table();
    for (const char* theme : {"light", "dark"}) {
        const ServedResponse page = serve_interface_request(table, kContentSecurityPolicy, {"/", "tsr://localhost", theme});
        ASSERT_EQ(page.status, 200);
        const std::string text(page.body.begin(), page.body.end());
        EXPECT_NE(text.find(std::string("<html data-theme=\"") + theme + "\""), std::string::npos) << text.substr(0, 200);
        // The inline style, which applies before any script or sheet, has the light colours.
        EXPECT_TRUE(std::regex_search(text, std::regex(R"(html\[data-theme=['"]?light['"]?\] body\s*\{[^}]*#f7f8fa)")));
    }
    // Without a theme (the test host) the page goes out as it was built.
    const ServedResponse plain = serve_interface_request(table, kContentSecurityPolicy, {"/", "tsr://localhost"});
    EXPECT_EQ(std::string(plain.body.begin(), plain.body.end()).find("<html data-theme"), std::string::npos);
    EXPECT_EQ(with_shell_theme("<p>no root</p>", "light"), "<p>no root</p>");
}

}  // namespace
}  // namespace tsr::fw
