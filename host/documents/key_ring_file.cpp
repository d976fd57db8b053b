/*
 * Loads the document key ring from its JSON file, creating that file first when there is none.
 * Both public readers go through load_ring_file: make the folder, create the default ring if the
 * name is free, check and read the file, parse the text. Failures travel up as fw::Result;
 * load_key_ring puts the file's name before the reason, while read_document_keys keeps the bare
 * reason next to the path so that unusable() can give each its own line. Reasons may quote a key's
 * id or the file's mode, but not key text.
 */
#include "documents/key_ring_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "framework/base64.h"
#include "framework/log_sink.h"
#include "framework/system.h"

namespace tsr::documents {
namespace fs = std::filesystem;
namespace {

using nlohmann::ordered_json;

std::string key_text(const DocumentKey& key) {
    return fw::base64_encode(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

// The decoded length is compared before the copy because std::copy does not check the bounds of
// the fixed-size array. Bad base64 and a wrong length both give nothing.
std::optional<DocumentKey> key_of_text(std::string_view text) {
    std::optional<std::string> bytes = fw::base64_decode(text);
    DocumentKey key{};
    if (!bytes || bytes->size() != key.size()) return std::nullopt;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

fw::Error malformed(std::string_view what) { return fw::Error::from_text("not a document key ring: " + std::string(what)); }

fw::Result<KeyEntry> entry_of(const ordered_json& value) {
    if (!value.is_object()) return malformed("a key is not an object");
    auto id = value.find("id");
    // Tested before the key, so the message below can quote an id that is already known to be
    // valid.
    if (id == value.end() || !id->is_string() || !is_valid_key_id(id->get_ref<const std::string&>()))
        return malformed("a key id is not 1 to 64 letters, digits and '-'");
    auto key = value.find("key");
    std::optional<DocumentKey> bytes;
    // A missing key, one that is not a string and one that does not decode all leave bytes empty
    // and share the failure below.
    if (key != value.end() && key->is_string()) bytes = key_of_text(key->get_ref<const std::string&>());
    if (!bytes) return malformed("the key of " + id->get<std::string>() + " is not the base64 text of 32 bytes");
    return KeyEntry{id->get<std::string>(), *bytes};
}

// Creates the file with the default ring, unless another copy of the
// program got there first: then that copy's file stays.
fw::Result<void> create_default_file(const fs::path& folder, const fs::path& file) {
    const std::string uuid = TRY(fw::system::random_uuid());
    // The temporary file stands in the same folder as the ring, so the rename stays within one
    // file system and the ring's name appears with its full content or not at all.
    const fs::path temporary = folder / fw::system::preparing_name(uuid);
    fw::system::FileDescriptor fd = TRY(fw::system::open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0600));
    auto written = fw::system::write_all(fd, key_ring_text(builtin_key_ring()));
    // Each step runs only if the one before succeeded. The content is synced before the rename, so
    // after a crash the final name does not stand for unwritten data.
    if (written) written = fw::system::fsync(fd);
    if (written) written = fd.close();
    if (written) written = fw::system::rename_without_replacing(temporary, file);
    if (!written) {
        (void)fw::system::unlink(temporary);
        // EEXIST means the ring's name was taken in the meantime. That counts as success, since
        // load_ring_file goes on to read whichever file is there.
        if (written.error().code() != EEXIST) return written.release_error();
        return {};
    }
    // The rename changes the folder, so the folder needs a sync of its own for the new name to
    // last.
    return fw::system::fsync_folder(folder);
}

}  // namespace

KeyRing builtin_key_ring() {
    // Kept as four parts and put together only here, so the key never
    // stands in the program as one run of bytes.
    constexpr std::uint64_t parts[4] = {0xdea7e655cba09c61, 0x05805bd804cf562a, 0x3ca222f1fc487306,
                                        0x367301548ad55286};
    KeyEntry entry{kDefaultKeyId, {}};
    // Takes the bytes from the top of each part downwards: i = 0 shifts parts[0] by 56, i = 7
    // shifts it by 0, and i = 8 starts again with parts[1] shifted by 56. The order is the same on
    // every machine; changing it would change the key.
    for (std::size_t i = 0; i < entry.key.size(); ++i)
        entry.key[i] = static_cast<std::uint8_t>(parts[i / 8] >> (56 - 8 * (i % 8)));
    return {kDefaultKeyId, {entry}, true};
}

std::string key_ring_text(const KeyRing& ring) {
    ordered_json keys = ordered_json::array();
    // ordered_json keeps the order of insertion, so the text has "id" before "key" and, below,
    // "currentKeyId" before "keys".
    for (const KeyEntry& entry : ring.keys) keys.push_back({{"id", entry.id}, {"key", key_text(entry.key)}});
    return ordered_json{{"currentKeyId", ring.current_key_id}, {"keys", keys}}.dump(2) + "\n";
}

fw::Result<KeyRing> parse_key_ring(std::string_view text) {
    // With exceptions switched off, a syntax error gives a discarded value, and the parser's own
    // message, which may quote the input, is not used.
    ordered_json value = ordered_json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return malformed("the file is not a JSON object");
    auto current = value.find("currentKeyId");
    if (current == value.end() || !current->is_string() || !is_valid_key_id(current->get_ref<const std::string&>()))
        return malformed("currentKeyId is not 1 to 64 letters, digits and '-'");
    auto keys = value.find("keys");
    if (keys == value.end() || !keys->is_array()) return malformed("keys is not a list");
    KeyRing ring{current->get<std::string>(), {}, true};
    bool has_current = false;
    for (const ordered_json& key : *keys) {
        ring.keys.push_back(TRY(entry_of(key)));
        has_current = has_current || ring.keys.back().id == ring.current_key_id;
    }
    // An empty list of keys ends here too, as no entry can match the current id.
    if (!has_current) return malformed("no key has the id " + ring.current_key_id);
    return ring;
}

namespace {

// The file as the user's own private setting: opening neither follows a
// link nor waits for a writer, and nothing but a regular file of bounded
// size is read.
fw::Result<std::string> read_ring_file(const fs::path& file) {
    // O_NOFOLLOW makes a link in the last place fail with ELOOP, and O_NONBLOCK lets the open of a
    // pipe return at once. The tests below use the descriptor, so they judge the very file that is
    // read.
    auto opened = fw::system::open(file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!opened && opened.error().code() == ELOOP) return fw::Error::from_text("a symbolic link, not a regular file");
    if (!opened) return opened.release_error();
    const struct stat info = TRY(fw::system::fstat(*opened));
    if (!S_ISREG(info.st_mode)) return fw::Error::from_text("not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > kMaxKeyRingFileSize)
        return fw::Error::from_text("larger than " + std::to_string(kMaxKeyRingFileSize / 1024) + " KiB");
    // Any permission for group or others counts: 0644 & 077 is 044, so the file is changed to
    // 0600, while 0600 gives 0 and passes. If the change fails, the ring is refused.
    if ((info.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        if (auto made = fw::system::fchmod(*opened, 0600); !made)
            return fw::Error::from_text("readable by others (mode " + std::string(mode) + ") and it could not be made private: " +
                                        made.error().text());
        fw::log_record(fw::LogLevel::Warn, "documents",
                       "document key ring " + file.string() + " was readable by others (mode " + mode + "); made private (0600)");
    }
    // One byte more than allowed tells a file that grew since the check.
    std::string text = TRY(fw::system::read_up_to(*opened, kMaxKeyRingFileSize + 1));
    // A file of exactly 65536 bytes passes; the 65537th byte, if read, refuses it.
    if (text.size() > kMaxKeyRingFileSize)
        return fw::Error::from_text("larger than " + std::to_string(kMaxKeyRingFileSize / 1024) + " KiB");
    if (text.empty()) return fw::Error::from_text("the file is empty");
    return text;
}

// The ring, or the reason without the file's name.
fw::Result<KeyRing> load_ring_file(const fs::path& config_folder, const fs::path& file) {
    TRY(fw::system::create_folders(config_folder, 0700));
    // lstat sees a dangling link as something present, so no default is created in its place and
    // read_ring_file refuses it. Errors other than ENOENT are also left for that read to report.
    auto exists = fw::system::lstat(file);
    if (!exists && exists.error().code() == ENOENT) TRY(create_default_file(config_folder, file));
    // A ring just created is read back through the same checks as an old one.
    return parse_key_ring(TRY(read_ring_file(file)));
}

}  // namespace

fw::Result<KeyRing> load_key_ring(const fs::path& config_folder) {
    const fs::path file = config_folder / kKeyRingFileName;
    auto ring = load_ring_file(config_folder, file);
    if (!ring) return ring.error().prefixed("document key ring " + file.string());
    return ring;
}

fw::Error DocumentKeys::unusable() const {
    // A Result that holds a ring has no error to ask for, so that case gets a text of its own.
    const std::string reason = ring ? std::string("no ring was read") : ring.error().text();
    return fw::Error::from_text(std::string(kKeyRingUnusable) + "\n" + file.string() + "\n" + reason);
}

DocumentKeys read_document_keys(const fs::path& config_folder) {
    const fs::path file = config_folder / kKeyRingFileName;
    DocumentKeys keys{load_ring_file(config_folder, file), file};
    if (!keys.ring)
        fw::log_record(fw::LogLevel::Error, "documents",
                       "document key ring " + file.string() + " cannot be used: " + keys.ring.error().text() +
                           "; documents are neither sealed nor opened until it is mended");
    return keys;
}

}  // namespace tsr::documents
