// The document key ring as a setting: the file "document-keys.json" in the
// program's configuration folder, read once at start. A missing file is
// created (mode 0600, in a folder of mode 0700) holding the program's
// default ring, so every copy of the program reads the files of the others
// until someone gives it a ring of their own. Keys are never written
// anywhere else: no failure text carries a byte of the file.
//
//   {"currentKeyId": "project-2026-01",
//    "keys": [{"id": "project-2026-01", "key": "<the 32 bytes in base64>"}]}
//
//   DocumentKeys keys = read_document_keys(fw::config_dir(kAppIdentifier));
//   if (keys.ring) seal_with(*keys.ring);
//   else reply(keys.unusable());   // "documents.keyRing", the file and why
//
// Only the user's regular file of at most kMaxKeyRingFileSize bytes is
// read: a link, a pipe or a device in its place is refused before a byte
// is read, so the start neither waits on it nor reads without end. A ring
// that others may read is made private first, with a line in the log.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "document-codec/container.h"
#include "framework/result.h"

namespace tsr::documents {

inline constexpr const char* kKeyRingFileName = "document-keys.json";
inline constexpr const char* kDefaultKeyId = "project-2026-01";
// Far above a ring of a hundred keys.
inline constexpr std::size_t kMaxKeyRingFileSize = 64 * 1024;
// The answer of the commands that need a ring while the file gave none.
inline constexpr const char* kKeyRingUnusable = "documents.keyRing";

// The program's own ring, "project-2026-01" with its key: what a missing
// key-ring file is created with. Production.
KeyRing builtin_key_ring();

// The ring in the folder's key-ring file, created first when missing; a
// ring read from the configuration is the production ring.
fw::Result<KeyRing> load_key_ring(const std::filesystem::path& config_folder);

// The file's text for a ring, and the ring of a text; a text that is not a
// well-formed ring fails with what is wrong with it, never with its bytes.
std::string key_ring_text(const KeyRing& ring);
fw::Result<KeyRing> parse_key_ring(std::string_view text);

// What the program keeps from start: the ring, or why it could not be read.
struct DocumentKeys {
    fw::Result<KeyRing> ring;
    std::filesystem::path file;

    // What the commands that need the ring answer while there is none:
    // kKeyRingUnusable, the file and the reason, one to a line, so the page
    // can say where the fault is.
    fw::Error unusable() const;
};

// The configuration folder's ring, as load_key_ring reads it; a ring that
// cannot be used is logged with the file and the reason.
DocumentKeys read_document_keys(const std::filesystem::path& config_folder);

}  // namespace tsr::documents
