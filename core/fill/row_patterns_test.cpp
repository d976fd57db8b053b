#include "fill/row_patterns.h"

#include <cmath>

#include <gtest/gtest.h>

#include "common/js_math.h"
#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

using geometry::testing::rectangleRing;

RingsRef ringsOf(Rings rings) { return std::make_shared<const Rings>(std::move(rings)); }

double longestStitch(const Runs& runs) {
  double longest = 0;
  for (const Polyline& run : runs) {
    for (std::size_t i = 1; i < run.size(); ++i) longest = std::max(longest, distance(run[i - 1], run[i]));
  }
  return longest;
}

TEST(CrosshatchStep, IsAMultipleOfTheSpacingOrAnEvenDivision) {
  struct Case {
    double spacing, stitch, step;
  };
  const Case cases[] = {
      {0.3, 4, 1.2},   // k = ceil(1 / 0.3) = 4 rows, 1.2 mm ≤ 4
      {5, 4, 2.5},     // longer than a stitch: 5 / ceil(5 / 4)
      // 20 rows would pass the stitch; 0.3 / 0.05 is 5.999… in doubles, so 5 rows.
      {0.05, 0.3, 0.25},
      {1.5, 4, 1.5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(crosshatchStep(c.spacing, c.stitch), c.step, 1e-12) << c.spacing << " " << c.stitch;
  }
}

TEST(RowOffsetPattern, GivesEachPatternItsPhase) {
  FillParams p;
  p.spacingMm = 0.4;
  p.maxStitchLenMm = 4;
  p.pattern = FillPattern::kStandard;
  EXPECT_DOUBLE_EQ(rowOffsetPattern(p).phase(5, 4), 1);
  p.pattern = FillPattern::kBrick;
  EXPECT_DOUBLE_EQ(rowOffsetPattern(p).phase(3, 4), 2);
  EXPECT_DOUBLE_EQ(rowOffsetPattern(p).phase(4, 4), 0);
  // atan(6 × 0.4 / 4) is about 31°, inside the clamp: 4 / 6 mm per row.
  p.pattern = FillPattern::kDiagonal;
  EXPECT_NEAR(rowOffsetPattern(p).phase(1, 4), 4.0 / 6, 1e-12);
  EXPECT_NEAR(rowOffsetPattern(p).phase(7, 4), std::fmod(7 * 4.0 / 6, 4), 1e-12);
  p.pattern = FillPattern::kRandom;
  EXPECT_DOUBLE_EQ(rowOffsetPattern(p).jitterMm, 1);
  EXPECT_DOUBLE_EQ(rowOffsetPattern(p).phase(3, 4), rowHash(3, 0) * 4);
  p.pattern = FillPattern::kLanes;
  p.patternAngleDeg = 210;  // reduced to 30
  EXPECT_NEAR(rowOffsetPattern(p).phase(1, 4), 0.4 / jsTan(30 * std::numbers::pi / 180), 1e-12);
  for (FillPattern pattern : {FillPattern::kWave, FillPattern::kTile, FillPattern::kLanes}) {
    p.pattern = pattern;
    for (int row = 0; row < 40; ++row) {
      const double v = rowOffsetPattern(p).phase(row, 4);
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 4);
    }
  }
}

TEST(Crosshatch, NeedlePointsOfOneDirectionFallOnTheRowsOfTheOther) {
  FillParams p;
  p.pattern = FillPattern::kCrosshatch;
  p.angleDeg = 0;
  p.spacingMm = 0.5;
  p.maxStitchLenMm = 4;
  const RingsRef rect = ringsOf({rectangleRing(0, 0, 20, 10)});
  auto runs = crosshatchFill(rect, p);
  ASSERT_FALSE(runs.isError());
  ASSERT_GE(runs.value().size(), 2u);
  // Rows at 0°: y = 0.25 + k · 0.5; the 90° rows' points all share those heights
  // (away from the connectors at the row ends).
  const Polyline& last = runs.value().back();
  int onRows = 0, off = 0;
  for (Point q : last) {
    if (q.y < 0.5 || q.y > 9.5) continue;
    const double k = (q.y - 0.25) / 0.5;
    (std::abs(k - std::round(k)) < 1e-6 ? onRows : off)++;
  }
  EXPECT_GT(onRows, 50);
  EXPECT_LT(off, onRows / 5);
}

TEST(SatinPattern, SplitsAtTheSettingOrCrossesEdgeToEdge) {
  FillParams p;
  p.pattern = FillPattern::kSatin;
  p.angleDeg = 0;
  p.spacingMm = 0.4;
  const RingsRef wide = ringsOf({rectangleRing(0, 0, 20, 6)});
  auto split = satinPatternFill(wide, p, 8);
  ASSERT_FALSE(split.isError());
  EXPECT_LE(longestStitch(splitLongStitches(split.value(), 8)), 8 + 1e-9);
  // No split length at all: every row is one stitch, and turn stitches go,
  // so the stitches run diagonally from edge to edge.
  auto whole = satinPatternFill(wide, p, 0);
  ASSERT_FALSE(whole.isError());
  EXPECT_GT(longestStitch(whole.value()), 19.9);
}

TEST(SatinSplitLength, TakesTheSmallerPositiveValueAboveTheFloor) {
  FillParams p;
  EXPECT_EQ(satinSplitLength(p, 8), 8);
  p.satinSplitMm = 5;
  EXPECT_EQ(satinSplitLength(p, 8), 5);
  EXPECT_EQ(satinSplitLength(p, -1), 5);
  p.satinSplitMm = 0.001;  // a split that would place a needle point every micron
  EXPECT_EQ(satinSplitLength(p, 8), kMinStitchLenMm);
  p.satinSplitMm = std::nullopt;
  EXPECT_FALSE(satinSplitLength(p, 0));
}

TEST(SatinTurnDrop, RemovesTheShortTurnBetweenTwoRows) {
  const RingsRef rect = ringsOf({rectangleRing(0, 0, 10, 10)});
  auto index = segmentIndexFor(rect);
  const Polyline run = {{1, 1}, {9, 1}, {9, 1.4}, {1, 1.4}, {1, 1.8}, {9, 1.8}};
  const Polyline dropped = satinTurnDrop(run, *index, 20);
  EXPECT_LT(dropped.size(), run.size());
  EXPECT_EQ(dropped.front(), run.front());
  EXPECT_EQ(dropped.back(), run.back());
}

TEST(ClipToOutline, KeepsOnlyTheInsideAndWalksAlongTheRing) {
  const Rings rect = {rectangleRing(0, 0, 10, 10)};
  // Leaves through the top edge and comes back through it.
  const Polyline run = {{1, 5}, {3, -2}, {5, 5}};
  Runs clipped = clipToOutline(run, rect, 3);
  ASSERT_EQ(clipped.size(), 1u);
  for (Point q : clipped[0]) EXPECT_GE(q.y, -1e-9);
  // Across a hole: out and back through the hole's ring, so the walk goes
  // round the hole, never through it.
  const Rings donut = {rectangleRing(0, 0, 30, 10), rectangleRing(10, 2, 20, 8)};
  Runs around = clipToOutline({{2, 5}, {28, 5}}, donut, 3);
  ASSERT_EQ(around.size(), 1u);
  for (Point q : around[0]) EXPECT_FALSE(q.x > 10.01 && q.x < 19.99 && q.y > 2.01 && q.y < 7.99);
  // Between two separate shapes: out through one ring, in through another.
  const Rings apart = {rectangleRing(0, 0, 10, 10), rectangleRing(20, 0, 30, 10)};
  EXPECT_EQ(clipToOutline({{2, 5}, {28, 5}}, apart, 3).size(), 2u);
}

TEST(MeanderFill, StaysInsideWithBoundedStitches) {
  for (FillPattern pattern : {FillPattern::kMeander, FillPattern::kChevron}) {
    for (double spacing : {0.4, 2.0}) {
      SCOPED_TRACE(std::string(patternName(pattern)) + " " + std::to_string(spacing));
      FillParams p;
      p.pattern = pattern;
      p.spacingMm = spacing;
      p.angleDeg = 20;
      const RingsRef rect = ringsOf({rectangleRing(0, 0, 30, 20)});
      auto runs = meanderFill(rect, {false}, p);
      ASSERT_FALSE(runs.isError());
      ASSERT_FALSE(runs.value().empty());
      for (const Polyline& run : runs.value()) {
        for (Point q : run) {
          EXPECT_TRUE(q.x > -0.06 && q.x < 30.06 && q.y > -0.06 && q.y < 20.06) << q.x << "," << q.y;
        }
      }
      EXPECT_LE(longestStitch(runs.value()), 4 * 1.001 + 1e-9);
    }
  }
}

TEST(EdgeWalkJoin, JoinsRowsWhoseEndsShareTheOutline) {
  const Rings rect = {rectangleRing(0, 0, 10, 10)};
  const Runs rows = {{{0, 1}, {10, 1}}, {{10, 3}, {0, 3}}, {{0, 5}, {10, 5}}};
  Runs joined = edgeWalkJoin(rows, rect, 1);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].back(), (Point{10, 5}));
  // Beyond the walk limit the runs stay apart.
  EXPECT_EQ(edgeWalkJoin(rows, rect, 1, 1).size(), 3u);
}

}  // namespace
}  // namespace tsr::fill
