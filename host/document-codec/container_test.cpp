// The protected container: what sealing writes, what opening refuses and in
// which order, and the file reader that opens only the preview.
#include "document-codec/container.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace tsr::documents {
namespace {

// Nonces that are the same on every run, so that tests can build exact bytes.
fw::Result<void> counting_random(std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i + 1);
    return {};
}

std::string seal(std::string_view body, std::optional<std::string_view> second = std::nullopt,
                 Kind kind = Kind::Project, const KeyRing& ring = test_key_ring()) {
    auto sealed = encode_document(ring, kind, body, second, counting_random);
    EXPECT_TRUE(sealed) << sealed.error().text();
    return sealed ? *sealed : std::string();
}

std::string decode_failure(std::string_view bytes, const KeyRing& ring = test_key_ring()) {
    auto decoded = decode_document(ring, bytes);
    return decoded ? "opened" : decoded.error().text();
}

void put_le(std::string& bytes, std::size_t at, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// A file holding `bytes`, open for reading, that disappears with the test.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view bytes) : m_fd(::memfd_create("container", MFD_CLOEXEC)) {
        EXPECT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    ~MemoryFile() { ::close(m_fd); }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

TEST(Container, EveryKindRoundTripsWithAndWithoutASecondSection) {
    for (Kind kind : {Kind::Project, Kind::Stitch, Kind::ProjectSession, Kind::StitchSession, Kind::Recent}) {
        for (std::optional<std::string_view> second :
             {std::optional<std::string_view>(), std::optional<std::string_view>(""),
              std::optional<std::string_view>("\x89PNG preview")}) {
            std::string sealed = seal(R"({"kind":"tessaryn-project"})", second, kind);
            auto decoded = decode_document(test_key_ring(), sealed);
            ASSERT_TRUE(decoded) << decoded.error().text();
            EXPECT_EQ(decoded->kind, static_cast<std::uint8_t>(kind));
            EXPECT_EQ(decoded->body, R"({"kind":"tessaryn-project"})");
            EXPECT_EQ(decoded->second, second ? std::optional<std::string>(*second) : std::nullopt);
        }
    }
}

TEST(Container, TheHeaderIsWrittenFieldByField) {
    std::string sealed = seal("", std::optional<std::string_view>(""), Kind::Stitch);
    // An empty body and an empty second section: each is its tag alone.
    ASSERT_EQ(sealed.size(), 50u + 10 + 16 + 16);
    EXPECT_EQ(sealed.substr(0, 8), std::string("TSRDOC1\0", 8));
    EXPECT_EQ(sealed.substr(8, 6), std::string("\x01\x00\x02\x00\x0a\x00", 6));
    EXPECT_EQ(sealed.substr(14, 8), std::string("\x10\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(sealed.substr(22, 4), std::string("\x10\0\0\0", 4));
    for (int i = 0; i < 24; ++i) EXPECT_EQ(static_cast<std::uint8_t>(sealed[26 + i]), i + 1) << i;
    EXPECT_EQ(sealed.substr(50, 10), "test-key-1");

    // No second section: its length is 0 and its nonce is written all the same.
    std::string plain = seal("");
    ASSERT_EQ(plain.size(), 50u + 10 + 16);
    EXPECT_EQ(plain.substr(22, 4), std::string(4, '\0'));
    EXPECT_EQ(static_cast<std::uint8_t>(plain[38]), 13);
    EXPECT_FALSE(decode_document(test_key_ring(), plain)->second.has_value());
}

TEST(Container, TwoSealsOfOneInputDiffer) {
    auto first = encode_document(test_key_ring(), Kind::Project, "{}", std::nullopt);
    auto second = encode_document(test_key_ring(), Kind::Project, "{}", std::nullopt);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->substr(26, 24), second->substr(26, 24));
    EXPECT_NE(first->substr(60), second->substr(60));
}

// Each broken header gives the code of the first check it fails, in the
// order: length and magic, version, kind, reserved byte, key id length,
// length for the key id, section lengths, key id characters.
TEST(Container, HeaderFailuresComeInTheirOrder) {
    const std::string good = seal("{}", std::optional<std::string_view>("png"));
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        const char* code;
    } cases[] = {
        {"shorter than a header", [](std::string& b) { b.resize(49); }, "documents.invalid"},
        {"magic without its zero", [](std::string& b) { b[7] = ' '; }, "documents.invalid"},
        {"version 2", [](std::string& b) { b[8] = 2; }, "documents.version"},
        {"version 0", [](std::string& b) { b[8] = 0; }, "documents.version"},
        {"kind 0", [](std::string& b) { b[10] = 0; }, "documents.invalid"},
        {"kind 6", [](std::string& b) { b[10] = 6; }, "documents.invalid"},
        {"reserved 1", [](std::string& b) { b[11] = 1; }, "documents.version"},
        {"key id length 0", [](std::string& b) { put_le(b, 12, 0, 2); }, "documents.invalid"},
        {"key id length 65", [](std::string& b) { put_le(b, 12, 65, 2); }, "documents.invalid"},
        {"key id past the end", [](std::string& b) { b.resize(55); }, "documents.invalid"},
        {"body length 15", [](std::string& b) { put_le(b, 14, 15, 8); }, "documents.tooLarge"},
        {"body length 536870913", [](std::string& b) { put_le(b, 14, 536870913, 8); }, "documents.tooLarge"},
        {"second length 8", [](std::string& b) { put_le(b, 22, 8, 4); }, "documents.tooLarge"},
        {"second length 4194321", [](std::string& b) { put_le(b, 22, 4194321, 4); }, "documents.tooLarge"},
        {"underscore in the key id", [](std::string& b) { b[54] = '_'; }, "documents.invalid"},
        {"space in the key id", [](std::string& b) { b[54] = ' '; }, "documents.invalid"},
        {"byte above ASCII in the key id", [](std::string& b) { b[54] = '\xc3'; }, "documents.invalid"},
        // Two faults at once: the earlier check decides.
        {"wrong version and too short", [](std::string& b) { b[8] = 2; b.resize(40); }, "documents.invalid"},
        {"wrong version and no key id", [](std::string& b) { b[8] = 2; put_le(b, 12, 0, 2); }, "documents.version"},
        {"kind 9 and reserved 1", [](std::string& b) { b[10] = 9; b[11] = 1; }, "documents.invalid"},
        {"reserved 1 and body length 0", [](std::string& b) { b[11] = 1; put_le(b, 14, 0, 8); }, "documents.version"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.change(bytes);
        EXPECT_EQ(decode_failure(bytes), c.code) << c.name;
        auto header = parse_header(bytes);
        EXPECT_EQ(header ? "parsed" : header.error().text(), c.code) << c.name;
    }
}

TEST(Container, TheTotalLengthMustBeExact) {
    const std::string good = seal("{}", std::optional<std::string_view>("png"));
    EXPECT_EQ(decode_failure(good + '\0'), "documents.invalid");
    EXPECT_EQ(decode_failure(good.substr(0, good.size() - 1)), "documents.invalid");
    EXPECT_EQ(decode_failure(good.substr(0, 60)), "documents.invalid");
    EXPECT_EQ(decode_failure(""), "documents.invalid");
    EXPECT_EQ(decode_failure(std::string("TSRDOC1\0", 8)), "documents.invalid");
}

// The code a container gives with bit 0 of the byte at `at` flipped, by
// the class of the byte. The container is sealed under "test-key-1" with a
// body and a second section of 7 bytes each (stored lengths 23).
std::string_view code_of_flipped_byte(std::size_t at) {
    if (at == 8 || at == 9 || at == 11) return "documents.version";  // version 0 or 257, reserved 1
    if (at == 10) return "documents.invalid";                         // kind 0
    if (at == 12 || at == 13) return "documents.invalid";             // key id length 11 or 266
    // A length still within its limit no longer adds up to the file's;
    // one past it is too large: body lengths from 2^32, second from 2^24.
    if (at >= 14 && at < 22) return at < 18 ? "documents.invalid" : "documents.tooLarge";
    if (at >= 22 && at < 26) return at < 25 ? "documents.invalid" : "documents.tooLarge";
    if (at >= 26 && at < 50) return "documents.authentication";       // a nonce
    // '-' turns into ',', which no key id holds; a letter or digit into
    // another, naming a key the ring lacks.
    if (at == 54 || at == 58) return "documents.invalid";
    if (at >= 50 && at < 60) return "documents.key";
    return "documents.authentication";                                // a section or its tag
}

TEST(Container, EveryTamperedByteGivesTheCodeOfItsClass) {
    const std::string good = seal(R"({"a":1})", std::optional<std::string_view>("preview"));
    ASSERT_EQ(good.size(), 60u + 23 + 23);
    for (std::size_t at = 8; at < good.size(); ++at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        EXPECT_EQ(decode_failure(bytes), code_of_flipped_byte(at)) << "byte " << at;
    }
}

TEST(Container, AKeyIdOutsideTheRingAndAWrongKey) {
    KeyRing other = test_key_ring();
    other.current_key_id = "test-key-2";
    other.keys[0].id = "test-key-2";
    EXPECT_EQ(decode_failure(seal("{}", std::nullopt, Kind::Project, other)), "documents.key");

    KeyRing wrong_key = test_key_ring();
    wrong_key.keys[0].key[31] ^= 0x80;
    EXPECT_EQ(decode_failure(seal("{}"), wrong_key), "documents.authentication");

    // Sealing needs the current key in the ring.
    KeyRing without_current = test_key_ring();
    without_current.current_key_id = "gone";
    auto sealed = encode_document(without_current, Kind::Project, "{}", std::nullopt);
    EXPECT_EQ(sealed.error().text(), "documents.key");

    // An earlier key still opens what it sealed.
    KeyRing rotated = other;
    rotated.keys.push_back(test_key_ring().keys[0]);
    EXPECT_EQ(decode_failure(seal("{}"), rotated), "opened");
}

TEST(Container, SectionsAreBoundToTheirPlaceAndToTheHeader) {
    const std::string body = "BODY-BYTES", second = "SECOND-BYT";  // equal lengths
    std::string sealed = seal(body, std::optional<std::string_view>(second));
    const std::size_t header = 60, stored = body.size() + 16;
    // The two sections exchanged, tags and all.
    std::string swapped = sealed.substr(0, header) + sealed.substr(header + stored) + sealed.substr(header, stored);
    EXPECT_EQ(decode_failure(swapped), "documents.authentication");
    // The kind changed: still a valid header, so the tags catch it.
    std::string rekinded = sealed;
    rekinded[10] = 2;
    EXPECT_EQ(decode_failure(rekinded), "documents.authentication");
    // A damaged second section fails the whole document.
    std::string damaged = sealed;
    damaged.back() ^= 0x40;
    EXPECT_EQ(decode_failure(damaged), "documents.authentication");
}

TEST(Container, SealingRefusesOversizedSectionsBeforeDrawingRandomBytes) {
    // Address space without memory behind it: the limits are checked on
    // the lengths alone, so no byte of it is ever read.
    const std::size_t size = kMaxBodyPlaintext + 1;
    void* space = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(space, MAP_FAILED);
    std::string_view huge(static_cast<const char*>(space), size);
    int draws = 0;
    RandomSource counted = [&](std::span<std::uint8_t> out) {
        ++draws;
        return counting_random(out);
    };
    EXPECT_EQ(encode_document(test_key_ring(), Kind::Project, huge, std::nullopt, counted).error().text(),
              "documents.tooLarge");
    EXPECT_EQ(encode_document(test_key_ring(), Kind::Project, "{}", huge.substr(0, kMaxSecondPlaintext + 1), counted)
                  .error()
                  .text(),
              "documents.tooLarge");
    EXPECT_EQ(draws, 0);
    ::munmap(space, size);

    RandomSource failing = [](std::span<std::uint8_t>) -> fw::Result<void> { return fw::Error::from_text("no entropy"); };
    EXPECT_EQ(encode_document(test_key_ring(), Kind::Project, "{}", std::nullopt, failing).error().text(),
              "documents.random");
    // The largest second section still seals.
    std::string largest(kMaxSecondPlaintext, 'p');
    EXPECT_TRUE(encode_document(test_key_ring(), Kind::Project, "{}", std::string_view(largest), counting_random));
}

TEST(Container, TheFileReaderOpensOnlyTheSecondSection) {
    const std::string good = seal(R"({"a":1})", std::optional<std::string_view>("preview"));
    {
        MemoryFile file(good);
        auto second = read_document_container(test_key_ring(), file.fd());
        ASSERT_TRUE(second) << second.error().text();
        EXPECT_EQ(*second, std::optional<std::string>("preview"));
    }
    // A damaged body is not looked at; a damaged preview is.
    std::string body_damaged = good;
    body_damaged[62] ^= 0x01;
    EXPECT_TRUE(read_document_container(test_key_ring(), MemoryFile(body_damaged).fd()));
    std::string second_damaged = good;
    second_damaged.back() ^= 0x01;
    EXPECT_EQ(read_document_container(test_key_ring(), MemoryFile(second_damaged).fd()).error().text(),
              "documents.authentication");

    struct Case {
        const char* name;
        std::string bytes;
        const char* code;
    } cases[] = {
        {"no second section", seal("{}"), ""},
        {"shorter than a header", good.substr(0, 49), "documents.io"},
        {"key id cut short", good.substr(0, 55), "documents.io"},
        {"one byte more", good + 'x', "documents.invalid"},
        {"one byte less", good.substr(0, good.size() - 1), "documents.invalid"},
    };
    for (const Case& c : cases) {
        auto second = read_document_container(test_key_ring(), MemoryFile(c.bytes).fd());
        EXPECT_EQ(second ? "" : second.error().text(), c.code) << c.name;
        if (second) EXPECT_FALSE(second->has_value()) << c.name;
    }
    // An oversized key id length is refused before the version is looked at.
    std::string odd = good;
    odd[8] = 2;
    put_le(odd, 12, 65, 2);
    EXPECT_EQ(read_document_container(test_key_ring(), MemoryFile(odd).fd()).error().text(), "documents.invalid");
    EXPECT_EQ(decode_failure(odd), "documents.version");
    // Not a file one can read at all.
    EXPECT_EQ(read_document_container(test_key_ring(), -1).error().text(), "documents.io");
}

TEST(Container, MagicKindsAndCodes) {
    EXPECT_TRUE(is_container(std::string("TSRDOC1\0", 8)));
    EXPECT_TRUE(is_container(std::string("TSRDOC1\0anything", 16)));
    EXPECT_FALSE(is_container("TSRDOC1"));
    EXPECT_FALSE(is_container("TSRDOC2\0"));
    EXPECT_EQ(build_aad("head", Section::Second), "head\x02");
    for (Kind kind : {Kind::Project, Kind::Stitch, Kind::ProjectSession, Kind::StitchSession, Kind::Recent})
        EXPECT_EQ(kind_from_text(kind_text(kind)), kind);
    EXPECT_FALSE(kind_from_text("drawing"));
    const char* texts[] = {"documents.invalid",  "documents.version", "documents.key", "documents.authentication",
                           "documents.tooLarge", "documents.random",  "documents.io"};
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(codec_error_text(static_cast<CodecError>(code)), texts[code]);
}

}  // namespace
}  // namespace tsr::documents
