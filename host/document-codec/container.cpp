/*
 * Writes and reads sealed documents as one contiguous byte string: a plain header followed by one
 * or two encrypted sections. Encoding lays down the complete header first, then seals each section
 * onto its end; decoding parses the header, insists that the announced length matches the real
 * one, and only then slices and opens the sections. Both directions derive the associated data
 * from the same header bytes plus a section number, so they must agree on the header byte for
 * byte. The file reader takes the same route with positioned reads, skipping the body and sharing
 * the last step with the full decoder.
 */
#include "document-codec/container.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "framework/system.h"

namespace tsr::documents {
namespace {

// Indexed by the numeric value of CodecError, so the order here has to follow the enum.
constexpr std::array<std::string_view, 7> kErrorTexts = {
    "documents.invalid", "documents.version", "documents.key",   "documents.authentication",
    "documents.tooLarge", "documents.random", "documents.io",
};

// Kinds count from 1 and this table from 0: "stitch" sits at index 1 and stands for kind 2.
constexpr std::array<std::string_view, 5> kKindTexts = {"project", "stitch", "project-session", "stitch-session",
                                                        "recent"};

fw::Error fail(CodecError error) { return codec_error(error); }


// Walks from the highest byte down, shifting as it goes: 0x0a 0x00 gives 10. The caller must have
// checked that the bytes exist. The cast to an unsigned byte stops values above 0x7f from being
// sign-extended into the upper bits.
std::uint64_t read_le(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

std::uint16_t read_u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(read_le(bytes, at, 2));
}

void append_le(std::string& out, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Spelled-out ranges do not depend on the locale and turn down bytes above 0x7f, even where char
// is signed.
bool is_key_id_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Lets the context be released on each early error return.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

enum class Direction {
    Seal,  // encrypt and write the tag
    Open,  // decrypt and verify the tag
};

// The result points into the ring's vector, so it holds only while that vector is unchanged. With
// duplicate ids the first entry wins.
const KeyEntry* find_key(const KeyRing& ring, std::string_view id) {
    auto found = std::find_if(ring.keys.begin(), ring.keys.end(), [&](const KeyEntry& entry) { return entry.id == id; });
    return found == ring.keys.end() ? nullptr : &*found;
}

// A GCM context keyed for one section; refusing the key is "documents.key".
fw::Result<CipherContext> keyed_context(const KeyEntry& key, std::span<const std::uint8_t, kNonceLength> nonce,
                                        Direction direction) {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return fail(CodecError::Key);
    const int encrypt = direction == Direction::Seal ? 1 : 0;
    // The nonce length is set before the nonce itself, as GCM asks.
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1 ||
        EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.key.data(), nonce.data(), encrypt) != 1)
        return fail(CodecError::Key);
    return context;
}

// Runs the cipher over `text` in place, with the associated data first,
// and finishes it; a tag to verify must be set before.
bool run_cipher(EVP_CIPHER_CTX* context, std::string_view aad, std::span<std::uint8_t> text) {
    int written = 0;
    // A null output buffer tells OpenSSL that these bytes are associated data: authenticated, not
    // encrypted. They have to go in before the text.
    if (EVP_CipherUpdate(context, nullptr, &written, reinterpret_cast<const std::uint8_t*>(aad.data()),
                         static_cast<int>(aad.size())) != 1)
        return false;
    // The section limits keep every length far below INT_MAX.
    if (!text.empty() &&
        EVP_CipherUpdate(context, text.data(), &written, text.data(), static_cast<int>(text.size())) != 1)
        return false;
    // GCM writes nothing when it finishes; the buffer only keeps the call honest.
    std::array<std::uint8_t, kTagLength> nothing{};
    // When sealing, this step completes the tag; when opening, it compares the tag and fails on a
    // mismatch. Until it succeeds, decrypted text is unverified and must not be handed out.
    return EVP_CipherFinal_ex(context, nothing.data(), &written) == 1;
}

// The view dies when the string reallocates, which is why sealing appends the tag only after the
// cipher has finished.
std::span<std::uint8_t> bytes_of(std::string& buffer, std::size_t at, std::size_t size) {
    return {reinterpret_cast<std::uint8_t*>(buffer.data()) + at, size};
}

// Appends `plaintext`, seals it in place and appends its tag.
fw::Result<void> seal_section(std::string& out, const KeyEntry& key, std::span<const std::uint8_t, kNonceLength> nonce,
                              std::string_view aad, std::string_view plaintext) {
    CipherContext context = TRY(keyed_context(key, nonce, Direction::Seal));
    // An offset rather than a pointer, since the append may move the buffer.
    const std::size_t at = out.size();
    out.append(plaintext);
    std::array<std::uint8_t, kTagLength> tag{};
    if (!run_cipher(context.get(), aad, bytes_of(out, at, plaintext.size())) ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, tag.data()) != 1)
        return fail(CodecError::Authentication);
    out.append(reinterpret_cast<const char*>(tag.data()), tag.size());
    return {};
}

// Opens one stored section (ciphertext and tag) into a copy of its own.
fw::Result<std::string> open_section(const KeyRing& ring, const DocumentHeader& header,
                                     std::span<const std::uint8_t, kNonceLength> nonce, Section section,
                                     std::string_view stored) {
    // `stored` must hold at least a tag. parse_header ensures this for the body, and
    // open_second_section turns an empty second section away beforehand. A stored length of 23
    // leaves 7 bytes of text.
    std::string text;
    try {
        // The cipher works in place and `stored` is a read-only view, so the ciphertext is copied
        // first.
        text.assign(stored.substr(0, stored.size() - kTagLength));
    } catch (const std::bad_alloc&) {
        return fail(CodecError::TooLarge);
    }
    const KeyEntry* key = find_key(ring, header.key_id);
    if (!key) return fail(CodecError::Key);
    CipherContext context = TRY(keyed_context(*key, nonce, Direction::Open));
    std::array<std::uint8_t, kTagLength> tag{};
    std::memcpy(tag.data(), stored.data() + stored.size() - kTagLength, kTagLength);
    // The expected tag is set before the cipher runs, because finishing checks against it. On
    // failure the decrypted copy is dropped with the return.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) != 1 ||
        !run_cipher(context.get(), build_aad(header.header_bytes, section), bytes_of(text, 0, text.size())))
        return fail(CodecError::Authentication);
    return text;
}

// The whole length a header announces, or nothing when it overflows.
std::optional<std::uint64_t> announced_length(const DocumentHeader& header) {
    // An unsigned sum that wraps comes out smaller than what was added, which is what both
    // comparisons look for.
    const std::uint64_t total = header.header_length() + header.body_length;
    if (total < header.body_length) return std::nullopt;
    if (total + header.second_length < total) return std::nullopt;
    return total + header.second_length;
}

// Exactly `size` bytes at `offset`, retrying interrupted reads; an end of
// file or any error is "documents.io".
fw::Result<std::string> read_exactly(int fd, std::uint64_t offset, std::size_t size) {
    std::string bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return fail(CodecError::TooLarge);
    }
    // A size of 0 skips the loop and gives an empty string without touching the file.
    std::size_t filled = 0;
    while (filled < size) {
        // pread may deliver fewer bytes than asked, so each round continues at offset plus what is
        // filled. It leaves the file position alone.
        ssize_t got = ::pread(fd, bytes.data() + filled, size - filled, static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return fail(CodecError::Io);
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace

std::string_view kind_text(Kind kind) {
    // A kind of 0 wraps around to the largest index, so the one comparison below rejects it along
    // with kinds past the table; both give an empty text.
    const auto index = static_cast<std::size_t>(kind) - 1;
    return index < kKindTexts.size() ? kKindTexts[index] : std::string_view();
}

std::optional<Kind> kind_from_text(std::string_view text) {
    for (std::size_t i = 0; i < kKindTexts.size(); ++i)
        if (kKindTexts[i] == text) return static_cast<Kind>(i + 1);
    return std::nullopt;
}

std::string_view codec_error_text(CodecError error) { return kErrorTexts[static_cast<std::size_t>(error)]; }

fw::Error codec_error(CodecError error) { return fw::Error::from_text(std::string(codec_error_text(error))); }

KeyRing test_key_ring() {
    KeyEntry entry{"test-key-1", {}};
    for (std::size_t i = 0; i < entry.key.size(); ++i) entry.key[i] = static_cast<std::uint8_t>(0xa0 + i);
    return {"test-key-1", {entry}, false};
}

bool is_valid_key_id(std::string_view id) {
    // The empty id needs its own test, as all_of is true for an empty range.
    return !id.empty() && id.size() <= kMaxKeyIdLength && std::all_of(id.begin(), id.end(), is_key_id_char);
}

fw::Result<void> system_random(std::span<std::uint8_t> out) { return fw::system::random_bytes(out); }

// substr clamps to the end, so a shorter input simply compares unequal.
bool is_container(std::string_view bytes) { return bytes.substr(0, kContainerMagic.size()) == kContainerMagic; }

fw::Result<DocumentHeader> parse_header(std::string_view bytes) {
    // The fixed part must be present before any field is read at its offset. From here on the
    // order of the checks decides which code a header with several faults gets.
    if (bytes.size() < kFixedHeaderLength || !is_container(bytes)) return fail(CodecError::Invalid);
    if (read_u16(bytes, 8) != 1) return fail(CodecError::Version);
    const std::uint8_t kind = static_cast<std::uint8_t>(bytes[10]);
    if (kind < 1 || kind > 5) return fail(CodecError::Invalid);
    if (bytes[11] != 0) return fail(CodecError::Version);
    const std::size_t key_id_length = read_u16(bytes, 12);
    if (key_id_length == 0 || key_id_length > kMaxKeyIdLength) return fail(CodecError::Invalid);
    // The key id's length is known only now: a length of 10 needs 60 bytes.
    if (bytes.size() < kFixedHeaderLength + key_id_length) return fail(CodecError::Invalid);
    const std::uint64_t body_length = read_le(bytes, 14, 8);
    const auto second_length = static_cast<std::uint32_t>(read_le(bytes, 22, 4));
    // Stored lengths include the tag, so 16 is the smallest section. For the second section 0
    // means absent, while 1 to 15 is refused.
    if (body_length < kTagLength || body_length > kMaxBodyLength ||
        (second_length > 0 && second_length < kTagLength) || second_length > kMaxSecondLength)
        return fail(CodecError::TooLarge);
    // Bytes of the allowed set are ASCII, so they are valid UTF-8 too.
    std::string_view key_id = bytes.substr(kFixedHeaderLength, key_id_length);
    if (!std::all_of(key_id.begin(), key_id.end(), is_key_id_char)) return fail(CodecError::Invalid);

    DocumentHeader header;
    header.kind = kind;
    header.key_id = std::string(key_id);
    header.body_length = body_length;
    header.second_length = second_length;
    std::memcpy(header.body_nonce.data(), bytes.data() + 26, kNonceLength);
    std::memcpy(header.second_nonce.data(), bytes.data() + 38, kNonceLength);
    // An owned copy, so the header outlives the input. It is both the associated data and the
    // source of header_length().
    header.header_bytes = std::string(bytes.substr(0, kFixedHeaderLength + key_id_length));
    return header;
}

std::string build_aad(std::string_view header_bytes, Section section) {
    std::string aad(header_bytes);
    // The section number makes the two sections' associated data differ, so exchanging them fails
    // verification.
    aad += static_cast<char>(section);
    return aad;
}

fw::Result<std::string> encode_document(const KeyRing& ring, Kind kind, std::string_view body,
                                        std::optional<std::string_view> second, const RandomSource& random) {
    if (body.size() > kMaxBodyPlaintext || (second && second->size() > kMaxSecondPlaintext))
        return fail(CodecError::TooLarge);
    // One draw serves both sections: the first 12 bytes for the body, the last 12 for the second.
    // They share a key, and GCM must not see a nonce twice under one key.
    std::array<std::uint8_t, 2 * kNonceLength> nonces{};
    if (!random(nonces)) return fail(CodecError::Random);

    const std::string& key_id = ring.current_key_id;
    const std::uint64_t body_length = body.size() + kTagLength;
    // An absent section stores 0 and an empty one stores 16, its tag alone, which lets the reader
    // tell them apart.
    const std::uint32_t second_length = second ? static_cast<std::uint32_t>(second->size() + kTagLength) : 0;
    std::string out;
    try {
        // This is the exact final size, so the appends that follow need no reallocation. reserve
        // can throw length_error as well as bad_alloc, hence the wider catch.
        out.reserve(kFixedHeaderLength + key_id.size() + body_length + second_length);
    } catch (const std::exception&) {
        return fail(CodecError::TooLarge);
    }
    // The append order is the layout: 8 + 2 + 1 + 1 + 2 + 8 + 4 + 24 makes the 50 fixed bytes, and
    // the key id follows.
    out.append(kContainerMagic);
    append_le(out, 1, 2);
    out += static_cast<char>(kind);
    out += '\0';
    append_le(out, key_id.size(), 2);
    append_le(out, body_length, 8);
    append_le(out, second_length, 4);
    out.append(reinterpret_cast<const char*>(nonces.data()), nonces.size());
    out.append(key_id);
    // Copied before `out` grows, with both lengths already final, since each section is bound to
    // the whole header.
    const std::string header = out;

    const KeyEntry* key = find_key(ring, key_id);
    if (!key) return fail(CodecError::Key);
    std::span<const std::uint8_t> all(nonces);
    TRY(seal_section(out, *key, all.first<kNonceLength>(), build_aad(header, Section::Body), body));
    if (second) TRY(seal_section(out, *key, all.last<kNonceLength>(), build_aad(header, Section::Second), *second));
    return out;
}

fw::Result<DecodedDocument> decode_document(const KeyRing& ring, std::string_view bytes) {
    DocumentHeader header = TRY(parse_header(bytes));
    const std::optional<std::uint64_t> total = announced_length(header);
    // This equality keeps the slices below within the input and leaves exactly second_length bytes
    // after the body.
    if (!total || *total != bytes.size()) return fail(CodecError::Invalid);
    const std::string_view stored_body = bytes.substr(header.header_length(), header.body_length);
    DecodedDocument document;
    document.kind = header.kind;
    document.body = TRY(open_section(ring, header, header.body_nonce, Section::Body, stored_body));
    document.second =
        TRY(open_second_section(ring, header, bytes.substr(header.header_length() + header.body_length)));
    return document;
}

fw::Result<std::optional<std::string>> open_second_section(const KeyRing& ring, const DocumentHeader& header,
                                                           std::string_view section) {
    if (section.size() != header.second_length) return fail(CodecError::Invalid);
    // No bytes at all means no section. A sealed empty text still has its tag and comes back as a
    // present, empty string.
    if (section.empty()) return std::optional<std::string>();
    return std::optional<std::string>(TRY(open_section(ring, header, header.second_nonce, Section::Second, section)));
}

fw::Result<std::optional<std::string>> read_document_container(const KeyRing& ring, int fd) {
    std::string head = TRY(read_exactly(fd, 0, kFixedHeaderLength));
    // Taken from the header before parse_header has seen it, because the id's length is needed to
    // read the rest. The limit bounds that read; a length of 0 passes here and is refused by the
    // parser.
    const std::size_t key_id_length = read_u16(head, 12);
    if (key_id_length > kMaxKeyIdLength) return fail(CodecError::Invalid);
    head += TRY(read_exactly(fd, kFixedHeaderLength, key_id_length));
    DocumentHeader header = TRY(parse_header(head));

    // Seeking to the end yields the file's size and leaves the descriptor positioned there; the
    // positioned reads are unaffected.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) return fail(CodecError::Io);
    const std::optional<std::uint64_t> total = announced_length(header);
    if (!total || *total != static_cast<std::uint64_t>(end)) return fail(CodecError::Invalid);
    // With a 60-byte header and a stored body of 23, reading starts at 83. Without a second
    // section nothing is read and the result is absent.
    std::string section =
        TRY(read_exactly(fd, header.header_length() + header.body_length, header.second_length));
    return open_second_section(ring, header, section);
}

}  // namespace tsr::documents
