#include "fill/gradient_fill.h"

#include <gtest/gtest.h>

namespace tsr::fill {
namespace {

GradientSpec spec(double position = 0.5, double width = 0.2) {
  return GradientSpec{.colorId = "thread-7", .position = position, .width = width};
}

TEST(GradientRowSplit, ColoursMeetInTheBandAndOverlap) {
  const GradientSpec g = spec();
  const double seed = gradientSeedOf(g);
  for (int row = 0; row < 60; ++row) {
    RowPieces pieces = gradientRowSplit(0, 50, row, 0, 50, g, seed);
    ASSERT_EQ(pieces.part1.size(), 1u);
    ASSERT_EQ(pieces.part2.size(), 1u);
    const double b = pieces.part1[0].x1 - 0.85;
    EXPECT_GE(b, 20 - 1e-9);
    EXPECT_LE(b, 30 + 1e-9);
    EXPECT_NEAR(pieces.part2[0].x0, b - 0.85, 1e-9);
    EXPECT_EQ(pieces.part1[0].x0, 0);
    EXPECT_EQ(pieces.part2[0].x1, 50);
  }
  // Reversed: part 1 stitches the far side.
  GradientSpec reversed = g;
  reversed.reversed = true;
  RowPieces flipped = gradientRowSplit(0, 50, 3, 0, 50, reversed, seed);
  ASSERT_EQ(flipped.part1.size(), 1u);
  EXPECT_EQ(flipped.part1[0].x1, 50);
  EXPECT_EQ(flipped.part2[0].x0, 0);
}

TEST(GradientRowSplit, ShortRowsGoWholeToOnePartByTheirMidpoint) {
  const GradientSpec g = spec(0.5, 0);  // the boundary sits at 25 on every row
  EXPECT_EQ(gradientRowSplit(23, 24.5, 0, 0, 50, g, 0).part1.size(), 1u);
  RowPieces after = gradientRowSplit(25.2, 26.9, 0, 0, 50, g, 0);
  EXPECT_TRUE(after.part1.empty());
  ASSERT_EQ(after.part2.size(), 1u);
  // An empty extent gives the whole row to part 1.
  EXPECT_EQ(gradientRowSplit(0, 10, 0, 5, 5, g, 0).part1.size(), 1u);
}

TEST(GradientSeed, FollowsColourPositionAndWidthUnlessSeeded) {
  EXPECT_EQ(gradientSeed(spec()), gradientSeed(spec()));
  EXPECT_NE(gradientSeed(spec()), gradientSeed(spec(0.6)));
  // FNV-1a of "a:0:1".
  std::uint32_t h = 2166136261u;
  for (char c : std::string("a:0:1")) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  EXPECT_EQ(gradientSeed(GradientSpec{.colorId = "a", .position = 0, .width = 1}), h / 4294967296.0);
  GradientSpec seeded = spec();
  seeded.seed = 0.25;
  EXPECT_EQ(gradientSeedOf(seeded), 0.25);
  EXPECT_NE(goldenFraction(4, 0.25), goldenFraction(4, 0.5));
  seeded.overlapMm = 5;
  EXPECT_EQ(gradientOverlap(seeded), 3.4);
}

}  // namespace
}  // namespace tsr::fill
