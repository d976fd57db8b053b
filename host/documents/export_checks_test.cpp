/*
 * Tests the export checks with tables of names and bytes, and the archive reader with two sample
 * backups read from the test data folder, one stored and one deflated. The archive tests first
 * show that a sample is accepted, then change copies of it, so each refusal can be put down to the
 * change.
 */
#include "documents/export_checks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "documents/testing/test_data.h"

namespace tsr::documents {
namespace {

using namespace std::string_literals;

std::string backup(const char* name) {
    return testing::read_file(std::filesystem::path(TSR_DOCUMENTS_TEST_DATA) / name);
}

TEST(ExportChecks, AcceptsContentOnlyUnderTheExtensionItMatches) {
    const std::string png = "\x89PNG\r\n\x1a\n"s;
    struct Case {
        std::string name;
        std::string data;
        bool passes;
    };
    // Near misses sit beside the passing rows: a PNG signature one byte short, and an mp4 of 11
    // bytes where 12 are needed. The mp4 literal is split after \x18 because the f of ftyp would
    // otherwise be read as another hex digit, and the s suffix keeps its zero bytes.
    const Case cases[] = {
        {"sheet.pdf", "%PDF-1.4", true},
        {"sheet.PDF", "%PDF-1.4", true},
        {"sheet.pdf", "%PDF", false},
        {"sheet.pdf", "", false},
        {"still.png", png, true},
        {"still.png", png.substr(0, 7), false},
        {"photo.JPEG", "\xff\xd8\xff"s, true},
        {"photo.jpe", "\xff\xd8\xff"s, false},
        {"pdf", "%PDF-1.4", false},
        {".pdf", "%PDF-1.4", false},
        {"film.mp4", "\0\0\0\x18" "ftypisom"s, true},
        {"film.mp4", "\0\0\0\x18" "ftypiso"s, false},
        {"film.webm", "\x1a\x45\xdf\xa3"s, true},
        {"card.bmp", "BM", true},
        {"drawing.svg", "<?xml?><svg/>", true},
        {"drawing.svg", "<SVG/>", false},
        {"drawing.svg", "<svg>\xff</svg>"s, false},
        {"drawing.dxf", "EOF SECTION", true},
        {"drawing.dxf", "0\nSECTION\n", false},
        {"a/sheet.pdf", "%PDF-1.4", false},
        {"..", "%PDF-1.4", false},
        {"she\0et.pdf"s, "%PDF-1.4", false},
        {"rose.exp", "\x01\x02"s, false},
        {"library.zip", backup("font-library-stored.zip"), true},
        {"library.zip", backup("font-library-deflated.zip"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!check_file_content(c.name, c.data).is_error(), c.passes) << c.name << " with " << c.data.size() << " bytes";
    }
}

TEST(ExportChecks, BoundsTheSizeAtHalfAGibibyte) {
    // Exactly the limit passes and one byte more fails; the signature is in place both times, so
    // size alone decides.
    std::string data(kMaxExportBytes, ' ');
    data.replace(0, 5, "%PDF-");
    EXPECT_FALSE(check_file_content("big.pdf", data).is_error());
    data.push_back(' ');
    EXPECT_TRUE(check_file_content("big.pdf", data).is_error());
}

TEST(ExportChecks, TakesOnlyAFontBackupArchiveOfOneEntryAndNothingElse) {
    const std::string stored = backup("font-library-stored.zip");
    ASSERT_TRUE(is_font_library_backup(stored));
    std::string appended = stored + "x";
    std::string renamed = stored;
    renamed[30] = 'T';  // the local header's name, in another case
    std::string descriptor = stored;
    // Sets flag bit 3, which the local header check refuses.
    descriptor[6] |= 0x08;
    std::string crc = stored;
    // The CRC field starts at byte 14; changed only here, it no longer agrees with the directory's
    // copy.
    crc[14] ^= 1;
    std::string cut = stored.substr(0, stored.size() - 1);
    for (const std::string* damaged : {&appended, &renamed, &descriptor, &crc, &cut}) {
        EXPECT_FALSE(is_font_library_backup(*damaged));
    }
    std::string deflated = backup("font-library-deflated.zip");
    ASSERT_TRUE(is_font_library_backup(deflated));
    // The name has 26 characters, so without an extra field the data starts at 30 + 26 = 56 and
    // byte 60 is its fifth. The headers stay whole, which leaves the refusal to the unpacking and
    // the checks after it.
    deflated[60] ^= 0x55;  // inside the compressed entry
    EXPECT_FALSE(is_font_library_backup(deflated));
}

TEST(ExportChecks, TakesAPackageOfDesignsAndCompanionsWithAtLeastOneDesign) {
    struct Case {
        std::vector<std::string> names;
        bool passes;
    };
    // Repeated names pass, and DST counts as dst. One foreign file such as notes.txt spoils a
    // package that has a design, and ../rose.dst fails for its path despite a good extension.
    const Case cases[] = {
        {{"rose.exp", "rose.inf", "rose.bmp"}, true},
        {{"rose.DST"}, true},
        {{"rose.dst", "rose.dst"}, true},
        {{"rose.inf", "rose.bmp"}, false},
        {{"rose.pec"}, false},
        {{"rose.dst", "notes.txt"}, false},
        {{"rose"}, false},
        {{"../rose.dst"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!check_package_files(c.names).is_error(), c.passes) << ::testing::PrintToString(c.names);
    }
}

TEST(ExportChecks, ReadsTheExtensionOfTheLastComponentOnly) {
    EXPECT_EQ(lowercase_extension("Rose.Tar.PDF"), "pdf");
    // The dot belongs to a folder, so it must not count.
    EXPECT_EQ(lowercase_extension("/home/a.b/rose"), "");
    EXPECT_EQ(lowercase_extension(".pdf"), "");
    EXPECT_EQ(lowercase_extension(".."), "");
    // Here a dot is found but nothing follows it, which gives the same "" as no dot at all.
    EXPECT_EQ(lowercase_extension("rose."), "");
}

}  // namespace
}  // namespace tsr::documents
