/*
 * Checks the JEF writer byte by byte and the reader on hand-made files. Writer tests build small
 * plans and look at fixed header offsets: 24 for the block count, 32 for the hoop code, 52 to 115
 * for the fit groups, 116 for the colour table. Reader tests use jefWith, which fills in just the
 * header fields readJef looks at, so that damaged counts, offsets and records can be set up
 * directly. The last test goes through openStitchFile to see how records become plan commands.
 */
#include "machine/jef.h"

#include <gtest/gtest.h>

#include "machine/internal/test_plan.h"
#include "machine/stitch_file.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchPlan;

namespace {

using namespace testing;
using S = StitchCmd;

TEST(JefWriter, WritesTheWholeFileOfASmallPlan) {
  // In machine units the needle goes to (-10, 5), (10, -5) and (12, -5), so the extents are 22 ×
  // 10 and their halves 11 and 5.
  const StitchPlan p =
      stitchPlan({jump(-1, 0.5), stitch(1, -0.5), trim(), stop(), stitch(1.2, -0.5), end()}, {thread("#ff0000")});
  const Bytes file = writeJef(p);
  Bytes expected;
  auto u32 = [&](std::uint32_t v) { pushU32le(expected, v); };
  // Records start at 132: the header plus two tables of two entries.
  u32(116 + 8 * 2);
  u32(20);
  pushAscii(expected, "20200101000000");
  expected.insert(expected.end(), {0, 0});
  u32(2);                               // colour blocks: the stop opens the second
  u32(1 + 2 + 1 + 6 + 2 + 1);           // points: jump, stitch, trim, stop, stitch
  u32(1);                               // 22 × 10 units fits the 50 × 50 mm hoop
  for (std::uint32_t v : {11u, 5u, 11u, 5u}) u32(v);
  // 550 - 11 and 550 - 5; the groups below subtract the same halves from 250 and from 700 by 1000.
  for (std::uint32_t v : {539u, 545u, 539u, 545u}) u32(v);
  for (std::uint32_t v : {239u, 245u, 239u, 245u}) u32(v);
  for (int k = 0; k < 2; ++k) {
    for (std::uint32_t v : {689u, 995u, 689u, 995u}) u32(v);
  }
  // Pure red is palette entry 10, and the block opened by the stop repeats it.
  u32(10);
  u32(10);
  u32(13);
  u32(13);
  expected.insert(expected.end(), {0x80, 0x02, 0xF6, 0xFB,                                              // jump (-10, 5)
                                   0x14, 0x0A,                                                          // stitch (20, -10)
                                   0x80, 0x02, 0, 0, 0x80, 0x02, 0, 0, 0x80, 0x02, 0, 0,                // trim
                                   0x80, 0x01, 0, 0,                                                    // stop
                                   0x02, 0x00,                                                          // stitch (2, 0)
                                   0x80, 0x10});
  EXPECT_EQ(file, expected);
}

// With one block the tables take bytes 116 to 123, so the records start at 124.
TEST(JefWriter, GivesOneRedThreadIndexTen) {
  const Bytes file = writeJef(stitchPlan({stitch(1, 0), end()}, {thread("#ff0000")}));
  EXPECT_EQ(u32le(file, 0), 124u);
  EXPECT_EQ(u32le(file, 24), 1u);
  EXPECT_EQ(u32le(file, 116), 10u);
  EXPECT_EQ(u32le(file, 120), 13u);
}

TEST(JefWriter, NeverGivesTwoDifferentConsecutiveColoursOneIndex) {
  // The third thread differs from the second in letter case alone, so the rule against shared
  // indices does not apply and it gets its nearest entry, 10, although the block before it holds
  // 74.
  const Bytes file = writeJef(stitchPlan({stitch(1, 0), colorChange(), stitch(2, 0), colorChange(), stitch(3, 0)},
                                         {thread("#ff0000"), thread("#fe0101"), thread("#FE0101")}));
  EXPECT_EQ(u32le(file, 116), 10u);
  EXPECT_EQ(u32le(file, 120), 74u);  // the nearest entry after 10
  // The same colour again (compared in lower case) may keep its index.
  EXPECT_EQ(u32le(file, 124), 10u);
}

TEST(JefWriter, StopsRepeatTheIndexAndAnEmptyPlanIsBlack) {
  const Bytes withStop = writeJef(stitchPlan({stitch(1, 0), stop(), stitch(2, 0), end()}, {thread("#00ff00")}));
  EXPECT_EQ(u32le(withStop, 24), 2u);
  EXPECT_EQ(u32le(withStop, 116), u32le(withStop, 120));
  const Bytes empty = writeJef(stitchPlan({}));
  EXPECT_EQ(u32le(empty, 24), 1u);
  // The closing record alone counts as one point.
  EXPECT_EQ(u32le(empty, 28), 1u);
  EXPECT_EQ(u32le(empty, 116), 1u);
  EXPECT_EQ(slice(empty, 124, empty.size() - 124), bytesOf({0x80, 0x10}));
}

TEST(JefWriter, ChoosesTheHoopAndItsFitFromTheExtents) {
  struct Case {
    double wMm, hMm;
    std::uint32_t code;
    std::vector<std::uint32_t> fits;  // 110 × 110, 50 × 50 and 140 × 200 groups, first two values each
  };
  const std::uint32_t no = 0xFFFFFFFF;
  const Case cases[] = {
      {40, 40, 1, {350, 350, 50, 50, 500, 800}},
      {120, 100, 3, {no, no, no, no, 100, 500}},
      {130, 180, 2, {no, no, no, no, 50, 100}},
      {190, 190, 4, {no, no, no, no, no, no}},
      {250, 250, 0, {no, no, no, no, no, no}},
  };
  for (const Case& c : cases) {
    // Two jumps between opposite corners make the extents exactly the size of the case.
    const Bytes file = writeJef(stitchPlan({jump(-c.wMm / 2, -c.hMm / 2), jump(c.wMm / 2, c.hMm / 2)}));
    EXPECT_EQ(u32le(file, 32), c.code) << c.wMm << " x " << c.hMm;
    std::vector<std::uint32_t> fits;
    // Byte offsets of the first three groups, 16 bytes each. At 120 × 100 mm the half height would
    // fit the 110 mm hoop (550 - 500 = 50), but the half width of 600 does not, so both values are
    // kNoFit.
    for (std::size_t group : {52u, 68u, 84u}) {
      fits.push_back(u32le(file, group));
      fits.push_back(u32le(file, group + 4));
      EXPECT_EQ(u32le(file, group), u32le(file, group + 8));
      EXPECT_EQ(u32le(file, group + 4), u32le(file, group + 12));
    }
    EXPECT_EQ(fits, c.fits) << c.wMm << " x " << c.hMm;
    // The fourth group repeats the third.
    EXPECT_EQ(slice(file, 100, 16), slice(file, 84, 16));
  }
  // Sizes on both sides of the exclusive limits: 499 still gets code 1, while 500 moves on to code
  // 3.
  EXPECT_EQ(jefHoopCode(499, 499), 1);
  EXPECT_EQ(jefHoopCode(500, 100), 3);
  EXPECT_EQ(jefHoopCode(1260, 100), 2);
  EXPECT_EQ(jefHoopCode(1400, 100), 4);
  EXPECT_EQ(jefHoopCode(100, 2000), 0);
}

// Builds a file whose tables match the colour count, so the record offset is right for any number
// of colours. Header fields that readJef does not read stay zero.
Bytes jefWith(std::initializer_list<int> records, std::uint32_t colours = 1, std::uint32_t index = 10) {
  Bytes file(116, 0);
  for (int k = 0; k < 4; ++k) file[k] = static_cast<std::uint8_t>(((116 + 8 * colours) >> (8 * k)) & 0xFF);
  for (int k = 0; k < 4; ++k) file[24 + k] = static_cast<std::uint8_t>((colours >> (8 * k)) & 0xFF);
  for (std::uint32_t c = 0; c < colours; ++c) pushU32le(file, index);
  for (std::uint32_t c = 0; c < colours; ++c) pushU32le(file, 13);
  for (int v : records) file.push_back(static_cast<std::uint8_t>(v));
  return file;
}

TEST(JefReader, ReadsRecordsAndThreads) {
  // The bytes 01 01 after 80 10 must not show up as a stitch. File y counts upwards, so 0x0A reads
  // as -10 and 0xFB as 5.
  const JefFile read = readJef(jefWith({0x14, 0x0A, 0x80, 0x02, 0xF6, 0xFB, 0x80, 0x01, 0x01, 0x02, 0x80, 0x10, 0x01, 0x01}));
  EXPECT_EQ(read.records, (std::vector<MachineRecord>{{S::kStitch, 20, -10}, {S::kJump, -10, 5}, {S::kColorChange, 1, -2}}));
  ASSERT_EQ(read.threads.size(), 1u);
  EXPECT_EQ(read.threads[0], (Json{{"id", "file-0"}, {"hex", "#ff0000"}, {"name", "Faden 1"}}));
  // An index outside the palette is black; a truncated command ends the records.
  const JefFile damaged = readJef(jefWith({0x01, 0x02, 0x80, 0x02, 0x05}, 1, 200));
  EXPECT_EQ(damaged.threads[0]["hex"], "#000000");
  // The command 80 02 05 lacks its fourth byte, so it is dropped while the stitch before it stays.
  EXPECT_EQ(damaged.records, (std::vector<MachineRecord>{{S::kStitch, 1, -2}}));
}

TEST(JefReader, BoundsTheColourCountAndTheDataOffset) {
  Bytes file = jefWith({0x01, 0x01});
  for (int k = 0; k < 4; ++k) file[24 + k] = 0xFF;  // 4 billion colours claimed
  // The table ends with the file well before the cap: 126 bytes leave room for two whole entries.
  EXPECT_LE(readJef(file).threads.size(), 256u);
  for (int k = 0; k < 4; ++k) file[k] = 0xFF;  // data offset beyond the file
  // At offset 2^32 - 1 the walk must end at once, without the sum wrapping round to the start of
  // the file.
  EXPECT_TRUE(readJef(file).records.empty());
  EXPECT_TRUE(readJef(bytesOf({1, 2, 3})).records.empty());
}

TEST(JefReader, FoldsTheWrittenTrimAndKeepsMovingColourChanges) {
  // The file holds the trim as three jumps of zero length; opening it must give back a single
  // trim.
  const StitchPlan read =
      openStitchFile("t.jef", writeJef(stitchPlan({stitch(1, 1), trim(), stitch(2, 2), end()}))).value();
  std::vector<StitchCmd> cmds;
  for (const plan::StitchCommand& c : read.stitches) cmds.push_back(c.cmd);
  EXPECT_EQ(cmds, (std::vector<StitchCmd>{S::kStitch, S::kTrim, S::kStitch, S::kEnd}));
  // A colour change that carries a move moves the needle.
  const StitchPlan moved = openStitchFile("m.jef", jefWith({0x80, 0x01, 0x0A, 0x0A, 0x01, 0x00}, 2)).value();
  // The colour change moves by (10, -10) units and the stitch by (1, 0), so the stitch lands at
  // (11, -10), or 1.1 and -1.0 mm.
  EXPECT_DOUBLE_EQ(moved.stitches[1].x, 1.1);
  EXPECT_DOUBLE_EQ(moved.stitches[1].y, -1.0);
}

}  // namespace
}  // namespace tsr::machine
