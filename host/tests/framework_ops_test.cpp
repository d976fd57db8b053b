// Framework operations as the page sends them: the access check in front,
// then the built-in areas on the runtime's windows.
#include <gtest/gtest.h>

#include "framework/app.h"
#include "lib/context.h"
#include "tests/fake_runtime.h"

namespace tsr {
namespace {

using fw::InvokeReply;
using testing::FakeRuntime;
using testing::invoke;

// Builds an app on the fake runtime with one window, "main", and a handler that echoes the command
// name, so a reply shows whether the request got as far as the handler.
struct Fixture {
    Fixture() {
        auto r = std::make_unique<FakeRuntime>();
        // Taken before the pointer is moved into build below; afterwards r is empty and the test
        // would have no way to reach the fake's records.
        runtime = r.get();
        fw::Builder builder;
        builder.invoke_handler([](fw::App&, fw::InvokeRequest request, fw::Responder reply) {
            reply(InvokeReply::json("\"handled " + request.command + "\""));
        });
        app = builder.build(app_context(fw::AssetTable{}), std::move(r)).release_value();
        // The main window is made by hand, straight on the runtime, so no access check or
        // framework operation is involved in the setup.
        fw::WindowSettings main;
        main.label = "main";
        main.title = "Tessaryn";
        (void)runtime->create_window(*app, main);
    }
    // Borrowed, not owned: use it only while app is alive.
    FakeRuntime* runtime;
    std::unique_ptr<fw::App> app;
};

TEST(FrameworkOperations, RefusedRequestsGetTheAclTextAndReachNoHandler) {
    Fixture f;
    // The first three keys are not granted at all, the fourth is granted but not to the window
    // "other", and the last is a program command asked for by a remote page.
    struct Case {
        const char* key;
        const char* window;
        fw::RequestOrigin origin;
    } cases[] = {
        {"plugin:window|close", "main", fw::RequestOrigin::own_interface()},
        {"plugin:dialog|open", "main", fw::RequestOrigin::own_interface()},
        {"plugin:android|call", "main", fw::RequestOrigin::own_interface()},
        {"plugin:window|set_focus", "other", fw::RequestOrigin::own_interface()},
        {"opened_files", "main", fw::RequestOrigin::remote("https://example.com/")},
    };
    for (const auto& c : cases) {
        InvokeReply reply = invoke(*f.app, c.key, "{}", c.window, c.origin);
        EXPECT_EQ(reply.kind, InvokeReply::Kind::Error) << c.key;
        // Comparing the full text also proves that the echo handler did not answer, as its reply
        // would begin with "handled".
        EXPECT_EQ(reply.body, std::string("Command ") + c.key + " not allowed by ACL");
    }
    // A refused operation must leave no trace on the window either, not just return an error.
    EXPECT_TRUE(f.runtime->find("main")->requests.empty());
}

// Keys without the "plugin:" prefix are program commands. Neither "help" nor "anything" exists in
// the runtime here, so the calling window's label plays no part, and the bare word "plugin" is not
// taken for a framework key.
TEST(FrameworkOperations, ProgramCommandsGoToTheHandlerFromAnyWindow) {
    Fixture f;
    EXPECT_EQ(invoke(*f.app, "opened_files", "{}", "help").body, "\"handled opened_files\"");
    EXPECT_EQ(invoke(*f.app, "plugin", "{}", "anything").body, "\"handled plugin\"");
}

// The steps build on each other: list the windows, create the help window, list again, fail to
// create it twice, then focus it. The later checks need the window made by the earlier ones.
TEST(FrameworkOperations, TheHelpWindowRoad) {
    Fixture f;
    EXPECT_EQ(invoke(*f.app, "plugin:window|get_all_windows").body, R"(["main"])");
    // The option names differ from the settings they end up in: url becomes page, width and height
    // become inner_size, and minWidth and minHeight become min_size.
    const char* create = R"({"options":{"label":"help","url":"index.html?help=1","title":"Tessaryn — Manual",
        "width":980,"height":900,"minWidth":560,"minHeight":420,"resizable":true,"theme":"dark"}})";
    InvokeReply created = invoke(*f.app, "plugin:webview|create_webview_window", create);
    // Stops the test here with the reply text, because the checks below need the window to exist.
    ASSERT_EQ(created.kind, InvokeReply::Kind::Json) << created.body;
    auto* help = f.runtime->find("help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->settings.page, "index.html?help=1");
    EXPECT_EQ(help->settings.inner_size.width, 980);
    EXPECT_EQ(help->settings.min_size.height, 420);
    // The fake does not override theme(), so this value comes from the base class, as set while
    // the window was created.
    EXPECT_EQ(help->theme(), "dark");
    EXPECT_EQ(invoke(*f.app, "plugin:window|get_all_windows").body, R"(["main","help"])");
    // A second window of the same label is refused; the road focuses instead.
    EXPECT_EQ(invoke(*f.app, "plugin:webview|create_webview_window", create).kind, InvokeReply::Kind::Error);
    // The label in the body picks the target: the request comes from "main", but the focus request
    // lands on "help".
    EXPECT_EQ(invoke(*f.app, "plugin:window|set_focus", R"({"label":"help"})").body, "null");
    EXPECT_EQ(help->requests, std::vector<std::string>{"set_focus"});
    // The help window's own requests are granted too.
    EXPECT_EQ(invoke(*f.app, "plugin:window|title", "{}", "help").body, "\"Tessaryn — Manual\"");
}

// Checks the address and the label of a new window separately: each loop spoils one of the two and
// keeps the other valid.
TEST(FrameworkOperations, NewWindowsShowOnlyTheProgramsOwnPages) {
    Fixture f;
    for (const char* url : {"https://example.com/", "file:///etc/passwd", "javascript:alert(1)", "data:text/html,x"}) {
        std::string body = nlohmann::json{{"options", {{"label", "help"}, {"url", url}}}}.dump();
        InvokeReply reply = invoke(*f.app, "plugin:webview|create_webview_window", body);
        EXPECT_EQ(reply.kind, InvokeReply::Kind::Error) << url;
        // Ties the error to the address check. A refusal by the access check would also be an
        // error, but with another text.
        EXPECT_NE(reply.body.find("own pages"), std::string::npos) << reply.body;
    }
    // An empty label, one with a star and one with a space are refused. A star is also the
    // wildcard in the label patterns of grants.
    for (const char* label : {"", "help*", "a b"}) {
        std::string body = nlohmann::json{{"options", {{"label", label}, {"url", "index.html"}}}}.dump();
        EXPECT_EQ(invoke(*f.app, "plugin:webview|create_webview_window", body).kind, InvokeReply::Kind::Error) << label;
    }
    // A full address on the program's own origin is accepted and cut down to the page, so the
    // settings hold the same value as for a relative address.
    std::string own = nlohmann::json{{"options", {{"label", "help"}, {"url", "tsr://localhost/index.html?help=1"}}}}.dump();
    ASSERT_EQ(invoke(*f.app, "plugin:webview|create_webview_window", own).kind, InvokeReply::Kind::Json);
    EXPECT_EQ(f.runtime->find("help")->settings.page, "index.html?help=1");
}

// None of these requests names a label, so each acts on "main", the default caller of invoke.
TEST(FrameworkOperations, ThemeFollowsTheCallingWindow) {
    Fixture f;
    EXPECT_EQ(invoke(*f.app, "plugin:window|set_theme", R"({"value":"light"})").body, "null");
    EXPECT_EQ(invoke(*f.app, "plugin:window|theme").body, "\"light\"");
    // A JSON null is a valid value and clears the theme, which then reads back as null; an unknown
    // name is an argument error.
    EXPECT_EQ(invoke(*f.app, "plugin:window|set_theme", R"({"value":null})").body, "null");
    EXPECT_EQ(invoke(*f.app, "plugin:window|theme").body, "null");
    InvokeReply bad = invoke(*f.app, "plugin:window|set_theme", R"({"value":"sepia"})");
    EXPECT_EQ(bad.kind, InvokeReply::Kind::Error);
    // Only the start of the message is fixed, so the wording of the reason after it may change.
    EXPECT_TRUE(bad.body.starts_with("invalid args `value` for command `plugin:window|set_theme`")) << bad.body;
}

TEST(FrameworkOperations, EventsAndAppFacts) {
    Fixture f;
    EXPECT_EQ(invoke(*f.app, "plugin:app|name").body, "\"Tessaryn\"");
    EXPECT_EQ(invoke(*f.app, "plugin:app|version").body, "\"1.0.15\"");
    EXPECT_EQ(invoke(*f.app, "plugin:app|identifier").body, "\"com.fernwaldstudio.tessaryn\"");
    // Only the kind of reply is checked, so the test does not depend on which value listen hands
    // back.
    EXPECT_EQ(invoke(*f.app, "plugin:event|listen", R"({"event":"open-files","handler":1})").kind,
              InvokeReply::Kind::Json);
    EXPECT_EQ(invoke(*f.app, "plugin:event|emit", R"({"event":"theme-changed","payload":{"a":1}})").body, "null");
    // The fake joins the event name and payload with a space. The sender gets its own event too,
    // as "main" is both caller and receiver here.
    EXPECT_EQ(f.runtime->find("main")->events, std::vector<std::string>{R"(theme-changed {"a":1})"});
    // An event name with quotes and brackets is refused before it gets to a window.
    EXPECT_EQ(invoke(*f.app, "plugin:event|emit", R"({"event":"x');alert(1)//"})").kind, InvokeReply::Kind::Error);
    // Granted, but nothing of the kind exists on this platform.
    InvokeReply tray = invoke(*f.app, "plugin:tray|new");
    // The text differs from the access check's refusal, which shows that the key passed the check
    // and failed later.
    EXPECT_EQ(tray.kind, InvokeReply::Kind::Error);
    EXPECT_EQ(tray.body, "plugin:tray|new is not available on this platform");
}

// State is looked up by type alone. A type with no value gives null, and the first value given for
// a type stays, at the same address, for as long as the test uses it.
TEST(ManagedState, OneValueATypeThatStaysWhereItWasHandedOut) {
    struct Settings {
        std::string origin;
    };
    Fixture f;
    EXPECT_EQ(f.app->state<Settings>(), nullptr);
    f.app->manage(Settings{"https://first.example"});
    Settings* first = f.app->state<Settings>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->origin, "https://first.example");
    // A second value of the type would leave the first pointer dangling.
    f.app->manage(Settings{"https://second.example"});
    // The second manage call changes neither the address nor the content.
    EXPECT_EQ(f.app->state<Settings>(), first);
    EXPECT_EQ(first->origin, "https://first.example");
    // Settings contains a string, but that does not make a string value available.
    EXPECT_EQ(f.app->state<std::string>(), nullptr) << "each type has its own value";
}

}  // namespace
}  // namespace tsr
