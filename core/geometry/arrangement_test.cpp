#include "geometry/arrangement.h"

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

Box box(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }

TEST(Arrangement, GridsTakeTheShapeClosestToTheHoop) {
  struct Case {
    Box motif;
    double requested;
    int cols, rows, count, maxCount;
    double widthMm, heightMm;
  } cases[] = {
      // 2 × 3 and 3 × 2 both score 0.221: the later column count wins.
      {box(0, 0, 20, 20), 5, 3, 2, 5, 16, 64, 42},
      // One column of 5 (0.28) beats 2 × 3 (0.281).
      {box(0, 0, 30, 10), 5, 1, 5, 5, 24, 30, 58},
      // More than fits (4 × 4) is clamped to what fits.
      {box(0, 0, 20, 20), 40, 4, 4, 16, 16, 86, 86},
      // A count between whole numbers is rounded as the page rounds halves.
      {box(0, 0, 20, 20), 2.5, 2, 2, 3, 16, 42, 42},
  };
  for (const Case& c : cases) {
    const std::optional<GridLayout> grid = gridDuplicateLayout(c.motif, {c.requested, 2}, {100, 100});
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->cols, c.cols);
    EXPECT_EQ(grid->rows, c.rows);
    EXPECT_EQ(grid->count, c.count);
    EXPECT_EQ(grid->maxCount, c.maxCount);
    EXPECT_DOUBLE_EQ(grid->widthMm, c.widthMm);
    EXPECT_DOUBLE_EQ(grid->heightMm, c.heightMm);
  }
  // Centred on the hoop, row by row, the first cells only: the second row holds 2.
  const GridLayout grid = *gridDuplicateLayout(box(10, 10, 20, 20), {5, 2}, {100, 100});
  ASSERT_EQ(grid.offsets.size(), 5u);
  EXPECT_EQ(grid.offsets[0].x, -32 - 10);
  EXPECT_EQ(grid.offsets[0].y, -21 - 10);
  EXPECT_EQ(grid.offsets[4].x, -32 + 22 - 10);
  EXPECT_EQ(grid.offsets[4].y, 1 - 10);
  EXPECT_FALSE(gridDuplicateLayout(box(0, 0, 120, 10), {3, 0}, {100, 100}));
  EXPECT_FALSE(gridDuplicateLayout(box(0, 0, 0, 0), {3, 0}, {100, 100}));
}

TEST(Arrangement, RowsAndColumnsFollowTheView) {
  const Box bounds = box(0, 0, 10, 4);
  const LinearLayout plain = *linearLayout(bounds, {3, 2, 1, 2}, 0);
  ASSERT_EQ(plain.offsets.size(), 6u);
  EXPECT_EQ(plain.offsets[1].x, 11);
  EXPECT_EQ(plain.offsets[3].y, 6);
  EXPECT_EQ(plain.width, 32);
  EXPECT_EQ(plain.height, 10);
  // A view turned a quarter: columns run down the design.
  const LinearLayout turned = *linearLayout(bounds, {3, 1, 0, 0}, 1);
  EXPECT_EQ(turned.offsets[1].x, 0);
  EXPECT_EQ(turned.offsets[1].y, 4);
  EXPECT_EQ(turned.offsets[2].y, 8);

  struct Refused {
    LinearRequest request;
    Box bounds;
  } refused[] = {
      {{3, 200, 0, 0}, bounds}, {{2.5, 1, 0, 0}, bounds}, {{2, 1, 1001, 0}, bounds}, {{2, 1, -1, 0}, bounds},
      {{2, 1, 0, 0}, box(1, 1, 0, 0)},
  };
  for (const Refused& r : refused) EXPECT_FALSE(linearLayout(r.bounds, r.request, 0));
  EXPECT_TRUE(linearLayout(bounds, {2, 250, 0, 0}, 0));
}

TEST(Arrangement, AMoveStopsOneReachBeyondTheArea) {
  const Box area = box(-50, -50, 100, 100);
  const Point far = clampTranslation(box(0, 0, 10, 10), area, 100, {1000, -1000});
  EXPECT_EQ(far.x, 50 + 100 - 0);
  EXPECT_EQ(far.y, -50 - 100 - 10);
  const Point near = clampTranslation(box(0, 0, 10, 10), area, 100, {3, 4});
  EXPECT_EQ(near.x, 3);
  EXPECT_EQ(near.y, 4);
}

TEST(Arrangement, UnitsAlignAndSpaceEvenly) {
  const std::vector<Box> units = {box(0, 0, 2, 2), box(10, 5, 4, 2), box(3, 1, 2, 2)};
  const std::vector<Point> left = alignOffsets(units, AlignEdge::kLeft);
  EXPECT_EQ(left[0].x, 0);
  EXPECT_EQ(left[1].x, -10);
  EXPECT_EQ(left[2].x, -3);
  EXPECT_EQ(alignOffsets(units, AlignEdge::kMiddle)[1].y, 3.5 - 6);

  // Sorted by centre: 0 (1), 2 (4), 1 (12); only the middle one moves.
  const std::vector<Point> centres = distributeOffsets(units, Axis::kX, Spacing::kCenters);
  EXPECT_EQ(centres[0].x, 0);
  EXPECT_EQ(centres[1].x, 0);
  EXPECT_EQ(centres[2].x, 6.5 - 4);
  // Span 14, sizes 8: two gaps of 3.
  const std::vector<Point> gaps = distributeOffsets(units, Axis::kX, Spacing::kGaps);
  EXPECT_EQ(gaps[2].x, 5 - 3);
  EXPECT_EQ(distributeOffsets({units[0], units[1]}, Axis::kX, Spacing::kGaps)[1].x, 0);
}

TEST(Arrangement, FiveUnitsSpreadFromTheirCommonCentre) {
  // Five 2 mm squares 10 mm apart on a line through the hoop centre.
  std::vector<Box> units;
  for (int i = -2; i <= 2; ++i) units.push_back(box(i * 10 - 1, -1, 2, 2));
  const SpreadLimit limit = spreadLimit(units, {}, {}, {100, 100});
  EXPECT_EQ(limit.center.x, 0);
  // The outer unit (centre 20) could go 655 % before its trailing edge (19) passed
  // 100 mm beyond the hoop edge (50): the 500 % cap holds.
  EXPECT_EQ(limit.maxPercent, kMaxSpreadPercent);
  const std::vector<Point> moves = spreadDeltas(units, limit, 100);
  const double expected[] = {-20, -10, 0, 10, 20};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(moves[i].x, expected[i]);
  EXPECT_EQ(moves[2].y, 0);

  // 100 mm apart, the outer units may end only 100 mm beyond the next one in
  // (edge 101): 2 mm of 200, so 1 %, and a larger request is held to it.
  units.clear();
  for (int i = -2; i <= 2; ++i) units.push_back(box(i * 100 - 1, -1, 2, 2));
  const SpreadLimit tight = spreadLimit(units, {}, {}, {100, 100});
  EXPECT_EQ(tight.maxPercent, 1);
  EXPECT_EQ(spreadDeltas(units, tight, 90)[4].x, 2);
  // The hoop and the objects outside the units count as the rest of the design.
  EXPECT_EQ(spreadLimit(units, {box(300, 0, 1, 1), box(-301, 0, 1, 1)}, {}, {100, 100}).maxPercent, 101);
}

}  // namespace
}  // namespace tsr::geometry
