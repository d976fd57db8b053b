// The protected container: the sealed file form of every document the host
// stores. A body (as a rule UTF-8 JSON) and an optional second section (the
// PNG preview of a saved document) are each sealed with AES-256-GCM under a
// key of the ring, named by the key id in a plain header; the whole header
// is associated data of both sections, so changing any byte of header, body
// or second section makes the container fail to open.
//
//   KeyRing ring = test_key_ring();
//   std::string sealed = TRY(encode_document(ring, Kind::Project, json, preview_png));
//   DecodedDocument document = TRY(decode_document(ring, sealed));
//   // document.kind == 1, document.body == json, *document.second == preview_png
//
// Layout, little-endian and packed:
//   0  "TSRDOC1\0"   8  version (u16, 1)   10 kind (u8, 1-5)   11 reserved (u8, 0)
//   12 key id length n (u16, 1-64)   14 body length (u64)   22 second length (u32)
//   26 body nonce (12)   38 second nonce (12)   50 key id (n bytes)
//   then the body ciphertext and its tag, then the second section's, if any.
// The file ends exactly after the last section.
//
// Pure functions over byte buffers and one reader of an open file; nothing
// here knows folders, file names or what the kinds mean. Every failure is
// one CodecError, answered as its text ("documents.authentication"), which
// callers pass on unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace tsr::documents {

inline constexpr std::string_view kContainerMagic{"TSRDOC1\0", 8};
inline constexpr std::size_t kFixedHeaderLength = 50;
inline constexpr std::size_t kNonceLength = 12;
inline constexpr std::size_t kTagLength = 16;
inline constexpr std::size_t kMaxKeyIdLength = 64;
// Section lengths as stored: ciphertext and tag.
inline constexpr std::uint64_t kMaxBodyLength = 0x20000000;
inline constexpr std::uint32_t kMaxSecondLength = 0x400000 + kTagLength;
// Plaintexts that fit those.
inline constexpr std::size_t kMaxBodyPlaintext = kMaxBodyLength - kTagLength;
inline constexpr std::size_t kMaxSecondPlaintext = kMaxSecondLength - kTagLength;

// The kind byte. The codec takes any byte from 1 to 5; each user decides
// which kinds it accepts.
enum class Kind : std::uint8_t {
    Project = 1,         // "project": a project document
    Stitch = 2,          // "stitch": a stitch document
    ProjectSession = 3,  // "project-session": the recovery slots of the design tabs
    StitchSession = 4,   // "stitch-session": the recovery slot of the stitch-file tabs
    Recent = 5,          // "recent": recent designs, the destinations file, handoff receipts
};

std::string_view kind_text(Kind kind);
std::optional<Kind> kind_from_text(std::string_view text);

// In the order of their numbers 0 to 6.
enum class CodecError : std::uint8_t {
    Invalid,         // "documents.invalid": not a container, or its length is not exact
    Version,         // "documents.version": another version, or the reserved byte set
    Key,             // "documents.key": no key of that id, or the cipher refuses it
    Authentication,  // "documents.authentication": a tag does not verify, or sealing failed
    TooLarge,        // "documents.tooLarge": a length past its limit, or no memory for a section
    Random,          // "documents.random": the system's random source failed
    Io,              // "documents.io": reading the file failed
};

std::string_view codec_error_text(CodecError error);
fw::Error codec_error(CodecError error);

using DocumentKey = std::array<std::uint8_t, 32>;

struct KeyEntry {
    std::string id;
    DocumentKey key{};
};

// New containers are sealed under `current_key_id`; opening finds the key
// by the id in the header, so containers of an earlier key open as long as
// its entry stays. `production` tells a program's ring from a test ring:
// the storage folders take their names from it.
struct KeyRing {
    std::string current_key_id;
    std::vector<KeyEntry> keys;
    bool production = false;
};

// A ring of one key for tests: "test-key-1" with a fixed key, not production.
KeyRing test_key_ring();

// Whether `id` may name a key: 1 to 64 ASCII letters, digits and '-'.
bool is_valid_key_id(std::string_view id);

struct DocumentHeader {
    std::uint8_t kind = 0;
    std::string key_id;
    std::uint64_t body_length = 0;    // as stored: ciphertext and tag
    std::uint32_t second_length = 0;  // as stored; 0 when there is no second section
    std::array<std::uint8_t, kNonceLength> body_nonce{};
    std::array<std::uint8_t, kNonceLength> second_nonce{};
    std::string header_bytes;  // the first 50 + n bytes, associated with both sections

    std::size_t header_length() const { return header_bytes.size(); }
};

struct DecodedDocument {
    std::uint8_t kind = 0;
    std::string body;
    std::optional<std::string> second;  // absent when the container has none
};

// Which section the associated data belongs to.
enum class Section : std::uint8_t {
    Body = 1,
    Second = 2,
};

// Where the 24 nonce bytes of a new container come from.
using RandomSource = std::function<fw::Result<void>(std::span<std::uint8_t>)>;
// The operating system's cryptographic source.
fw::Result<void> system_random(std::span<std::uint8_t> out);

// True when `bytes` begins with the eight bytes of the magic.
bool is_container(std::string_view bytes);

// Checks the header at the start of `bytes` (more may follow).
fw::Result<DocumentHeader> parse_header(std::string_view bytes);

// The header bytes followed by the section's domain byte.
std::string build_aad(std::string_view header_bytes, Section section);

// Seals `body` and, when given, `second` under the ring's current key. The
// kind and the key id are written as given.
fw::Result<std::string> encode_document(const KeyRing& ring, Kind kind, std::string_view body,
                                        std::optional<std::string_view> second,
                                        const RandomSource& random = system_random);

// Opens a whole container: both sections are verified, whatever the caller needs.
fw::Result<DecodedDocument> decode_document(const KeyRing& ring, std::string_view bytes);

// The second half of decode_document: `section` is everything after the body.
fw::Result<std::optional<std::string>> open_second_section(const KeyRing& ring, const DocumentHeader& header,
                                                           std::string_view section);

// Reads the header and the second section of the container in the open,
// seekable file `fd` and opens the second section; the body is neither read
// nor verified, so a preview costs a few kilobytes whatever the document's size.
fw::Result<std::optional<std::string>> read_document_container(const KeyRing& ring, int fd);

}  // namespace tsr::documents
