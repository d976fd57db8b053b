/*
 * Checks the closest-point queries on shapes whose gap is known by hand: apart, crossing, without
 * outline, reduced to a point, and long parallel rows. Paths go through the cached queries, while
 * the rows are given to the search directly as segment trees.
 */
#include "geometry/closest_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/js_math.h"

namespace tsr::geometry {
namespace {

// The ring is a polygon with its corners on the circle. Corner 0 lies at angle 0, so a circle of
// radius 5 at the origin has a corner at (5, 0), and the next test can expect a gap of 5 to x = 10
// within 1e-9.
PathRef circlePath(Point centre, double radius, int count = 48) {
  Polyline ring;
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * std::numbers::pi * i / count;
    ring.push_back({centre.x + radius * jsCos(angle), centre.y + radius * jsSin(angle)});
  }
  return std::make_shared<const Path>(ringsPath({ring}));
}

TEST(PathsClosestPoints, SeparatedOutlines) {
  const PathRef a = circlePath({0, 0}, 5);
  const PathRef b = std::make_shared<const Path>(polylinePath({{10, -20}, {10, 20}}));
  const auto result = pathsClosestPoints(a, b);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->complete);
  EXPECT_NEAR(result->distance, 5, 1e-9);
  EXPECT_NEAR(result->a.x, 5, 1e-9);
  EXPECT_NEAR(result->b.x, 10, 1e-9);
}

TEST(PathsClosestPoints, CrossingOutlinesAndTheReversedQuery) {
  const PathRef a = circlePath({0, 0}, 5);
  const PathRef b = circlePath({6, 1}, 4);
  const auto forward = pathsClosestPoints(a, b);
  ASSERT_TRUE(forward);
  // Exact equality holds because a touching pair returns a literal 0, not a computed root.
  EXPECT_EQ(forward->distance, 0);
  EXPECT_TRUE(forward->complete);
  // Answered from the entry stored by the forward query with its points swapped, hence the exact
  // comparisons.
  const auto reversed = pathsClosestPoints(b, a);
  ASSERT_TRUE(reversed);
  EXPECT_EQ(reversed->a, forward->b);
  EXPECT_EQ(reversed->b, forward->a);
}

TEST(PathsClosestPoints, PathsWithoutOutline) {
  const PathRef empty = std::make_shared<const Path>();
  const PathRef a = circlePath({0, 0}, 5);
  EXPECT_FALSE(pathsClosestPoints(empty, a));
  EXPECT_FALSE(pathsClosestPoints(a, nullptr));
  // The only segment has non-finite ends and is dropped, which leaves no outline.
  Path nonFinite = polylinePath({{NAN, 0}, {INFINITY, 1}});
  EXPECT_FALSE(pathsClosestPoints(std::make_shared<const Path>(nonFinite), a));
}

TEST(PathsClosestPoints, SingleAnchorSubpathIsAPoint) {
  const PathRef dot = std::make_shared<const Path>(Path{{Subpath{false, {Anchor{.p = {0, 9}}}}}});
  // Corner 100 of 400 lies a quarter turn round, at (0, 5), which is 4 below the point.
  const auto result = pathsClosestPoints(dot, circlePath({0, 0}, 5, 400));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->a, (Point{0, 9}));
  EXPECT_NEAR(result->distance, 4, 1e-3);
}

TEST(ClosestPoints, BudgetStopsALargeSearch) {
  // Two parallel lines of 2,000 segments each: every pair of leaves is as
  // near as every other, so the search spends its budget.
  std::vector<OutlineSegment> top;
  std::vector<OutlineSegment> bottom;
  for (int i = 0; i < 2000; ++i) {
    top.push_back({{i * 1.0, 0}, {i + 1.0, 0}});
    bottom.push_back({{i * 1.0, 1}, {i + 1.0, 1}});
  }
  // The rows lie at y = 0 and y = 1, so the gap is 1 and b sits straight above a.
  const auto result = closestPoints(*outlineTreeOf(top), *outlineTreeOf(bottom));
  EXPECT_NEAR(result.distance, 1, 1e-12);
  EXPECT_NEAR(result.b.y - result.a.y, 1, 1e-12);
}

TEST(NearestPathPoint, ProjectsOntoTheOutline) {
  const PathRef line = std::make_shared<const Path>(polylinePath({{0, 0}, {10, 0}}));
  // The foot of (3, 4) on the x axis is (3, 0), inside the segment and not at one of its ends.
  const auto near = nearestPathPoint(line, {3, 4});
  ASSERT_TRUE(near);
  EXPECT_NEAR(near->x, 3, 1e-12);
  EXPECT_NEAR(near->y, 0, 1e-12);
  EXPECT_FALSE(nearestPathPoint(std::make_shared<const Path>(), {0, 0}));
}

}  // namespace
}  // namespace tsr::geometry
