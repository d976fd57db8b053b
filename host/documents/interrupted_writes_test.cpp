// The start's clean-up after writes killed on their way: what a note of a
// write in progress makes the sweep remove, and everything it leaves alone.
#include "documents/interrupted_writes.h"

#include <gtest/gtest.h>

#include <set>

#include "documents/prepared_documents.h"
#include "documents/testing/folder_test.h"
#include "documents/testing/test_data.h"
#include "framework/system.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;

class InterruptedWritesTest : public testing::FolderTest {
protected:
    std::set<std::string> names_in(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
        return names;
    }
    // A note as a killed write leaves it.
    void note(const std::string& name, const std::string& text) { write("state/writes-in-progress/" + name, text); }

    const fs::path m_local = m_dir / "state";
};

const std::string kOurs = ".tsr-0f8fad5b-d9cb-469f-a165-70867728950e.preparing";
const std::string kNoteName = "9b2f6c1e-4d3a-4f5b-8c7d-2e1f0a9b8c7d.folder";

TEST_F(InterruptedWritesTest, TheNotedFoldersLoseOnlyOurTemporaryFilesAndTheNotesGo) {
    const char* kept_beside[] = {
        "rose.tsr",
        ".tsr-0F8FAD5B-D9CB-469F-A165-70867728950E.preparing",  // not a name we make
        ".tsr-0f8fad5b-d9cb-469f-a165-70867728950e.prepared",
    };
    for (const char* name : kept_beside) write(std::string("Designs/") + name, "keep");
    write("Designs/" + kOurs, "half");
    write("Designs/below/" + kOurs, "half");  // a subfolder of the noted one was not the target's
    write("Unnoted/" + kOurs, "half");
    note(kNoteName, (m_dir / "Designs").native());
    // Notes that name no usable folder go without sweeping anything.
    note("1b2f6c1e-4d3a-4f5b-8c7d-2e1f0a9b8c7d.folder", "Unnoted");
    note("2b2f6c1e-4d3a-4f5b-8c7d-2e1f0a9b8c7d.folder", "");
    // What is not named like a note is not one.
    note("readme.txt", (m_dir / "Unnoted").native());

    EXPECT_EQ(sweep_interrupted_writes(m_local), 1u);
    std::set<std::string> kept(std::begin(kept_beside), std::end(kept_beside));
    kept.insert("below");
    EXPECT_EQ(names_in(m_dir / "Designs"), kept);
    EXPECT_TRUE(fs::exists(m_dir / "Designs" / "below" / kOurs));
    EXPECT_TRUE(fs::exists(m_dir / "Unnoted" / kOurs));
    EXPECT_EQ(names_in(m_local / kWritesInProgressFolder), std::set<std::string>{"readme.txt"});
}

TEST_F(InterruptedWritesTest, ParkedDocumentsOfAnEarlierRunAreRemoved) {
    const fs::path parked = m_local / kPreparedFolder;
    write("state/protected-documents/0f8fad5b-d9cb-469f-a165-70867728950e.prepared", "sealed");
    write("state/protected-documents/notes.txt", "keep");
    write("state/protected-documents/rose.prepared", "keep");
    fs::create_directory(parked / "1f8fad5b-d9cb-469f-a165-70867728950e.prepared");
    fs::create_symlink(m_dir / "state" / "protected-documents" / "notes.txt",
                       parked / "2f8fad5b-d9cb-469f-a165-70867728950e.prepared");

    EXPECT_EQ(sweep_interrupted_writes(m_local), 1u);
    EXPECT_EQ(names_in(parked), (std::set<std::string>{"notes.txt", "rose.prepared",
                                                       "1f8fad5b-d9cb-469f-a165-70867728950e.prepared",
                                                       "2f8fad5b-d9cb-469f-a165-70867728950e.prepared"}));
    EXPECT_EQ(sweep_interrupted_writes(m_dir / "none"), 0u);
}

TEST_F(InterruptedWritesTest, ANoteLivesExactlyAsLongAsItsWrite) {
    {
        const WriteInProgress writing(m_local, m_dir / "Designs");
        const std::set<std::string> notes = names_in(m_local / kWritesInProgressFolder);
        ASSERT_EQ(notes.size(), 1u);
        const std::string name = *notes.begin();
        EXPECT_TRUE(name.ends_with(".folder") && fw::system::reads_as_uuid(name.substr(0, 36))) << name;
        EXPECT_EQ(testing::read_file(m_local / kWritesInProgressFolder / name), (m_dir / "Designs").native());
        EXPECT_EQ(fs::status(m_local / kWritesInProgressFolder).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_TRUE(fs::is_empty(m_local / kWritesInProgressFolder));
    // Without a local data folder a write goes on unnoted.
    const WriteInProgress unnoted(fs::path(), m_dir / "Designs");
}

}  // namespace
}  // namespace tsr::documents
