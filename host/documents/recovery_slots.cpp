/*
 * Keeps named recovery texts as sealed files, one current file per slot. begin issues a session
 * token and forgets old revisions; a write is accepted by token and revision, sealed outside the
 * lock, then checked again under it right before the file changes, so a late write cannot replace
 * a newer one. A file that the present ring cannot open is held under another name, and later
 * reads that find the slot empty try it again. Damaged or mismatched files are moved aside. The
 * mutex guards the token and revisions; reading does not take it.
 */
#include "documents/recovery_slots.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <nlohmann/json.hpp>

#include "documents/atomic_files.h"
#include "documents/internal/sha256.h"
#include "framework/log_sink.h"
#include "framework/system.h"

namespace tsr::documents {
namespace fs = std::filesystem;
namespace {

struct SlotName {
    std::string_view name;
    Kind kind;
};

// Names match exactly. The kind is sealed into the file and compared on reading, so changing it
// here makes existing files of that slot count as mismatched. Two slots share a kind, so the kind
// alone does not identify a slot.
constexpr std::array<SlotName, 4> kSlots = {{
    {"hemforge.autosave", Kind::ProjectSession},
    {"hemforge.autosave.active", Kind::ProjectSession},
    {"hemforge.stitchSession", Kind::StitchSession},
    {"hemforge:recent", Kind::Recent},
}};

fw::Error io_failure() { return fw::Error::from_text(kDocumentsIo); }

// The slot file's bytes, or nothing when there is none; a file that is not
// the user's own regular file answers `unusable` with why.
struct SlotFile {
    std::optional<std::string> bytes;
    std::string unusable;
    // Set only together with bytes; restore_held uses it to find the newest held file.
    struct timespec modified {};
};

fw::Result<SlotFile> read_slot_file(const fs::path& path) {
    // lstat judges a symbolic link itself, so a link counts as not regular whatever it points to.
    auto info = fw::system::lstat(path);
    if (!info && info.error().code() == ENOENT) return SlotFile{};
    if (!info) return io_failure();
    if (!S_ISREG(info->st_mode)) return SlotFile{std::nullopt, "not a regular file"};
    if (info->st_uid != ::geteuid()) return SlotFile{std::nullopt, "written by another user"};
    // Tested before read_all would load the file into memory.
    if (static_cast<std::uint64_t>(info->st_size) > kMaxSlotFileSize) return SlotFile{std::nullopt, "documents.tooLarge"};
    // The name may have changed since lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a
    // FIFO from waiting for a writer.
    auto fd = fw::system::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!fd && fd.error().code() == ENOENT) return SlotFile{};
    if (!fd) return io_failure();
    auto bytes = fw::system::read_all(*fd);
    if (!bytes) return io_failure();
    return SlotFile{bytes.release_value(), {}, info->st_mtim};
}

// Failures that say the ring in use is not the one the slot was sealed
// under: a key id it lacks, or another key under the slot's id. A later
// start with the right ring opens the slot again.
bool needs_another_ring(const fw::Error& error) {
    return error.text() == codec_error_text(CodecError::Key) ||
           error.text() == codec_error_text(CodecError::Authentication);
}

// Nanoseconds count only when the seconds are equal: 10 s 5 ns is newer than 10 s 3 ns, but 9 s
// 999 ns is not newer than 10 s. Equal times give false.
bool newer(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

std::string held_prefix(const fs::path& path) { return path.filename().native() + kHeldForAnotherRing; }

}  // namespace

fw::Result<Kind> recovery_slot_kind(std::string_view slot) {
    for (const SlotName& known : kSlots)
        if (known.name == slot) return known.kind;
    return codec_error(CodecError::Invalid);
}

// The name is not checked here, so callers validate the slot first. "hemforge:recent" becomes
// "hemforge-recent.protected"; a new slot must not differ from another only by colon and hyphen,
// or both would share a file.
std::string recovery_slot_file_name(std::string_view slot) {
    std::string name(slot);
    for (char& c : name)
        if (c == ':') c = '-';
    return name + ".protected";
}

RecoverySlots::RecoverySlots(const KeyRing* ring, fs::path data_folder)
    : m_ring(ring), m_data_folder(std::move(data_folder)) {}

fw::Result<fs::path> RecoverySlots::slot_path(std::string_view slot) const {
    TRY(recovery_slot_kind(slot));
    // A null ring counts as not production and leads to the test folder.
    const fs::path folder = m_data_folder / (m_ring && m_ring->production ? kRecoveryFolder : kTestRecoveryFolder);
    // An empty data folder would make the path relative to the working directory, so it is refused
    // before anything is created.
    if (m_data_folder.empty() || !fw::system::create_folders(folder, 0700)) return io_failure();
    return folder / recovery_slot_file_name(slot);
}

fw::Result<RecoveryBegin> RecoverySlots::begin() {
    // Drawn before any state changes, so a failure leaves the running session valid.
    auto token = fw::system::random_uuid();
    if (!token) return io_failure();
    std::lock_guard lock(m_mutex);
    m_token = *token;
    // Lets the new session count its revisions from 1 again.
    m_revisions.clear();
    return RecoveryBegin{*token, m_ring && m_ring->production};
}

fw::Result<bool> RecoverySlots::accept(std::string_view slot, std::string_view token, std::uint64_t revision) {
    TRY(recovery_slot_kind(slot));
    std::lock_guard lock(m_mutex);
    // Before any session began there is nothing a write could belong to.
    if (m_token.empty() || token != m_token) return false;
    // A new entry starts at 0, so revision 0 is refused. After 3 is accepted, 2 and 3 are refused
    // and 4 passes.
    auto [entry, added] = m_revisions.try_emplace(std::string(slot), 0);
    if (revision <= entry->second) return false;
    entry->second = revision;
    return true;
}

fw::Result<std::string> RecoverySlots::seal(std::string_view slot, std::string_view text) const {
    const Kind kind = TRY(recovery_slot_kind(slot));
    if (!m_ring) return codec_error(CodecError::Key);
    return encode_document(*m_ring, kind, text, std::nullopt);
}

fw::Result<bool> RecoverySlots::write_accepted(std::string_view slot, std::string_view token, std::uint64_t revision,
                                               const std::optional<std::string>& text) {
    // Without a ring a removal could take a slot that a mended ring would open.
    if (!m_ring) return codec_error(CodecError::Key);
    std::optional<std::string> sealed;
    // Sealed before taking the lock, so other calls need not wait for it and a failure leaves the
    // slot file untouched. An absent text means removal; an empty one is sealed like any other.
    if (text) sealed = TRY(seal(slot, *text));
    std::lock_guard lock(m_mutex);
    // A newer session, or a newer write of this slot, was accepted meanwhile.
    auto entry = m_revisions.find(slot);
    // The revision must still be the latest accepted: if 5 is accepted while 4 is being sealed, 4
    // stops here. The lock stays held until the file has changed, so nothing can slip in between.
    if (token != m_token || entry == m_revisions.end() || entry->second != revision) return false;
    const fs::path path = TRY(slot_path(slot));
    if (!sealed) {
        auto removed = fw::system::unlink(path);
        // Removing a slot that has no file counts as done.
        if (!removed && removed.error().code() != ENOENT) return io_failure();
        return true;
    }
    TRY(write_file_atomically(path, *sealed));
    return true;
}

fw::Result<bool> RecoverySlots::write(std::string_view slot, std::string_view token, std::uint64_t revision,
                                      const std::optional<std::string>& text) {
    // The revision is used up even if the write then fails, so calling this again with the same
    // number returns false.
    if (!TRY(accept(slot, token, revision))) return false;
    return write_accepted(slot, token, revision, text);
}

// A failed move is only logged, since read treats the slot as empty either way. Without a UUID the
// fixed ending "kept" serves, and the rename does not overwrite an earlier file of that name.
void RecoverySlots::set_aside(const fs::path& path, std::string_view slot, std::string_view why) const {
    auto uuid = fw::system::random_uuid();
    std::string kept = path.filename().native() + ".unreadable-" + (uuid ? *uuid : std::string("kept"));
    auto moved = fw::system::rename_without_replacing(path, path.parent_path() / kept);
    std::string line = "recovery slot " + std::string(slot) + " ignored (" + std::string(why) + ")";
    line += moved ? ", kept as " + kept : ", and it could not be moved aside: " + moved.error().text();
    fw::log_record(fw::LogLevel::Warn, "recovery", line);
}

// The new name must start with held_prefix, because restore_held finds the file by it. If the file
// stays in place instead, it also blocks restoring an older held one, as that rename does not
// replace.
void RecoverySlots::hold_for_another_ring(const fs::path& path, std::string_view slot, std::string_view why) const {
    auto uuid = fw::system::random_uuid();
    if (!uuid) {
        fw::log_record(fw::LogLevel::Warn, "recovery",
                       "recovery slot " + std::string(slot) + " not opened (" + std::string(why) + "), left in place");
        return;
    }
    const std::string kept = held_prefix(path) + *uuid;
    auto moved = fw::system::rename_without_replacing(path, path.parent_path() / kept);
    std::string line = "recovery slot " + std::string(slot) + " not opened with this key ring (" + std::string(why) + ")";
    line += moved ? ", kept as " + kept + " until a ring opens it" : ", left in place: " + moved.error().text();
    fw::log_record(fw::LogLevel::Warn, "recovery", line);
}

// Needs a ring; read calls it only after checking for one. Of the held files that open under this
// ring with the right kind, the most recently modified wins, and the others stay where they are.
std::optional<std::string> RecoverySlots::restore_held(const fs::path& path, std::string_view slot, Kind kind) const {
    auto entries = fw::system::list_folder(path.parent_path());
    if (!entries) return std::nullopt;
    const std::string prefix = held_prefix(path);
    std::optional<fs::path> chosen;
    std::optional<DecodedDocument> chosen_document;
    struct timespec chosen_time {};
    for (const fs::path& entry : *entries) {
        // The prefix includes ".protected", so files of "hemforge.autosave.active" do not pass for
        // files of "hemforge.autosave".
        if (!entry.filename().native().starts_with(prefix)) continue;
        auto file = read_slot_file(entry);
        if (!file || !file->bytes) continue;
        auto opened = decode_document(*m_ring, *file->bytes);
        if (!opened || opened->kind != static_cast<std::uint8_t>(kind)) continue;
        if (chosen && !newer(file->modified, chosen_time)) continue;
        chosen = entry;
        chosen_time = file->modified;
        chosen_document = opened.release_value();
    }
    if (!chosen) return std::nullopt;
    // A write that came first keeps its file; the held one waits for the next start.
    if (!fw::system::rename_without_replacing(*chosen, path)) return std::nullopt;
    fw::log_record(fw::LogLevel::Info, "recovery",
                   "recovery slot " + std::string(slot) + " restored from " + chosen->filename().native());
    return std::move(chosen_document->body);
}

fw::Result<std::string> RecoverySlots::read(std::string_view slot) {
    const Kind kind = TRY(recovery_slot_kind(slot));
    const fs::path path = TRY(slot_path(slot));
    SlotFile file = TRY(read_slot_file(path));
    // Comes before the ring check because these faults show without decoding, so such a file is
    // moved aside even when there is no ring.
    if (!file.unusable.empty()) {
        set_aside(path, slot, file.unusable);
        return std::string();
    }
    // Without the ring nothing can tell a good slot from a bad one: leave it be.
    if (!m_ring) return file.bytes ? codec_error(CodecError::Key) : fw::Result<std::string>(std::string());
    if (!file.bytes) return restore_held(path, slot, kind).value_or(std::string());
    auto opened = decode_document(*m_ring, *file.bytes);
    if (!opened && needs_another_ring(opened.error())) {
        hold_for_another_ring(path, slot, opened.error().text());
        return restore_held(path, slot, kind).value_or(std::string());
    }
    // Stays empty for a good file. Failures that another ring might cure were handled above, so
    // what remains is set aside for good.
    std::string why;
    if (!opened) why = opened.error().text();
    else if (opened->kind != static_cast<std::uint8_t>(kind)) why = "a container of another kind";
    if (!why.empty()) {
        set_aside(path, slot, why);
        return std::string();
    }
    return std::move(opened->body);
}

fw::Result<void> RecoverySlots::archive(std::string_view slot, std::string_view text) {
    const Kind kind = TRY(recovery_slot_kind(slot));
    const fs::path path = TRY(slot_path(slot));
    // The digest of the text is part of the name, so archiving the same text again leads to the
    // same file, while different texts get their own.
    auto digest = internal::sha256_hex(text);
    if (!digest) return io_failure();
    std::string name = recovery_slot_file_name(slot);
    // Cuts the suffix so that the digest can go before it: "hemforge:recent" gives a name starting
    // with "legacy-hemforge-recent-".
    name.erase(name.size() - std::string_view(".protected").size());
    const fs::path archived = path.parent_path() / ("legacy-" + name + "-" + *digest + ".protected");
    TRY(write_file_atomically(archived, TRY(seal(slot, text))));
    // Reads the file back, so success means that the stored copy opened and matched the text.
    // m_ring is set by now, as seal fails without one.
    auto fd = fw::system::open(archived, O_RDONLY);
    if (!fd) return io_failure();
    auto bytes = fw::system::read_all(*fd);
    if (!bytes) return io_failure();
    auto opened = decode_document(*m_ring, *bytes);
    if (!opened) return opened.release_error();
    if (opened->kind != static_cast<std::uint8_t>(kind) || opened->body != text) return io_failure();
    return {};
}

// Answers false only when the session was opened and parsed but holds no such tab; a slot that
// cannot be read or decoded is a storage error. Unlike read, it moves no file.
fw::Result<bool> RecoverySlots::session_has_tab(std::string_view slot, std::string_view id) {
    const Kind kind = TRY(recovery_slot_kind(slot));
    const fs::path path = TRY(slot_path(slot));
    const fw::Error storage = fw::Error::from_text("handoff.storage");
    auto fd = fw::system::open(path, O_RDONLY);
    if (!fd || !m_ring) return storage;
    auto bytes = fw::system::read_all(*fd);
    if (!bytes) return storage;
    auto opened = decode_document(*m_ring, *bytes);
    if (!opened || opened->kind != static_cast<std::uint8_t>(kind)) return storage;
    // With exceptions turned off, malformed text gives a discarded value, tested next.
    const nlohmann::json value = nlohmann::json::parse(opened->body, nullptr, false);
    if (value.is_discarded()) return storage;
    if (!value.is_object() || !value.contains("tabs") || !value["tabs"].is_array()) return false;
    for (const nlohmann::json& tab : value["tabs"]) {
        // The type tests come first because get would throw on an id that is not a string.
        if (tab.is_object() && tab.contains("id") && tab["id"].is_string() && tab["id"].get<std::string>() == id)
            return true;
    }
    return false;
}

}  // namespace tsr::documents
