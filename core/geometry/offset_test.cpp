/*
 * Checks growing, shrinking, closing and splitting of flat shapes against areas worked out by
 * hand. Expected areas count a round corner or end as part of a 24-gon, and the margins absorb
 * what that polygon lacks of a true circle. Results that come back as paths are measured by
 * turning them into a region again, while regions are measured directly. Each operation is also
 * given input that leaves nothing to do, such as a zero distance or an empty shape.
 */
#include "geometry/offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/boolean.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::rectanglePath;
using testing::rectangleRing;

double pathArea(const Path& path) { return regionArea(pathRegion(path, 0.01).value()); }

TEST(OutsetRing, RoundCornersAtDistance) {
  // Both windings must give the same outward result, with a positive area whichever way the input
  // ran.
  for (bool reversed : {false, true}) {
    Polyline square = rectangleRing(0, 0, 4, 4);
    if (reversed) std::reverse(square.begin(), square.end());
    const Polyline outset = outsetRing(square, 1);
    // 2 points per edge and 5 inner arc points per right-angle corner.
    EXPECT_EQ(outset.size(), 4u * 2 + 4u * 5);
    const SegmentIndex index({square});
    // Arc points as well as edge points must lie at exactly the offset distance from the square.
    for (Point p : outset) EXPECT_NEAR(index.distance(p), 1, 1e-9);
    EXPECT_GT(ringArea(outset), 0);
  }
  // Repeated points do not turn into NaN.
  for (Point p : outsetRing({{0, 0}, {4, 0}, {4, 0}, {4, 4}}, 1)) EXPECT_TRUE(std::isfinite(p.x));
}

TEST(DiscPolygon, TwentyFourPointsFromPlusX) {
  const Polyline disc = discPolygon({1, 2}, 3);
  ASSERT_EQ(disc.size(), 24u);
  // Point 0 is the centre moved by the radius along x, 1 + 3 = 4. Points are 15 degrees apart, so
  // point 6 is at 90 degrees and y = 2 + 3 = 5.
  EXPECT_EQ(disc[0], (Point{4, 2}));
  EXPECT_NEAR(disc[6].y, 5, 1e-12);
}

TEST(StrokeRegion, LinesRingsAndNoWidth) {
  const auto line = strokeRegion({}, {{{0, 0}, {10, 0}}}, 1);
  ASSERT_TRUE(line);
  // A band 2 × 10 with a 24-gon disc at each end.
  const double disc = 24 * jsSin(2 * std::numbers::pi / 24) / 2;
  // A unit 24-gon has an area of about 3.106, so the line covers about 23.106.
  EXPECT_NEAR(pathArea(*line), 20 + disc, 1e-3);
  // A line of one point still leaves a mark, a whole disc.
  const auto dot = strokeRegion({}, {{{0, 0}}}, 1, UnionBalance::kBatched);
  ASSERT_TRUE(dot);
  EXPECT_NEAR(pathArea(*dot), disc, 1e-3);
  const auto ring = strokeRegion({rectangleRing(0, 0, 4, 4)}, {}, 1);
  ASSERT_TRUE(ring);
  // A ring is grown as a filled shape, not drawn as an outline: 16 inside, a band of 4 × 4 × 1
  // outside and four quarter discs. The arcs are polygons, about 0.036 short of pi, hence the
  // margin of 0.05.
  EXPECT_NEAR(pathArea(*ring), 16 + 16 + std::numbers::pi, 0.05);
  EXPECT_FALSE(strokeRegion({rectangleRing(0, 0, 4, 4)}, {}, 0));
  EXPECT_FALSE(strokeRegion({rectangleRing(0, 0, 4, 4)}, {}, -1));
  EXPECT_FALSE(strokeRegion({}, {}, 1));
  // A concave ring whose outset crosses itself.
  const Polyline notch = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 1}, {4, 10}, {0, 10}};
  const auto grown = strokeRegion({notch}, {}, 1);
  ASSERT_TRUE(grown);
  // The slot is 2 wide at the top, so growing both walls by 1 fills it and no hole remains.
  EXPECT_EQ(grown->subpaths.size(), 1u);
}

TEST(ErodeRegion, ShrinksBySquareDistance) {
  const Region square = pathRegion(*rectanglePath(0, 0, 10, 10)).value();
  const Region eroded = erodeRegion(square, 1);
  EXPECT_NEAR(regionArea(eroded), 64, 0.02);
  for (const Polyline& ring : regionRings(eroded)) {
    for (Point p : ring) {
      EXPECT_GE(p.x, 1 - 1e-4);
      EXPECT_LE(p.x, 9 + 1e-4);
    }
  }
  // A distance over half the width of 10 leaves nothing.
  EXPECT_TRUE(erodeRegion(square, 6).empty());
  // Distance 0 gives an empty region here, whereas closeRegion returns its input unchanged.
  EXPECT_TRUE(erodeRegion(square, 0).empty());
  EXPECT_TRUE(erodeRegion({}, 1).empty());
  const Region batched = erodeRegion(square, 1, UnionBalance::kBatched);
  EXPECT_NEAR(regionArea(batched), regionArea(eroded), 1e-6);
}

TEST(CloseRegion, BridgesANarrowGap) {
  const Result<Region> two = pathRegion(
      Path{{ringsPath({rectangleRing(0, 0, 10, 10)}).subpaths[0],
            ringsPath({rectangleRing(10.5, 0, 20, 10)}).subpaths[0]}});
  ASSERT_EQ(two.value().size(), 2u);
  const Result<Region> closed = closeRegion(two.value(), 1);
  ASSERT_FALSE(closed.isError());
  ASSERT_EQ(closed.value().size(), 1u);
  // The areas are 100 and 95, and the bridged gap adds 0.5 × 10 = 5.
  EXPECT_NEAR(regionArea(closed.value()), 200, 0.5);
  EXPECT_EQ(closeRegion(two.value(), 0).value(), two.value());
}

TEST(ErodePathCached, SharedPerDistanceAndKey) {
  const PathRef a = rectanglePath(0, 0, 10, 10);
  // An equal path in a record of its own must find the same cached result.
  const PathRef copy = rectanglePath(0, 0, 10, 10);
  const auto first = erodePathCached(a, 1);
  EXPECT_EQ(erodePathCached(copy, 1), first);
  EXPECT_NE(erodePathCached(a, 2), first);
  EXPECT_NEAR(regionArea(*first), 64, 0.02);
  EXPECT_TRUE(erodePathCached(rectanglePath(0, 0, 1e7, 1), 1)->empty());
}

TEST(CoveredPart, SplitsThePathUnderOthers) {
  const PathRef base = rectanglePath(0, 0, 10, 10);
  const PathRef cover = rectanglePath(5, -5, 20, 15);
  const auto parts = coveredPart(base, {cover}, 1);
  ASSERT_TRUE(parts);
  ASSERT_TRUE(parts->thin && parts->rest);
  // The cover shrunk by 1 starts at x = 6.
  EXPECT_NEAR(pathArea(*parts->thin), 40, 0.05);
  EXPECT_NEAR(pathArea(*parts->rest), 60, 0.05);
  EXPECT_FALSE(coveredPart(base, {}, 1));
  EXPECT_FALSE(coveredPart(base, {cover}, 0));
  EXPECT_FALSE(coveredPart(base, {cover}, std::vector<double>{}));
  // Shrunk by 0.1, the cover meets the base in 9.6 … 10 by 0.1 … 0.9, which is too little to split
  // off.
  EXPECT_FALSE(coveredPart(base, {rectanglePath(9.5, 0, 20, 1)}, 0.1));  // 0.32 mm²
  EXPECT_FALSE(coveredPart(std::make_shared<const Path>(), {cover}, 1));
}

}  // namespace
}  // namespace tsr::geometry
