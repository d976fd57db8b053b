/*
 * Checks the conversions between paths, ring lists and regions, along with region area and ring
 * intersection. The shapes are small enough to work out their areas by hand. In the region
 * literals the first ring of a polygon is its outline, a later one is a hole, and the first point
 * is repeated at the end; the ring lists that come back leave that repeat out.
 */
#include "geometry/region.h"

#include <gtest/gtest.h>

#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::rectangleRing;

TEST(PathRegion, EvenOddOfAllPolylines) {
  // A square, a hole inside it and an open three-point line read as closed.
  Path path = ringsPath({rectangleRing(0, 0, 10, 10), rectangleRing(2, 2, 4, 4)});
  path.subpaths.push_back(polylinePath({{20, 0}, {30, 0}, {30, 10}}).subpaths[0]);
  path.subpaths.push_back(polylinePath({{40, 0}, {50, 0}}).subpaths[0]);  // two points: no ring
  const Result<Region> region = pathRegion(path);
  ASSERT_FALSE(region.isError());
  // The hole stays inside the square's polygon, so two polygons remain: the holed square and the
  // triangle.
  EXPECT_EQ(region.value().size(), 2u);
  EXPECT_NEAR(regionArea(region.value()), 100 - 4 + 50, 1e-9);
  EXPECT_TRUE(pathRegion(Path{}).value().empty());
  EXPECT_TRUE(pathRegion(PathRef{}).value().empty());
}

TEST(RegionRings, CleansAndDropsSmallRings) {
  // The first ring loses its closing point and the point 1e-8 from its neighbour, which leaves
  // four corners. The third runs out and back and encloses nothing.
  const Region region = {
      {{{0, 0}, {10, 0}, {10, 0.00000001}, {10, 10}, {0, 10}, {0, 0}}},
      {{{20, 20}, {20.2, 20}, {20.2, 20.2}, {20, 20.2}, {20, 20}}},  // 0.04 mm²
      {{{30, 30}, {31, 31}, {30, 30}}},
  };
  const std::vector<Polyline> rings = regionRings(region);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0], (Polyline{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

TEST(RegionToPath, AreaFloorAndCornerAnchors) {
  const Region small = {{{{0, 0}, {0.2, 0}, {0.2, 0.2}, {0, 0.2}, {0, 0}}}};
  // The area is 0.2 × 0.2 = 0.04, which is under the default floor but over the 0.01 passed next.
  EXPECT_FALSE(regionToPath(small));
  EXPECT_TRUE(regionToPath(small, {.minAreaMm2 = 0.01}));
  const Region square = {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}};
  const std::optional<Path> path = regionToPath(square);
  ASSERT_TRUE(path);
  ASSERT_EQ(path->subpaths.size(), 1u);
  EXPECT_TRUE(path->subpaths[0].closed);
  ASSERT_EQ(path->subpaths[0].anchors.size(), 4u);
  for (const Anchor& anchor : path->subpaths[0].anchors) EXPECT_FALSE(anchor.hIn || anchor.hOut);
  EXPECT_FALSE(regionToPath({}));
}

TEST(RegionArea, HolesSubtractAndNeverBelowZero) {
  const Region holed = {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                         {{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}}}};
  EXPECT_DOUBLE_EQ(regionArea(holed), 96);
  // The outline covers 0.5 and the hole 12.5, so plain subtraction would give -12.
  const Region odd = {{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {{0, 0}, {5, 0}, {5, 5}, {0, 0}}}};
  EXPECT_EQ(regionArea(odd), 0);
}

TEST(IntersectRings, OverlapEmptyAndFailure) {
  const auto both = intersectRings({rectangleRing(0, 0, 10, 10)}, {rectangleRing(5, 5, 15, 15)});
  ASSERT_TRUE(both);
  ASSERT_EQ(both->size(), 1u);
  EXPECT_NEAR(std::abs(ringArea((*both)[0])), 25, 1e-9);
  EXPECT_FALSE(intersectRings({}, {rectangleRing(0, 0, 1, 1)}));
  EXPECT_FALSE(intersectRings({rectangleRing(0, 0, 1, 1)}, {rectangleRing(5, 5, 6, 6)}));
  // These rings do share the unit square, so the empty result reports a failure with the 1e7
  // coordinate and not a missing overlap.
  EXPECT_FALSE(intersectRings({rectangleRing(0, 0, 1e7, 1)}, {rectangleRing(0, 0, 1, 1)}));
}

}  // namespace
}  // namespace tsr::geometry
