// The list of files documents were saved to, which lets a later run save
// to a known file without asking.
#include "documents/destinations.h"

#include <gtest/gtest.h>

#include "documents/chosen_paths.h"
#include "documents/testing/folder_test.h"
#include "documents/testing/test_data.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;

class DestinationsTest : public testing::FolderTest {
protected:
    KeyRing m_ring = test_key_ring();
    // Takes a pointer to m_ring, which must therefore stay declared above it: members are built in
    // order and destroyed in reverse.
    SaveDestinations m_destinations{&m_ring, m_dir / "data"};

    // Folds the three outcomes into one text, "true", "false" or the error's code, so a failure
    // cannot pass for "not known".
    std::string known(const fs::path& path) {
        auto answer = m_destinations.is_known(path);
        return answer ? (*answer ? "true" : "false") : answer.error().text();
    }
};

TEST_F(DestinationsTest, ARememberedFileIsKnownByItsCanonicalPathOnce) {
    const fs::path rose = write("designs/rose.tsr");
    EXPECT_EQ(known(rose), "false");
    ASSERT_TRUE(m_destinations.remember(rose));
    const fs::path file = m_dir / "data" / kTestDestinationsFileName;
    ASSERT_TRUE(fs::exists(file));
    ASSERT_TRUE(m_destinations.remember(m_dir / "designs/./rose.tsr"));
    ASSERT_TRUE(m_destinations.remember(m_dir / "designs/../designs//rose.tsr"));
    EXPECT_EQ(*m_destinations.read(), std::vector<std::string>{rose.native()});
    EXPECT_EQ(known(m_dir / "designs/../designs/rose.tsr"), "true");

    // The list is the sealed file, read again by the next run.
    SaveDestinations next_run(&m_ring, m_dir / "data");
    EXPECT_EQ(*next_run.read(), std::vector<std::string>{rose.native()});
    // Being listed is not enough: with the file gone the path no longer resolves, and the answer
    // is an error instead of "false".
    fs::remove(rose);
    EXPECT_EQ(known(rose), "documents.access");
}

TEST_F(DestinationsTest, APathChosenInThisRunIsKnownWithoutTheFile) {
    const fs::path gone = m_dir / "never-written.tsr";
    remember_chosen_path(gone);
    // The file never existed, so this answer can only come from the allow-list; resolving a
    // missing path would give "documents.access".
    EXPECT_EQ(known(gone), "true");
    EXPECT_FALSE(fs::exists(m_dir / "data" / kTestDestinationsFileName));
}

// A chosen file swapped for a link is not saved over, not even when the
// link leads to a file documents were saved to.
TEST_F(DestinationsTest, AChosenFileReplacedByALinkIsNotKnown) {
    const fs::path saved = write("designs/saved.tsr");
    ASSERT_TRUE(m_destinations.remember(saved));
    const fs::path chosen_file = chosen("designs/chosen.tsr");
    EXPECT_EQ(known(chosen_file), "true");
    fs::remove(chosen_file);
    fs::create_symlink(saved, chosen_file);
    // The link resolves to the saved file, which is listed, and still the answer is "false":
    // resolving the chosen path must not lend it the target's entry.
    EXPECT_EQ(known(chosen_file), "false");
    EXPECT_EQ(known(saved), "true");
}

TEST_F(DestinationsTest, AFileThatIsNotAListOfPathsFailsEveryOperationAndStays) {
    const fs::path rose = write("rose.tsr");
    // Each body is properly sealed and fails on what it holds: an object, an array with a number
    // in it, and an empty array under the wrong kind.
    const std::pair<Kind, std::string> bodies[] = {
        {Kind::Recent, R"({"paths":[]})"},
        {Kind::Recent, R"(["a",1])"},
        {Kind::Project, R"([])"},
    };
    for (const auto& [kind, body] : bodies) {
        const std::string sealed = *encode_document(m_ring, kind, body, std::nullopt);
        const fs::path file = write("data/" + std::string(kTestDestinationsFileName), sealed);
        EXPECT_EQ(known(rose), "documents.invalid") << body;
        EXPECT_EQ(m_destinations.remember(rose).error().text(), "documents.invalid") << body;
        // remember has to fail before it writes, or the unreadable list would be replaced and its
        // paths lost.
        EXPECT_EQ(testing::read_file(file), sealed);
    }
    write("data/" + std::string(kTestDestinationsFileName), "cut");
    EXPECT_EQ(known(rose), "documents.invalid");
}

TEST_F(DestinationsTest, TheProgramsRingKeepsItsOwnFile) {
    KeyRing production = test_key_ring();
    // Only this flag picks the file name; the keys stay those of the test ring.
    production.production = true;
    SaveDestinations destinations(&production, m_dir / "data");
    ASSERT_TRUE(destinations.remember(write("rose.tsr")));
    EXPECT_TRUE(fs::exists(m_dir / "data" / kDestinationsFileName));
    EXPECT_EQ(SaveDestinations(nullptr, m_dir / "data").remember(write("tulip.tsr")).error().text(), "documents.key");
}

}  // namespace
}  // namespace tsr::documents
