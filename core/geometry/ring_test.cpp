#include "geometry/ring.h"

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

const Polyline kSquare = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};  // +x towards +y
const Polyline kHole = {{1, 1}, {1, 3}, {3, 3}, {3, 1}};

TEST(RingArea, SignFollowsTheTurningDirection) {
  EXPECT_EQ(ringArea(kSquare), 16);
  EXPECT_EQ(ringArea(kHole), -4);
  EXPECT_EQ(ringArea({{0, 0}, {3, 0}, {0, 4}}), 6);
  EXPECT_EQ(ringArea({}), 0);
  EXPECT_EQ(ringArea({{2, 5}, {7, 1}}), 0) << "two points enclose nothing";
}

TEST(PointInRing, CountsCrossingsEvenOdd) {
  struct Case {
    const char* name;
    Point p;
    bool inside;
  };
  const Case cases[] = {
      {"centre", {2, 2}, true},
      {"outside to the right", {5, 2}, false},
      {"outside to the left", {-1, 2}, false},
      {"above", {2, -1}, false},
      // The ray from (-1, 0) runs along the edge y = 0; half-open vertex
      // rules keep it from counting that edge's ends twice.
      {"level with a horizontal edge", {-1, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pointInRing(c.p, kSquare), c.inside) << c.name;
  }

  // Rays level with the diamond's side vertices pass through a vertex.
  const Polyline diamond = {{2, 0}, {4, 2}, {2, 4}, {0, 2}};
  EXPECT_FALSE(pointInRing({-1, 2}, diamond));
  EXPECT_TRUE(pointInRing({1, 2}, diamond));
  EXPECT_TRUE(pointInRing({3, 2}, diamond));
  EXPECT_FALSE(pointInRing({5, 2}, diamond));
  EXPECT_FALSE(pointInRing({0, 0}, {}));

  // A self-crossing bow tie: both lobes are inside, the wedges between
  // them outside.
  const Polyline bowTie = {{0, 0}, {4, 4}, {4, 0}, {0, 4}};
  EXPECT_TRUE(pointInRing({3.5, 2}, bowTie));
  EXPECT_TRUE(pointInRing({0.5, 2}, bowTie));
  EXPECT_FALSE(pointInRing({2, 0.5}, bowTie));
}

TEST(PointInRings, HoleCutsOutOfTheOuterRing) {
  const std::vector<Polyline> rings = {kSquare, kHole};
  EXPECT_TRUE(pointInRings({0.5, 0.5}, rings));
  EXPECT_FALSE(pointInRings({2, 2}, rings)) << "inside both: even";
  EXPECT_FALSE(pointInRings({9, 9}, rings));
  EXPECT_FALSE(pointInRings({2, 2}, {}));
}

}  // namespace
}  // namespace tsr::geometry
