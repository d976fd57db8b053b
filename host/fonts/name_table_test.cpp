/*
 * Checks how font names are picked from `name` tables, using small fonts built in memory. One
 * parameterised suite wraps each list of records in a complete font and runs it through
 * `read_font_names`, so the table lookup and the decoding are both exercised. The remaining tests
 * patch single bytes of a built table or font and expect either the names found before the damage
 * or a refusal of the whole file.
 */
#include "fonts/name_table.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "fonts/testing/font_builder.h"

namespace tsr::fonts {
namespace {

using testing::font_with_names;
using testing::name_table;
using testing::NameRecord;

// The span borrows the string's storage, so the string must outlive it. A temporary passed here
// lasts until the end of the full expression, which is enough because the readers return names
// that own their text.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// `std::nullopt` means that the name must be absent, which differs from an expected empty string:
// a record with empty text still gives a name.
struct NamesCase {
    const char* what;
    std::vector<NameRecord> records;
    std::optional<std::string> typographic_family;
    std::optional<std::string> family;
    std::optional<std::string> full_name;
};

class NameTableCases : public ::testing::TestWithParam<NamesCase> {};

TEST_P(NameTableCases, TakesTheFirstDecodableRecordOfEachId) {
    // The records keep their order in the case, since the outcome depends on which one comes
    // first. The assertion on `names` has to stop the test, as the lines after it dereference the
    // optional.
    const NamesCase& c = GetParam();
    const auto names = read_font_names(bytes(font_with_names(name_table(c.records))));
    ASSERT_TRUE(names) << c.what;
    EXPECT_EQ(names->typographic_family, c.typographic_family) << c.what;
    EXPECT_EQ(names->family, c.family) << c.what;
    EXPECT_EQ(names->full_name, c.full_name) << c.what;
}

// Four letters inside the BMP, one UTF-16 unit each, whereas `kPair` takes three units for two
// characters.
const std::u16string kGreek = u"\u0393\u03B5\u03B9\u03B1";
const std::u16string kPair = u"A\U0001F600";  // a surrogate pair

// Where a case repeats an ID, the earlier record is either the expected winner or one that must be
// passed over. "Odd" fills three units, or six bytes, so a length of 5 cannot be split into whole
// units. The capped case holds `kMaxNameUnits + 1`, that is 1025 units, one more than is accepted.
INSTANTIATE_TEST_SUITE_P(
    Records, NameTableCases,
    ::testing::Values(
        NamesCase{"family and full name", {{.id = 1, .text = u"Sans"}, {.id = 4, .text = u"Sans Bold"}},
                  std::nullopt, "Sans", "Sans Bold"},
        NamesCase{"typographic family beside the family",
                  {{.id = 1, .text = u"Sans Light"}, {.id = 16, .text = u"Sans"}}, "Sans", "Sans Light", std::nullopt},
        NamesCase{"first language wins, German before English",
                  {{.language = 0x407, .id = 1, .text = u"Grotesk"}, {.language = 0x409, .id = 1, .text = u"Grotesque"}},
                  std::nullopt, "Grotesk", std::nullopt},
        NamesCase{"Macintosh records only", {{.platform = 1, .encoding = 0, .id = 1, .text = u"Mac"}},
                  std::nullopt, std::nullopt, std::nullopt},
        NamesCase{"Unicode platform with any encoding, Windows symbol",
                  {{.platform = 0, .encoding = 3, .id = 1, .text = u"Uni"}, {.encoding = 0, .id = 4, .text = u"Sym"}},
                  std::nullopt, "Uni", "Sym"},
        NamesCase{"Windows encodings other than symbol and BMP, platforms above 4",
                  {{.encoding = 10, .id = 1, .text = u"Full"}, {.platform = 7, .id = 1, .text = u"Seven"},
                   {.id = 1, .text = u"Bmp"}},
                  std::nullopt, "Bmp", std::nullopt},
        NamesCase{"text outside the storage, then a good record",
                  {{.id = 1, .text = u"Bad", .offset_override = 0xFFF0}, {.id = 1, .text = u"Good"}},
                  std::nullopt, "Good", std::nullopt},
        NamesCase{"odd length and unpaired surrogates do not decode",
                  {{.id = 1, .text = u"Odd", .length_override = 5}, {.id = 1, .text = u"\xD800x"},
                   {.id = 4, .text = u"\xDC00"}, {.id = 4, .text = kPair}, {.id = 1, .text = kGreek}},
                  std::nullopt, "\u0393\u03B5\u03B9\u03B1", "A\U0001F600"},
        NamesCase{"a record longer than the cap",
                  {{.id = 1, .text = std::u16string(kMaxNameUnits + 1, u'x')}, {.id = 1, .text = u"Short"}},
                  std::nullopt, "Short", std::nullopt},
        NamesCase{"an empty text counts as present", {{.id = 16, .text = u""}, {.id = 16, .text = u"Later"}},
                  "", std::nullopt, std::nullopt},
        NamesCase{"other IDs are ignored", {{.id = 2, .text = u"Bold"}, {.id = 6, .text = u"Sans-Bold"}},
                  std::nullopt, std::nullopt, std::nullopt}));

// The count sits big-endian in bytes 2 and 3 and the storage offset in bytes 4 and 5, so setting
// one high byte is enough to point far outside this small table.
TEST(NameTable, ACountBeyondTheTableStopsTheWalkButKeepsWhatCameBefore) {
    std::string table = name_table({{.id = 1, .text = u"Kept"}});
    table[2] = '\xFF';  // 65,280 records claimed, one present
    table[3] = '\x00';
    EXPECT_EQ(decode_name_table(bytes(table)).family, "Kept");
    std::string storage_outside = name_table({{.id = 1, .text = u"Gone"}});
    storage_outside[4] = '\x7F';  // the storage starts past the table's end
    EXPECT_EQ(decode_name_table(bytes(storage_outside)).family, std::nullopt);
}

TEST(NameTable, RefusesFilesThatAreNotFontsOrWhoseTableLiesOutside) {
    const std::string table = name_table({{.id = 1, .text = u"Sans"}});
    std::string outside = font_with_names(table);
    // The first table record starts at byte 12, with its tag first, the offset 8 bytes in and the
    // length 12 bytes in. The explicit size of 4 is needed because the literal contains zero
    // bytes, at which a plain C string would end.
    outside.replace(12 + 8, 4, std::string("\x00\x00\xFF\x00", 4));  // offset far beyond the end
    std::string overlong = font_with_names(table);
    overlong.replace(12 + 12, 4, std::string("\x7F\xFF\xFF\xFF", 4));
    std::string no_name = font_with_names(table);
    no_name.replace(12, 4, "head");
    // Twenty bytes hold the 12-byte offset table and only half of the first 16-byte record.
    std::string truncated_directory = font_with_names(table).substr(0, 20);
    // Starting from `no_name` matters: with a `name` record in place the search could succeed
    // before it reached the end of the directory.
    std::string many_tables = no_name;
    many_tables[4] = '\xFF';  // claims 65,280 table records, none of them `name`
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"empty", ""},
        {"text", "this is not a font, just a file named like one"},
        {"collection", font_with_names(table, 0x74746366 /* ttcf */)},
        {"table outside the file", outside},
        {"table longer than the cap", overlong},
        {"no name table", no_name},
        {"directory cut short", truncated_directory},
        {"more tables claimed than present", many_tables},
    };
    for (const auto& [what, file] : refused) EXPECT_FALSE(read_font_names(bytes(file))) << what;
    for (std::uint32_t magic : {0x00010000u, 0x4F54544Fu, 0x74727565u})
        EXPECT_EQ(read_font_names(bytes(font_with_names(table, magic)))->family, "Sans") << magic;
}

}  // namespace
}  // namespace tsr::fonts
