#include "geometry/internal/travel_graph.h"
#include "geometry/travel_routers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::rectangleRing;
using testing::sampledCircle;

// An L: a 30 × 10 foot with a 10 × 30 upright on its left; the inner corner
// is at (10, 10).
Polyline lRing() { return {{0, 0}, {10, 0}, {10, 10}, {30, 10}, {30, 20}, {0, 20}}; }

// A U of 4 mm wide arms, open at the top: travel from one arm to the other
// must go round the bottom.
Polyline uRing() {
  return {{0, 0}, {4, 0}, {4, 26}, {16, 26}, {16, 0}, {20, 0}, {20, 30}, {0, 30}};
}

void expectInside(const Polyline& path, const std::vector<Polyline>& rings, const char* name) {
  for (std::size_t k = 1; k < path.size(); ++k) {
    EXPECT_TRUE(internal::segmentInside(path[k - 1], path[k], rings, 0.06)) << name << " leg " << k;
  }
}

TEST(SegmentInside, SamplesTheInteriorWithinTheTolerance) {
  const std::vector<Polyline> rings{lRing()};
  EXPECT_TRUE(internal::segmentInside({2, 2}, {2, 18}, rings));
  EXPECT_FALSE(internal::segmentInside({5, 5}, {25, 5}, rings));  // cuts the missing corner
  // Along the outline itself: the samples lie on the edge, their neighbours
  // 0.05 mm inside count.
  EXPECT_TRUE(internal::segmentInside({0, 20}, {30, 20}, rings));
  // A connector up to 0.4 mm long has no interior sample.
  EXPECT_TRUE(internal::segmentInside({-5, -5}, {-5.3, -5}, rings));
  struct Case {
    const char* name;
    Point a, b;
  } degenerate[] = {
      {"not finite", {NAN, 0}, {1, 1}},
      {"infinite", {0, 0}, {INFINITY, 0}},
      {"far too long to sample", {-1e12, 5}, {1e12, 5}},
  };
  for (const Case& c : degenerate) EXPECT_FALSE(internal::segmentInside(c.a, c.b, rings)) << c.name;
  EXPECT_TRUE(internal::segmentInside({1, 1}, {1, 1}, {}));  // zero length: nothing to test
  EXPECT_FALSE(internal::segmentInside({1, 1}, {9, 1}, {}));
}

TEST(ShapeWidth, StripsMeasureTheirWidthAndTinyShapesAreUnbounded) {
  EXPECT_NEAR(shapeWidth({rectangleRing(0, 0, 100, 4)}), 4 * 400.0 / 208, 1e-9);
  // A hole takes its area away and adds its perimeter.
  const std::vector<Polyline> frame{rectangleRing(0, 0, 20, 20), rectangleRing(5, 5, 15, 15)};
  EXPECT_NEAR(shapeWidth(frame), 4 * 300.0 / 120, 1e-9);
  EXPECT_TRUE(std::isinf(shapeWidth({rectangleRing(0, 0, 0.5, 0.5)})));
  EXPECT_TRUE(std::isinf(shapeWidth({})));
  EXPECT_TRUE(std::isinf(shapeWidth({{{0, 0}, {10, 0}, {20, 0}}})));  // collinear
}

TEST(HugsOutline, NeedsFifteenMillimetresNearTheRing) {
  const Polyline ring = rectangleRing(0, 0, 40, 20);
  const Polyline along{{1, 0.5}, {10, 0.5}, {17, 0.5}};
  const Polyline shortAlong{{1, 0.5}, {10, 0.5}};
  const Polyline across{{1, 0.5}, {10, 10}, {20, 0.5}};
  EXPECT_TRUE(hugsOutline(along, ring));
  EXPECT_FALSE(hugsOutline(shortAlong, ring));
  EXPECT_FALSE(hugsOutline(across, ring));
  EXPECT_FALSE(hugsOutline({{1, 0.5}}, ring));
  EXPECT_FALSE(hugsOutline(along, {{0, 0}, {1, 1}}));
}

// An outline of more than 180 points is held against its simplification
// at 0.8 mm: here a sawtooth bottom that survives it (so the outline keeps
// enough points for a box tree) and a straight top, sampled every 0.05 mm.
TEST(HugsOutline, AFinelySampledOutlineIsHeldAgainstItsSimplification) {
  Polyline corners;
  for (int k = 0; k < 20; ++k) corners.insert(corners.end(), {{2.0 * k, 0}, {2.0 * k + 1, -2}});
  corners.insert(corners.end(), {{40, 0}, {40, 20}, {0, 20}});
  Polyline ring;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    const Point a = corners[k], b = corners[(k + 1) % corners.size()];
    const int parts = static_cast<int>(std::ceil(distance(a, b) / 0.05));
    for (int i = 0; i < parts; ++i) ring.push_back(lerp(a, b, static_cast<double>(i) / parts));
  }
  ASSERT_GT(ring.size(), 180u);
  EXPECT_TRUE(hugsOutline({{1, 19.5}, {10, 19.5}, {17, 19.5}}, ring));
  EXPECT_FALSE(hugsOutline({{1, 19.5}, {10, 19.5}}, ring));
  EXPECT_FALSE(hugsOutline({{1, 19.5}, {10, 10}, {20, 19.5}}, ring));
  EXPECT_FALSE(hugsOutline({{5, 10}, {30, 10}}, ring));
}

TEST(VisibilityRouter, RoundsTheInnerCornerThroughASimplifiedVertex) {
  const std::vector<Polyline> rings{lRing()};
  const TravelRouter route = visibilityRouter(rings);
  EXPECT_EQ(route({2, 2}, {2, 18}), (Polyline{{2, 2}, {2, 18}}));
  const std::optional<Polyline> path = route({5, 2}, {28, 15});
  ASSERT_TRUE(path);
  ASSERT_EQ(path->size(), 3u);
  EXPECT_EQ((*path)[1], (Point{10, 10}));
  // Outside the shape there is no path.
  EXPECT_FALSE(route({5, 2}, {28, 2}));
  EXPECT_FALSE(visibilityRouter({})({0, 0}, {5, 5}));
}

TEST(SkeletonRouter, TravelsAlongTheMiddleOfTheShape) {
  const std::vector<Polyline> rings{uRing()};
  const TravelRouter route = skeletonRouter(rings);
  const std::optional<Polyline> path = route({2, 2}, {18, 2});
  ASSERT_TRUE(path);
  EXPECT_EQ(path->front(), (Point{2, 2}));
  EXPECT_EQ(path->back(), (Point{18, 2}));
  expectInside(*path, rings, "u");
  // Down one arm, across the bottom, up the other: about 2 × 26 + 16.
  EXPECT_GT(routeLength(*path), 60);
  EXPECT_LT(routeLength(*path), 80);
  // The same query again comes from the memo with the same answer.
  EXPECT_EQ(route({2, 2}, {18, 2}), path);
  // A point outside every part of the shape does not attach.
  EXPECT_FALSE(route({2, 2}, {10, 10}));
}

TEST(SkeletonRouter, DegenerateShapesGiveARouterThatFindsNothing) {
  const std::vector<std::vector<Polyline>> shapes{
      {},
      {{{0, 0}, {10, 0}}},
      {{{0, 0}, {10, 0}, {20, 0}}},
      {{{0, 0}, {NAN, 0}, {5, 5}}},
      {{{0, 0}, {1e300, 0}, {0, 1e300}}},
  };
  for (const auto& rings : shapes) {
    EXPECT_FALSE(skeletonRouter(rings)({0, 0}, {1, 1}));
  }
  // A bow tie (self-crossing) still routes inside each lobe.
  const std::vector<Polyline> bowTie{{{0, 0}, {20, 20}, {20, 0}, {0, 20}}};
  const std::optional<Polyline> lobe = skeletonRouter(bowTie)({1, 5}, {1, 15});
  if (lobe) expectInside(*lobe, bowTie, "bow tie");
}

TEST(InsideRouter, StraightWhenInsideElseTheShorterDetour) {
  const std::vector<Polyline> rings{uRing()};
  const TravelRouter route = insideRouter(rings);
  EXPECT_EQ(route({2, 2}, {2, 20}), (Polyline{{2, 2}, {2, 20}}));
  const std::optional<Polyline> around = route({2, 2}, {18, 2});
  ASSERT_TRUE(around);
  expectInside(*around, rings, "u");
  // The vertex path hugs the inner corners: shorter than the skeleton's.
  EXPECT_LT(routeLength(*around), 2 * 24 + 14);
  EXPECT_FALSE(route({2, 2}, {10, 10}));
}

TEST(InnerTravelRouter, UsesTheSkeletonAndCoverRegions) {
  const std::vector<Polyline> rings{uRing()};
  const TravelRouter inner = innerTravelRouter(rings);
  const std::optional<Polyline> path = inner({2, 2}, {18, 2});
  ASSERT_TRUE(path);
  expectInside(*path, rings, "inner");
  // A region covered later bridges the U's mouth: travel may cross there.
  const std::vector<RingPolygon> cover{{rectangleRing(-1, -1, 21, 6)}};
  const std::optional<Polyline> covered = innerTravelRouter(rings, cover)({2, 2}, {18, 2});
  ASSERT_TRUE(covered);
  EXPECT_LT(routeLength(*covered), 20);
}

TEST(CoverRouter, StaysInsideThePolygons) {
  const std::vector<RingPolygon> polygons{{rectangleRing(0, 0, 10, 10)},
                                          {rectangleRing(9, 0, 30, 4)}};
  const TravelRouter route = coverRouter(polygons);
  EXPECT_EQ(route({1, 1}, {25, 2}), (Polyline{{1, 1}, {25, 2}}));
  // Round a corner of one polygon: snapped in, routed along its skeleton.
  const std::vector<RingPolygon> l{{lRing()}};
  const std::optional<Polyline> path = coverRouter(l)({5, 2}, {28, 15});
  ASSERT_TRUE(path);
  EXPECT_EQ(path->front(), (Point{5, 2}));
  EXPECT_EQ(path->back(), (Point{28, 15}));
  EXPECT_FALSE(coverRouter({})({0, 0}, {1, 1}));
  EXPECT_FALSE(coverRouter({{{{0, 0}, {1, 1}}}})({0, 0}, {1, 1}));
  EXPECT_FALSE(route({1, 1}, {NAN, 2}));
}

}  // namespace
}  // namespace tsr::geometry
