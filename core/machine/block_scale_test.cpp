#include "machine/block_scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tsr::machine {

using plan::StitchCommand;
using S = plan::StitchCmd;

namespace {

std::vector<StitchCommand> line(int points, double step, double y = 0) {
  std::vector<StitchCommand> out;
  for (int i = 0; i < points; ++i) out.push_back({i * step, y, S::kStitch});
  return out;
}

std::vector<double> stitchLengths(const std::vector<StitchCommand>& s) {
  std::vector<double> out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i].cmd == S::kStitch && s[i - 1].cmd == S::kStitch) out.push_back(std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y));
  }
  return out;
}

struct ScaleCase {
  const char* name;
  double stepMm;
  double factor;
  std::size_t points;      // commands after scaling
  double stitchMm;         // every stitch afterwards
};

TEST(ScaleStitches, KeepsStitchesWithinTheLongestTheBlockHadOrFiveMillimetres) {
  const ScaleCase cases[] = {
      // 6 mm is beyond max(5, 1.02 × 3): each stitch gets one point in its middle.
      {"3 mm doubled", 3, 2, 9, 3},
      // 16 mm is beyond 1.02 × 8 = 8.16 mm: cut in two.
      {"8 mm doubled", 8, 2, 9, 8},
      // 4.5 mm stays below the 5 mm floor.
      {"3 mm by 1.5", 3, 1.5, 5, 4.5},
      // 0.3 mm stitches on a straight line thin out to every other point.
      {"3 mm by 0.1", 3, 0.1, 3, 0.6},
  };
  for (const ScaleCase& c : cases) {
    const std::vector<StitchCommand> out = scaleStitches(line(5, c.stepMm), {c.factor, c.factor, 0, 0});
    EXPECT_EQ(out.size(), c.points) << c.name;
    for (double length : stitchLengths(out)) EXPECT_NEAR(length, c.stitchMm, 1e-9) << c.name;
    EXPECT_NEAR(out.back().x, 4 * c.stepMm * c.factor, 1e-9) << c.name << ": the run keeps its last point";
  }
}

TEST(ScaleStitches, ScalesAboutTheCentreAndKeepsOtherCommandsWhereTheyStand) {
  const std::vector<StitchCommand> block = {
      {10, 10, S::kStitch}, {12, 10, S::kStitch}, {14, 10, S::kJump}, {14, 12, S::kTrim}, {16, 12, S::kStitch}, {18, 12, S::kStitch}};
  const std::vector<StitchCommand> out = scaleStitches(block, {2, 3, 12, 10});
  const std::vector<StitchCommand> expected = {
      {8, 10, S::kStitch}, {12, 10, S::kStitch}, {16, 10, S::kJump}, {16, 16, S::kTrim}, {20, 16, S::kStitch}, {24, 16, S::kStitch}};
  EXPECT_EQ(out, expected);
}

TEST(ScaleStitches, ThinsOnlyPointsThatLieOnTheLineThatReplacesThem) {
  // A zigzag shrunk to 0.5 mm stitches: each point lies 0.3 mm off the line
  // between its neighbours and stays, or the zigzag would flatten.
  std::vector<StitchCommand> zigzag;
  for (int i = 0; i < 6; ++i) zigzag.push_back({i * 4.0, i % 2 ? 3.0 : 0.0, S::kStitch});
  const std::vector<StitchCommand> out = scaleStitches(zigzag, {0.1, 0.1, 0, 0});
  EXPECT_EQ(out.size(), zigzag.size());
}

TEST(BlockFigures, BoxOverEveryCommandThreadOnlyBetweenStitches) {
  const std::vector<StitchCommand> a = {{0, 0, S::kStitch}, {3, 4, S::kStitch}, {20, 4, S::kJump}, {20, 8, S::kStitch}};
  const std::vector<StitchCommand> b = {{-1, 2, S::kStitch}, {-1, 5, S::kStitch}};
  const std::span<const StitchCommand> blocks[] = {a, b};
  const BlockFigures figures = blockFigures(blocks);
  EXPECT_TRUE(figures.hasPoints);
  EXPECT_EQ(figures.stitchCount, 5);
  // 5 mm in the first block, 3 mm in the second; the jump and the gap between blocks are no thread.
  EXPECT_DOUBLE_EQ(figures.threadMm, 8);
  EXPECT_EQ(figures.minX, -1);
  EXPECT_EQ(figures.maxX, 20);
  EXPECT_EQ(figures.minY, 0);
  EXPECT_EQ(figures.maxY, 8);
  EXPECT_FALSE(blockFigures({}).hasPoints);
}

}  // namespace
}  // namespace tsr::machine
