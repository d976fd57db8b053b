#include "fill/row_fill.h"

#include <cmath>

#include <gtest/gtest.h>

#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

using geometry::testing::rectangleRing;
using geometry::testing::sampledCircle;

RingsRef ringsOf(Rings rings) { return std::make_shared<const Rings>(std::move(rings)); }

std::size_t pointCount(const Runs& runs) {
  std::size_t n = 0;
  for (const Polyline& run : runs) n += run.size();
  return n;
}

TEST(SplitRowStitches, PlacesPositionsAndMergesShortEndStitches) {
  struct Case {
    const char* name;
    double x0, x1, L, offset;
    std::vector<double> expect;
  };
  const Case cases[] = {
      // The grid point at 3 lies within min(1, L / 3) of the end and goes;
      // the 3.3 mm left is longer than L, so its midpoint comes in.
      {"short end stitch merged into a midpoint", 0, 3.3, 3, 0, {0, 1.65, 3.3}},
      {"a row no longer than L is one stitch", 2, 5, 3, 0, {2, 5}},
      {"plain grid", 0, 10, 4, 0, {0, 4, 8, 10}},
      {"grid phase shifts the points", 0, 10, 4, 1, {0, 1, 5, 9, 10}},
      {"first grid point too near the start goes", 0.5, 9, 4, 0, {0.5, 4, 8, 9}},
      // Row ends computed a rounding error inside the outline: end stitches
      // of exactly min(1, L / 3) still stay, as on the row without error.
      {"end stitch of the merge length a rounding error short, at the start", 4.440892098500626e-16, 10, 4, 1,
       {0, 1, 5, 9, 10}},
      {"end stitch of the merge length a rounding error short, at the end", 0, 9.999999999999998, 4, 1,
       {0, 1, 5, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> got = splitRowStitches(c.x0, c.x1, c.L, c.offset);
    ASSERT_EQ(got.size(), c.expect.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expect[i], 1e-9);
  }
}

TEST(SplitRowStitches, JitterStaysWithinTheRowAndIsDeterministic) {
  const RowJitter jitter{7, 1};
  std::vector<double> a = splitRowStitches(0, 40, 4, 0, jitter);
  EXPECT_EQ(a, splitRowStitches(0, 40, 4, 0, jitter));
  EXPECT_NE(a, splitRowStitches(0, 40, 4, 0, RowJitter{8, 1}));
  for (std::size_t i = 1; i < a.size(); ++i) {
    EXPECT_GT(a[i], a[i - 1]);
    EXPECT_LE(a[i] - a[i - 1], 4 + 1e-9);
  }
}

TEST(RowHash, IsA32BitHashInTheUnitInterval) {
  // h(0, 0): (1·2654435761) ^ (1·2246822507) mixed in 32 bits.
  std::uint32_t h = 2654435761u ^ 2246822507u;
  h ^= h >> 15;
  h *= 739982445u;
  h ^= h >> 12;
  h *= 695872825u;
  h ^= h >> 15;
  EXPECT_EQ(rowHash(0, 0), h / 4294967296.0);
  for (int a = 0; a < 50; ++a) {
    const double v = rowHash(a, 3);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1);
  }
  EXPECT_NE(rowHash(1, 0), rowHash(0, 1));
}

TEST(RowSegments, CountsVerticesOnceAndDropsNarrowShapes) {
  // A diamond whose side vertices lie exactly on a row height: each row
  // still has exactly one segment.
  const Rings diamond = {{{0, -2}, {2, 0}, {0, 2}, {-2, 0}}};
  auto frame = rowFrame(diamond, 0);
  ASSERT_TRUE(frame);
  auto rows = rowSegments(frame->workRings, frame->workBox, 0.5);
  ASSERT_FALSE(rows.isError());
  for (const auto& row : rows.value()) EXPECT_EQ(row.size(), 1u);
  // Narrower than half the spacing: no row falls inside.
  const Rings sliver = {rectangleRing(0, 0, 10, 0.1)};
  auto thin = rowFill(ringsOf(sliver), 0, 0.4, 3);
  ASSERT_FALSE(thin.isError());
  EXPECT_TRUE(thin.value().empty());
}

TEST(RowFill, PullCompensationWidensBothEnds) {
  // 0.2 mm + 10 % of a 30 mm row, halved per end: 0.2 + 30 × 10 / 200 = 1.7.
  const RingsRef rect = ringsOf({rectangleRing(0, 0, 30, 1)});
  auto runs = rowFill(rect, 0, 0.5, 4, {.pullCompMm = 0.2, .pullCompPct = 10});
  ASSERT_FALSE(runs.isError());
  double minX = 1e9, maxX = -1e9;
  for (const Polyline& run : runs.value()) {
    for (Point p : run) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
  }
  EXPECT_NEAR(minX, -1.7, 1e-9);
  EXPECT_NEAR(maxX, 31.7, 1e-9);
}

TEST(RowFill, RectangleIsOneSerpentineWithinTheShapeAndFloors) {
  const RingsRef rect = ringsOf({rectangleRing(0, 0, 40, 20)});
  for (double angle : {0.0, 30.0, 45.0, 90.0, 137.0}) {
    SCOPED_TRACE(angle);
    auto runs = rowFill(rect, angle, 0.4, 4);
    ASSERT_FALSE(runs.isError());
    ASSERT_EQ(runs.value().size(), 1u);
    for (Point p : runs.value()[0]) {
      EXPECT_GE(p.x, -1e-6);
      EXPECT_LE(p.x, 40 + 1e-6);
      EXPECT_GE(p.y, -1e-6);
      EXPECT_LE(p.y, 20 + 1e-6);
    }
    for (std::size_t i = 1; i < runs.value()[0].size(); ++i) {
      EXPECT_LE(distance(runs.value()[0][i - 1], runs.value()[0][i]), 4 + 1e-6);
    }
  }
  // Spacing and length below the floors are used as 0.05 and 0.3.
  auto tiny = rowFill(ringsOf({rectangleRing(0, 0, 2, 1)}), 0, 0.001, 0.01);
  ASSERT_FALSE(tiny.isError());
  auto floored = rowFill(ringsOf({rectangleRing(0, 0, 2, 1)}), 0, 0.05, 0.3);
  ASSERT_FALSE(floored.isError());
  EXPECT_EQ(pointCount(tiny.value()), pointCount(floored.value()));
}

TEST(RowFill, UShapeStitchesTheArmsAsSeparateBlocksAndNeverLeavesIt) {
  // A U: two 10 mm arms above a base. Rows through the arms make two blocks.
  const Rings u = {{{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 0}, {30, 0}, {30, 30}, {0, 30}}};
  auto frame = rowFrame(u, 0);
  auto rows = rowSegments(frame->workRings, frame->workBox, 0.5);
  ASSERT_FALSE(rows.isError());
  EXPECT_EQ(rowBlocks(rows.value()).size(), 3u);
  auto runs = rowFill(ringsOf(u), 0, 0.5, 3);
  ASSERT_FALSE(runs.isError());
  for (const Polyline& run : runs.value()) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      const Point mid = lerp(run[i - 1], run[i], 0.5);
      EXPECT_FALSE(mid.y < 19.9 && mid.x > 10.1 && mid.x < 19.9) << mid.x << "," << mid.y;
    }
  }
}

TEST(RowFill, HolesStayEmpty) {
  const Rings donut = {sampledCircle({0, 0}, 20, 120), sampledCircle({0, 0}, 8, 60)};
  auto runs = rowFill(ringsOf(donut), 45, 0.4, 4);
  ASSERT_FALSE(runs.isError());
  ASSERT_FALSE(runs.value().empty());
  for (const Polyline& run : runs.value()) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      EXPECT_GT(distance(lerp(run[i - 1], run[i], 0.5), {0, 0}), 7.5);
    }
  }
}

TEST(SegmentInside, SamplesTheConnectorWithTolerance) {
  const RingsRef rings = ringsOf({rectangleRing(0, 0, 10, 10)});
  EXPECT_TRUE(segmentInside({1, 1}, {9, 9}, rings));
  EXPECT_FALSE(segmentInside({1, 1}, {20, 1}, rings));
  // Along the edge, 0.03 outside: within the 0.05 tolerance.
  EXPECT_TRUE(segmentInside({1, -0.03}, {9, -0.03}, rings));
  EXPECT_FALSE(segmentInside({1, -0.2}, {9, -0.2}, rings));
  EXPECT_TRUE(segmentInside({1, -0.2}, {9, -0.2}, rings, 0.3));
  // No interior samples: always passes.
  EXPECT_TRUE(segmentInside({-5, -5}, {-5.2, -5.2}, rings));
}

TEST(StitchInside, FollowsTheWholeStitchWhereSamplesMissANotch) {
  // A 20 x 10 mm plate with a notch cut in from its right side, its tip at
  // (12, 5), 0.3 mm wide at x = 13.5.
  const Polyline notched{{0, 0}, {20, 0}, {20, 4.2}, {12, 5}, {20, 5.8}, {20, 10}, {0, 10}};
  const geometry::SegmentIndex index(std::vector<Polyline>{notched});
  struct Case {
    const char* name;
    Point a, b;
    double tolerance;
    bool sampled;  // what segmentInside answers
    bool inside;
  };
  const Case cases[] = {
      // The 0.4 mm samples at y 4.8 and 5.2 lie beside the notch; the
      // stitch between them passes 0.15 mm from its edges.
      {"across the notch between its samples", {13.5, 4}, {13.5, 6}, 0.05, true, false},
      {"across the notch within a wide tolerance", {13.5, 4}, {13.5, 6}, 0.3, true, true},
      {"beside the notch's tip", {11.5, 4}, {11.5, 6}, 0.05, true, true},
      {"along the outline, 0.03 mm outside", {1, -0.03}, {9, -0.03}, 0.05, true, true},
      {"0.2 mm off the outline", {1, -0.2}, {9, -0.2}, 0.05, false, false},
      {"a step too short to be sampled, across the notch", {13.5, 4.82}, {13.5, 5.18}, 0.05, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segmentInside(c.a, c.b, index, c.tolerance), c.sampled);
    EXPECT_EQ(stitchInside(c.a, c.b, index, c.tolerance), c.inside);
  }
}

TEST(RowTableFor, OneTableAndOneWorkIndexPerRingList) {
  // The row fill and the component row fill of one outline ask for the
  // same rows: they get one table, and while it is held one segment index
  // of its frame.
  const RingsRef rings = ringsOf({sampledCircle({0, 0}, 20, 400)});
  const RowKey key = rowKeyOf(30, 0.4, 0, 0);
  auto first = rowTableFor(rings, key);
  auto again = rowTableFor(rings, rowKeyOf(30, 0.4, -1, 0));  // no pull compensation either
  ASSERT_FALSE(first.isError());
  ASSERT_FALSE(again.isError());
  EXPECT_EQ(first.value(), again.value());
  const std::shared_ptr<const geometry::SegmentIndex> held = first.value()->workIndex();
  EXPECT_EQ(again.value()->workIndex(), held);
  EXPECT_TRUE(held->contains(first.value()->frame.centre));
  // Another angle or another ring list has its own.
  EXPECT_NE(rowTableFor(rings, rowKeyOf(60, 0.4, 0, 0)).value(), first.value());
  EXPECT_NE(rowTableFor(ringsOf({sampledCircle({0, 0}, 20, 400)}), key).value(), first.value());
}

TEST(CellGrid, FindsProperCrossingsOnly) {
  Polyline run = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  CellGrid grid(&run);
  EXPECT_TRUE(grid.crosses({5, -5}, {5, 5}));     // crosses the first segment
  EXPECT_FALSE(grid.crosses({10, 0}, {20, 0}));   // collinear touch
  EXPECT_FALSE(grid.crosses({5, 5}, {6, 6}));     // nothing
  EXPECT_FALSE(grid.crosses({5, 5}, {5, 20}));    // the last segment is not tested
  run.push_back({0, 20});
  EXPECT_TRUE(grid.crosses({5, 5}, {5, 20}));     // now it is, indexed lazily
  Polyline far = {{0, 0}, {5000, 0}, {5000, 1}};  // a wide segment
  CellGrid wide(&far);
  EXPECT_TRUE(wide.crosses({2500, -1}, {2500, 1}));
}

TEST(RowFill, OutlinesBeyondTheBoundsFailClearly) {
  // A comb of 100,000 teeth, each edge spanning every row.
  Polyline comb;
  for (int i = 0; i < 100000; ++i) {
    comb.push_back({i * 0.002, 0});
    comb.push_back({i * 0.002 + 0.001, 1000});
  }
  comb.push_back({200, 1100});
  comb.push_back({0, 1100});
  auto runs = rowFill(ringsOf({comb}), 0, 0.05, 3);
  ASSERT_TRUE(runs.isError());
  EXPECT_NE(runs.error().message.find("too complex"), std::string::npos);
}

}  // namespace
}  // namespace tsr::fill
