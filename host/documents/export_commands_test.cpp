// The export commands through the dispatcher, with the user's answers to
// the save and folder dialogs scripted: what lands where, and what is
// refused before anything is written.
#include <gtest/gtest.h>

#include <set>

#include "documents/dialog_folders.h"
#include "documents/machine_export.h"
#include "documents/testing/export_json.h"
#include "documents/testing/test_data.h"
#include "tests/command_fixture.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;
using Kind = fw::InvokeReply::Kind;
using json = nlohmann::json;

using testing::bytes_json;
using testing::named_json;
using testing::sidecar_json;

// Every test scripts the user's answers first, runs the command, then compares three things: the
// reply, the files under `m_dir` and the dialogs that were shown. The program's state is kept
// inside `m_dir` too, so leftovers there are seen as well.
class ExportCommandsTest : public testing::CommandTest {
protected:
    // The variable belongs to the whole process, so the destructor removes it again; otherwise
    // later tests would inherit a state folder that belongs to this one.
    ExportCommandsTest() { ::setenv("XDG_STATE_HOME", (m_dir / "state").c_str(), 1); }
    ~ExportCommandsTest() override { ::unsetenv("XDG_STATE_HOME"); }

    // Sends neither `near` nor `reportPaths`; the tests of those two build their own body. The
    // reply is then a bare count, "null" after a cancel, or an error text.
    fw::InvokeReply machine_export(const json& files, bool folder) {
        return invoke("desktop_machine_export", json{{"files", files}, {"folder", folder}}.dump());
    }

    // Every file below the test's folder, relative to it, but for the
    // program's own state (the dialogs' last folders live there).
    std::set<std::string> files_on_disk() const {
        std::set<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir)) {
            const std::string name = fs::relative(entry.path(), m_dir).string();
            // Only this one state file is left out. Any other regular file under `state`, such as
            // one from a forgotten package, still appears in the set and fails the comparison.
            // Folders are not listed, so an empty one goes unnoticed here.
            if (entry.is_regular_file() && name != "state/" + std::string(kAppIdentifier) + "/" + kDialogFoldersFile) {
                out.insert(name);
            }
        }
        return out;
    }

    // A missing folder and an empty one both mean that nothing was left. The existence check has
    // to come first, because `fs::is_empty` throws on a path that does not exist.
    bool package_left() const {
        const fs::path prepared = m_dir / "state" / kAppIdentifier / kMachinePrepared;
        return fs::exists(prepared) && !fs::is_empty(prepared);
    }

};

TEST_F(ExportCommandsTest, SavesADesignWithItsCompanionsUnderTheChosenStemAndTheDesignsExtension) {
    fs::create_directories(m_dir / "Out");
    // The typed name gives only the folder and the stem: "test.txt" becomes "test.exp", since the
    // design sent is "rose.exp". Its companions take the same stem.
    m_dialogs->queue_answer(std::optional<std::string>((m_dir / "Out" / "test.txt").string()));
    const json files = json::array({named_json("rose.exp", "EXP", json::array({sidecar_json("inf", "INF"), sidecar_json("BMP", "BM")}))});
    const fw::InvokeReply reply = machine_export(files, false);
    EXPECT_EQ(reply.kind, Kind::Json) << reply.body;
    // Companions are not counted: three files land on disk, but only one design was exported.
    EXPECT_EQ(reply.body, "1");
    // The companion sent as "BMP" arrives as "test.bmp", so the save dialog's path lowers the
    // extension's case.
    EXPECT_EQ(files_on_disk(), (std::set<std::string>{"Out/test.exp", "Out/test.inf", "Out/test.bmp"}));
    EXPECT_EQ(testing::read_file(m_dir / "Out" / "test.inf"), "INF");
    EXPECT_FALSE(package_left());
    const auto requests = m_dialogs->requests();
    // An assertion that ends the test, because `requests[0]` below would be out of range if no
    // dialog had been shown.
    ASSERT_EQ(requests.size(), 1u);
    const auto& save = std::get<fw::SaveFileOptions>(requests[0]);
    EXPECT_EQ(save.file_name, "rose.exp");
    ASSERT_EQ(save.filters.size(), 1u);
    EXPECT_EQ(save.filters[0].name, "EXP");
    EXPECT_EQ(save.filters[0].extensions, std::vector<std::string>{"exp"});
}

TEST_F(ExportCommandsTest, WritesEveryFormatIntoTheChosenFolderAndReplacesWhatWasThere) {
    const fs::path folder = m_dir / "Designs";
    fs::create_directories(folder);
    write("Designs/rose.dst", "old design");
    m_dialogs->queue_answer(std::optional<std::string>(folder.string()));
    json files = json::array();
    for (const char* ext : {"dst", "exp", "pes", "jef", "vp3", "xxx", "tap"}) {
        // Each file holds its own extension as content, and only the EXP design carries
        // companions.
        files.push_back(named_json(std::string("rose.") + ext, ext, std::string(ext) == "exp"
                                                                  ? json::array({sidecar_json("INF", "I"), sidecar_json("bmp", "B")})
                                                                  : json::array()));
    }
    const fw::InvokeReply reply = machine_export(files, true);
    // Seven designs are counted while nine files are written, the two extra being the companions
    // of "rose.exp".
    EXPECT_EQ(reply.body, "7");
    // In a folder export the companion keeps the case it was sent with, "rose.INF", unlike the
    // lowered name after a save dialog.
    EXPECT_EQ(files_on_disk(), (std::set<std::string>{"Designs/rose.dst", "Designs/rose.exp", "Designs/rose.INF",
                                                      "Designs/rose.bmp", "Designs/rose.pes", "Designs/rose.jef",
                                                      "Designs/rose.vp3", "Designs/rose.xxx", "Designs/rose.tap"}));
    // The content "dst" in place of "old design" shows that the existing file was replaced and not
    // skipped.
    EXPECT_EQ(testing::read_file(folder / "rose.dst"), "dst");
    EXPECT_FALSE(package_left());
}

TEST_F(ExportCommandsTest, RefusesUnsafeNamesAndPackagesBeforeAnyDialogAndWritesNothing) {
    struct Case {
        const char* what;
        json files;
        bool folder;
        const char* code;
    };
    // The NUL row passes the length 9 explicitly, since a plain literal would end at "rose" and
    // test another name. The long name is 296 + 4 = 300 characters, over the usual Linux limit of
    // 255 bytes for one name, and is the one row answered with "documents.io". Two files are
    // refused only because `folder` is false: one save dialog names one file.
    const Case cases[] = {
        {"no files", json::array(), true, "publication.invalid"},
        {"two files to one save", json::array({named_json("a.dst", "1"), named_json("b.dst", "2")}), false, "publication.invalid"},
        {"..", json::array({named_json("..", "1")}), true, "publication.invalid"},
        {"a slash", json::array({named_json("../escape.dst", "1")}), true, "publication.invalid"},
        {"a backslash", json::array({named_json("a\\b.dst", "1")}), true, "publication.invalid"},
        {"a NUL", json::array({named_json(std::string("rose\0.dst", 9), "1")}), true, "publication.invalid"},
        {"300 characters", json::array({named_json(std::string(296, 'r') + ".dst", "1")}), true, "documents.io"},
        {"not a machine file", json::array({named_json("rose.txt", "1")}), true, "publication.invalid"},
        {"only a companion", json::array({named_json("rose.inf", "1")}), true, "publication.invalid"},
        {"a picture sidecar", json::array({named_json("rose.exp", "1", json::array({sidecar_json("png", "P")}))}), true,
         "publication.invalid"},
        {"an empty sidecar extension", json::array({named_json("rose.exp", "1", json::array({sidecar_json("", "P")}))}), true,
         "publication.invalid"},
    };
    for (const Case& c : cases) {
        const fw::InvokeReply reply = machine_export(c.files, c.folder);
        EXPECT_EQ(reply.kind, Kind::Error) << c.what;
        EXPECT_EQ(reply.body, c.code) << c.what;
    }
    // Looked at once after all the rows, so a dialog or a file caused by any of them fails the
    // test.
    EXPECT_TRUE(m_dialogs->requests().empty());
    EXPECT_FALSE(package_left());
    EXPECT_EQ(files_on_disk(), std::set<std::string>{});
}

TEST_F(ExportCommandsTest, ACancelledDialogAnswersNullAndLeavesNoPackage) {
    // No answer is queued, which the scripted dialogs treat as a cancel. A cancel is a normal JSON
    // reply, not an error, for the save dialog and the folder dialog alike.
    for (bool folder : {false, true}) {
        const fw::InvokeReply reply = machine_export(json::array({named_json("rose.dst", "1")}), folder);
        EXPECT_EQ(reply.kind, Kind::Json);
        EXPECT_EQ(reply.body, "null");
    }
    EXPECT_FALSE(package_left());
    // An answer from the dialog is checked too: a relative path is refused with
    // "documents.access".
    m_dialogs->queue_answer(std::optional<std::string>("relative/folder"));
    EXPECT_EQ(machine_export(json::array({named_json("rose.dst", "1")}), true).body, "documents.access");
}

TEST_F(ExportCommandsTest, ExportFileChecksTheContentFirstAndKeepsTheFormat) {
    const std::string pdf = "%PDF-1.4 sheet";
    const fs::path chosen = m_dir / "sheet.PDF";
    // The existing file has an upper-case extension. It still matches the PDF content, and the
    // reply gives the path with the spelling the user chose.
    write("sheet.PDF", "old");
    m_dialogs->queue_answer(std::optional<std::string>(chosen.string()));
    const fw::InvokeReply saved =
        invoke("export_file", json{{"defaultName", "sheet.pdf"}, {"data", bytes_json(pdf)}}.dump());
    EXPECT_EQ(saved.kind, Kind::Json) << saved.body;
    EXPECT_EQ(json::parse(saved.body), chosen.string());
    EXPECT_EQ(testing::read_file(chosen), pdf);
    // A successful export also registers its target as a path the user chose.
    EXPECT_TRUE(is_chosen_path(chosen));

    // The format can be compared with the chosen name only once the dialog has answered, so this
    // refusal comes after a dialog, unlike the three below.
    m_dialogs->queue_answer(std::optional<std::string>((m_dir / "sheet.png").string()));
    EXPECT_EQ(invoke("export_file", json{{"defaultName", "sheet.pdf"}, {"data", bytes_json(pdf)}}.dump()).body,
              "publication.invalid");
    // Counted after the two dialogs above, so that the comparison below shows that none of the
    // refused bodies opened another.
    const std::size_t dialogs_shown = m_dialogs->requests().size();
    // In order: PNG content under a PDF name, a name that leaves the folder, and companions, which
    // this command does not take.
    const json refused[] = {
        {{"defaultName", "sheet.pdf"}, {"data", bytes_json("\x89PNG\r\n\x1a\n")}},
        {{"defaultName", "../sheet.pdf"}, {"data", bytes_json(pdf)}},
        {{"defaultName", "sheet.pdf"}, {"data", bytes_json(pdf)}, {"sidecars", json::array({sidecar_json("inf", "I")})}},
    };
    for (const json& body : refused) EXPECT_EQ(invoke("export_file", body.dump()).body, "publication.invalid") << body;
    EXPECT_EQ(m_dialogs->requests().size(), dialogs_shown);
    EXPECT_FALSE(fs::exists(m_dir / "sheet.png"));
}

TEST_F(ExportCommandsTest, ExportFilesWritesCheckedFilesIntoANewFolder) {
    // Neither "Sheets" nor "New" exists yet. `export_files` creates the missing folders, whereas
    // the machine export refuses a folder that does not exist.
    const fs::path folder = m_dir / "Sheets" / "New";
    m_dialogs->queue_answer(std::optional<std::string>(folder.string()));
    const json files = json::array({named_json("a.pdf", "%PDF-1"), named_json("b.svg", "<svg/>")});
    EXPECT_EQ(invoke("export_files", json{{"files", files}}.dump()).body, "2");
    EXPECT_EQ(files_on_disk(), (std::set<std::string>{"Sheets/New/a.pdf", "Sheets/New/b.svg"}));
    // The content check is case-sensitive: "<svg/>" passed above, while "<SVG/>" is refused.
    EXPECT_EQ(invoke("export_files", json{{"files", json::array({named_json("c.svg", "<SVG/>")})}}.dump()).body,
              "publication.invalid");
    // An operation id that no earlier step handed out is refused.
    EXPECT_EQ(invoke("machine_export_publish", R"({"operationId": "x"})").body, "publication.invalid");
}

// Where each dialog opened, in the order they were shown.
std::vector<std::string> start_folders(const std::vector<fw::ScriptedDialogs::Request>& requests) {
    std::vector<std::string> out;
    for (const auto& request : requests) {
        std::visit([&](const auto& options) {
            // Requests whose options have no `directory` member are skipped at compile time. A
            // dialog that could have had a start folder but got none is listed as "(none)", so it
            // cannot pass for a real folder.
            if constexpr (requires { options.directory; }) out.push_back(options.directory.value_or("(none)"));
        }, request);
    }
    return out;
}

TEST_F(ExportCommandsTest, DialogsOpenBesideTheDocumentElseInTheKindsLastFolderElseInDocuments) {
    for (const char* folder : {"Documents", "Designs", "Machine", "Gone"}) fs::create_directories(m_dir / folder);
    write("Designs/rose.tsr", "sealed");
    const std::string documents = (m_dir / "Documents").string();
    const json one_dst = json::array({named_json("rose.dst", "1")});
    // An empty `near` leaves the key out of the body, and an empty `answer` queues nothing, so
    // that the dialog is cancelled.
    const auto save_dst = [&](std::optional<std::string> near, std::optional<std::string> answer) {
        if (answer) m_dialogs->queue_answer(std::optional<std::string>(*answer));
        json body{{"files", one_dst}, {"folder", false}};
        if (near) body["near"] = *near;
        return invoke("desktop_machine_export", body.dump());
    };
    // Nothing remembered yet: Documents, not the program's working folder.
    EXPECT_EQ(save_dst(std::nullopt, std::nullopt).body, "null");
    // Beside the active document's file; a cancel remembers nothing.
    EXPECT_EQ(save_dst((m_dir / "Designs" / "rose.tsr").string(), (m_dir / "Machine" / "a.dst").string()).body, "1");
    // The machine files' last folder, now that one was chosen.
    EXPECT_EQ(save_dst(std::nullopt, std::nullopt).body, "null");
    // A document whose folder has gone falls back the same way.
    EXPECT_EQ(save_dst((m_dir / "Nowhere" / "rose.tsr").string(), std::nullopt).body, "null");
    // Each kind keeps its own: the export folder and the designs know nothing of it yet.
    EXPECT_EQ(machine_export(one_dst, true).body, "null");
    // Shown only for where it opens: the designs' dialog must not pick up the machine files'
    // folder.
    EXPECT_EQ(invoke("pick_document", "{}").body, "null");
    // A remembered folder that was removed since is passed over.
    m_dialogs->queue_answer(std::optional<std::string>((m_dir / "Gone").string()));
    // This dialog still opens in Documents, as the export folder has no memory yet; its answer
    // makes "Gone" the remembered one, which the next line but one then needs.
    EXPECT_EQ(machine_export(one_dst, true).body, "1");
    fs::remove_all(m_dir / "Gone");
    EXPECT_EQ(machine_export(one_dst, true).body, "null");
    // One entry for each of the eight dialogs. The second opens in Designs because of `near`, and
    // its answer "Machine/a.dst" moves the third and fourth to Machine. The last four belong to
    // the other two kinds, and the final one is back in Documents because "Gone" was removed.
    EXPECT_EQ(start_folders(m_dialogs->requests()),
              (std::vector<std::string>{documents, (m_dir / "Designs").string(), (m_dir / "Machine").string(),
                                        (m_dir / "Machine").string(), documents, documents, documents, documents}));
    // The folders outlive the process: they are kept in the local data.
    const json kept = json::parse(testing::read_file(m_dir / "state" / kAppIdentifier / kDialogFoldersFile));
    // What is kept is the folder of the chosen file, not the file "a.dst" itself.
    EXPECT_EQ(kept["machineFiles"], (m_dir / "Machine").string());
}

TEST_F(ExportCommandsTest, AnswersTheWrittenPathsWhenAskedSinceTheFileKeepsTheDesignsExtension) {
    fs::create_directories(m_dir / "Out");
    m_dialogs->queue_answer(std::optional<std::string>((m_dir / "Out" / "typed.txt").string()));
    const json files = json::array({named_json("20261228-0009_Rose.exp", "EXP", json::array({sidecar_json("inf", "I")}))});
    const fw::InvokeReply saved =
        invoke("desktop_machine_export", json{{"files", files}, {"folder", false}, {"reportPaths", true}}.dump());
    // With `reportPaths` the reply is an object instead of a bare count. It names "typed.exp",
    // which the caller could not know from the typed "typed.txt", and leaves the companion out.
    EXPECT_EQ(json::parse(saved.body), (json{{"count", 1}, {"paths", {(m_dir / "Out" / "typed.exp").string()}}}));

    m_dialogs->queue_answer(std::optional<std::string>((m_dir / "Out").string()));
    const json both = json::array({named_json("rose.exp", "EXP", json::array({sidecar_json("inf", "I")})), named_json("rose.dst", "D")});
    const fw::InvokeReply folder =
        invoke("desktop_machine_export", json{{"files", both}, {"folder", true}, {"reportPaths", true}}.dump());
    // The paths come in the order the files were sent, again without the companion.
    EXPECT_EQ(json::parse(folder.body),
              (json{{"count", 2}, {"paths", {(m_dir / "Out" / "rose.exp").string(), (m_dir / "Out" / "rose.dst").string()}}}));
}

TEST_F(ExportCommandsTest, ATypedFolderMustBeAnExistingFolderAndTheFailureNamesIt) {
    write("a-file", "x");
    struct Case {
        const char* what;
        fs::path typed;
        const char* answer;  // null: the failure names the folder
    };
    // Appending an empty component gives the path a trailing separator, "Typed/", which must still
    // count as the existing folder.
    const Case cases[] = {
        {"an existing folder typed with a trailing separator", m_dir / "Typed" / "", "1"},
        {"a folder that does not exist", m_dir / "Typo", nullptr},
        {"a file", m_dir / "a-file", nullptr},
    };
    fs::create_directories(m_dir / "Typed");
    for (const Case& c : cases) {
        m_dialogs->queue_answer(std::optional<std::string>(c.typed.string()));
        const fw::InvokeReply reply = machine_export(json::array({named_json("rose.dst", "1")}), true);
        if (c.answer) {
            EXPECT_EQ(reply.body, c.answer) << c.what;
        } else {
            EXPECT_EQ(reply.kind, Kind::Error) << c.what;
            // The message repeats the path just as it was typed, so that the user can see the
            // slip.
            EXPECT_EQ(reply.body, "the chosen path is not an existing folder: " + c.typed.string()) << c.what;
        }
    }
    EXPECT_TRUE(fs::exists(m_dir / "Typed" / "rose.dst"));
    // A mistyped folder must not be created by the refused export.
    EXPECT_FALSE(fs::exists(m_dir / "Typo"));
    EXPECT_FALSE(package_left());
}

}  // namespace
}  // namespace tsr::documents
