// What only tests load stays out of the program: the test bundle's pages,
// scenarios and hook are served by the test programs alone, and the program
// has no page-test hook for TESSARYN_PAGE_TEST to reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "lib/context.h"
#include "lib/embedded_assets.h"
#include "lib/startup.h"
#include "testhost/page_test_plugin.h"
#include "testhost/test_page_assets.h"
#include "fake_runtime.h"

namespace tsr {
namespace {

namespace fs = std::filesystem;

// The test bundle's files by key, its manifest left out as the embedding leaves it.
std::set<std::string> test_bundle_keys() {
    std::set<std::string> keys;
    const fs::path dist = TSR_UI_TEST_DIST;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        std::string rel = fs::relative(entry.path(), dist).generic_string();
        if (entry.is_regular_file() && !rel.starts_with(".vite/")) keys.insert("/" + rel);
    }
    return keys;
}

std::set<std::string> keys_of(const fw::AssetTable& table) {
    std::set<std::string> keys;
    for (const auto& row : table.rows) keys.insert(row.key);
    return keys;
}

TEST(TestBundle, TheProgramEmbedsNoPageOrChunkOfTheTestBundle) {
    const std::set<std::string> program = keys_of(embedded_asset_table());
    const std::set<std::string> tests = test_bundle_keys();
    ASSERT_TRUE(tests.count("/preview-harness.html"));
    for (const std::string& key : tests) {
        // Both have an index page: the test bundle's loads the hook beside the window's entry.
        if (key == "/index.html") continue;
        EXPECT_FALSE(program.count(key)) << key;
    }
    for (const std::string& key : program) {
        EXPECT_TRUE(!key.ends_with(".html") || key == "/index.html") << key;
        EXPECT_FALSE(key.find("page-test") != std::string::npos || key.find("scenarios") != std::string::npos) << key;
    }
}

TEST(TestBundle, TheTestProgramsServeTheProgramWithTheTestBundleOverIt) {
    const fw::AssetTable program = embedded_asset_table();
    const fw::AssetTable bundle = test_bundle_asset_table();
    const fw::AssetTable served = testhost::test_page_assets();
    std::set<std::string> expected = keys_of(program);
    for (const std::string& key : test_bundle_keys()) expected.insert(key);
    EXPECT_EQ(keys_of(served), expected);
    EXPECT_TRUE(std::is_sorted(served.rows.begin(), served.rows.end(), [](const auto& a, const auto& b) { return a.key < b.key; }));

    const std::string page = [&] {
        auto bytes = fw::read_asset(served, "/index.html").value();
        return std::string(bytes.begin(), bytes.end());
    }();
    EXPECT_NE(page.find("/assets/page-test-"), std::string::npos);
    // Every script of both bundles is admitted, the hook's chunks with the window's.
    EXPECT_EQ(served.global_script_hashes.size(), program.global_script_hashes.size() + bundle.global_script_hashes.size());
    EXPECT_TRUE(served.page_hashes.count("/preview-harness.html"));
}

// A table of its own: the overlay's row wins, the others of both stay, sorted.
TEST(TestBundle, AnOverlayReplacesTheRowsItHoldsAndKeepsTheRest) {
    static const std::uint8_t a[] = {1}, b[] = {2}, c[] = {3};
    fw::AssetTable base;
    base.rows = {{"/assets/x.js", a}, {"/index.html", a}};
    base.global_script_hashes = {{"'sha256-x'", fw::CspHashKind::Script}};
    base.page_hashes["/index.html"] = {{"'sha256-base'", fw::CspHashKind::Style}};
    fw::AssetTable overlay;
    overlay.rows = {{"/harness.html", b}, {"/index.html", c}};
    overlay.global_script_hashes = {{"'sha256-y'", fw::CspHashKind::Script}};
    overlay.page_hashes["/index.html"] = {};
    const fw::AssetTable merged = testhost::overlay_assets(base, overlay);
    ASSERT_EQ(merged.rows.size(), 3u);
    EXPECT_EQ(merged.rows[0].key, "/assets/x.js");
    EXPECT_EQ(merged.rows[1].key, "/harness.html");
    EXPECT_EQ(merged.rows[2].key, "/index.html");
    EXPECT_EQ(merged.rows[2].data.data(), c);
    EXPECT_EQ(merged.global_script_hashes.size(), 2u);
    EXPECT_TRUE(merged.page_hashes.at("/index.html").empty());
}

struct ScopedVariable {
    ScopedVariable(const char* name, const char* value) : name(name) { ::setenv(name, value, 1); }
    ~ScopedVariable() { ::unsetenv(name); }
    const char* name;
};

TEST(TestBundle, TheProgramHasNoPageTestHook) {
    ScopedVariable scenario("TESSARYN_PAGE_TEST", "report");
    std::vector<std::string> names;
    for (const auto& plugin : program_plugins()) names.push_back(plugin->name());
    EXPECT_EQ(names, (std::vector<std::string>{"single-instance", "dialog", "opener"}));
}

TEST(TestBundle, ThePreviewWindowsHookHandsOnlyPlainScenarioNames) {
    struct Case {
        const char* value;  // nullptr: the variable is not set
        const char* script;  // nullptr: no script
    } cases[] = {
        {nullptr, nullptr},
        {"report", "window.__TSR_PAGE_TEST__ = \"report\";"},
        {"props-fill-dark-mode-de", "window.__TSR_PAGE_TEST__ = \"props-fill-dark-mode-de\";"},
        {"", nullptr},
        {"Report", nullptr},                              // upper case
        {"report\";alert(1);\"", nullptr},                // would leave the string
        {"abcdefghijklmnopqrstuvwxyzabcdefg", nullptr},  // 33 letters, one over
    };
    for (const auto& c : cases) {
        if (c.value) ::setenv("TESSARYN_PAGE_TEST", c.value, 1);
        fw::Builder builder;
        builder.plugin(std::make_unique<testhost::PageTestPlugin>());
        auto app = builder.build(app_context(fw::AssetTable{}), std::make_unique<testing::FakeRuntime>()).release_value();
        ::unsetenv("TESSARYN_PAGE_TEST");
        const auto& scripts = app->page_scripts();
        if (c.script) {
            EXPECT_EQ(scripts, std::vector<std::string>{c.script}) << c.value;
        } else {
            EXPECT_TRUE(scripts.empty()) << (c.value ? c.value : "(not set)");
        }
    }
}

}  // namespace
}  // namespace tsr
