#include "documents/known_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "documents/chosen_paths.h"
#include "tests/command_fixture.h"

namespace tsr {
namespace {

namespace fs = std::filesystem;
using namespace documents;

using KnownFilesTest = documents::testing::FolderTest;
using DocumentCommandsTest = documents::testing::CommandTest;

TEST_F(KnownFilesTest, PathsAreEqualByComponentsAndCaseCounts) {
    remember_chosen_path("/home/a/Documents/x.tsr");
    for (const char* same : {"/home/a/Documents/x.tsr", "/home/a/Documents//x.tsr", "/home//a/./Documents/x.tsr",
                             "/home/a/Documents/x.tsr/"}) {
        EXPECT_TRUE(is_chosen_path(same)) << same;
    }
    for (const char* other : {"/home/a/documents/x.tsr", "home/a/Documents/x.tsr", "/home/a/Documents/x.TSR",
                              "/home/a/Documents/../Documents/x.tsr"}) {
        EXPECT_FALSE(is_chosen_path(other)) << other;
    }
}

TEST_F(KnownFilesTest, ExtensionsAreTheTextAfterTheLastDotOfTheName) {
    struct Case {
        const char* path;
        const char* extension;
    } cases[] = {{"/d/rose.TSR", "tsr"}, {"/d/a.b.Dst", "dst"}, {"/d/.tsr", ""}, {"/d/noext", ""},
                 {"/d.x/noext", ""},     {"/d/trail.", ""}};
    for (const Case& c : cases) EXPECT_EQ(lower_extension(c.path), c.extension) << c.path;
}

TEST_F(KnownFilesTest, ReadingAChosenPathRemembersItsCanonicalForm) {
    fs::path file = write("sub/rose.DST", std::string("\x00\x01\xff", 3));
    fs::path roundabout = m_dir / "sub" / ".." / "sub" / "rose.DST";
    remember_chosen_path(roundabout);
    auto bytes = read_opened_file(roundabout);
    ASSERT_TRUE(bytes) << bytes.error().text();
    EXPECT_EQ(*bytes, std::string("\x00\x01\xff", 3));
    EXPECT_TRUE(is_chosen_path(fs::canonical(file)));

    // A chosen link stands for the file it leads to when it is chosen: that
    // file's path is the one handed on, and re-pointing the link later
    // changes nothing.
    fs::path other = write("other.dst", "target");
    write("elsewhere.dst", "elsewhere");
    fs::create_symlink(other, m_dir / "link.dst");
    const fs::path answered = remember_chosen_path(m_dir / "link.dst");
    EXPECT_EQ(answered, fs::canonical(other));
    fs::remove(m_dir / "link.dst");
    fs::create_symlink(m_dir / "elsewhere.dst", m_dir / "link.dst");
    EXPECT_EQ(*read_opened_file(answered), "target");
    EXPECT_EQ(read_opened_file(m_dir / "link.dst").error().text(), kNotChosen);

    EXPECT_EQ(*read_opened_file(chosen("empty.tsr", "")), "");
}

TEST_F(KnownFilesTest, ReadingRefusesWhatWasNotChosenOrIsNoRegularDesignFile) {
    // Any openable file the user can reach is refused unless the user named it.
    fs::path unchosen = write("secret.tsr", "{}");
    EXPECT_EQ(read_opened_file(unchosen).error().text(), kNotChosen);
    EXPECT_EQ(read_opened_file(m_dir / "missing.tsr").error().text(), kNotChosen);
    // Nothing stood at the chosen name; what appears there later was not chosen.
    remember_chosen_path(m_dir / "link-to-secret.tsr");
    fs::create_symlink(unchosen, m_dir / "link-to-secret.tsr");
    EXPECT_EQ(read_opened_file(m_dir / "link-to-secret.tsr").error().text(), kNotChosen);

    EXPECT_EQ(read_opened_file(chosen("design.inf")).error().text(), kNotOpenable);
    EXPECT_EQ(read_opened_file(chosen("design.vp3")).error().text(), kNotOpenable);
    EXPECT_EQ(read_opened_file(chosen("README")).error().text(), kNotOpenable);
    remember_chosen_path(m_dir / "missing.tsr");
    EXPECT_EQ(read_opened_file(m_dir / "missing.tsr").error().text(), "No such file or directory");
    // A folder named like a project is not read.
    fs::create_directory(m_dir / "folder.tsr");
    remember_chosen_path(m_dir / "folder.tsr");
    EXPECT_EQ(read_opened_file(m_dir / "folder.tsr").error().text(), "Is a directory");
    // A FIFO would wait for a writer: it is refused at once.
    ASSERT_EQ(::mkfifo((m_dir / "pipe.tsr").c_str(), 0600), 0);
    remember_chosen_path(m_dir / "pipe.tsr");
    EXPECT_EQ(read_opened_file(m_dir / "pipe.tsr").error().text(), kNotRegularFile);
}

// A chosen file whose name is later given to something else: none of the
// operations reaches the newcomer, and the file it leads to stays as it was.
TEST_F(KnownFilesTest, AChosenFileReplacedSinceItWasChosenIsRefused) {
    struct Case {
        const char* name;
        void (*replace)(const fs::path& chosen, const fs::path& other);
    } cases[] = {
        {"link.tsr", [](const fs::path& chosen, const fs::path& other) {
             fs::remove(chosen);
             fs::create_symlink(other, chosen);
         }},
        // Written beside it and moved over it, as a program saves; the old
        // file lives until the move, so the new one cannot get its inode.
        {"copy.tsr", [](const fs::path& chosen, const fs::path& other) {
             fs::copy_file(other, chosen.string() + ".new");
             fs::rename(chosen.string() + ".new", chosen);
         }},
        {"hard.tsr", [](const fs::path& chosen, const fs::path& other) {
             fs::remove(chosen);
             fs::create_hard_link(other, chosen);
         }},
        // The folder above is swapped for a link to a folder holding a file
        // of the same name.
        {"sub/inner.tsr", [](const fs::path& chosen, const fs::path& other) {
             fs::rename(chosen.parent_path(), chosen.parent_path().string() + ".gone");
             fs::create_symlink(other.parent_path(), chosen.parent_path());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_chosen_paths_for_test();
        const fs::path other = write("keep/inner.tsr", "other file");
        const fs::path path = chosen(c.name, "chosen file");
        c.replace(path, other);
        EXPECT_FALSE(is_chosen_path(path));
        EXPECT_EQ(read_opened_file(path).error().text(), kNotChosen);
        EXPECT_EQ(delete_known_file(path).error().text(), kNotChosen);
        EXPECT_EQ(rename_known_file(path, "renamed.tsr").error().text(), kNotChosen);
        std::ifstream kept(other);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "other file");
        EXPECT_FALSE(fs::exists(path.parent_path() / "renamed.tsr"));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
}

TEST_F(KnownFilesTest, DeletingNeedsAChosenPathAndTheSecondDeleteFindsNothing) {
    fs::path file = write("old.tsr");
    EXPECT_EQ(delete_known_file(file).error().text(), kNotChosen);
    EXPECT_TRUE(fs::exists(file));
    remember_chosen_path(file);
    EXPECT_TRUE(delete_known_file(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(delete_known_file(file).error().text(), "No such file or directory");
    EXPECT_TRUE(is_chosen_path(file));
    // A file that takes the name after the delete was not chosen.
    write("old.tsr", "new file");
    EXPECT_EQ(delete_known_file(file).error().text(), kNotChosen);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(KnownFilesTest, RenamingFollowsTheNameAndExtensionRules) {
    struct Case {
        const char* from;
        std::string name;
        const char* error;  // "" for success
    } cases[] = {
        {"a.tsr", "b.tsr", ""},
        {"c.tsr", "d.TSR", ""},
        {"old.hemforge", "new.tsr", ""},
        {"old.hfstitch", "new.tsrstitch", ""},
        {"e.tsr", "e.hemforge", kExtensionChange},
        {"f.tsr", "f.tsrstitch", kExtensionChange},
        {"g.tsr", "", kExtensionChange},
        {"h.tsr", ".", kExtensionChange},
        {"i.tsr", "i..j.tsr", kInvalidName},
        {"k.tsr", "sub/k.tsr", kInvalidName},
        {"l.tsr", "l\\m.tsr", kInvalidName},
        {"n.tsr", "taken.tsr", kNameTaken},
        // Names the system would read otherwise than the rule: a NUL ends
        // the name early ("plain" with no extension), control characters hide
        // where it ends.
        {"o.tsr", std::string("plain\0.tsr", 10), kInvalidName},
        {"p.tsr", std::string("\0", 1), kInvalidName},
        {"q.tsr", "tab\t.tsr", kInvalidName},
        {"r.tsr", "line\n.tsr", kInvalidName},
        {"s.tsr", "bell\x07.tsr", kInvalidName},
        {"t.tsr", "escape\x1b[2J.tsr", kInvalidName},
        {"u.tsr", "delete\x7f.tsr", kInvalidName},
        {"v.tsr", "c1\xc2\x85.tsr", kInvalidName},
        {"w.tsr", "/etc/w.tsr", kInvalidName},
        {"x.tsr", "..\\x.tsr", kInvalidName},
        {"y.tsr", "Überblick: Rose.tsr", ""},
        // Bidirectional controls reorder the name on screen ("rose" then
        // U+202E shows "rose.exe" backwards as an extension it does not
        // have); line and paragraph separators break it across lines.
        {"b1.tsr", "arabic\u061cmark.tsr", kInvalidName},
        {"b2.tsr", "ltr\u200emark.tsr", kInvalidName},
        {"b3.tsr", "rtl\u200fmark.tsr", kInvalidName},
        {"b4.tsr", "embed\u202a.tsr", kInvalidName},
        {"b5.tsr", "rose\u202eexe.tsr", kInvalidName},
        {"b6.tsr", "isolate\u2066.tsr", kInvalidName},
        {"b7.tsr", "pop\u2069.tsr", kInvalidName},
        {"b8.tsr", "line\u2028break.tsr", kInvalidName},
        {"b9.tsr", "paragraph\u2029break.tsr", kInvalidName},
        // Their neighbours are ordinary punctuation.
        {"n1.tsr", "dot\u2027and\u2030.tsr", ""},
        {"n2.tsr", "dash\u2010and\u206a.tsr", ""},
        {"n3.tsr", "arabic\u061b.tsr", ""},
    };
    write("taken.tsr", "keep");
    for (const Case& c : cases) {
        fs::path from = write(c.from);
        remember_chosen_path(from);
        auto renamed = rename_known_file(from, c.name);
        if (*c.error) {
            EXPECT_EQ(renamed.error().text(), c.error) << c.from << " -> " << c.name;
            EXPECT_TRUE(fs::exists(from)) << c.from;
        } else {
            ASSERT_TRUE(renamed) << c.from << ": " << renamed.error().text();
            EXPECT_EQ(*renamed, (m_dir / c.name).native());
            EXPECT_TRUE(fs::exists(m_dir / c.name));
            EXPECT_TRUE(is_chosen_path(m_dir / c.name));
        }
    }
    std::ifstream taken(m_dir / "taken.tsr");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "keep");

    fs::path same = write("same.tsr");
    EXPECT_EQ(rename_known_file(same, "same.tsr").error().text(), kNotChosen);
    remember_chosen_path(same);
    EXPECT_EQ(*rename_known_file(same, "same.tsr"), same.native());
}

TEST_F(KnownFilesTest, ListingShowsProjectsNewestFirstAndCreatesTheFolder) {
    fs::path folder = m_dir / "Documents";
    auto empty = list_documents(folder);
    ASSERT_TRUE(empty) << empty.error().text();
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(fs::is_directory(folder));

    write("Documents/old.tsr", "12345", 1000);
    write("Documents/new.TSRSTITCH", "1", 3000);
    write("Documents/legacy.hemforge", "1", 4000);
    write("Documents/picture.png", "1", 5000);
    write("Documents/.tsr", "1", 6000);
    auto listed = list_documents(folder);
    ASSERT_TRUE(listed) << listed.error().text();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].name, "new.TSRSTITCH");
    EXPECT_EQ((*listed)[0].modified, 3000250u);
    EXPECT_EQ((*listed)[1].name, "old.tsr");
    EXPECT_EQ((*listed)[1].size, 5u);
    EXPECT_EQ((*listed)[1].path, (folder / "old.tsr").native());
    EXPECT_TRUE(is_chosen_path(folder / "old.tsr"));
    EXPECT_FALSE(is_chosen_path(folder / "legacy.hemforge"));
}

// The thread list of an opened EXP or DST sits beside it under the design's
// own name; the page never names it, so nothing else can be read this way.
TEST_F(KnownFilesTest, TheSiblingThreadListIsFoundByTheDesignsNameOnly) {
    const std::string list(20, '\x01');
    struct Case {
        const char* design;
        std::vector<std::pair<const char*, std::string>> beside;
        std::optional<std::string> answer;
    } cases[] = {
        {"a/rose.dst", {{"a/rose.inf", list}}, list},
        {"b/rose.EXP", {{"b/rose.INF", list + "upper"}}, list + "upper"},
        // A list shorter than its header is passed over for the next name.
        {"c/rose.dst", {{"c/rose.inf", "short"}, {"c/rose.INF", list}}, list},
        {"d/rose.dst", {{"d/rose.inf", "short"}}, std::nullopt},
        {"e/rose.dst", {}, std::nullopt},
        // Only the last extension is replaced.
        {"f/rose.v2.dst", {{"f/rose.inf", list}}, std::nullopt},
        {"g/rose.v2.dst", {{"g/rose.v2.inf", list}}, list},
        {"h/rose.dst", {{"h/rose.inf", std::string(kMaxSiblingInfBytes + 1, '\x02')}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        const fs::path design = chosen(c.design, "design");
        for (const auto& [name, bytes] : c.beside) write(name, bytes);
        auto read = read_sibling_inf(design);
        ASSERT_TRUE(read) << read.error().text();
        EXPECT_EQ(*read, c.answer);
    }
}

TEST_F(KnownFilesTest, TheSiblingThreadListIsNeverALinkOrAnotherKindOfFile) {
    const std::string list(20, '\x01');
    const fs::path secret = write("private/secret.inf", list);
    // A link in the list's place, even to a list, is not followed.
    const fs::path linked = chosen("linked.dst");
    fs::create_symlink(secret, m_dir / "linked.inf");
    EXPECT_EQ(*read_sibling_inf(linked), std::nullopt);
    // A folder or a FIFO in its place is passed over without waiting.
    const fs::path folder = chosen("folder.exp");
    fs::create_directory(m_dir / "folder.inf");
    ASSERT_EQ(::mkfifo((m_dir / "folder.INF").c_str(), 0600), 0);
    EXPECT_EQ(*read_sibling_inf(folder), std::nullopt);
    // A chosen link to a design finds the list beside the design it leads to.
    write("real/rose.dst", "design");
    write("real/rose.inf", list);
    fs::create_symlink(m_dir / "real" / "rose.dst", m_dir / "alias.dst");
    const fs::path alias = remember_chosen_path(m_dir / "alias.dst");
    EXPECT_EQ(*read_sibling_inf(alias), list);

    // The design must be one the user chose, of a format that has such a list.
    EXPECT_EQ(read_sibling_inf(write("unchosen.dst")).error().text(), kNotChosen);
    write("rose.inf", list);
    for (const char* other : {"rose.pes", "rose.jef", "rose.tap", "rose.tsr", "rose.inf"})
        EXPECT_EQ(read_sibling_inf(chosen(other)).error().text(), kNotOpenable) << other;
}

// The commands over the dispatcher, with the answers the page receives.
TEST_F(DocumentCommandsTest, OpenedFilesComeAsRawBytesAndListingsAsJson) {
    fs::path file = write("Documents/rose.tsr", "{\"kind\":1}", 2000);
    const std::string read_rose = nlohmann::json{{"path", file.native()}}.dump();
    fw::InvokeReply refused = invoke("read_opened_file", read_rose);
    EXPECT_EQ(refused.kind, fw::InvokeReply::Kind::Error);
    EXPECT_EQ(refused.body, kNotChosen);

    fw::InvokeReply listed = invoke("list_documents", "{}");
    EXPECT_EQ(listed.kind, fw::InvokeReply::Kind::Json);
    EXPECT_EQ(listed.body, nlohmann::ordered_json::array({{{"name", "rose.tsr"},
                                                   {"path", file.native()},
                                                   {"size", 10},
                                                   {"modified", 2000250}}})
                               .dump());
    // Listed, so it may be read and renamed; the answer is the new path.
    fw::InvokeReply read = invoke("read_opened_file", read_rose);
    EXPECT_EQ(read.kind, fw::InvokeReply::Kind::Raw);
    EXPECT_EQ(read.body, "{\"kind\":1}");
    fw::InvokeReply renamed = invoke("rename_known_file", nlohmann::json{{"path", file.native()}, {"newName", "tulip.tsr"}}.dump());
    EXPECT_EQ(renamed.body, nlohmann::json((m_dir / "Documents" / "tulip.tsr").native()).dump());
    fw::InvokeReply deleted = invoke("delete_known_file", nlohmann::json{{"path", (m_dir / "Documents" / "tulip.tsr").native()}}.dump());
    EXPECT_EQ(deleted.kind, fw::InvokeReply::Kind::Json);
    EXPECT_EQ(deleted.body, "null");
}

TEST_F(DocumentCommandsTest, TheSiblingThreadListComesRawOrAsNull) {
    const std::string list(20, '\x05');
    const fs::path with = chosen("with.exp", "design");
    write("with.inf", list);
    const fs::path without = chosen("without.dst", "design");
    fw::InvokeReply found = invoke("read_sibling_inf", nlohmann::json{{"path", with.native()}}.dump());
    EXPECT_EQ(found.kind, fw::InvokeReply::Kind::Raw);
    EXPECT_EQ(found.body, list);
    fw::InvokeReply none = invoke("read_sibling_inf", nlohmann::json{{"path", without.native()}}.dump());
    EXPECT_EQ(none.kind, fw::InvokeReply::Kind::Json);
    EXPECT_EQ(none.body, "null");
}

TEST_F(DocumentCommandsTest, PickingRemembersTheChosenFileAndCancellingAnswersNull) {
    fs::path file = write("chosen.dst");
    m_dialogs->queue_answer(std::optional<std::vector<std::string>>({file.native()}));
    EXPECT_EQ(invoke("pick_document", "{}").body, nlohmann::json(file.native()).dump());
    EXPECT_TRUE(is_chosen_path(file));
    auto request = std::get<fw::OpenFileOptions>(m_dialogs->requests().at(0));
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].name, "Tessaryn");
    EXPECT_EQ(request.filters[0].extensions,
              (std::vector<std::string>{"tsr", "hemforge", "tsrstitch", "hfstitch", "exp", "dst", "pes", "jef", "tap"}));

    EXPECT_EQ(invoke("pick_document", "{}").body, "null");  // nothing queued: cancelled
    m_dialogs->queue_answer(std::optional<std::vector<std::string>>({"relative.tsr"}));
    fw::InvokeReply odd = invoke("pick_document", "{}");
    EXPECT_EQ(odd.kind, fw::InvokeReply::Kind::Error);
    EXPECT_EQ(odd.body, "documents.access");
}

}  // namespace
}  // namespace tsr
