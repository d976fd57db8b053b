/*
 * Pins down who may call which framework operation. The first two tests use the program's real
 * table, checking its contents and then the decisions made from it; the third builds a small table
 * by hand for cases the real one lacks, such as remote grants and denied keys. The last covers the
 * pattern matcher on its own. Each test makes its own table, so they share no state and can run in
 * any order.
 */
#include "lib/grants.h"

#include <gtest/gtest.h>

#include "framework/access.h"

namespace tsr {
namespace {

using fw::RequestOrigin;
using fw::RequestSource;

// Any change to the granted keys has to be repeated here, in the total and in the count of its
// area.
TEST(Grants, TheTableHoldsTheGrantedKeysWithOneLocalGrantEach) {
    fw::CommandGrantTable table = command_grant_table();
    // Equals the sum of the areas below: 8 + 4 + 5 + 22 + 2 + 8 + 1 + 12 + 5 + 30 = 97.
    EXPECT_EQ(table.allowed.size(), 97u);
    EXPECT_TRUE(table.denied.empty());
    EXPECT_TRUE(table.command_scopes.empty());
    EXPECT_FALSE(table.own_commands_granted);
    std::map<std::string, int> per_area;
    for (const auto& [key, grants] : table.allowed) {
        // Must stop the test on failure, because the next line cuts off seven characters on the
        // strength of this prefix.
        ASSERT_TRUE(key.starts_with("plugin:")) << key;
        // Takes the area between the prefix and the bar: in "plugin:window|title" the bar is at
        // 13, so 13 - 7 = 6 characters give "window".
        ++per_area[key.substr(7, key.find('|') - 7)];
        // Stops before grants[0] is read from an empty list.
        ASSERT_EQ(grants.size(), 1u) << key;
        EXPECT_EQ(grants[0].context.kind, fw::GrantContext::Kind::Local);
        // Compared as a list, so the order counts as well as the names.
        EXPECT_EQ(grants[0].windows, (std::vector<std::string>{"help", "main"}));
        EXPECT_TRUE(grants[0].webviews.empty());
        // No grant points to a scope of its own, which agrees with the empty command_scopes above.
        EXPECT_FALSE(grants[0].scope_id);
    }
    EXPECT_EQ(per_area, (std::map<std::string, int>{{"app", 8}, {"event", 4}, {"image", 5}, {"menu", 22},
                                                    {"opener", 2}, {"path", 8}, {"resources", 1}, {"tray", 12},
                                                    {"webview", 5}, {"window", 30}}));
    ASSERT_EQ(table.global_scopes.size(), 1u);
    const fw::GrantScope& opener = table.global_scopes.at("opener");
    // Dumping to text compares the number, order and content of the entries in one go.
    EXPECT_EQ(nlohmann::json(opener.allow).dump(),
              R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])");
    EXPECT_TRUE(opener.deny.empty());
}

// Each row gives a key, the calling window, the origin and the expected decision. Labels and keys
// must match exactly: "Main", "main2" and a key with a trailing space are refused.
TEST(Grants, AccessCheck) {
    const fw::CommandGrantTable table = command_grant_table();
    const RequestOrigin local = RequestOrigin::own_interface();
    const RequestOrigin remote = RequestOrigin::remote("https://example.com/page");
    struct Case {
        const char* key;
        const char* window;
        RequestOrigin origin;
        bool admitted;
    } cases[] = {
        // Granted operations, from the two granted windows only.
        {"plugin:window|set_focus", "main", local, true},
        {"plugin:window|set_focus", "help", local, true},
        {"plugin:window|set_theme", "help", local, true},
        {"plugin:webview|create_webview_window", "main", local, true},
        {"plugin:opener|open_url", "main", local, true},
        {"plugin:event|listen", "main", local, true},
        {"plugin:window|set_focus", "settings", local, false},
        {"plugin:window|set_focus", "Main", local, false},
        {"plugin:window|set_focus", "main2", local, false},
        {"plugin:window|set_focus", "", local, false},
        // Not granted: changing window and web-view operations, open_path,
        // the host's own dialog and log plug-ins, the tablet builds' plug-ins.
        {"plugin:window|close", "main", local, false},
        {"plugin:window|set_size", "main", local, false},
        {"plugin:webview|create_webview", "main", local, false},
        {"plugin:opener|open_path", "main", local, false},
        {"plugin:dialog|open", "main", local, false},
        {"plugin:log|log", "main", local, false},
        {"plugin:android|call", "main", local, false},
        // One byte off a granted key.
        {"plugin:Window|set_focus", "main", local, false},
        {"plugin:window|set_focus ", "main", local, false},
        {"plugin:window|", "main", local, false},
        {"plugin:", "main", local, false},
        // Another page gets nothing, framework operation or program command.
        {"plugin:window|set_focus", "main", remote, false},
        {"opened_files", "main", remote, false},
        // The program's own commands skip the table, from any window.
        {"opened_files", "main", local, true},
        {"opened_files", "some-other-window", local, true},
        {"no_such_command", "main", local, true},
        {"plugin", "main", local, true},
        {"plugin|window", "main", local, true},
        {"plugi", "main", local, true},
        {"", "main", local, true},
    };
    for (const auto& c : cases) {
        // The window label also serves as the web view label, so the rows vary only one name.
        auto decision = fw::check_command_access(table, c.key, RequestSource{c.window, c.window, c.origin});
        EXPECT_EQ(decision.admitted, c.admitted) << c.key << " from " << c.window << (c.origin.local ? "" : " (remote)");
        // Program commands are admitted without a table entry, so the grant count is checked for
        // framework keys only. It is one because the table has one grant for each key.
        if (decision.admitted && fw::is_framework_key(c.key)) EXPECT_EQ(decision.grants.size(), 1u) << c.key;
    }
}

TEST(Grants, WebViewPatternsRemoteGrantsAndDeniedKeys) {
    fw::CommandGrantTable table;
    fw::CommandGrant by_view;
    // Names no window, so it can match only through the web view's label.
    by_view.webviews = {"panel-*"};
    fw::CommandGrant remote;
    remote.context = {fw::GrantContext::Kind::Remote, "https://docs.example.com/*"};
    remote.windows = {"*"};
    table.allowed["plugin:window|title"] = {by_view, remote};
    table.allowed["plugin:window|theme"] = {by_view};
    // The same grant both allows and denies this key, which lets the check below show that denial
    // wins.
    table.denied["plugin:window|theme"] = {by_view};

    // The window is fixed as "main"; only the key, web view and origin vary.
    auto check = [&](const char* key, const char* webview, RequestOrigin origin) {
        return fw::check_command_access(table, key, RequestSource{"main", webview, std::move(origin)}).admitted;
    };
    EXPECT_TRUE(check("plugin:window|title", "panel-left", RequestOrigin::own_interface()));
    // Neither grant fits: "main" is outside "panel-*", and the remote grant does not serve a local
    // request although its window pattern is a star.
    EXPECT_FALSE(check("plugin:window|title", "main", RequestOrigin::own_interface()));
    EXPECT_TRUE(check("plugin:window|title", "main", RequestOrigin::remote("https://docs.example.com/a/b")));
    // The slash before the star closes the host name, so a longer host that merely starts with the
    // same text does not match.
    EXPECT_FALSE(check("plugin:window|title", "main", RequestOrigin::remote("https://docs.example.com.evil/")));
    EXPECT_FALSE(check("plugin:window|theme", "panel-left", RequestOrigin::own_interface()));
    EXPECT_EQ(fw::refusal_text("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
}

// A star matches any run of characters, including none and including slashes; other characters
// match exactly, with case. In the last row the text has no b, so the match must fail, and a
// matcher that tried every way to split the text among the stars would take very long.
TEST(Grants, GlobPatterns) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"main", "main", true},       {"main", "mainx", false},       {"main", "Main", false},
        {"*", "", true},              {"https://*", "https://a/b/c", true}, {"https://*", "HTTPS://a", false},
        {"https://*", "https:/", false}, {"a*b*c", "aXbYc", true},    {"a*b*c", "aXbY", false},
        {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fw::glob_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

}  // namespace
}  // namespace tsr
