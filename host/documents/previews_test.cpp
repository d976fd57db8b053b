// Previews of sealed and plain documents on chosen paths, and the check of
// a preview data URL from the page.
#include "documents/previews.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "documents/chosen_paths.h"
#include "documents/testing/folder_test.h"
#include "documents/testing/test_data.h"
#include "framework/base64.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;

std::string png(std::uint32_t width, std::uint32_t height) { return testing::test_png(width, height); }

std::string data_url(std::string_view bytes) { return std::string(kPreviewPrefix) + fw::base64_encode(bytes); }

// "…AA==" made "…AB==": the same length, but bits that no byte takes are set.
std::string unused_bits_set(std::string url) {
    // Needs a byte count one above a multiple of three, such as 34. The text then ends in two
    // padding signs, and the third character from the end is the last one that carries data. Its
    // low four bits belong to no byte, and B sets one of them.
    url[url.size() - 3] = 'B';
    return url;
}

class PreviewTest : public testing::FolderTest {
protected:
    // "null", the data URL, or the failure.
    std::string preview(const fs::path& path) {
        auto answer = load_document_preview(&m_ring, path);
        if (!answer) return answer.error().text();
        return *answer ? **answer : "null";
    }

    // Sealed under the same ring that preview() opens it with; nullopt leaves the second section
    // out.
    std::string sealed(std::optional<std::string_view> second) {
        return encode_document(m_ring, Kind::Project, R"({"kind":"tessaryn-project"})", second).release_value();
    }

    KeyRing m_ring = test_key_ring();
};

TEST_F(PreviewTest, SealedDocumentsAnswerTheirSecondSection) {
    const std::string picture = png(640, 480);
    EXPECT_EQ(preview(chosen("rose.tsr", sealed(picture))), data_url(picture));
    EXPECT_EQ(preview(chosen("none.tsr", sealed(std::nullopt))), "null");
    // One pixel over the limit. The container opens correctly, so the refusal comes from the PNG
    // check and not from the ring.
    EXPECT_EQ(preview(chosen("wide.tsr", sealed(png(2049, 10)))), "documents.invalid");
    EXPECT_EQ(preview(chosen("text.tsr", sealed("not a picture"))), "documents.invalid");
    // The body is not read: a damaged body still shows its preview.
    std::string bytes = sealed(picture);
    // The index has to fall inside the body; a changed container layout or a shorter body could
    // move the damage elsewhere.
    bytes[70] ^= 0x10;
    EXPECT_EQ(preview(chosen("body.tsr", bytes)), data_url(picture));
    bytes = sealed(picture);
    // The last byte belongs to the second section, which is read, so this damage is noticed.
    bytes.back() ^= 0x10;
    EXPECT_EQ(preview(chosen("second.tsr", bytes)), "documents.authentication");
    // Starts like a container, but is not one.
    EXPECT_EQ(preview(chosen("short.tsr", std::string("TSRDOC1\0\x01", 9))), "documents.io");
}

TEST_F(PreviewTest, PlainDocumentsAnswerTheFirstPreviewMemberAsItStands) {
    const std::string url = data_url(png(1, 1));
    // The answers follow from the raw scan. An empty first value already ends the search, so a
    // later preview is not reached. A backslash does not protect the quote behind it, so the value
    // stops right after the backslash.
    struct Case {
        const char* name;
        std::string text;
        std::string answer;
    } cases[] = {
        {"a preview", R"({"kind":"tessaryn-project","preview":")" + url + R"("})", url},
        {"whatever the JSON around it", R"(not JSON [ "preview":")" + url + R"(")", url},
        {"a quote before the key restarts the match", R"(""preview":")" + url + R"(")", url},
        {"a space after the colon", R"({"preview": ")" + url + R"("})", "null"},
        {"the first one decides", R"({"preview":"","later":{"preview":")" + url + R"("}})", "null"},
        {"not a PNG data URL", R"({"preview":"data:image/jpeg;base64,AAAA"})", "null"},
        {"the prefix alone", R"({"preview":"data:image/png;base64,"})", "data:image/png;base64,"},
        {"its base64 is not checked", R"({"preview":"data:image/png;base64,!!"})", "data:image/png;base64,!!"},
        {"escapes are not read", R"({"preview":"data:image/png;base64,A\"B"})", "data:image/png;base64,A\\"},
        {"no closing quote", R"({"preview":"data:image/png;base64,AAAA)", "null"},
        {"no preview", R"({"kind":"tessaryn-project"})", "null"},
        {"not UTF-8", "{\"preview\":\"data:image/png;base64,\xff\"}", "documents.invalid"},
        {"empty file", "", "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(preview(chosen("plain.tsr", c.text)), c.answer) << c.name;

    // A match that straddles two 64 KiB blocks.
    std::string padded = std::string(65536 - 5, ' ') + R"("preview":")" + url + "\"";
    // The padding leaves room for five characters of the key in the first block and puts the other
    // six in the second, so the match count must survive from one feed to the next.
    EXPECT_EQ(preview(chosen("padded.tsr", padded)), url);
    // One character over the limit, so the matcher fails before it sees the closing quote.
    std::string long_value = R"({"preview":")" + std::string(kMaxJsonPreviewValue + 1, 'A') + "\"}";
    EXPECT_EQ(preview(chosen("long.tsr", long_value)), "documents.tooLarge");
}

TEST_F(PreviewTest, OnlyChosenRegularFilesAreRead) {
    fs::path file = m_dir / "unchosen.tsr";
    // The temporary stream closes at the end of the statement, so the file is complete when asked
    // for. Were it read, the answer would be "null".
    std::ofstream(file) << "{}";
    EXPECT_EQ(preview(file), "path was not chosen in this session");
    // The path check comes before any file access, so a missing file gets the same answer as an
    // existing one.
    EXPECT_EQ(preview(m_dir / "missing.tsr"), "path was not chosen in this session");
    // Once remembered, the same path gets as far as stat and fails there instead.
    remember_chosen_path(m_dir / "missing.tsr");
    EXPECT_EQ(preview(m_dir / "missing.tsr"), "documents.io");
    // A FIFO would hold the reader until someone writes to it.
    fs::path pipe = m_dir / "pipe.tsr";
    // Must stop the test on failure: without the FIFO the path would be missing, and that answers
    // "documents.io" as well.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    remember_chosen_path(pipe);
    EXPECT_EQ(preview(pipe), "documents.io");
    // A directory exists and passes stat, so it is the regular-file test that refuses it.
    fs::create_directory(m_dir / "folder.tsr");
    remember_chosen_path(m_dir / "folder.tsr");
    EXPECT_EQ(preview(m_dir / "folder.tsr"), "documents.io");
}

TEST(PreviewDataUrl, AcceptedPicturesAndTheirLimits) {
    auto outcome = [](std::optional<std::string_view> text) -> std::string {
        auto png = decode_preview_data_url(text);
        if (!png) return png.error().text();
        return *png ? "png of " + std::to_string((*png)->size()) : "none";
    };
    EXPECT_EQ(outcome(std::nullopt), "none");
    // Both ends of the allowed range at once, in the smallest accepted length of 33 bytes.
    EXPECT_EQ(outcome(data_url(png(2048, 1))), "png of 33");
    // Prefix, base64 and PNG header faults all share one answer. The JPEG row carries a real PNG,
    // so the prefix alone decides it.
    struct Case {
        const char* name;
        std::string text;
        const char* answer;
    } cases[] = {
        {"width 0", data_url(png(0, 10)), "documents.invalid"},
        {"height 2049", data_url(png(10, 2049)), "documents.invalid"},
        {"32 bytes", data_url(png(10, 10).substr(0, 32)), "documents.invalid"},
        {"no IHDR first", data_url(std::string(png(10, 10)).replace(12, 4, "IDAT")), "documents.invalid"},
        {"a JPEG prefix", "data:image/jpeg;base64," + fw::base64_encode(png(1, 1)), "documents.invalid"},
        {"a line break in the base64", std::string(kPreviewPrefix) + "iVBORw0K\nGgo=", "documents.invalid"},
        {"a length not a multiple of four", data_url(png(1, 1)) + "B", "documents.invalid"},
        {"unused bits set", unused_bits_set(data_url(png(1, 1) + '\0')), "documents.invalid"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(c.text), c.answer) << c.name;

    // The largest text: exactly the base64 of 4 MiB, holding an accepted PNG.
    std::string largest = png(100, 100);
    // The zeros after the header are not examined. 4194304 is 3 * 1398101 + 1, which takes 1398102
    // groups of four characters, or 5592408.
    largest.resize(4u << 20, '\0');
    const std::string url = data_url(largest);
    ASSERT_EQ(url.size() - kPreviewPrefix.size(), kMaxPreviewBase64);
    EXPECT_EQ(outcome(url), "png of 4194304");
    // The extra character also breaks the multiple of four, but the length limit is tested before
    // decoding, so the size is what gets reported.
    EXPECT_EQ(outcome(url + "A"), "documents.tooLarge");
}

}  // namespace
}  // namespace tsr::documents
