/*
 * Tests how a page's command travels from request to reply. Most tests send a request through
 * invoke_handler, as the program does, and wait on a future for the answer, while some call
 * dispatch directly to see whether the name was taken and on which thread the reply came. The
 * command table itself is checked for its names, the place each command runs and its background
 * failure codes. CustomTableTest swaps in a table of one command with a task runtime of its own,
 * to reach throwing, silent and doubly replying handlers.
 */
#include "lib/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/commands/call.h"
#include "lib/context.h"
#include "lib/commands/task_runtime.h"
#include "lib/opened_files.h"

namespace tsr {
namespace {

using commands::Call;
using commands::CommandSpec;
using commands::Runs;
using Kind = fw::InvokeReply::Kind;

// Stands in for a real window: it has a label and ignores everything else, so a command that
// focuses the window or emits an event has no effect here.
class FakeWindow final : public fw::Window {
public:
    std::string label() const override { return "main"; }
    void unminimize() override {}
    void set_focus() override {}
    void emit(const std::string&, const std::string&) override {}
};

// One window, "main"; posted work runs at once.
class FakeRuntime final : public fw::Runtime {
public:
    fw::Result<void> initialize(fw::App&) override { return {}; }
    fw::Result<void> create_window(fw::App&, const fw::WindowSettings&) override { return {}; }
    // A null result for any other label is what lets a test pose as a web view that has no window.
    fw::Window* window(std::string_view label) override { return label == "main" ? &m_window : nullptr; }
    std::vector<fw::Window*> windows() override { return {&m_window}; }
    // Runs in the caller, so work posted from a task's thread runs on that thread and no main loop
    // is needed.
    void post(std::function<void()> fn) override { fn(); }
    int run(std::function<void()> first_turn) override {
        first_turn();
        return 0;
    }
    void exit(int) override {}

private:
    FakeWindow m_window;
};

// What one call produced: the reply itself, the thread that delivered it and how many times the
// callback was called.
struct Answer {
    fw::InvokeReply reply;
    std::thread::id thread;
    // Set to 1 with the first reply, then overwritten from the shared counter once the waiting
    // thread has the answer.
    int replies = 0;
};

// Builds a fresh application for each test, with the fake runtime and no dialog plug-in. The queue
// of opened paths does not belong to that application, so it is reset before and after each test
// to keep one test's files out of the next.
class DispatcherTest : public ::testing::Test {
protected:
    DispatcherTest() {
        fw::Builder builder;
        auto built = builder.build(app_context(fw::AssetTable{}), std::make_unique<FakeRuntime>());
        m_app = built.release_value();
        reset_opened_paths_for_test();
    }
    ~DispatcherTest() override { reset_opened_paths_for_test(); }

    // Describes a call as the page would make it: an empty JSON object from the window "main",
    // unless the test says otherwise. With raw set, the body counts as bytes and not as JSON.
    static fw::InvokeRequest request(std::string command, std::string body = "{}", bool raw = false,
                                     std::string window = "main") {
        fw::InvokeRequest r;
        r.command = std::move(command);
        r.body = std::move(body);
        r.raw_body = raw;
        r.window = std::move(window);
        return r;
    }

    // Calls the program's handler and waits for the one reply, from
    // whichever thread it comes.
    Answer invoke(fw::InvokeRequest r) {
        // The callback is kept in a copyable function, while a promise can only be moved, so both
        // it and the counter are shared. Sharing also keeps them alive for a reply that comes
        // after this method has returned.
        auto promise = std::make_shared<std::promise<Answer>>();
        auto count = std::make_shared<std::atomic<int>>(0);
        std::future<Answer> future = promise->get_future();
        invoke_handler(*m_app, std::move(r), [promise, count](fw::InvokeReply reply) {
            // Only the first reply may fill the promise, since a second set_value would throw.
            // Later replies just raise the counter.
            if (count->fetch_add(1) == 0) promise->set_value({std::move(reply), std::this_thread::get_id(), 1});
        });
        // Waits without a time limit, so every road through the handler has to end in a reply.
        Answer answer = future.get();
        answer.replies = count->load();
        return answer;
    }

    // For calls that are expected to fail. The body comes back even if the reply was not an error,
    // so the caller's comparison then shows what was answered instead.
    std::string failure(fw::InvokeRequest r) {
        Answer a = invoke(std::move(r));
        EXPECT_EQ(a.reply.kind, Kind::Error) << a.reply.body;
        return a.reply.body;
    }

    std::unique_ptr<fw::App> m_app;
};

// Thirteen run at once on the window's thread: reading an opened file runs
// as a task, so that a large or slow file never holds the window still.
TEST_F(DispatcherTest, TheTableHoldsFiftySevenNamesThirteenOfThemAtOnce) {
    auto table = commands::command_table();
    ASSERT_EQ(table.size(), 57u);
    // A set drops duplicates, so its size matches the table's only if each name occurs once.
    std::set<std::string_view> names;
    int at_once = 0;
    std::set<std::string_view> inline_ones;
    for (const CommandSpec& spec : table) {
        names.insert(spec.name);
        // The bounds are met exactly: film_begin has 10 characters and stitch_font_library_write
        // has 25. A shorter or longer new name means moving them.
        EXPECT_GE(spec.name.size(), 10u) << spec.name;
        EXPECT_LE(spec.name.size(), 25u) << spec.name;
        // Everything that is not a task counts as at once, the three dispatcher commands included.
        // That leaves 57 - 13 = 44 tasks.
        if (spec.runs != Runs::Task) ++at_once;
        if (spec.runs == Runs::Dispatcher) inline_ones.insert(spec.name);
        // The code is the answer for a task that ends badly in the background, so a command that
        // runs at once must not carry one.
        if (spec.runs != Runs::Task) EXPECT_TRUE(spec.background_failure.empty()) << spec.name;
    }
    EXPECT_EQ(names.size(), 57u);
    EXPECT_EQ(at_once, 13);
    EXPECT_EQ(commands::find_command("read_opened_file")->runs, Runs::Task);
    EXPECT_EQ(inline_ones,
              (std::set<std::string_view>{"stitch_font_library_read", "stitch_font_library_write", "handoff_suspend"}));
}

// Fixes the code the page receives when a task fails in the background. 25 commands have one; a
// command missing from this list must have an empty code, so a new coded command has to be added
// here.
TEST_F(DispatcherTest, BackgroundFailureCodesByCommand) {
    std::map<std::string_view, std::vector<std::string_view>> expected = {
        {"documents.io",
         {"desktop_machine_export", "pick_document", "document_prepare", "document_publish", "document_decode",
          "document_preview", "recovery_read", "recovery_write", "recovery_archive"}},
        {"font-storage-read", {"outline_font_read", "outline_font_preferences"}},
        {"font-storage-write", {"outline_font_write", "outline_font_remove", "outline_font_migrate"}},
        {"handoff.unavailable", {"handoff_peers"}},
        {"handoff.connection", {"handoff_send", "handoff_status"}},
        {"handoff.storage", {"handoff_pending", "handoff_read", "handoff_ack"}},
        {"film-write", {"film_begin", "film_chunk", "film_finish", "film_discard"}},
        {"film-publish-failed", {"film_publish"}},
    };
    // Turns the list round, from code to names into name to code, for one lookup per table row.
    std::map<std::string_view, std::string_view> code_of;
    for (const auto& [code, names] : expected)
        for (std::string_view name : names) code_of[name] = code;
    for (const CommandSpec& spec : commands::command_table())
        EXPECT_EQ(spec.background_failure, code_of.count(spec.name) ? code_of[spec.name] : "") << spec.name;
}

// Names match exactly: a capital, a space at either end or a missing last letter is enough to
// miss. In that case dispatch returns false and leaves the callback alone, and the "not found"
// answer comes from invoke_handler, which is why both are tried.
TEST_F(DispatcherTest, NamesOutsideTheTableAreNotHandled) {
    for (const char* name : {"Opened_files", "opened_files ", " opened_files", "opened_file", "", "no_such_command",
                             "plugin:window|set_focus"}) {
        bool replied = false;
        EXPECT_FALSE(dispatch(*m_app, request(name), [&](fw::InvokeReply) { replied = true; })) << name;
        EXPECT_FALSE(replied) << name;
        EXPECT_EQ(failure(request(name)), "Command " + std::string(name) + " not found");
    }
}

TEST_F(DispatcherTest, OpenedFilesAnswersTheQueueOnceOnTheCallingThread) {
    // Four paths go in and three come out: the second b.tsr is dropped and the order is kept. The
    // byte 0xff is not valid UTF-8 and JSON text must be, so it comes back as the replacement
    // character, EF BF BD.
    queue_opened_paths(nullptr, {"b.tsr", "/home/r/rose.DST", "b.tsr", "bad\xff.png"});
    std::thread::id caller = std::this_thread::get_id();
    bool replied = false;
    fw::InvokeReply reply;
    // Reads no keys, so a raw byte body is answered like any other.
    EXPECT_TRUE(dispatch(*m_app, request("opened_files", "\x01\x02", true), [&](fw::InvokeReply r) {
        replied = true;
        reply = std::move(r);
        EXPECT_EQ(std::this_thread::get_id(), caller);
    }));
    ASSERT_TRUE(replied);  // before dispatch came back
    EXPECT_EQ(reply.kind, Kind::Json);
    EXPECT_EQ(reply.body, "[\"b.tsr\",\"/home/r/rose.DST\",\"bad\xEF\xBF\xBD.png\"]");

    // The first call emptied the queue, so this one gets an empty list. The array body does no
    // harm, as the command reads no arguments.
    Answer again = invoke(request("opened_files", "[1, 2]"));
    EXPECT_EQ(again.reply.kind, Kind::Json);
    EXPECT_EQ(again.reply.body, "[]");
    EXPECT_EQ(again.replies, 1);

    // With its lock broken the queue cannot be read, and the command answers a code instead of an
    // empty list, which the page would take for "no files".
    break_opened_paths_lock_for_test();
    EXPECT_EQ(failure(request("opened_files")), "documents.io");
}

// Arguments are read in a fixed order and the first bad one decides the answer: print_file with {}
// complains of name, and with a name given, of data. Keys are matched by case, so NewName does not
// serve as newName. A null for an optional key such as text, sidecars or enabled counts as absent,
// and the call moves on to the next check.
TEST_F(DispatcherTest, ArgumentFailuresComeBeforeAnyWork) {
    struct Case {
        const char* command;
        const char* body;
        const char* expected;
    } cases[] = {
        {"print_file", R"({"name": "a.pdf"})",
         "invalid args `data` for command `print_file`: command print_file missing required key data"},
        {"print_file", "{}",
         "invalid args `name` for command `print_file`: command print_file missing required key name"},
        {"recovery_write", R"({"slot": "s", "token": "t", "revision": -1})",
         "invalid args `revision` for command `recovery_write`: invalid value: integer `-1`, expected u64"},
        {"recovery_write", R"({"slot": "s", "token": "t", "revision": 2.5})",
         "invalid args `revision` for command `recovery_write`: invalid type: floating point `2.5`, expected u64"},
        {"recovery_write", R"({"slot": "s", "token": "t", "revision": 4, "text": null})", "documents.invalid"},
        {"stitch_font_library_write", R"({"json": 5})",
         "invalid args `json` for command `stitch_font_library_write`: invalid type: integer `5`, expected a string"},
        {"export_file", R"({"defaultName": "a.dst", "data": [1], "sidecars": null})", "publication.invalid"},
        {"export_file", R"({"defaultName": "a.dst", "data": [1], "sidecars": 3})",
         "invalid args `sidecars` for command `export_file`: invalid type: integer `3`, expected a sequence"},
        {"document_prepare", R"({"kind": "drawing", "json": "{}"})",
         "invalid args `kind` for command `document_prepare`: unknown variant `drawing`, expected one of `project`, "
         "`stitch`, `project-session`, `stitch-session`, `recent`"},
        {"rename_known_file", R"({"path": "a.tsr", "NewName": "b.tsr"})",
         "invalid args `newName` for command `rename_known_file`: command rename_known_file missing required key "
         "newName"},
        {"handoff_configure", R"({"enabled": null})",
         "invalid args `visible` for command `handoff_configure`: command handoff_configure missing required key "
         "visible"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(request(c.command, c.body)), c.expected) << c.command << " " << c.body;
}

// Every command with a valid payload, then the same command with a raw byte
// body, which fails on its first key or, for a command that reads none, is
// answered as before.
TEST_F(DispatcherTest, EveryCommandAnswersOnceAndRawBodiesFailTheFirstKey) {
    // One command with a payload whose arguments all read well, and the failure it still ends in
    // here. first_key names the argument that is read first, which is the one a raw body must fail
    // on.
    struct Case {
        const char* command;
        const char* body;
        const char* first_key;  // "" for commands that read no keys
        const char* answer;     // the failure text with the valid payload
    };
    const char* na = "not available in this build";
    const char* files = R"([{"name": "a.dst", "data": [1]}])";
    // Must outlive the table below, which keeps only a pointer into this string.
    const std::string files_body = std::string(R"({"files": )") + files + "}";
    // The answers show how far each call gets once its arguments are read. For handoff_configure
    // the payload leaves out enabled, which is optional, yet enabled is its first key, because it
    // is read before visible.
    const Case cases[] = {
        // A machine file is no file for export_file; no export without files.
        {"export_file", R"({"defaultName": "a.dst", "data": [1, 2]})", "defaultName", "publication.invalid"},
        {"export_files", files_body.c_str(), "files", "publication.invalid"},
        {"desktop_machine_export", R"({"files": [], "folder": true})", "files", "publication.invalid"},
        {"machine_export_publish", R"({"operationId": "op"})", "operationId", "publication.invalid"},
        {"read_opened_file", R"({"path": "no-such-file.tsr"})", "path", "path was not chosen in this session"},
        {"read_sibling_inf", R"({"path": "no-such-file.dst"})", "path", "path was not chosen in this session"},
        {"read_document_preview", R"({"path": "a.tsr"})", "path", "path was not chosen in this session"},
        {"rename_known_file", R"({"path": "a.tsr", "newName": "b.tsr"})", "path", "path was not chosen in this session"},
        {"delete_known_file", R"({"path": "a.tsr"})", "path", "path was not chosen in this session"},
        // No dialog plug-in in this app: the task ends without an answer.
        {"pick_document", "{}", "", "documents.io"},
        {"document_prepare", R"({"kind": "project", "json": "{}"})", "kind", "documents.invalid"},
        {"document_publish", R"({"documentId": "d", "name": "a.tsr", "knownPath": null})", "documentId",
         "documents.invalid"},
        {"document_discard", R"({"documentId": "d"})", "documentId", "documents.invalid"},
        {"document_decode", "[1, 2]", "", "documents.invalid"},
        {"document_preview", R"({"path": "a.tsr"})", "path", "path was not chosen in this session"},
        {"recovery_read", R"({"slot": "s"})", "slot", "documents.invalid"},
        {"recovery_write", R"({"slot": "s", "token": "t", "revision": 0, "text": "x"})", "slot", "documents.invalid"},
        {"recovery_archive", R"({"slot": "s", "text": "x"})", "slot", "documents.invalid"},
        {"ios_document", R"({"request": {"action": "open"}})", "request", "iOS only"},
        {"ios_save_files", R"({"targetId": "t", "files": []})", "targetId", "iosDocuments.error.name"},
        {"ios_stage_media", R"({"name": "a.png", "data": [1]})", "name", "publication.invalid"},
        {"ios_read_document", R"({"reference": "tsr-document://x"})", "reference", "iOS only"},
        {"ios_read_companion", R"({"reference": "x"})", "reference", "iosDocuments.error.access"},
        {"ios_adopt_document", R"({"path": "a.tsr"})", "path", "iosDocuments.error.access"},
        {"ios_export_stage", R"({"operationId": "o", "files": []})", "operationId", "iOS only"},
        {"ios_export_destination", R"({"operationId": "o", "targetId": "x"})", "operationId", "iOS only"},
        {"ios_export_publish", R"({"operationId": "o"})", "operationId", "iOS only"},
        {"ios_export_pending", "{}", "", "iOS only"},
        {"ios_export_discard", R"({"operationId": "o"})", "operationId", "iOS only"},
        {"read_system_font", R"({"path": "/usr/share/fonts/no-such-font.ttf"})", "path", "No such file or directory"},
        {"stitch_font_library_read", "{}", "", na},
        {"stitch_font_library_write", R"({"json": "[]"})", "json", na},
        {"outline_font_preferences", "{}", "", na},
        {"outline_font_read", R"({"name": "Rose"})", "name", na},
        {"outline_font_write", R"({"name": "Rose", "favorite": true})", "name", na},
        {"outline_font_remove", R"({"name": "Rose"})", "name", na},
        {"outline_font_migrate", R"({"favorites": ["a"], "complete": false})", "favorites", na},
        {"handoff_configure", R"({"visible": false})", "enabled", na},
        {"handoff_peers", "{}", "", na},
        {"handoff_send", R"({"peerId": "p", "documentId": "d", "transferId": "t"})", "peerId", na},
        {"handoff_status", R"({"peerId": "p", "transferId": "t"})", "peerId", na},
        {"handoff_cancel", R"({"transferId": "t"})", "transferId", na},
        {"handoff_suspend", "\"anything\"", "", na},
        {"handoff_pending", "{}", "", na},
        {"handoff_read", R"({"transferId": "t"})", "transferId", na},
        {"handoff_ack", R"({"transferId": "t"})", "transferId", na},
        {"print_file", R"({"name": "a.pdf", "data": [37, 80]})", "name", na},
        {"film_begin", R"({"name": "a.webm"})", "name", na},
        {"film_finish", R"({"id": "f"})", "id", na},
        {"film_discard", R"({"id": "f"})", "id", na},
        {"film_publish", R"({"id": "f"})", "id", na},
    };
    // Tests of their own; desktop_update_check goes to the network, and its
    // tests serve it a loopback manifest.
    std::set<std::string> covered = {"opened_files", "film_chunk", "desktop_update_check", "list_documents",
                                     "recovery_begin", "list_system_fonts"};
    for (const Case& c : cases) {
        // A command listed twice adds nothing to the set, so the final count also catches a
        // repeated row.
        covered.insert(c.command);
        Answer valid = invoke(request(c.command, c.body));
        EXPECT_EQ(valid.reply.kind, Kind::Error) << c.command;
        EXPECT_EQ(valid.reply.body, c.answer) << c.command;
        EXPECT_EQ(valid.replies, 1) << c.command;

        // For film_begin the inner text is "command film_begin expected a value for key name but
        // the IPC call used a bytes payload", which argument_failure then wraps with the key and
        // the command. An empty first_key means the body is never looked at, so the answer stays
        // the same.
        std::string raw_answer = *c.first_key ? commands::argument_failure(
                                                    c.first_key, c.command,
                                                    std::string("command ") + c.command + " expected a value for key " +
                                                        c.first_key + " but the IPC call used a bytes payload")
                                              : c.answer;
        // The same JSON text goes out again, now marked as bytes: the mark decides, not what the
        // body looks like.
        EXPECT_EQ(failure(request(c.command, c.body, true)), raw_answer) << c.command;
    }
    // 51 rows and the 6 names set aside make 57. A command added to the program needs a row here
    // or a test of its own and a place in that list.
    EXPECT_EQ(covered.size(), 57u);
}

// The machine's own fonts: the listing's cases are the font library's
// tests, over a folder of their own; here, how the page receives them.
TEST_F(DispatcherTest, SystemFontCommandsAnswerOnTheCallingThread) {
    const std::thread::id caller = std::this_thread::get_id();
    // Calls dispatch directly and looks for the reply as soon as it returns, with no future to
    // wait on. A command that moved to a background thread would fail here.
    auto at_once = [&](fw::InvokeRequest r) {
        std::optional<fw::InvokeReply> reply;
        EXPECT_TRUE(dispatch(*m_app, std::move(r), [&](fw::InvokeReply answer) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            reply = std::move(answer);
        }));
        EXPECT_TRUE(reply.has_value());
        // If no reply came, an error stands in for it, so the checks that follow fail with a
        // message and do not read an empty optional.
        return reply.value_or(fw::InvokeReply::error("no answer"));
    };
    // A raw body is enough, as the listing reads no keys.
    const fw::InvokeReply listed = at_once(request("list_system_fonts", "\x01", true));
    ASSERT_EQ(listed.kind, Kind::Json) << listed.body;
    // The ordered type keeps the members as they were sent, so the order name, family, path can be
    // checked too.
    const auto fonts = nlohmann::ordered_json::parse(listed.body);
    ASSERT_TRUE(fonts.is_array());
    for (const auto& font : fonts) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : font.items()) {
            keys.push_back(key);
            EXPECT_TRUE(value.is_string()) << key;
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"name", "family", "path"}));
    }
    // A machine without fonts gives an empty list, which is a valid answer; there is then no path
    // to read back. Otherwise a path from the listing must be accepted by read_system_font just as
    // it was given.
    if (!fonts.empty()) {
        const std::string path = fonts[0]["path"];
        const fw::InvokeReply read = at_once(request("read_system_font", nlohmann::json{{"path", path}}.dump()));
        EXPECT_EQ(read.kind, Kind::Raw) << read.body;
        EXPECT_FALSE(read.body.empty());
    }
    // Refused for its folder. A missing file inside a font folder gets the system's "No such file
    // or directory" instead, as the table of all commands shows.
    const fw::InvokeReply outside = at_once(request("read_system_font", R"({"path": "/etc/passwd"})"));
    EXPECT_EQ(outside.kind, Kind::Error);
    EXPECT_EQ(outside.body, "path outside the system font directories");
}

// Tells the two refusals apart. A request that is well formed gets "iOS only", while an unknown
// action, a wrong shape or a bad reference gets the access code first. The action is matched by
// case, and tsr-document:/x fails for want of its second slash. ios_export_stage wants targetId to
// be a UUID unless it is null or absent; ios_export_destination takes the same bad id without
// complaint.
TEST_F(DispatcherTest, TabletCommandsAnswerAsThisPlatformDoes) {
    struct Case {
        const char* command;
        const char* body;
        const char* expected;
    } cases[] = {
        {"ios_document", R"({"request": {"action": "chooseTarget"}})", "iOS only"},
        {"ios_document", R"({"request": {"action": "releaseTarget", "x": 1}})", "iOS only"},
        {"ios_document", R"({"request": {"action": "list"}})", "iosDocuments.error.access"},
        {"ios_document", R"({"request": {"action": "Open"}})", "iosDocuments.error.access"},
        {"ios_document", R"({"request": {}})", "iosDocuments.error.access"},
        {"ios_document", R"({"request": "open"})", "iosDocuments.error.access"},
        {"ios_read_document", R"({"reference": "tsr-document:/x"})", "iosDocuments.error.access"},
        {"ios_read_companion", R"({"reference": "tsr-document://a/b"})", "iOS only"},
        {"ios_export_stage", R"({"operationId": "o", "files": [], "targetId": "not-a-uuid"})",
         "iosDocuments.error.access"},
        {"ios_export_stage", R"({"operationId": "o", "files": [], "targetId": "67e55044-10b1-426f-9247-bb680e5fe0c8"})",
         "iOS only"},
        {"ios_export_stage", R"({"operationId": "o", "files": [], "targetId": null})", "iOS only"},
        {"ios_export_stage", R"({"operationId": "o", "files": [{"name": "a"}]})",
         "invalid args `files` for command `ios_export_stage`: missing field `data`"},
        {"ios_export_destination", R"({"operationId": "o", "targetId": "not-a-uuid"})", "iOS only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(request(c.command, c.body)), c.expected) << c.command << " " << c.body;
}

// A chunk carries its id and sequence in headers because the body is the film's bytes. Each case
// but the last breaks one rule. The sequence must fit 64 unsigned bits: 18446744073709551616 is
// 2^64, one too many. A chunk may hold from 1 to 8388608 bytes, so the largest one passes and a
// single byte more is refused.
TEST_F(DispatcherTest, FilmChunkChecksItsHeadersAndRawBody) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> headers;
        bool raw;
        std::string body;
        const char* expected;
    } cases[] = {
        {"no id", {{"x-film-sequence", "0"}}, true, "ab", "film-id"},
        {"id not printable", {{"x-film-id", "a\x01"}, {"x-film-sequence", "0"}}, true, "ab", "film-id"},
        {"no sequence", {{"x-film-id", "f"}}, true, "ab", "film-sequence"},
        {"signed sequence", {{"x-film-id", "f"}, {"x-film-sequence", "-1"}}, true, "ab", "film-sequence"},
        {"sequence not a number", {{"x-film-id", "f"}, {"x-film-sequence", "1a"}}, true, "ab", "film-sequence"},
        {"sequence too big",
         {{"x-film-id", "f"}, {"x-film-sequence", "18446744073709551616"}},
         true,
         "ab",
         "film-sequence"},
        {"json payload", {{"x-film-id", "f"}, {"x-film-sequence", "3"}}, false, "[1]", "film-binary-required"},
        {"empty chunk", {{"x-film-id", "f"}, {"x-film-sequence", "3"}}, true, "", "film-size-or-sequence"},
        {"chunk too big",
         {{"x-film-id", "f"}, {"x-film-sequence", "3"}},
         true,
         std::string(8 * 1024 * 1024 + 1, 'x'),
         "film-size-or-sequence"},
        {"largest chunk",
         {{"x-film-id", "f"}, {"x-film-sequence", "3"}},
         true,
         std::string(8 * 1024 * 1024, 'x'),
         "not available in this build"},
    };
    for (auto& c : cases) {
        fw::InvokeRequest r = request("film_chunk", c.body, c.raw);
        r.headers = c.headers;
        EXPECT_EQ(failure(std::move(r)), c.expected) << c.name;
    }
}

// The payload is valid, so only the window can be at fault: the fake runtime knows neither the
// empty label nor "elsewhere". From "main" the same command gets past this check.
TEST_F(DispatcherTest, AWebViewWithoutAWindowCannotConfigureHandoff) {
    EXPECT_EQ(failure(request("handoff_configure", R"({"visible": true})", false, "")),
              "current webview is not a WebviewWindow");
    EXPECT_EQ(failure(request("handoff_configure", R"({"visible": true})", false, "elsewhere")),
              "current webview is not a WebviewWindow");
}

// Commands built on a table of the test's own, to show the roads that no
// command of this build takes yet.
class CustomTableTest : public DispatcherTest {
protected:
    // Works like invoke, but calls dispatch with a table of just this command and the fixture's
    // own task runtime. The table is a view of the caller's spec, which stays in place because
    // this method waits for the reply before it returns.
    Answer run(const CommandSpec& spec, fw::InvokeRequest r) {
        auto promise = std::make_shared<std::promise<Answer>>();
        std::future<Answer> future = promise->get_future();
        auto count = std::make_shared<std::atomic<int>>(0);
        EXPECT_TRUE(dispatch(
            *m_app, std::move(r),
            [promise, count](fw::InvokeReply reply) {
                if (count->fetch_add(1) == 0) promise->set_value({std::move(reply), std::this_thread::get_id(), 1});
            },
            std::span<const CommandSpec>(&spec, 1), &m_runtime));
        Answer answer = future.get();
        answer.replies = count->load();
        return answer;
    }

    // Shared by the calls of one test. As a member of the derived class it is destroyed before
    // m_app, the application those calls were given.
    commands::TaskRuntime m_runtime{2, 4};
};

TEST_F(CustomTableTest, BlockingWorkAnswersItsReplyOrTheBackgroundCode) {
    CommandSpec bytes{
        "raw_reader_cmd", Runs::Task, "documents.io", [](Call& call) {
            // A failed read is noted in the call and not thrown, so the handler has to ask before
            // it starts work with a value it did not get.
            std::string path = call.args().text("path");
            if (call.args_failed()) return;
            // The path is copied into the work, which runs on another thread and may outlast the
            // handler. The length 2 is needed because the text starts with a zero byte, where a
            // plain C string would end.
            call.on_blocking_pool([path] { return commands::reply_bytes(std::string("\0\xff", 2) + path); });
        }};
    Answer raw = run(bytes, request("raw_reader_cmd", R"({"path": "ab"})"));
    EXPECT_EQ(raw.reply.kind, Kind::Raw);
    // The literal is split because \xffab would be read as one long hex escape. Four bytes are
    // expected: 00, ff, a and b.
    EXPECT_EQ(raw.reply.body, std::string("\0\xff"
                                          "ab",
                                          4));
    EXPECT_NE(raw.thread, std::this_thread::get_id());

    // Work that throws, and work that answers its failure, end alike.
    auto throwing = [](Call& call) {
        // The return type is spelled out, as a lambda that only throws would otherwise return
        // void.
        call.on_blocking_pool([]() -> fw::InvokeReply { throw std::runtime_error("disk gone"); });
    };
    auto failing = [](Call& call) {
        // Here the type lets the error turn into a Result, the other form of work the pool
        // accepts.
        call.on_blocking_pool([]() -> fw::Result<fw::InvokeReply> { return fw::Error::from_text("disk gone"); });
    };
    // The plus turns each lambda into a plain function pointer. Two lambdas have two different
    // types and could not share one list.
    for (commands::Handler faulty : {+throwing, +failing}) {
        // The same handler runs with a code and without. The code replaces the cause altogether,
        // so the page sees font-storage-write and not "disk gone"; without one, the cause is put
        // into the general text.
        CommandSpec coded{"faulty_task_cmd", Runs::Task, "font-storage-write", faulty};
        CommandSpec uncoded{"faulty_task_cmd", Runs::Task, "", faulty};
        EXPECT_EQ(run(coded, request("faulty_task_cmd")).reply.body, "font-storage-write");
        Answer described = run(uncoded, request("faulty_task_cmd"));
        EXPECT_EQ(described.reply.body, "background task failed: disk gone");
        EXPECT_EQ(described.replies, 1);
    }
}

TEST_F(CustomTableTest, TheDispatcherNeverWaitsForATask) {
    // The task waits at this gate, which opens only after dispatch has returned. If dispatch
    // waited for its task, the two would block each other and the test would never end.
    auto gate = std::make_shared<std::latch>(1);
    // The handler may not capture anything, so it reaches the gate through a static variable.
    static std::shared_ptr<std::latch> s_gate;
    s_gate = gate;
    CommandSpec slow{"slow_task_cmd", Runs::Task, "", [](Call& call) {
                         s_gate->wait();
                         call.reply(commands::reply_json(nlohmann::json{{"b", 1}, {"a", 2}}));
                     }};
    auto promise = std::make_shared<std::promise<fw::InvokeReply>>();
    std::future<fw::InvokeReply> future = promise->get_future();
    EXPECT_TRUE(dispatch(
        *m_app, request("slow_task_cmd"), [promise](fw::InvokeReply r) { promise->set_value(r); },
        std::span<const CommandSpec>(&slow, 1), &m_runtime));
    // dispatch came back while the task is still held at the gate.
    gate->count_down();
    fw::InvokeReply reply = future.get();
    EXPECT_EQ(reply.body, R"({"a":2,"b":1})");  // members sorted by key
    // The task passed the gate before it replied, so the static can be cleared now without taking
    // the latch from a waiting thread.
    s_gate.reset();
}

TEST_F(CustomTableTest, AFailingHandlerStillAnswersAndTheNextCallIsServed) {
    // An exception in a handler that runs at once becomes the reply, with the command's name and
    // the cause, and does not reach the caller of dispatch.
    CommandSpec sync{"broken_sync_cmd", Runs::Wrapper, "", [](Call&) { throw std::runtime_error("bad state"); }};
    EXPECT_EQ(run(sync, request("broken_sync_cmd")).reply.body, "command broken_sync_cmd failed: bad state");
    // This handler returns without replying. The page must still hear something, so the task's
    // background code is sent for it.
    CommandSpec silent{"silent_task_cmd", Runs::Task, "handoff.storage", [](Call&) {}};
    Answer fallback = run(silent, request("silent_task_cmd"));
    EXPECT_EQ(fallback.reply.body, "handoff.storage");
    EXPECT_EQ(fallback.replies, 1);
    // Two replies from one handler: the first is passed on and the second dropped, so the counter
    // stays at 1 and the body is null, not 1.
    CommandSpec twice{"twice_task_cmd", Runs::Task, "", [](Call& call) {
                          call.reply(commands::reply_null());
                          call.reply(commands::reply_json(nlohmann::json(1)));
                      }};
    Answer first = run(twice, request("twice_task_cmd"));
    EXPECT_EQ(first.reply.body, "null");
    EXPECT_EQ(first.replies, 1);
    // After all these failures an ordinary command from the program's own table is still served,
    // with an empty queue thanks to the fixture's reset.
    EXPECT_EQ(invoke(request("opened_files")).reply.body, "[]");
}

TEST_F(CustomTableTest, NamedRecordsKeepTheirDeclaredOrder) {
    CommandSpec record{"record_cmd_name", Runs::Wrapper, "", [](Call& call) {
                           // The ordered type writes members as they were added. The plain json
                           // type sorts them by key and would put legacyMigrated before saved.
                           nlohmann::ordered_json prefs;
                           prefs["favorites"] = {"b", "a"};
                           // Set explicitly to an empty array, since a member that is only created
                           // would be written as null.
                           prefs["saved"] = nlohmann::ordered_json::array();
                           prefs["legacyMigrated"] = true;
                           call.reply(commands::reply_json(prefs));
                       }};
    EXPECT_EQ(run(record, request("record_cmd_name")).reply.body,
              R"({"favorites":["b","a"],"saved":[],"legacyMigrated":true})");
}

}  // namespace
}  // namespace tsr
