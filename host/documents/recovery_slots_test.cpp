// The crash-recovery slots: only the newest write of the newest session
// reaches the disk, and a slot file the program cannot read as its own is
// kept aside instead of stopping the start or being written over.
#include "documents/recovery_slots.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "documents/testing/folder_test.h"
#include "documents/testing/test_data.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDesigns = "hemforge.autosave";

class RecoverySlotsTest : public testing::FolderTest {
protected:
    // Each call begins a new session, which ends the one before it. A test that writes more than
    // once in a session must therefore call this once and keep the string.
    std::string token() { return m_slots.begin()->token; }

    // Folds both outcomes into one string: the stored text, or the error's code. An empty answer
    // thus means a successful read that found nothing stored.
    std::string read(std::string_view slot = kDesigns) {
        auto text = m_slots.read(slot);
        return text ? *text : text.error().text();
    }

    // "true" is a write that was taken, "false" one refused as out of date, and anything else the
    // code of an error. This hides the fixture's own file-writing `write`, so a test that wants
    // that one has to name FolderTest.
    std::string write(const std::string& token, std::uint64_t revision, std::optional<std::string> text,
                      std::string_view slot = kDesigns) {
        auto written = m_slots.write(slot, token, revision, text);
        return written ? (*written ? "true" : "false") : written.error().text();
    }

    fs::path folder() const { return m_dir / "data" / kTestRecoveryFolder; }
    // Every file in the recovery folder but the slot files themselves.
    std::vector<std::string> kept_aside() const {
        std::vector<std::string> names;
        // Only the last suffix counts as the extension, so
        // "hemforge.autosave.protected.unreadable-…" is listed here although ".protected" is part
        // of its name. The iterator throws when the folder does not exist, so something must have
        // created it first.
        for (const auto& entry : fs::directory_iterator(folder()))
            if (entry.path().extension() != ".protected") names.push_back(entry.path().filename().native());
        return names;
    }

    // Must stay declared before `m_slots`, which keeps a pointer to it: members are built in this
    // order and destroyed in reverse.
    KeyRing m_ring = test_key_ring();
    RecoverySlots m_slots{&m_ring, m_dir / "data"};
};

TEST_F(RecoverySlotsTest, SlotsHaveTheirKindsAndFileNames) {
    const std::pair<const char*, Kind> slots[] = {
        {"hemforge.autosave", Kind::ProjectSession},
        {"hemforge.autosave.active", Kind::ProjectSession},
        {"hemforge.stitchSession", Kind::StitchSession},
        {"hemforge:recent", Kind::Recent},
    };
    const std::string session = token();
    for (const auto& [slot, kind] : slots) {
        EXPECT_EQ(*recovery_slot_kind(slot), kind);
        // Revision 1 is taken four times in one session because each slot has a count of its own.
        EXPECT_EQ(write(session, 1, std::string("text of ") + slot, slot), "true");
        EXPECT_EQ(read(slot), std::string("text of ") + slot);
    }
    EXPECT_TRUE(fs::exists(folder() / "hemforge-recent.protected"));
    // Near misses of real names: a capital letter, a dot where the colon belongs, and a path out
    // of the folder. Names are compared exactly, so all three give an error and not the "false" of
    // an outdated write.
    for (const char* slot : {"Hemforge.autosave", "hemforge.recent", "../x"}) {
        EXPECT_EQ(write(session, 9, "x", slot), "documents.invalid") << slot;
        EXPECT_EQ(read(slot), "documents.invalid") << slot;
    }
}

TEST_F(RecoverySlotsTest, OnlyTheCurrentTokenWithAHigherRevisionPerSlotIsTaken) {
    // No session has begun, so the token held inside is still the empty string. A plain comparison
    // would match it, yet the write has to be refused.
    EXPECT_EQ(write("", 1, "before any session"), "false");
    const std::string first = token();
    EXPECT_EQ(write(first, 5, "five"), "true");
    EXPECT_EQ(write(first, 5, "five again"), "false");
    EXPECT_EQ(write(first, 4, "four"), "false");
    // Revision 2 is below the 5 of the other slot and is still taken, since revisions are compared
    // within one slot only.
    EXPECT_EQ(write(first, 2, "two", "hemforge:recent"), "true");
    EXPECT_EQ(read(), "five");

    // A second window began: the first one's writes no longer reach its slots.
    const std::string second = token();
    EXPECT_EQ(write(first, 6, "first window"), "false");
    // The first session had reached 5 on this slot. That 1 is enough now shows that the counts
    // start again with each session.
    EXPECT_EQ(write(second, 1, "second window"), "true");
    EXPECT_EQ(read(), "second window");
    EXPECT_EQ(write(second, 2, std::nullopt), "true");
    EXPECT_EQ(read(), "");
    // Removing a slot that is already gone also succeeds. The stored empty text after it cannot be
    // told from a removed slot by reading.
    EXPECT_EQ(write(second, 3, std::nullopt), "true");
    EXPECT_EQ(write(second, 4, ""), "true");
    EXPECT_EQ(read(), "");
}

TEST_F(RecoverySlotsTest, AWriteOvertakenBeforeItReachesTheDiskIsDropped) {
    const std::string session = token();
    // Calling the two steps separately plays two writes in flight at once: both are accepted in
    // order, then reach the disk in the reverse order.
    ASSERT_TRUE(*m_slots.accept(kDesigns, session, 5));
    ASSERT_TRUE(*m_slots.accept(kDesigns, session, 6));
    EXPECT_TRUE(*m_slots.write_accepted(kDesigns, session, 6, "six"));
    // Revision 5 was accepted in its turn, but 6 is now the newest of the slot, so the second
    // check drops it. Without that check the late "five" would replace "six".
    EXPECT_FALSE(*m_slots.write_accepted(kDesigns, session, 5, "five"));
    EXPECT_EQ(read(), "six");

    ASSERT_TRUE(*m_slots.accept(kDesigns, session, 7));
    // A new session begins between the acceptance and the disk step. Revision 7 is still the
    // highest its session accepted, but its token is no longer current. The stored "six" stays, as
    // beginning a session does not clear the slots.
    token();
    EXPECT_FALSE(*m_slots.write_accepted(kDesigns, session, 7, "seven"));
    EXPECT_EQ(read(), "six");
}

TEST_F(RecoverySlotsTest, AnUnreadableSlotIsKeptAsideAndReadsAsNothingStored) {
    const std::string session = token();
    ASSERT_EQ(write(session, 1, "good"), "true");
    const std::string sealed = testing::read_file(folder() / "hemforge.autosave.protected");
    std::string future = sealed;
    future[8] = 2;  // container version 2
    const std::pair<const char*, std::string> files[] = {
        {"cut short", sealed.substr(0, sealed.size() - 9)},
        {"a newer version", future},
        {"another kind", *encode_document(m_ring, Kind::Recent, "[]", std::nullopt)},
        {"not a container", "{\"tabs\":[]}"},
    };
    for (const auto& [what, bytes] : files) {
        for (const auto& entry : fs::directory_iterator(folder())) fs::remove(entry.path());
        // Plants the bytes directly on disk, past the sealing and the revision check. The
        // fixture's writer takes a name below `m_dir`, hence the relative path.
        testing::FolderTest::write(fs::relative(folder() / "hemforge.autosave.protected", m_dir).native(), bytes);
        EXPECT_EQ(read(), "") << what;
        const std::vector<std::string> aside = kept_aside();
        ASSERT_EQ(aside.size(), 1u) << what;
        EXPECT_TRUE(aside[0].starts_with("hemforge.autosave.protected.unreadable-")) << aside[0];
        EXPECT_EQ(testing::read_file(folder() / aside[0]), bytes) << what;
        // The next write makes a new slot file beside the kept one.
        EXPECT_EQ(write(session, 2 + (&bytes - &files[0].second), "new"), "true") << what;
        EXPECT_EQ(testing::read_file(folder() / aside[0]), bytes) << what;
        EXPECT_EQ(read(), "new") << what;
    }
}

// A start under the wrong ring must not cost the slots of the right one:
// they wait beside the slots, out of the writes' way, and the next start
// with a ring that opens them finds them back in place.
TEST_F(RecoverySlotsTest, ASlotOfAnotherRingWaitsForItAndComesBack) {
    KeyRing same_id = test_key_ring();
    // One flipped bit with the id left alone: the ring has a key of the right name, and only the
    // attempt to open the slot can show that it is the wrong one.
    same_id.keys[0].key[0] ^= 0x01;
    KeyRing other_id = test_key_ring();
    // Both the current id and the key's own id change, so the ring stays consistent in itself and
    // can seal its own slots further down.
    other_id.current_key_id = "another-ring";
    other_id.keys[0].id = "another-ring";
    const std::pair<const char*, const KeyRing*> wrong_rings[] = {
        {"another key under the same id", &same_id},
        {"a ring without the slot's key id", &other_id},
    };
    const fs::path slot = folder() / "hemforge.autosave.protected";
    for (const auto& [what, wrong_ring] : wrong_rings) {
        // Each round starts with an empty folder, because files held in the round before would
        // upset the counts of exactly one below.
        fs::remove_all(folder());
        ASSERT_EQ(write(token(), 1, "mine"), "true") << what;
        const std::string mine = testing::read_file(slot);

        RecoverySlots wrong(wrong_ring, m_dir / "data");
        EXPECT_EQ(*wrong.read(kDesigns), "") << what;
        EXPECT_FALSE(fs::exists(slot)) << what;
        std::vector<std::string> held = kept_aside();
        ASSERT_EQ(held.size(), 1u) << what;
        EXPECT_TRUE(held[0].starts_with("hemforge.autosave.protected.other-ring-")) << held[0];
        EXPECT_EQ(testing::read_file(folder() / held[0]), mine) << what;
        // The wrong ring's session saves and restores its own work meanwhile.
        ASSERT_TRUE(*wrong.write(kDesigns, wrong.begin()->token, 1, std::string("theirs"))) << what;
        // A new object has no session or revisions in memory, so the text it answers can only come
        // from the disk.
        EXPECT_EQ(*RecoverySlots(wrong_ring, m_dir / "data").read(kDesigns), "theirs") << what;

        // The right ring again: its slot is back in place, the other one waits.
        RecoverySlots right(&m_ring, m_dir / "data");
        // This one read makes two moves. The slot holds "theirs", which this ring cannot open, so
        // that file is held aside; then the held "mine", which it can open, is put back in the
        // slot.
        EXPECT_EQ(*right.read(kDesigns), "mine") << what;
        EXPECT_EQ(testing::read_file(slot), mine) << what;
        // Still one file, but now the other one: the two slots have changed places.
        held = kept_aside();
        ASSERT_EQ(held.size(), 1u) << what;
        EXPECT_TRUE(held[0].starts_with("hemforge.autosave.protected.other-ring-")) << held[0];
        // Reading changes the disk here: each of these two reads swaps the files again. Neither
        // text is lost, however often the rings take turns.
        EXPECT_EQ(*RecoverySlots(wrong_ring, m_dir / "data").read(kDesigns), "theirs") << what;
        EXPECT_EQ(*RecoverySlots(&m_ring, m_dir / "data").read(kDesigns), "mine") << what;
    }
}

TEST_F(RecoverySlotsTest, WithoutTheRingNoSlotFileIsTouched) {
    ASSERT_EQ(write(token(), 1, "good"), "true");
    // A session can begin without a ring, so the removal below carries a current token and fails
    // for want of a ring, not as an outdated write.
    RecoverySlots without(nullptr, m_dir / "data");
    // A ring without the production flag names the same folder as no ring at all.
    EXPECT_EQ(without.read(kDesigns).error().text(), "documents.key");
    EXPECT_TRUE(kept_aside().empty());
    // Nor removed: a removal without a ring could take a slot a mended ring opens.
    EXPECT_EQ(without.write(kDesigns, without.begin()->token, 1, std::nullopt).error().text(), "documents.key");
    EXPECT_TRUE(fs::exists(folder() / "hemforge.autosave.protected"));
    EXPECT_EQ(read(), "good");
}

TEST_F(RecoverySlotsTest, ArchivesAreNamedByTheSlotAndTheTextsDigest) {
    ASSERT_TRUE(m_slots.archive("hemforge:recent", "[1]"));
    // The same text has the same digest and so the same file name. Three calls therefore leave two
    // files, and archiving again is harmless.
    ASSERT_TRUE(m_slots.archive("hemforge:recent", "[1]"));
    ASSERT_TRUE(m_slots.archive("hemforge:recent", "[2]"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) names.push_back(entry.path().filename().native());
    ASSERT_EQ(names.size(), 2u);
    // SHA-256 of "[1]".
    const std::string one = "legacy-hemforge-recent-080a9ed428559ef602668b4c00f114f1a11c3f6b02a435f0bdc154578e4d7f22.protected";
    ASSERT_NE(std::find(names.begin(), names.end(), one), names.end());
    EXPECT_EQ(decode_document(m_ring, testing::read_file(folder() / one))->body, "[1]");
    EXPECT_EQ(m_slots.archive("hemforge", "x").error().text(), "documents.invalid");
}

TEST_F(RecoverySlotsTest, ASessionHasATabWhenItsSlotListsTheId) {
    const std::string session = token();
    // With nothing stored the answer is an error, not false, so a caller can tell "the tab is not
    // listed" from "the session could not be read".
    EXPECT_EQ(m_slots.session_has_tab(kDesigns, "a").error().text(), "handoff.storage");
    ASSERT_EQ(write(session, 1, R"({"v":2,"tabs":[{"id":"a"},{"id":7}]})"), "true");
    EXPECT_TRUE(*m_slots.session_has_tab(kDesigns, "a"));
    // The second entry's id is the number 7, which does not match the text "7": only string ids
    // are compared, and an id of another type is passed over without an error.
    EXPECT_FALSE(*m_slots.session_has_tab(kDesigns, "7"));
    // Valid JSON without "tabs" is a readable session with no tabs, hence false. Text that is not
    // JSON, as in the last step, is an error again.
    ASSERT_EQ(write(session, 2, R"({"v":2})"), "true");
    EXPECT_FALSE(*m_slots.session_has_tab(kDesigns, "a"));
    ASSERT_EQ(write(session, 3, "not json"), "true");
    EXPECT_EQ(m_slots.session_has_tab(kDesigns, "a").error().text(), "handoff.storage");
}

}  // namespace
}  // namespace tsr::documents
