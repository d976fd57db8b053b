#include "machine/exp.h"

#include <gtest/gtest.h>

#include "machine/internal/test_plan.h"

namespace tsr::machine {
namespace {

using namespace testing;
using S = plan::StitchCmd;

TEST(ExpWriter, WritesEveryCommandAsItsRecord) {
  const plan::StitchPlan p = stitchPlan({stitch(0.3, -0.4), jump(-0.2, 0.2), trim(), colorChange(), stop(), end()});
  EXPECT_EQ(writeExp(p), bytesOf({0x03, 0x04,                 // stitch (3, -4): y up in the file
                                  0x80, 0x04, 0xFB, 0xFA,     // jump (-5, 6)
                                  0x80, 0x80, 0x07, 0x00,     // trim
                                  0x80, 0x01, 0x00, 0x00,     // colour change
                                  0x80, 0x01, 0x00, 0x00}));  // machine stop
  EXPECT_TRUE(writeExp(stitchPlan({})).empty());
}

TEST(ExpWriter, SplitsMovesAtTheSignedByteLimit) {
  const Bytes file = writeExp(stitchPlan({jump(25.4, 0), stitch(25.4, 12.7)}));
  // 254 units: two jumps of 127; then 127 down: a 12.7 mm stitch is a jump of 64 and a stitch of 63.
  EXPECT_EQ(file, bytesOf({0x80, 0x04, 0x7F, 0x00, 0x80, 0x04, 0x7F, 0x00, 0x80, 0x04, 0x00, 0xC0, 0x00, 0xC1}));
}

TEST(ExpReader, ReadsRecordsAndSkipsUnknownEscapes) {
  const Bytes file = bytesOf({0x03, 0x04, 0x80, 0x04, 0xFB, 0xFA, 0x80, 0x80, 0x07, 0x00, 0x80, 0x05, 0x01, 0x02,
                              0x80, 0x01, 0x00, 0x00, 0x01, 0x01, 0x80});
  EXPECT_EQ(readExp(file).records, (std::vector<MachineRecord>{{S::kStitch, 3, -4},
                                                       {S::kJump, -5, 6},
                                                       {S::kTrim, 0, 0},
                                                       {S::kColorChange, 0, 0},
                                                       {S::kStitch, 1, -1}}));
  EXPECT_TRUE(readExp(bytesOf({0x80})).records.empty());
  EXPECT_TRUE(readExp(bytesOf({0x80, 0x04, 0x01})).records.empty());
}

TEST(ExpReader, ReadsTheJumpEscapeOtherProgramsWrite) {
  // 80 02 dx dy is a jump in files of other programs; skipping it would
  // shift every later stitch.
  EXPECT_EQ(readExp(bytesOf({0x80, 0x02, 0x10, 0x10, 0x01, 0x00})).records,
            (std::vector<MachineRecord>{{S::kJump, 16, -16}, {S::kStitch, 1, 0}}));
}

// Where the needle stands after each stitch record, in file units with y
// down: every record read moves the needle by its offsets.
std::vector<std::pair<int, int>> needlePoints(const Bytes& file) {
  std::vector<std::pair<int, int>> out;
  int x = 0, y = 0;
  for (const MachineRecord& r : readExp(file).records) {
    x += r.dx;
    y += r.dy;
    if (r.cmd == S::kStitch) out.emplace_back(x, y);
  }
  return out;
}

TEST(ExpReader, PutsEveryNeedlePointWhereTheFileMovedIt) {
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::pair<int, int>> needles;
  };
  const Case cases[] = {
      {"stitches only", bytesOf({0x0A, 0x00, 0x00, 0x0A}), {{10, 0}, {10, -10}}},
      {"our own jump record", bytesOf({0x80, 0x04, 0x14, 0x00, 0x01, 0x00}), {{21, 0}}},
      // A block that reaches its first stitch with 80 02 and a move, as
      // machine files made elsewhere do before each colour: the move is a
      // jump. Skipping the record with its four bytes, as a reader might
      // for an escape it does not know, would leave this block and every
      // stitch after it 30 to the left of and 20 above where the file puts
      // them.
      {"a block moved to by 80 02",
       bytesOf({0x05, 0x00,                          // stitch to (5, 0)
                0x80, 0x01, 0x00, 0x00,              // colour change
                0x80, 0x02, 0x1E, 0xEC,              // move 30 right, 20 down (y up in the file)
                0x02, 0x00, 0x02, 0x00}),            // two stitches
       {{5, 0}, {37, 20}, {39, 20}}},
      {"several 80 02 moves in a row", bytesOf({0x80, 0x02, 0x7F, 0x00, 0x80, 0x02, 0x7F, 0x00, 0x01, 0x00}), {{255, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(needlePoints(c.file), c.needles) << c.what;
}

TEST(InfSidecar, ListsOneRecordPerColourBlockWithStopsRepeatingTheThread) {
  const plan::StitchPlan p = stitchPlan({stitch(1, 0), stop(), stitch(2, 0), colorChange(), stitch(3, 0), end()},
                                        {thread("#112233", "A"), thread("#445566", "B")});
  const Bytes expected = bytesOf({0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 44, 0, 0, 0, 3,
                                  0, 12, 0, 1, 0x11, 0x22, 0x33, 0, 0, 0, 'A', 0,
                                  0, 12, 0, 2, 0x11, 0x22, 0x33, 0, 0, 0, 'A', 0,
                                  0, 12, 0, 3, 0x44, 0x55, 0x66, 0, 0, 0, 'B', 0});
  EXPECT_EQ(writeInfSidecar(p), expected);
  const std::vector<InfRecord> read = readInfSidecar(expected);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[2], (InfRecord{3, 0x44, 0x55, 0x66, 0, "", "B"}));
}

TEST(InfSidecar, WritesCatalogueThreadsWithBrandNumberAndDescription) {
  struct Case {
    const char* code;
    int catalog;
  };
  for (const Case& c : {Case{"1234", 1234}, Case{"A12", 0}, Case{"70000", 0}, Case{"65535", 65535}, Case{"", 0}}) {
    const Bytes file = writeInfSidecar({catalogueThread("#ff0000", "Red", "M", "40", c.code)});
    const std::vector<InfRecord> read = readInfSidecar(file);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].catalog, c.catalog) << c.code;
    EXPECT_EQ(read[0].brand, "M");
    const std::string description = std::string("40 \xC2\xB7 ") + (c.code[0] ? std::string(c.code) + " \xC2\xB7 " : "") + "Red";
    EXPECT_EQ(read[0].name, description);
  }
  // Without a thread identity: the trimmed name, or the hex text when it is empty.
  Json unnamed = thread("#00ff00");
  unnamed["name"] = "  ";
  Json named = thread("#00ff00", "  Leaf ");
  const std::vector<InfRecord> read = readInfSidecar(writeInfSidecar({unnamed, named}));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "#00ff00");
  EXPECT_EQ(read[1].name, "Leaf");
  EXPECT_TRUE(writeInfSidecar(stitchPlan({stitch(1, 1)})) == bytesOf({0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 0}));
}

TEST(InfSidecar, ReadsLatin1StringsAndStopsAtDamage) {
  Bytes file = bytesOf({0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 9,
                        0, 0, 0, 1, 1, 2, 3, 0, 5, 'B', 0, 0xE9, 't', 0});
  const std::vector<InfRecord> read = readInfSidecar(file);
  // A zero length field continues after the second string; the count of 9
  // is bounded by the bytes that remain.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], (InfRecord{1, 1, 2, 3, 5, "B", "\xC3\xA9t"}));
  EXPECT_TRUE(readInfSidecar(bytesOf({0, 0, 0, 1})).empty());
  // A string running to the end of the file ends there.
  const Bytes cut = bytesOf({0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1, 0, 20, 0, 1, 9, 9, 9, 0, 0, 'x', 'y'});
  ASSERT_EQ(readInfSidecar(cut).size(), 1u);
  EXPECT_EQ(readInfSidecar(cut)[0].brand, "xy");
  // A length below the nine fixed bytes would start the next record inside
  // this one; the records read before it are kept.
  const Bytes overlapping = bytesOf({0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 3,
                                     0, 11, 0, 1, 1, 2, 3, 0, 5, 0, 0,
                                     0, 2, 0, 2, 4, 5, 6, 0, 0, 'a', 0, 'b', 0});
  const std::vector<InfRecord> kept = readInfSidecar(overlapping);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], (InfRecord{1, 1, 2, 3, 5, "", ""}));
}

TEST(BmpPreview, QuantisesToTheSystemPalette) {
  struct Case {
    Rgb colour;
    int index;
  };
  for (const Case& c : {Case{{255, 255, 255}, 255}, Case{{255, 0, 0}, 249}, Case{{192, 192, 192}, 7},
                        Case{{0, 0, 0}, 0}, Case{{64, 32, 0}, 10}, Case{{66, 30, 2}, 10}}) {
    const Bytes file = writeBmpPreview({static_cast<std::uint8_t>(c.colour.r), static_cast<std::uint8_t>(c.colour.g),
                                        static_cast<std::uint8_t>(c.colour.b), 255},
                                       1, 1);
    EXPECT_EQ(file[1078], c.index) << c.colour.r << "," << c.colour.g << "," << c.colour.b;
  }
  EXPECT_EQ(bmpPaletteColour(10), (Rgb{64, 32, 0}));
  EXPECT_EQ(bmpPaletteColour(64), (Rgb{0, 0, 64}));
  EXPECT_EQ(bmpPaletteColour(245), (Rgb{160, 192, 192}));
  EXPECT_EQ(bmpPaletteColour(9), (Rgb{166, 202, 240}));
}

TEST(BmpPreview, WritesTheHeaderAndRowsBottomUpWithPadding) {
  // 3 × 2 pixels: the top row red, the bottom row white; rows padded to 4 bytes.
  std::vector<std::uint8_t> rgba;
  for (int k = 0; k < 3; ++k) rgba.insert(rgba.end(), {255, 0, 0, 255});
  for (int k = 0; k < 3; ++k) rgba.insert(rgba.end(), {255, 255, 255, 0});
  const Bytes file = writeBmpPreview(rgba, 3, 2);
  ASSERT_EQ(file.size(), 1078u + 8);
  EXPECT_EQ(slice(file, 0, 2), bytesOf({'B', 'M'}));
  EXPECT_EQ(u32le(file, 2), 1086u);
  EXPECT_EQ(u32le(file, 10), 1078u);
  EXPECT_EQ(u32le(file, 14), 40u);
  EXPECT_EQ(u32le(file, 18), 3u);
  EXPECT_EQ(u32le(file, 22), 2u);
  EXPECT_EQ(u16le(file, 26), 1u);
  EXPECT_EQ(u16le(file, 28), 8u);
  EXPECT_EQ(u32le(file, 34), 8u);
  EXPECT_EQ(slice(file, 54 + 4 * 249, 4), bytesOf({0, 0, 255, 0}));  // blue, green, red, 0
  EXPECT_EQ(slice(file, 1078, 8), bytesOf({255, 255, 255, 0, 249, 249, 249, 0}));
  EXPECT_EQ(writeBmpPreview(std::vector<std::uint8_t>(100 * 100 * 4, 255), 100, 100).size(), 11078u);
}

}  // namespace
}  // namespace tsr::machine
