/*
 * Checks the DST and TAP encoders and readers byte by byte. Single records are tested first, then
 * whole files from small plans, then label conversion, and last the way back from bytes to records
 * and to a plan. Expected bytes are written out by hand, so a change in sign, byte order or
 * padding shows up at once. Plan coordinates are millimetres with y down, while records hold
 * tenths of a millimetre with y up.
 */
#include "machine/dst.h"

#include <gtest/gtest.h>

#include "machine/internal/test_plan.h"
#include "machine/stitch_file.h"

namespace tsr::machine {

using plan::StitchCmd;

namespace {

using namespace testing;

Bytes record(int dx, int dy, StitchCmd kind) {
  const auto r = encodeDstRecord(dx, dy, kind).value();
  return Bytes(r.begin(), r.end());
}

// Each axis is a sum of 1, 3, 9, 27 and 81, each used at most once with either sign. For (10, 20),
// x is 9 + 1, and y is flipped to -20 = -27 + 9 - 3 + 1, which gives A5 50 03.
TEST(DstRecord, EncodesBalancedTernaryWithYUpInTheFile) {
  struct Case {
    int dx, dy;
    StitchCmd kind;
    Bytes expected;
  };
  const Case cases[] = {
      {121, 0, StitchCmd::kStitch, bytesOf({0x05, 0x05, 0x07})},
      {-121, 0, StitchCmd::kStitch, bytesOf({0x0A, 0x0A, 0x0B})},
      {0, 1, StitchCmd::kStitch, bytesOf({0x40, 0x00, 0x03})},  // down in the plan is y -1 in the file
      {0, -121, StitchCmd::kJump, bytesOf({0xA0, 0xA0, 0xA3})},
      {10, 20, StitchCmd::kStitch, bytesOf({0xA5, 0x50, 0x03})},
      {0, 0, StitchCmd::kColorChange, bytesOf({0x00, 0x00, 0xC3})},
      {0, 0, StitchCmd::kEnd, bytesOf({0x00, 0x00, 0xF3})},
  };
  for (const Case& c : cases) EXPECT_EQ(record(c.dx, c.dy, c.kind), c.expected) << c.dx << "," << c.dy;
}

// 1 + 3 + 9 + 27 + 81 = 121 is the largest sum, so 122 has no encoding and must be an error rather
// than a clipped move.
TEST(DstRecord, RefusesMovesBeyondTheLargestEncodableDelta) {
  EXPECT_EQ(encodeDstRecord(122, 0, StitchCmd::kStitch).error().message, "DST: dx exceeds the maximum encodable delta");
  EXPECT_EQ(encodeDstRecord(0, -122, StitchCmd::kJump).error().message, "DST: dy exceeds the maximum encodable delta");
}

TEST(DstWriter, WritesAnEmptyPlanAsHeaderAndEndRecord) {
  const Bytes file = writeDst(stitchPlan({}), "");
  // 512 header bytes plus one 3-byte end record.
  ASSERT_EQ(file.size(), 515u);
  const std::string text(file.begin(), file.begin() + 124);
  EXPECT_EQ(text, "LA:                \rST:      0\rCO:  0\r+X:    0\r-X:    0\r+Y:    0\r-Y:    0\r"
                  "AX:+    0\rAY:+    0\rMX:+    0\rMY:+    0\rPD:******\r");
  EXPECT_EQ(file[124], 0x1A);
  EXPECT_TRUE(std::all_of(file.begin() + 125, file.begin() + 512, [](std::uint8_t b) { return b == 0x20; }));
  EXPECT_EQ(slice(file, 512, 3), bytesOf({0x00, 0x00, 0xF3}));
  EXPECT_EQ(writeTap(stitchPlan({})), bytesOf({0x00, 0x00, 0xF3}));
}

TEST(DstWriter, WritesHeaderFieldsAndRecordsOfAPlan) {
  // The header's ST of 8 counts records, not commands: the trim takes three, the other five
  // commands before the end take one each, and the end record is left out.
  const plan::StitchPlan p =
      stitchPlan({stitch(1, 2), trim(), colorChange(), stitch(-0.5, -1), stop(), jump(0.3, 0.4), end()});
  const Bytes file = writeDst(p, "Rose");
  const std::string text(file.begin(), file.begin() + 124);
  // Extents in the plan's y-down frame; AY is the last y in the file's y-up frame.
  EXPECT_EQ(text, "LA:Rose            \rST:      8\rCO:  1\r+X:   10\r-X:    5\r+Y:   20\r-Y:   10\r"
                  "AX:+    3\rAY:-    4\rMX:+    0\rMY:+    0\rPD:******\r");
  // The trim is three jumps of (2, 2), (-4, -4) and (2, 2), which sum to zero, so the next stitch
  // is still measured from (10, 20): (-5, -10) - (10, 20) = (-15, -30).
  const Bytes records = bytesOf({0xA5, 0x50, 0x03,                                         // stitch (10, 20)
                                 0x82, 0x41, 0x83, 0x82, 0x82, 0x83, 0x82, 0x41, 0x83,     // trim
                                 0x00, 0x00, 0xC3,                                         // colour change
                                 0x04, 0xA9, 0x03,                                         // stitch (-15, -30)
                                 0x00, 0x00, 0xC3,                                         // stop
                                 0xA6, 0x90, 0x83,                                         // jump (8, 14)
                                 0x00, 0x00, 0xF3});
  EXPECT_EQ(slice(file, 512, file.size() - 512), records);
  EXPECT_EQ(writeTap(p), records);
}

TEST(DstWriter, CountsOnlyColourChangesInTheHeaderButWritesStopsToo) {
  const Bytes file =
      writeDst(stitchPlan({stitch(1, 0), colorChange(), stitch(2, 0), stop(), colorChange(), end()}), "x");
  // The CO line starts at 31, after the 20-byte LA line and the 11-byte ST line.
  EXPECT_EQ(std::string(file.begin() + 31, file.begin() + 38), "CO:  2\r");
  int changes = 0;
  // Two colour changes and one stop share the third byte C3, hence three here against two in the
  // header.
  for (std::size_t at = 512; at + 3 <= file.size(); at += 3) changes += file[at + 2] == 0xC3;
  EXPECT_EQ(changes, 3);
}

TEST(DstWriter, WritesWideValuesInFullAndMovesTheLinesOn) {
  const Bytes file = writeDst(stitchPlan({jump(-12345.6, 0)}), "x");
  const std::string text(file.begin(), file.begin() + 130);
  // The only position is far left, so the largest x is also -123456.
  EXPECT_NE(text.find("+X:123456\r-X:123456\r+Y:"), std::string::npos);
  EXPECT_NE(text.find("AX:-123456\rAY:"), std::string::npos);
  // Six digits overflow the five-character fields of +X, -X and AX by one each, so the terminator
  // moves from 124 to 127.
  EXPECT_EQ(file[127], 0x1A);
  EXPECT_EQ(file.size() % 3, 512 % 3);
}

TEST(DstLabel, SpellsOutUmlautsAndReplacesOtherCharacters) {
  struct Case {
    const char* name;
    const char* label;
  };
  // The label is cut at 16 characters. An accented letter without a spelling gives one underscore,
  // but a four-byte character gives two, matching its two UTF-16 units. The literal is split
  // before "b" because the hex escape would otherwise swallow that letter.
  for (const Case& c : {Case{"Grüße!", "Gruesse!"}, Case{"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
                        Case{"Ärger Öl Übel", "Aerger Oel Uebel"}, Case{"café", "caf_"},
                        Case{"a\xF0\x9F\x8C\xB9" "b", "a__b"}, Case{"tab\there", "tab_here"}}) {
    EXPECT_EQ(dstLabel(c.name), c.label) << c.name;
  }
  const Bytes file = writeDst(stitchPlan({}), "Grüße!");
  EXPECT_EQ(std::string(file.begin(), file.begin() + 20), "LA:Gruesse!        \r");
}

TEST(DstReader, ReadsRecordsUntilTheEndRecord) {
  Bytes file(512, 0x20);
  file[0] = 'L';
  file[1] = 0x1A;
  // The record after F3 would be a valid stitch of 121, so reading past the end record would show
  // up as a fifth entry.
  for (int v : {0xA5, 0x50, 0x03, 0x00, 0x00, 0xC3, 0x56, 0x02, 0x83, 0x00, 0x00, 0xF3, 0x05, 0x05, 0x07}) {
    file.push_back(static_cast<std::uint8_t>(v));
  }
  const DstFile read = readDst(file).value();
  EXPECT_EQ(read.headerText, "L");
  using S = StitchCmd;
  EXPECT_EQ(read.records, (std::vector<MachineRecord>{
                              {S::kStitch, 10, 20}, {S::kColorChange, 0, 0}, {S::kJump, 5, 10}, {S::kEnd, 0, 0}}));
  // The same records as TAP, and a trailing partial record is ignored.
  const Bytes tap = bytesOf({0xA5, 0x50, 0x03, 0x05, 0x05});
  EXPECT_EQ(readTap(tap).records, (std::vector<MachineRecord>{{S::kStitch, 10, 20}}));
  EXPECT_TRUE(readTap({}).records.empty());
}

TEST(DstReader, RefusesAFileShorterThanTheHeader) {
  const Result<DstFile> read = readDst(Bytes(511, 0x20));
  ASSERT_TRUE(read.isError());
  EXPECT_EQ(read.error().message, "DST: file shorter than the 512-byte header");
  EXPECT_EQ(openStitchFile("short.dst", Bytes(10, 0)).error().message, "DST: file shorter than the 512-byte header");
}

// The three trim jumps must come back as one command without moving the needle, so the second
// stitch is expected at exactly (2, 2).
TEST(DstReader, FoldsTheWrittenTrimBackIntoOneTrim) {
  const Bytes file = writeDst(stitchPlan({stitch(1, 1), trim(), stitch(2, 2), end()}), "t");
  const plan::StitchPlan read = openStitchFile("t.dst", file).value();
  std::vector<StitchCmd> cmds;
  for (const plan::StitchCommand& c : read.stitches) cmds.push_back(c.cmd);
  EXPECT_EQ(cmds, (std::vector<StitchCmd>{StitchCmd::kStitch, StitchCmd::kTrim, StitchCmd::kStitch, StitchCmd::kEnd}));
  EXPECT_DOUBLE_EQ(read.stitches[2].x, 2);
  EXPECT_DOUBLE_EQ(read.stitches[2].y, 2);
}

}  // namespace
}  // namespace tsr::machine
