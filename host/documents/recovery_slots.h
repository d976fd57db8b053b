// The crash-recovery slots: the page keeps its open tabs and its recent
// designs in four named text slots, which the host holds as sealed files in
// "recovery-v1" ("recovery-test-v1" under a test ring) of the application's
// data, so that unsaved work comes back after a crash, a forced end or a
// restart.
//
//   RecoverySlots slots(&ring, fw::roaming_data_dir(kAppIdentifier));
//   RecoveryBegin begun = TRY(slots.begin());                   // a new session token
//   bool written = TRY(slots.write("hemforge.autosave", begun.token, 1, text));
//   std::string stored = TRY(slots.read("hemforge.autosave"));  // empty: nothing stored
//
// Each page load begins a session with a new token, and numbers its writes
// with one growing counter: a write is taken only with the current token and
// a revision above the slot's last one, so the file always holds the newest
// write of the newest page, whatever order the writes arrive or finish in.
// A write of an older page, a window that was replaced, answers false.
//
// A slot file this program cannot read as its own (cut short, of a newer
// version, not the user's own file) is set aside under a name of its own
// with a line in the log, and reads as nothing stored: the start goes on,
// and no later write replaces that file. A slot sealed under a key that
// the ring in use lacks, or under another key of the same id, is held
// beside the slots as "<file>.other-ring-<uuid>" instead: a later read
// with a ring that opens it puts the newest such file back and answers it.
// Without any ring no slot is opened, held or removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "document-codec/container.h"
#include "framework/result.h"

namespace tsr::documents {

inline constexpr const char* kRecoveryFolder = "recovery-v1";
inline constexpr const char* kTestRecoveryFolder = "recovery-test-v1";
// The largest body, and room for any header.
inline constexpr std::uint64_t kMaxSlotFileSize = kMaxBodyLength + 256;
// What follows a slot's file name while the slot waits for its ring.
inline constexpr const char* kHeldForAnotherRing = ".other-ring-";

struct RecoveryBegin {
    std::string token;
    bool production = false;
};

// The container kind of a slot name, compared exactly; "documents.invalid" otherwise.
fw::Result<Kind> recovery_slot_kind(std::string_view slot);
// The slot's file name: ':' becomes '-', then ".protected".
std::string recovery_slot_file_name(std::string_view slot);

class RecoverySlots {
public:
    // Without a ring (`ring` null) sealing and opening fail with
    // "documents.key" and no slot file is touched.
    RecoverySlots(const KeyRing* ring, std::filesystem::path data_folder);

    fw::Result<RecoveryBegin> begin();
    // The acceptance alone: whether a write would be taken now, recorded
    // when it is. Stale writes stop here before any sealing or disk work.
    fw::Result<bool> accept(std::string_view slot, std::string_view token, std::uint64_t revision);
    // A write accepted before: sealed outside the lock, written when it is
    // still the newest of the current session. Null text removes the slot.
    fw::Result<bool> write_accepted(std::string_view slot, std::string_view token, std::uint64_t revision,
                                    const std::optional<std::string>& text);
    // Both steps in one call.
    fw::Result<bool> write(std::string_view slot, std::string_view token, std::uint64_t revision,
                           const std::optional<std::string>& text);
    fw::Result<std::string> read(std::string_view slot);
    // A sealed copy of `text` beside the slots, named by the slot and the
    // text's digest, read back and compared.
    fw::Result<void> archive(std::string_view slot, std::string_view text);
    // Whether the slot's JSON has a "tabs" entry with this "id"; every
    // failure to read it is "handoff.storage".
    fw::Result<bool> session_has_tab(std::string_view slot, std::string_view id);

    // The slot's file, after creating the recovery folder.
    fw::Result<std::filesystem::path> slot_path(std::string_view slot) const;

private:
    fw::Result<std::string> seal(std::string_view slot, std::string_view text) const;
    // Moves an unreadable slot file out of the writes' way.
    void set_aside(const std::filesystem::path& path, std::string_view slot, std::string_view why) const;
    // Moves a slot of another ring out of the writes' way, to be restored.
    void hold_for_another_ring(const std::filesystem::path& path, std::string_view slot, std::string_view why) const;
    // The newest held file of the slot that this ring opens, put back in place.
    std::optional<std::string> restore_held(const std::filesystem::path& path, std::string_view slot, Kind kind) const;

    const KeyRing* m_ring;
    std::filesystem::path m_data_folder;
    std::mutex m_mutex;  // the token and the revisions, and every slot write
    std::string m_token;
    std::map<std::string, std::uint64_t, std::less<>> m_revisions;
};

}  // namespace tsr::documents
