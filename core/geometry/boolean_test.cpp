#include "geometry/boolean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::bezierCircle;
using testing::rectanglePath;
using testing::sampledCircle;

double pathArea(const Path& path) {
  return regionArea(pathRegion(path, 0.01).value());
}

// Handles within tolerance of the chord, at about a third from each end.
bool isStraightCubic(const Anchor& from, const Anchor& to, double tolerance) {
  if (!from.hOut || !to.hIn) return false;
  return distance(*from.hOut, lerp(from.p, to.p, 1.0 / 3)) < tolerance &&
         distance(*to.hIn, lerp(from.p, to.p, 2.0 / 3)) < tolerance;
}

TEST(BooleanPathOp, UnionOfBezierCirclesKeepsTheSourceCubics) {
  const PathRef a = bezierCircle({0, 0}, 10);
  const PathRef b = bezierCircle({12, 0}, 10);
  const auto result = booleanPathOp(BooleanOp::kUnion, {a, b});
  ASSERT_FALSE(result.isError());
  ASSERT_TRUE(result.value());
  const Path& path = *result.value();
  ASSERT_EQ(path.subpaths.size(), 1u);
  const Subpath& ring = path.subpaths[0];
  EXPECT_TRUE(ring.closed);
  // Arcs of the sources, not a polygon of flattened points.
  EXPECT_LT(ring.anchors.size(), 16u);
  // The anchors away from the overlap are the sources' own: both handles
  // where both neighbouring segments are whole, one where the other
  // segment is cut at the overlap.
  int whole = 0;
  int cut = 0;
  for (const PathRef& source : {a, b}) {
    for (const Anchor& original : source->subpaths[0].anchors) {
      for (const Anchor& anchor : ring.anchors) {
        if (!(anchor.p == original.p)) continue;
        EXPECT_TRUE(anchor.smooth);
        if (anchor.hIn == original.hIn && anchor.hOut == original.hOut) ++whole;
        else if (anchor.hIn == original.hIn || anchor.hOut == original.hOut) ++cut;
      }
    }
  }
  EXPECT_EQ(whole, 2);  // (-10, 0) and (22, 0); (10, 0) and (2, 0) lie inside
  EXPECT_EQ(cut, 4);    // (0, ±10) and (12, ±10)
  // Next to each crossing, at (6, ±8), an edge joins the two circles and
  // stays straight; every other edge is an arc.
  int straightAtTop = 0;
  int straightAtBottom = 0;
  for (std::size_t i = 0; i < ring.anchors.size(); ++i) {
    const Anchor& from = ring.anchors[i];
    const Anchor& to = ring.anchors[(i + 1) % ring.anchors.size()];
    if (!isStraightCubic(from, to, 0.05)) continue;
    const Point middle = lerp(from.p, to.p, 0.5);
    EXPECT_LT(std::min(distance(middle, {6, -8}), distance(middle, {6, 8})), 1) << i;
    (middle.y < 0 ? straightAtTop : straightAtBottom)++;
  }
  EXPECT_GE(straightAtTop, 1);
  EXPECT_GE(straightAtBottom, 1);
  // Two discs of radius 10 whose centres lie 12 apart, less their lens.
  const double expected = 2 * std::numbers::pi * 100 - (2 * 100 * jsAcos(0.6) - 6 * 16);
  EXPECT_NEAR(pathArea(path), expected, 0.5);
}

TEST(BooleanPathOp, OperationsAndDroppedEmptyPaths) {
  const PathRef a = rectanglePath(0, 0, 10, 10);
  const PathRef b = rectanglePath(5, 0, 15, 10);
  const PathRef empty = std::make_shared<const Path>();
  struct Case {
    BooleanOp op;
    std::vector<PathRef> paths;
    double area;
  };
  const Case cases[] = {
      {BooleanOp::kUnion, {a, b}, 150},
      {BooleanOp::kIntersect, {a, b}, 50},
      {BooleanOp::kExclude, {a, b}, 100},
      {BooleanOp::kDifference, {a, b}, 50},
      // The empty first path is dropped before the operation: A minus B.
      {BooleanOp::kDifference, {empty, a, b}, 50},
      // A single region left is returned whatever the operation.
      {BooleanOp::kIntersect, {empty, a}, 100},
  };
  for (const Case& c : cases) {
    const auto result = booleanPathOp(c.op, c.paths);
    ASSERT_FALSE(result.isError());
    ASSERT_TRUE(result.value());
    EXPECT_NEAR(pathArea(*result.value()), c.area, 1e-6);
  }
  EXPECT_FALSE(booleanPathOp(BooleanOp::kUnion, {}).value());
  EXPECT_FALSE(booleanPathOp(BooleanOp::kUnion, {empty, nullptr}).value());
  EXPECT_FALSE(booleanPathOp(BooleanOp::kIntersect, {a, rectanglePath(20, 20, 30, 30)}).value());
}

TEST(BooleanPathOp, SliversBelowTheAreaFloorAreLeftOut) {
  const PathRef a = rectanglePath(0, 0, 10, 10);
  // Overlaps A in a 0.2 × 0.2 mm square: 0.04 mm², under the floor.
  const PathRef b = rectanglePath(9.8, 9.8, 20, 20);
  EXPECT_FALSE(booleanPathOp(BooleanOp::kIntersect, {a, b}).value());
  const auto withSliver = booleanPathOp(BooleanOp::kUnion, {a, rectanglePath(30, 30, 30.2, 30.2)});
  ASSERT_TRUE(withSliver.value());
  EXPECT_EQ(withSliver.value()->subpaths.size(), 1u);
}

TEST(BooleanPathOp, OpenSubpathTakesPartAsClosedRing) {
  const PathRef open = std::make_shared<const Path>(polylinePath({{0, 0}, {10, 0}, {10, 10}}));
  const auto result = booleanPathOp(BooleanOp::kUnion, {open});
  ASSERT_TRUE(result.value());
  EXPECT_NEAR(pathArea(*result.value()), 50, 1e-6);
}

TEST(BooleanPathOp, FailuresPropagate) {
  const PathRef huge = rectanglePath(0, 0, 1e6, 1e6);
  const auto result = booleanPathOp(BooleanOp::kUnion, {huge, rectanglePath(0, 0, 1, 1)});
  ASSERT_TRUE(result.isError());
  EXPECT_EQ(result.error().message, "polygon coordinates out of range");
}

TEST(BooleanPathOp, SmoothOptionFitsCurvesWhenNothingIsPreserved) {
  const PathRef circle = std::make_shared<const Path>(ringsPath({sampledCircle({0, 0}, 10, 200)}));
  const auto result = booleanPathOp(BooleanOp::kUnion, {circle},
                                    {.preserve = std::vector<PathRef>{}, .smooth = true});
  ASSERT_TRUE(result.value());
  const Subpath& ring = result.value()->subpaths[0];
  EXPECT_LT(ring.anchors.size(), 20u);
  for (const Anchor& anchor : ring.anchors) EXPECT_TRUE(anchor.smooth);
  // Within the fit tolerance (0.1 mm) of the sampled circle all round.
  EXPECT_NEAR(pathArea(*result.value()), 100 * jsSin(2 * std::numbers::pi / 200) * 100, 0.1 * 63);
}

Region discRegion(Point centre, double r) {
  Polyline ring = sampledCircle(centre, r, 24);
  ring.push_back(ring.front());
  return {{ring}};
}

TEST(RobustUnion, MatchesBatchedUnion) {
  std::vector<Region> discs;
  for (int i = 0; i < 100; ++i) discs.push_back(discRegion({(i % 10) * 1.5, (i / 10) * 1.5}, 1));
  const Region one = robustUnion(discs);
  const Region batched = batchedUnion(discs);
  EXPECT_EQ(one.size(), 1u);
  EXPECT_EQ(batched.size(), 1u);
  EXPECT_NEAR(regionArea(one), regionArea(batched), 1e-3);
  EXPECT_TRUE(batchedUnion({}).empty());
  EXPECT_TRUE(robustUnion({}).empty());
}

TEST(RobustUnion, KeepsAFailingPolygonUnmerged) {
  const Region far = {{{{0, 0}, {1e6, 0}, {1e6, 1}, {0, 0}}}};
  const Region result = robustUnion({discRegion({0, 0}, 1), far, discRegion({1, 0}, 1)});
  // The far polygon cannot be merged; it is kept apart, and the discs still merge.
  ASSERT_EQ(result.size(), 2u);
  const Region batched = batchedUnion({discRegion({0, 0}, 1), far, discRegion({1, 0}, 1)});
  EXPECT_EQ(batched.size(), 2u);
}

}  // namespace
}  // namespace tsr::geometry
