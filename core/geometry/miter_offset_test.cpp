/*
 * Checks ring cleaning, hole detection, grouping and mitred offsets on rectangles whose resulting
 * areas can be worked out by hand. Moving every side of a rectangle by d changes each dimension by
 * 2d, and most expected numbers follow from that. Areas are compared by absolute value where
 * direction is not the point, and separate cases cover the inputs that must yield no ring.
 */
#include "geometry/miter_offset.h"

#include <gtest/gtest.h>

#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::rectangleRing;

TEST(CleanRing, MergesAndDropsTrailingRepeats) {
  EXPECT_EQ(cleanRing({{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 0}}),
            (Polyline{{0, 0}, {1, 0}, {1, 1}}));
  // One point always survives, even when all points coincide.
  EXPECT_EQ(cleanRing({{2, 2}, {2, 2}}), (Polyline{{2, 2}}));
  EXPECT_TRUE(cleanRing({}).empty());
}

TEST(RingHoleFlags, NestingByParity) {
  const std::vector<Polyline> rings = {rectangleRing(0, 0, 10, 10), rectangleRing(2, 2, 8, 8),
                                       rectangleRing(4, 4, 6, 6), rectangleRing(20, 0, 30, 10), {}};
  // The third ring lies inside two others, an even number, so it is an island and not a hole.
  EXPECT_EQ(ringHoleFlags(rings), (std::vector<bool>{false, true, false, false, false}));
  const auto polygons = groupRingsIntoPolygons(rings, ringHoleFlags(rings));
  ASSERT_EQ(polygons.size(), 4u);  // the empty ring starts one too
  // The outer square and its hole; the island at index 1 stands alone.
  EXPECT_EQ(polygons[0].size(), 2u);
  EXPECT_EQ(polygons[1].size(), 1u);
  // A hole inside no outer ring is dropped; only holes: one polygon of all.
  EXPECT_EQ(groupRingsIntoPolygons({rectangleRing(0, 0, 1, 1), rectangleRing(5, 5, 6, 6)},
                                   {false, true})[0].size(), 1u);
  EXPECT_EQ(groupRingsIntoPolygons({rectangleRing(0, 0, 1, 1)}, {true}).size(), 1u);
  EXPECT_TRUE(groupRingsIntoPolygons({}, {}).empty());
}

TEST(MiterOffsetRing, GrowsAndShrinksWhateverTheOrientation) {
  for (bool reversed : {false, true}) {
    Polyline square = rectangleRing(0, 0, 10, 10);
    if (reversed) std::reverse(square.begin(), square.end());
    const auto grown = miterOffsetRing(square, 1);
    ASSERT_TRUE(grown);
    // 10 + 2 × 1 = 12 and 12² = 144; shrinking by 1 gives 8² = 64.
    EXPECT_NEAR(std::abs(ringArea(*grown)), 144, 1e-9);
    const auto shrunk = miterOffsetRing(square, -1);
    ASSERT_TRUE(shrunk);
    EXPECT_NEAR(std::abs(ringArea(*shrunk)), 64, 1e-9);
    // The offset ring keeps the direction of its input.
    EXPECT_EQ(ringArea(*shrunk) > 0, ringArea(square) > 0);
  }
}

TEST(MiterOffsetRing, Rejections) {
  EXPECT_FALSE(miterOffsetRing(rectangleRing(0, 0, 10, 2), -1));  // −2d ≥ the narrow side
  // Just above the limit: an 8 × 0.1 strip remains.
  EXPECT_TRUE(miterOffsetRing(rectangleRing(0, 0, 10, 2.1), -1));
  EXPECT_FALSE(miterOffsetRing({{0, 0}, {1, 0}, {2, 0}}, 1));  // no area
  EXPECT_FALSE(miterOffsetRing({{0, 0}, {1, 0}}, 1));
  EXPECT_EQ(miterOffsetRing(rectangleRing(0, 0, 1, 1), 0), rectangleRing(0, 0, 1, 1));
  // NaN passes the test for zero and is stopped by the finiteness check.
  EXPECT_FALSE(miterOffsetRing(rectangleRing(0, 0, 1, 1), NAN));
  // A spike's mitre is limited to four times the distance.
  const auto spike = miterOffsetRing({{0, 0}, {10, 0}, {0, 0.5}}, 0.1);
  // The tip at (10, 0) has an angle of about 0.05 radians, so its full mitre would be around 4 mm;
  // the limit holds it to 0.4.
  ASSERT_TRUE(spike);
  for (std::size_t i = 0; i < 3; ++i) {
    const Polyline original = {{0, 0}, {10, 0}, {0, 0.5}};
    EXPECT_LE(distance((*spike)[i], original[i]), 0.4 + 1e-9);
  }
}

TEST(OffsetRings, ShrinkingGrowsHolesAndClips) {
  const std::vector<Polyline> rings = {rectangleRing(0, 0, 10, 10), rectangleRing(4, 4, 6, 6)};
  const std::vector<bool> holes = {false, true};
  const auto inset = offsetRings(rings, holes, -1);
  ASSERT_EQ(inset.size(), 2u);
  double outer = 0, hole = 0;
  for (const Polyline& ring : inset) {
    // Told apart by size, since the order of the clipped rings is not relied on: the outer is 8² =
    // 64 and the hole, grown from 2 to 4 wide, is 16.
    const double area = std::abs(ringArea(ring));
    (area > 20 ? outer : hole) = area;
  }
  EXPECT_NEAR(outer, 64, 1e-6);
  EXPECT_NEAR(hole, 16, 1e-6);
  // Growing moves holes inwards; a hole that vanishes is dropped.
  const auto grown = offsetRings(rings, holes, 1.5);
  // Moving the 2 mm hole inwards by 1.5 on each side would need 3 mm, so it is gone, while the
  // outer becomes 13² = 169.
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_NEAR(std::abs(ringArea(grown[0])), 169, 1e-6);
  EXPECT_EQ(offsetRings(rings, holes, 0), rings);
}

TEST(OffsetRings, HolesOfALostOuterRingGo) {
  // The thin outer ring vanishes when shrunk; its hole must not survive.
  const std::vector<Polyline> rings = {rectangleRing(0, 0, 10, 1.5), rectangleRing(2, 0.5, 3, 1),
                                       rectangleRing(20, 0, 30, 10)};
  const auto inset = offsetRings(rings, {false, true, false}, -1);
  // An inset of 1 needs more than 2 mm of width and the thin ring has 1.5. Its hole grows to 3 ×
  // 2.5 but lies in no remaining outer, so just the 8 × 8 square is left.
  ASSERT_EQ(inset.size(), 1u);
  EXPECT_NEAR(std::abs(ringArea(inset[0])), 64, 1e-6);
}

}  // namespace
}  // namespace tsr::geometry
