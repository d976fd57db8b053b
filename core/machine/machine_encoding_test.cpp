/*
 * Checks the path from a stitch plan in millimetres to the bytes of a machine file. Positions are
 * rounded to units of 0.1 mm, long moves are cut into records that fit a format's limit, and
 * machineFileBytes picks the writer by format name. The byte writer and the colour parsing are
 * checked on their own. Each test builds its own input, so no order between them matters.
 */
#include "machine/machine_encoding.h"

#include <gtest/gtest.h>

#include "machine/byte_writer.h"
#include "machine/dst.h"
#include "machine/exp.h"
#include "machine/internal/test_plan.h"
#include "machine/jef.h"
#include "machine/pes.h"
#include "machine/vp3.h"
#include "machine/xxx.h"

namespace tsr::machine {

using plan::StitchPlan;

namespace {

using namespace testing;

// Scaled by ten, -0.05 becomes -0.5 and gives 0, and -0.25 becomes -2.5 and gives -2. Rounding
// halves away from zero would give -1 and -3.
TEST(MachineUnits, RoundHalvesTowardsPositiveInfinity) {
  struct Case {
    double mm;
    int units;
  };
  for (const Case& c : {Case{0.05, 1}, Case{-0.05, 0}, Case{0.25, 3}, Case{-0.25, -2}, Case{12.34, 123},
                        Case{-7.0, -70}, Case{0.0, 0}}) {
    EXPECT_EQ(toMachineUnits(c.mm), c.units) << c.mm;
  }
}

std::vector<MachineRecord> records(std::initializer_list<MachineRecord> list) { return list; }

// The limit passed in bounds a move, and a stitch may also not be longer than 90 units. Only the
// last piece of a cut stitch is a stitch, so the needle still goes down once. Pieces end at
// rounded points on the way: 91 units halve at 45.5, which rounds to 46 and leaves 45, while -125
// halves at -62.5, which rounds to -62 and leaves -63.
TEST(SplitMoves, CutsLongMovesIntoPiecesWithinTheLimitAndNineMillimetres) {
  using S = plan::StitchCmd;
  struct Case {
    const char* what;
    plan::StitchCommand command;
    int limit;
    std::vector<MachineRecord> expected;
  };
  const Case cases[] = {
      {"a 9.0 mm stitch stays one", stitch(9.0, 0), kDstMoveLimit, records({{S::kStitch, 90, 0}})},
      {"a 9.1 mm stitch becomes a jump and a stitch", stitch(9.1, 0), kDstMoveLimit,
       records({{S::kJump, 46, 0}, {S::kStitch, 45, 0}})},
      {"a 30 mm DST jump is three pieces", jump(30, 0), kDstMoveLimit,
       records({{S::kJump, 100, 0}, {S::kJump, 100, 0}, {S::kJump, 100, 0}})},
      {"a 12.5 mm jump is one EXP piece", jump(0, 12.5), kExpMoveLimit, records({{S::kJump, 0, 125}})},
      {"and one JEF piece", jump(0, 12.5), kJefMoveLimit, records({{S::kJump, 0, 125}})},
      {"and two DST pieces", jump(12.5, 0), kDstMoveLimit, records({{S::kJump, 63, 0}, {S::kJump, 62, 0}})},
      {"and two XXX pieces", jump(12.5, 0), kXxxMoveLimit, records({{S::kJump, 63, 0}, {S::kJump, 62, 0}})},
      {"a 12.5 mm stitch is two pieces even in PEC", stitch(-12.5, 0), kPecMoveLimit,
       records({{S::kJump, -62, 0}, {S::kStitch, -63, 0}})},
      {"a diagonal stitch is cut by its length", stitch(7, 7), kPecMoveLimit,
       records({{S::kJump, 35, 35}, {S::kStitch, 35, 35}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitMoves(stitchPlan({c.command}), c.limit), c.expected) << c.what;
  }
}

TEST(SplitMoves, RoundsAbsolutePositionsSoErrorsDoNotAccumulate) {
  // 0.04 mm steps: each delta alone rounds to 0, the positions to 0, 1, 1, 2.
  const StitchPlan p = stitchPlan({stitch(0.04, 0), stitch(0.08, 0), stitch(0.12, 0), stitch(0.16, 0)});
  std::vector<int> dx;
  for (const MachineRecord& r : splitMoves(p, kDstMoveLimit)) dx.push_back(r.dx);
  // Zero deltas stay as records, so no needle point is lost, and the sum of 2 is the rounded end
  // position.
  EXPECT_EQ(dx, (std::vector<int>{0, 1, 0, 1}));
}

TEST(SplitMoves, PassesOtherCommandsThroughInPlace) {
  using S = plan::StitchCmd;
  // The jump is measured from the stitch at (1, 1), since the commands between them do not move:
  // 20 - 10 gives 10 across and 0 down.
  const StitchPlan p = stitchPlan({stitch(1, 1), trim(), colorChange(), stop(), jump(2, 1), end()});
  EXPECT_EQ(splitMoves(p, kExpMoveLimit),
            records({{S::kStitch, 10, 10}, {S::kTrim, 0, 0}, {S::kColorChange, 0, 0}, {S::kStop, 0, 0},
                     {S::kJump, 10, 0}, {S::kEnd, 0, 0}}));
  // An empty plan gives no records, not even an end.
  EXPECT_TRUE(splitMoves(stitchPlan({}), kDstMoveLimit).empty());
}

// There is one point per command, so an index into the plan also fits this list. Before the first
// move the position is the origin.
TEST(AbsolutePositions, GiveEveryCommandThePositionOfTheLastMove) {
  const StitchPlan p = stitchPlan({colorChange(), stitch(1.26, -0.05), trim(), jump(-3, 4), end()});
  EXPECT_EQ(absolutePositions(p), (std::vector<MachinePoint>{{0, 0}, {13, 0}, {13, 0}, {-30, 40}, {-30, 40}}));
}

TEST(MachineFileBytes, DispatchesEveryFormatToItsWriter) {
  const StitchPlan p =
      stitchPlan({stitch(1, 2), colorChange(), stitch(-3, 4), end()}, {thread("#ff0000"), thread("#00ff00")});
  EXPECT_EQ(machineFileBytes("dst", p, "Rose").value(), writeDst(p, "Rose"));
  EXPECT_EQ(machineFileBytes("exp", p, "Rose").value(), writeExp(p));
  EXPECT_EQ(machineFileBytes("jef", p, "Rose").value(), writeJef(p));
  EXPECT_EQ(machineFileBytes("vp3", p, "Rose").value(), writeVp3(p).value());
  EXPECT_EQ(machineFileBytes("xxx", p, "Rose").value(), writeXxx(p));
  EXPECT_EQ(machineFileBytes("tap", p, "Rose").value(), writeTap(p));
  EXPECT_EQ(machineFileBytes("pes", p, "Rose").value(), writePes(p, "Rose").value());
  // A format name that is not known falls back to PES instead of failing.
  EXPECT_EQ(machineFileBytes("anything else", p, "Rose").value(), writePes(p, "Rose").value());
  // A plan that needs explicit jumps is refused for VP3, and the error carries a message key.
  const Result<Bytes> zipper = machineFileBytes("vp3", p, "Rose", {.requiresExplicitJumps = true});
  ASSERT_TRUE(zipper.isError());
  EXPECT_EQ(zipper.error().message, "ith.error.zipVp3");
}

TEST(ByteWriter, WritesEveryFieldFormAndPatchesInPlace) {
  ByteWriter out;
  // Only the low 8 bits are kept, so 0x1FF is written as 0xFF.
  out.u8(0x1FF);
  out.u16le(0x1234);
  out.u16be(0x1234);
  out.u24be(0xABCDEF);
  out.u32le(-2);
  // The offset is taken before the placeholder is written, so the later patch overwrites those
  // four zeros and moves nothing after them.
  const std::size_t at = out.length();
  out.u32be(0);
  out.ascii(u"A\u0142");  // the low 8 bits of each code unit
  out.utf16be(u"\u00e9");
  out.zeros(2);
  out.patchU32be(at, 0x01020304);
  EXPECT_EQ(std::move(out).finish(), bytesOf({0xFF, 0x34, 0x12, 0x12, 0x34, 0xAB, 0xCD, 0xEF, 0xFE, 0xFF, 0xFF, 0xFF,
                                              0x01, 0x02, 0x03, 0x04, 0x41, 0x42, 0x00, 0xE9, 0x00, 0x00}));
}

TEST(HexColours, ParseShortAndLongFormsAndTreatBadPairsAsZero) {
  EXPECT_EQ(parseHexColour("#ff8000"), (Rgb{255, 128, 0}));
  EXPECT_EQ(parseHexColour("#f80"), (Rgb{255, 136, 0}));
  // A bad pair costs only its own channel; green and blue are still read.
  EXPECT_EQ(parseHexColour("#zz8000"), (Rgb{0, 128, 0}));
  EXPECT_EQ(parseHexColour(""), (Rgb{0, 0, 0}));
  EXPECT_EQ(hexText({1, 171, 255}), "#01abff");
}

}  // namespace
}  // namespace tsr::machine
