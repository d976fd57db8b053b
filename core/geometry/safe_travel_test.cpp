#include "geometry/safe_travel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/segment_index.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::rectangleRing;

double edgeDistance(Point p, const Polyline& ring) {
  double best = INFINITY;
  for (std::size_t k = 0; k < ring.size(); ++k) {
    best = std::min(best, pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
  }
  return best;
}

// A U whose arms are 6 mm wide.
Polyline uRing() {
  return {{0, 0}, {6, 0}, {6, 24}, {14, 24}, {14, 0}, {20, 0}, {20, 30}, {0, 30}};
}

TEST(SafeTravelRouter, KeepsTheMarginFromTheOutline) {
  const SafeTravelRouter router({{rectangleRing(0, 0, 20, 10)}});
  EXPECT_DOUBLE_EQ(router.margin(), 0.22);
  EXPECT_TRUE(router.safePoint({5, 5}));
  EXPECT_TRUE(router.safePoint({0.23, 5}));
  EXPECT_FALSE(router.safePoint({0.21, 5}));
  EXPECT_FALSE(router.safePoint({-1, 5}));
  EXPECT_FALSE(router.safePoint({NAN, 5}));
  // Between points closer than 0.22 mm to the outline there is no travel...
  EXPECT_FALSE(router.connect({0.1, 5}, {19.9, 5}));
  // ... but such a point projects to a safe candidate within 3 mm.
  const std::optional<Point> moved = router.project({0.1, 5});
  ASSERT_TRUE(moved);
  EXPECT_TRUE(router.safePoint(*moved));
  EXPECT_LE(distance(*moved, {0.1, 5}), 3);
  EXPECT_FALSE(router.project({-10, 5}));
}

TEST(SafeTravelRouter, DetoursRoundCornersWithTheMargin) {
  const Polyline ring = uRing();
  const SafeTravelRouter router({{ring}});
  const std::optional<Polyline> path = router.connect({3, 2}, {17, 2});
  ASSERT_TRUE(path);
  EXPECT_EQ(path->front(), (Point{3, 2}));
  EXPECT_EQ(path->back(), (Point{17, 2}));
  for (std::size_t k = 1; k < path->size(); ++k) {
    EXPECT_TRUE(router.safeSegment((*path)[k - 1], (*path)[k])) << k;
  }
  // Travel longer than 2000 mm is never offered.
  const SafeTravelRouter big({{rectangleRing(0, 0, 3000, 10)}});
  EXPECT_FALSE(big.connect({1, 5}, {2999, 5}));
  EXPECT_TRUE(big.connect({1, 5}, {1500, 5}));
}

TEST(SafeTravelRouter, KeepSplitsRunsWhereNoSafeTravelExists) {
  // Two squares 10 mm apart: one run crossing from one to the other.
  const SafeTravelRouter router({{rectangleRing(0, 0, 10, 10)}, {rectangleRing(20, 0, 30, 10)}});
  const std::vector<Polyline> pieces = router.keep({{{2, 5}, {8, 5}, {15, 5}, {22, 5}, {28, 5}}}, 4);
  ASSERT_EQ(pieces.size(), 2u);
  for (const Polyline& piece : pieces) {
    for (std::size_t k = 1; k < piece.size(); ++k) {
      EXPECT_LE(distance(piece[k - 1], piece[k]), 4 + 1e-9);
    }
  }
  EXPECT_TRUE(router.keep({}, 4).empty());
  EXPECT_TRUE(router.keep({{{15, 5}}}, 4).empty());
  // A step that is not positive means 4.
  EXPECT_EQ(router.keep({{{2, 5}, {8, 5}}}, 0), router.keep({{{2, 5}, {8, 5}}}, 4));
}

TEST(SafeRegion, UnitesSetsAndEmptyInputsGiveARouterThatFindsNothing) {
  const Result<SafeRegion> one = safeRegion({{rectangleRing(0, 0, 10, 10)}});
  ASSERT_TRUE(one);
  EXPECT_EQ(one.value().rings.size(), 1u);
  const Result<SafeRegion> two =
      safeRegion({{rectangleRing(0, 0, 10, 10)}, {rectangleRing(5, 0, 20, 10)}});
  ASSERT_TRUE(two);
  EXPECT_EQ(two.value().rings.size(), 1u);
  EXPECT_EQ(two.value().roundoffMm, 0);
  // Out of the booleans' range: the union fails and says so.
  const Result<SafeRegion> far =
      safeRegion({{rectangleRing(0, 0, 10, 10)}, {rectangleRing(0, 0, 1e9, 10)}});
  EXPECT_TRUE(far.isError());
  const SafeTravelRouter none({{rectangleRing(0, 0, 10, 10)}, {rectangleRing(0, 0, 1e9, 10)}});
  EXPECT_FALSE(none.connect({5, 5}, {6, 6}));
  const SafeTravelRouter empty({});
  EXPECT_FALSE(empty.safePoint({0, 0}));
  EXPECT_TRUE(empty.keep({{{0, 0}, {1, 1}}}).empty());
  const SafeTravelRouter degenerate({{{{0, 0}, {10, 0}, {20, 0}}}});
  EXPECT_FALSE(degenerate.connect({5, 0}, {15, 0}));
}

TEST(SafeRouterFor, SharesOneRouterPerContent) {
  const std::vector<Polyline> rings{rectangleRing(0, 0, 10, 10)};
  EXPECT_EQ(safeRouterFor(rings), safeRouterFor(rings));
  EXPECT_NE(safeRouterFor(rings), safeRouterFor(rings, {{rectangleRing(5, 5, 20, 20)}}));
  EXPECT_EQ(safeRouterFor(rings, {{}}), safeRouterFor(rings));  // empty sets are left out
}

TEST(JoinUnderlayToCover, EntersTheCoverAtItsFirstSafeSample) {
  const SafeTravelRouter router({{rectangleRing(0, 0, 20, 10)}});
  const std::vector<Polyline> underlay{{{2, 2}, {18, 2}}, {{18, 8}, {2, 8}}};
  // The cover starts on the outline: it is entered where it is 0.22 mm
  // inside and walked back to its first point.
  const std::vector<Polyline> cover{{{10, 0}, {10, 5}, {10, 10}}, {{1, 1}, {2, 2}}};
  const std::vector<Polyline> out = joinUnderlayToCover(underlay, cover, router, 4);
  ASSERT_EQ(out.size(), 2u);
  const Polyline& joined = out[0];
  EXPECT_EQ(joined.front(), (Point{2, 2}));
  EXPECT_EQ(joined.back(), (Point{10, 10}));
  // The cover's first point comes right after the way back along it.
  auto first = std::find(joined.begin(), joined.end(), Point{10, 0});
  ASSERT_NE(first, joined.end());
  EXPECT_EQ(*(first - 1), (Point{10, 0.25}));
  EXPECT_EQ(out[1], cover[1]);
  // Without underlay the cover comes back as it is; without cover the
  // chained underlay alone.
  EXPECT_EQ(joinUnderlayToCover({}, cover, router), cover);
  const std::vector<Polyline> alone = joinUnderlayToCover(underlay, {}, router);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].back(), (Point{2, 8}));
}

}  // namespace
}  // namespace tsr::geometry
