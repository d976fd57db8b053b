/*
 * Covers the two kinds of dialogs and the way commands reach them. Scripted dialogs take queued
 * answers in order and keep each request for later inspection; the native ones hand their work to
 * the runtime; and a plug-in makes its dialogs available to commands through the application.
 */
#include "framework/dialogs.h"

#include <gtest/gtest.h>

#include "lib/context.h"
#include "tests/fake_runtime.h"

namespace tsr {
namespace {

TEST(Dialogs, ScriptedAnswersComeInOrderAndAnEmptyScriptCancels) {
    fw::ScriptedDialogs dialogs;
    // Three answers are queued for five requests, so the last two find the script empty: the
    // folder gets no path and the question gets false.
    dialogs.queue_answer(std::optional<std::vector<std::string>>({"/d/a.tsr", "/d/b.tsr"}));
    dialogs.queue_answer(std::optional<std::string>("/d/out.dst"));
    dialogs.queue_answer(true);

    std::vector<std::string> log;
    dialogs.open_file({.title = "Open", .filters = {{"Projects", {"tsr"}}}, .selection = fw::Selection::Many},
                      [&](auto paths) { log.push_back(paths ? std::to_string(paths->size()) + " files" : "cancel"); });
    dialogs.save_file({.title = "Save", .file_name = "out.dst"},
                      [&](auto path) { log.push_back(path ? *path : "cancel"); });
    dialogs.message({.message = "Replace?", .buttons = fw::MessageButtons::YesNo},
                    [&](bool yes) { log.push_back(yes ? "yes" : "no"); });
    dialogs.choose_folder({.title = "Folder"}, [&](auto path) { log.push_back(path ? *path : "cancel"); });
    dialogs.message({.message = "Again?"}, [&](bool yes) { log.push_back(yes ? "yes" : "no"); });
    EXPECT_EQ(log, (std::vector<std::string>{"2 files", "/d/out.dst", "yes", "cancel", "no"}));

    // Requests are recorded even when no answer was left for them, hence five and not three.
    auto requests = dialogs.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(std::get<fw::OpenFileOptions>(requests[0]).filters[0].extensions, std::vector<std::string>{"tsr"});
    EXPECT_EQ(std::get<fw::SaveFileOptions>(requests[1]).file_name, "out.dst");
    EXPECT_EQ(std::get<fw::MessageOptions>(requests[2]).message, "Replace?");
}

TEST(Dialogs, TheNativeDialogsRunOnTheMainLoopNotOnTheCaller) {
    testing::FakeRuntime runtime;
    auto dialogs = fw::make_gtk_dialogs(runtime);
    bool answered = false;
    dialogs->message({.message = "Hello"}, [&](bool) { answered = true; });
    // The fake runtime holds the posted task without running it, so no GTK window opens and the
    // callback stays uncalled.
    EXPECT_EQ(runtime.pending_tasks(), 1u);
    EXPECT_FALSE(answered);
}

TEST(Dialogs, CommandsFindThePlugInsDialogs) {
    fw::Builder builder;
    builder.plugin(std::make_unique<fw::DialogPlugin>([](fw::App&) { return std::make_unique<fw::ScriptedDialogs>(); }));
    auto app = builder.build(app_context(fw::AssetTable{}), std::make_unique<testing::FakeRuntime>()).release_value();
    fw::Dialogs* dialogs = fw::find_dialogs(*app);
    ASSERT_NE(dialogs, nullptr);
    // The cast shows that the object found is the one the plug-in's factory made.
    EXPECT_NE(dynamic_cast<fw::ScriptedDialogs*>(dialogs), nullptr);
    // The page cannot reach them.
    EXPECT_EQ(testing::invoke(*app, "plugin:dialog|message", R"({"message":"x"})").body,
              "Command plugin:dialog|message not allowed by ACL");
}

}  // namespace
}  // namespace tsr
