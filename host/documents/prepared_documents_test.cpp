// The save road on the host: a document is checked and sealed before any
// dialog, published to the file the user picks or to a file the user chose
// before, and its parked copy goes when it is discarded.
#include "documents/prepared_documents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "documents/chosen_paths.h"
#include "documents/testing/folder_test.h"
#include "documents/testing/test_data.h"
#include "framework/base64.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;

// The keys are not in sorted order. A rename writes them sorted, so a published body equal to this
// text shows that the document was not rewritten.
constexpr const char* kRose = R"({"kind":"tessaryn-project","version":16,"project":{"designName":"Rose","objects":[]}})";

std::string preview_of(std::uint32_t width, std::uint32_t height) {
    return "data:image/png;base64," + fw::base64_encode(testing::test_png(width, height));
}

// Keeps parked files and the destinations list in separate folders under `m_dir`. The helpers
// flatten each result to one string, so a test compares an id, a path, "null" for a cancel or an
// error text in the same way.
class PreparedDocumentsTest : public testing::FolderTest {
protected:
    // The dialog answers what the test queued, and keeps what it was asked.
    SaveDialog dialog_answering(std::optional<std::string> answer) {
        return [this, answer](fw::SaveFileOptions options) {
            m_asked.push_back(options);
            return answer;
        };
    }

    std::string prepare(std::string_view json = kRose, std::optional<std::string_view> preview = std::nullopt) {
        auto prepared = m_documents.prepare(Kind::Project, json, preview);
        return prepared ? prepared->document_id : prepared.error().text();
    }

    std::string publish(const std::string& id, std::string_view name, std::optional<std::string> known,
                        std::optional<std::string> answer = std::nullopt) {
        auto published = m_documents.publish(id, name, known, dialog_answering(answer));
        if (!published) return published.error().text();
        return *published ? **published : "null";
    }

    // The body of a sealed file.
    std::string body_of(const fs::path& path) {
        return decode_document(m_ring, testing::read_file(path))->body;
    }

    // The order matters: members are built from top to bottom, and the two below take the address
    // of the ring, the second also a reference to the destinations.
    KeyRing m_ring = test_key_ring();
    SaveDestinations m_destinations{&m_ring, m_dir / "data"};
    PreparedDocuments m_documents{&m_ring, m_dir / "local", m_destinations};
    std::vector<fw::SaveFileOptions> m_asked;
};

TEST_F(PreparedDocumentsTest, PreparingChecksAndSealsBeforeAnythingIsShown) {
    const std::string id = prepare(kRose, preview_of(64, 64));
    const fs::path parked = *m_documents.prepared_document_path(id);
    EXPECT_EQ(parked, m_dir / "local" / kPreparedFolder / (id + ".prepared"));
    const DecodedDocument opened = *decode_document(m_ring, testing::read_file(parked));
    EXPECT_EQ(opened.body, kRose);
    EXPECT_EQ(*opened.second, testing::test_png(64, 64));
    EXPECT_NE(prepare(), id);

    // An oversized PNG and a wrong image type are invalid, while an overlong data URL has a code
    // of its own; the 64 by 64 PNG passed above.
    const std::pair<std::optional<std::string>, const char*> previews[] = {
        {preview_of(2049, 10), "documents.invalid"},
        {"data:image/jpeg;base64,AAAA", "documents.invalid"},
        {"data:image/png;base64," + std::string(5592409, 'A'), "documents.tooLarge"},
    };
    for (const auto& [preview, code] : previews) EXPECT_EQ(prepare(kRose, preview), code);
    EXPECT_EQ(prepare(R"({"kind":"tessaryn-project","project":null})"), "documents.invalid");
    // 36 is the length of a UUID in text, so this holds when an id came back; the error text
    // "documents.invalid" has 17 characters.
    EXPECT_EQ(prepare(R"({"kind":"tessaryn-project","project":{}})", std::nullopt).size(), 36u);
}

TEST_F(PreparedDocumentsTest, TheDialogTargetTakesTheKindsExtensionAndItsNameGoesIntoTheDesign) {
    const std::string id = prepare();
    const fs::path designs = m_dir / "designs";
    fs::create_directories(designs);
    // The typed ".png" gives way to the kind's extension. "Tulip.tsr" then differs from the
    // suggested "Rose.tsr", so "Tulip" is sealed in as the design name.
    EXPECT_EQ(publish(id, "Rose.tsr", std::nullopt, (designs / "Tulip.png").native()), (designs / "Tulip.tsr").native());
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].file_name, "Rose.tsr");
    ASSERT_EQ(m_asked[0].filters.size(), 1u);
    EXPECT_EQ(m_asked[0].filters[0].name, "Tessaryn");
    EXPECT_EQ(m_asked[0].filters[0].extensions, std::vector<std::string>{"tsr"});
    EXPECT_EQ(body_of(designs / "Tulip.tsr"),
              R"({"kind":"tessaryn-project","project":{"designName":"Tulip","objects":[]},"version":16})");
    EXPECT_TRUE(is_chosen_path(designs / "Tulip.tsr"));
    EXPECT_EQ(*m_destinations.read(), std::vector<std::string>{(designs / "Tulip.tsr").native()});

    // The suggested name typed without its extension writes the document as it came.
    const std::string again = prepare();
    EXPECT_EQ(publish(again, "Rose.tsr", std::nullopt, (designs / "Rose").native()), (designs / "Rose.tsr").native());
    EXPECT_EQ(body_of(designs / "Rose.tsr"), kRose);
    // A leading dot belongs to the name and starts no extension, so ".tsr" is appended and "rose"
    // is kept.
    EXPECT_EQ(publish(again, "Rose.tsr", std::nullopt, (designs / ".rose").native()), (designs / ".rose.tsr").native());
}

TEST_F(PreparedDocumentsTest, CancellingWritesNothingAndTheParkedFileStaysUntilDiscarded) {
    const std::string id = prepare();
    EXPECT_EQ(publish(id, "Rose.tsr", std::nullopt, std::nullopt), "null");
    EXPECT_EQ(publish(id, "Rose.tsr", std::nullopt, "relative/rose.tsr"), "documents.access");
    const fs::path parked = *m_documents.prepared_document_path(id);
    EXPECT_TRUE(fs::exists(parked));
    EXPECT_TRUE(m_documents.discard(id));
    EXPECT_FALSE(fs::exists(parked));
    EXPECT_TRUE(m_documents.discard(id));
    // The record went with the discard, so verification refuses the id before the dialog is asked.
    EXPECT_EQ(publish(id, "Rose.tsr", std::nullopt, (m_dir / "rose.tsr").native()), "documents.invalid");
    EXPECT_FALSE(fs::exists(m_dir / "rose.tsr"));
}

TEST_F(PreparedDocumentsTest, NamesAndKnownPathsAreHeldToTheKindsExtension) {
    const std::string id = prepare();
    // Each name fails before the dialog opens, which the empty `m_asked` confirms.
    // "rose.tsrstitch" is a stitch name, and the document is a project.
    for (const char* name : {"", ".", "..", "rose.tsrstitch", "a\\b.tsr", "rose"})
        EXPECT_EQ(publish(id, name, std::nullopt, (m_dir / "x.tsr").native()), "documents.invalid") << name;
    EXPECT_TRUE(m_asked.empty());
    // "null" means the name was accepted and the dialog reached, since the extension is compared
    // without regard to case.
    EXPECT_EQ(publish(id, "Rose.TSR", std::nullopt, std::nullopt), "null");

    // Having been chosen is not enough: the file's extension must be the kind's current or legacy
    // one.
    const fs::path dst = chosen("rose.dst");
    EXPECT_EQ(publish(id, "rose.tsr", dst.native()), "documents.invalid");
    const fs::path capitals = chosen("ROSE.TSR");
    EXPECT_EQ(publish(id, "ROSE.TSR", capitals.native()), capitals.native());
    // Neither path was chosen, so access is refused whether the file exists or not.
    EXPECT_EQ(publish(id, "rose.tsr", write("unchosen.tsr").native()), "documents.access");
    EXPECT_EQ(publish(id, "rose.tsr", (m_dir / "missing.tsr").native()), "documents.access");
}

TEST_F(PreparedDocumentsTest, AKnownLegacyFileTakesTheNewNameUnlessThatNameIsTaken) {
    const fs::path legacy = chosen("rose.hemforge", "old");
    // The new content goes into the old file first, which is then renamed, so no "rose.hemforge"
    // is left. A known path never changes the design name inside, hence the body still equals
    // `kRose`.
    EXPECT_EQ(publish(prepare(), "rose.tsr", legacy.native()), (m_dir / "rose.tsr").native());
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_EQ(body_of(m_dir / "rose.tsr"), kRose);

    const fs::path other = chosen("tulip.hemforge", "old");
    write("tulip.tsr", "someone else's");
    // The rename must not replace the existing "tulip.tsr", so the file keeps its old name with
    // the new content, and publishing still succeeds.
    EXPECT_EQ(publish(prepare(), "tulip.tsr", other.native()), other.native());
    EXPECT_EQ(body_of(other), kRose);
    EXPECT_EQ(testing::read_file(m_dir / "tulip.tsr"), "someone else's");
}

TEST_F(PreparedDocumentsTest, AFileRememberedInAnEarlierRunIsWrittenWithoutADialog) {
    const fs::path rose = write("rose.tsr", "old");
    ASSERT_TRUE(m_destinations.remember(rose));
    // Forgets this run's choices, so that only the stored list can vouch for the file, as after a
    // restart.
    reset_chosen_paths_for_test();
    EXPECT_EQ(publish(prepare(), "rose.tsr", rose.native()), rose.native());
    EXPECT_TRUE(m_asked.empty());
    EXPECT_EQ(body_of(rose), kRose);
}

TEST_F(PreparedDocumentsTest, AParkedFileChangedOnDiskIsRefused) {
    const fs::path target = chosen("rose.tsr");
    struct Case {
        const char* what;
        bool same_size;
        const char* publish;
    };
    for (const Case c : {Case{"same size", true, "documents.authentication"}, Case{"other size", false, "documents.invalid"}}) {
        const std::string id = prepare();
        const fs::path parked = *m_documents.prepared_document_path(id);
        std::string bytes = testing::read_file(parked);
        // Flipping one bit keeps the length, so only the digest notices; the added byte is caught
        // by the size comparison, which answers invalid. `open` gives invalid for both.
        if (c.same_size) bytes[bytes.size() - 1] ^= 1;
        else bytes += 'x';
        write(fs::relative(parked, m_dir).native(), bytes);
        EXPECT_EQ(publish(id, "rose.tsr", target.native()), c.publish) << c.what;
        EXPECT_EQ(m_documents.open(id).error().text(), "documents.invalid") << c.what;
    }
    EXPECT_EQ(testing::read_file(target), "x");
}

TEST_F(PreparedDocumentsTest, ARenameThatGrowsTheDocumentPastTheReadLimitWritesNothing) {
    // "Rose" may grow by three bytes: "Rosebud" lands on the limit, "Rosebuds" one past.
    const std::size_t limit = std::string_view(kRose).size() + 3;
    PreparedDocuments documents{&m_ring, m_dir / "local", m_destinations, limit};
    const std::string id = documents.prepare(Kind::Project, kRose, std::nullopt)->document_id;
    // The file picked exists already, so its unchanged content shows that the limit is checked
    // before anything is copied.
    const fs::path previous = write("Rosebuds.tsr", "previous");
    auto refused = documents.publish(id, "Rose.tsr", std::nullopt, dialog_answering(previous.native()));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "documents.tooLargeToSave");
    EXPECT_EQ(testing::read_file(previous), "previous");

    // The parked document is as it was, so a shorter name still saves it.
    const fs::path shorter = m_dir / "Rosebud.tsr";
    EXPECT_EQ(**documents.publish(id, "Rose.tsr", std::nullopt, dialog_answering(shorter.native())), shorter.native());
    // The rename sorts the keys without changing the length, so only the three added letters
    // count; a body exactly at the limit is allowed.
    EXPECT_EQ(body_of(shorter).size(), limit);
}

TEST_F(PreparedDocumentsTest, OnlyAUuidNamesAParkedFile) {
    // The id becomes part of a path, so even `discard`, which accepts unknown ids, refuses one
    // that is not a UUID.
    for (const char* id : {"../../escape", "", "not-a-uuid"})
        EXPECT_EQ(m_documents.discard(id).error().text(), "documents.invalid") << id;
    const PreparedFileInfo info = *m_documents.open(prepare());
    EXPECT_EQ(info.size, fs::file_size(info.path));
    // A SHA-256 digest has 32 bytes, written as two hex digits each.
    EXPECT_EQ(info.sha256.size(), 64u);
}

}  // namespace
}  // namespace tsr::documents
