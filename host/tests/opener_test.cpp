/*
 * Checks which addresses may be handed to the system to open. The first two tests ask the scope
 * check directly, with the real table and with added entries; the others send requests and link
 * clicks through an app whose opener only records addresses. In a request the access check on the
 * key and window comes first and the scope check second, and the two refuse with different texts.
 * Comparing the recorded list at the end shows that nothing refused was opened.
 */
#include "framework/opener.h"

#include <gtest/gtest.h>

#include "lib/context.h"
#include "lib/grants.h"
#include "tests/fake_runtime.h"

namespace tsr {
namespace {

using fw::InvokeReply;

TEST(Opener, UrlScope) {
    const fw::CommandGrantTable table = command_grant_table();
    struct Case {
        const char* url;
        // The program to open the address with. Naming one is refused here even for an address
        // that is allowed without it.
        std::optional<std::string> with;
        bool allowed;
    } cases[] = {
        {"https://fernwaldstudio.example/download", std::nullopt, true},
        {"http://example.com", std::nullopt, true},
        {"mailto:support@example.com?subject=Hi", std::nullopt, true},
        {"tel:+49301234567", std::nullopt, true},
        {"https://", std::nullopt, true},
        {"HTTPS://example.com", std::nullopt, false},
        {"Mailto:a@b", std::nullopt, false},
        {"file:///etc/passwd", std::nullopt, false},
        {"javascript:alert(1)", std::nullopt, false},
        {"ftp://example.com", std::nullopt, false},
        {"https:example.com", std::nullopt, false},
        {" https://example.com", std::nullopt, false},
        {"", std::nullopt, false},
        {"https://example.com", "firefox", false},
    };
    for (const auto& c : cases) {
        // The empty list stands for the grants that admitted the request, so only the global scope
        // applies.
        auto admitted = fw::check_opener_scope(table, {}, c.url, c.with);
        EXPECT_EQ(bool(admitted), c.allowed) << c.url;
        if (!admitted)
            EXPECT_EQ(admitted.error().text(),
                      std::string("Not allowed to open url ") + c.url + (c.with ? " with " + *c.with : ""));
    }
}

TEST(Opener, DenyEntriesAndPerGrantScopes) {
    fw::CommandGrantTable table = command_grant_table();
    // The table already allows every address with this scheme, so the refusal below shows that a
    // deny entry beats an allow entry.
    table.global_scopes["opener"].deny.push_back({{"url", "https://blocked.example/*"}});
    // This scope takes effect only through a grant that carries its number. The same address is
    // allowed with the grant in the list and refused without it.
    table.command_scopes[7].allow.push_back({{"url", "ssh://*"}});
    fw::CommandGrant grant;
    grant.scope_id = 7;
    EXPECT_FALSE(fw::check_opener_scope(table, {}, "https://blocked.example/x", std::nullopt));
    EXPECT_TRUE(fw::check_opener_scope(table, {&grant}, "ssh://host", std::nullopt));
    EXPECT_FALSE(fw::check_opener_scope(table, {}, "ssh://host", std::nullopt));
}

// Puts a recorder in place of the system opener. The callback holds a pointer to this fixture, so
// the fixture must not be copied or moved while the app lives.
struct OpenerFixture {
    OpenerFixture() {
        fw::SystemOpener system{[this](const std::string& url) {
                                    opened.push_back(url);
                                    return fw::Result<void>();
                                },
                                [](const std::vector<std::string>&) { return fw::Result<void>(); }};
        auto r = std::make_unique<testing::FakeRuntime>();
        fw::Builder builder;
        builder.plugin(std::make_unique<fw::OpenerPlugin>(fw::LinkClicks::Handled, system));
        app = builder.build(app_context(fw::AssetTable{}), std::move(r)).release_value();
    }
    // Declared before app and so destroyed after it, which keeps the list alive for as long as the
    // callback can be called.
    std::vector<std::string> opened;
    std::unique_ptr<fw::App> app;
};

TEST(Opener, OpenUrlFromThePageOpensOnlyWhatTheScopeAdmits) {
    OpenerFixture f;
    // A "null" body is the reply of a command that succeeds without a value.
    EXPECT_EQ(testing::invoke(*f.app, "plugin:opener|open_url", R"({"url":"https://example.com/a"})").body, "null");
    InvokeReply refused = testing::invoke(*f.app, "plugin:opener|open_url", R"({"url":"file:///etc/passwd"})");
    EXPECT_EQ(refused.kind, InvokeReply::Kind::Error);
    EXPECT_EQ(refused.body, "Not allowed to open url file:///etc/passwd");
    // The address alone would be admitted; the named program is what causes the refusal, and the
    // text mentions it.
    InvokeReply with = testing::invoke(*f.app, "plugin:opener|open_url", R"({"url":"https://a.example","with":"sh"})");
    EXPECT_EQ(with.body, "Not allowed to open url https://a.example with sh");
    // Refused for its key, before the plug-in sees the path. The next request fails the same way
    // because of its window.
    EXPECT_EQ(testing::invoke(*f.app, "plugin:opener|open_path", R"({"path":"/etc"})").body,
              "Command plugin:opener|open_path not allowed by ACL");
    EXPECT_EQ(testing::invoke(*f.app, "plugin:opener|open_url", R"({"url":"https://x.example"})", "other").body,
              "Command plugin:opener|open_url not allowed by ACL");
    // Of the five requests, only the first reached the opener.
    EXPECT_EQ(f.opened, std::vector<std::string>{"https://example.com/a"});
}

// A click on a link passes the same scope as a request from the page. The result tells whether the
// link was taken; when it is false, nothing is opened.
TEST(Opener, LinkClickHandlingTakesOnlyScopedLinks) {
    OpenerFixture f;
    // Must stop the test on failure, because the next line reads the first script.
    ASSERT_EQ(f.app->page_scripts().size(), 1u);
    EXPECT_NE(f.app->page_scripts()[0].find("plugin:opener|open_url"), std::string::npos);
    EXPECT_TRUE(f.app->open_external_link("https://example.com/"));
    EXPECT_FALSE(f.app->open_external_link("file:///home/user/secret"));
    EXPECT_FALSE(f.app->open_external_link("tsr://localhost/index.html"));
    EXPECT_EQ(f.opened, std::vector<std::string>{"https://example.com/"});
}

}  // namespace
}  // namespace tsr
