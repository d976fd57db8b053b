#include "fill/cover_thin.h"

#include <gtest/gtest.h>

#include "fill/internal/test_hooks.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"

namespace tsr {
namespace {

using fill_testing::rect;

bool insideAny(Point p, const std::vector<std::vector<Polyline>>& corridors) {
  for (const auto& rings : corridors) {
    if (pointInRings(p, rings) || fill_testing::ringsDistance(p, rings) < 1e-6) return true;
  }
  return false;
}

TEST(CorridorWalk, TurnsThroughOverlappingCorridorsAndKeepsInside) {
  // An L from two corridors: a horizontal band and a vertical one.
  const std::vector<std::vector<Polyline>> corridors{{rect(0, 0, 40, 6)}, {rect(34, 0, 40, 40)}};
  const CorridorWalk walk = corridorWalk(corridors, 90);
  const std::optional<Polyline> path = walk({2, 3}, {37, 38});
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->front(), (Point{2, 3}));
  EXPECT_EQ(path->back(), (Point{37, 38}));
  EXPECT_LE(path->size(), 5u);  // string-pulled into a few straight stretches
  for (Point p : resamplePolyline(*path, 0.2)) EXPECT_TRUE(insideAny(p, corridors)) << p.x << "," << p.y;
  EXPECT_LT(polylineLength(*path), 90);
  // In a straight band the path is the straight line.
  const std::optional<Polyline> straight = walk({2, 3}, {30, 3});
  ASSERT_TRUE(straight.has_value());
  EXPECT_EQ(straight->size(), 2u);
}

TEST(CorridorWalk, RefusesWhatCannotBeWalked) {
  // A U: the arms' ends are 24 mm apart, the way round about 36 mm
  // (inside the search window of 14 mm around the ends).
  const std::vector<std::vector<Polyline>> u{{rect(0, 0, 6, 16)}, {rect(0, 10, 30, 16)}, {rect(24, 0, 30, 16)}};
  struct Case {
    const char* name;
    std::vector<std::vector<Polyline>> corridors;
    double limit;
    Point a, b;
  };
  const std::vector<Case> cases{
      {"same point", u, 90, {3, 2}, {3, 2}},
      {"farther than the limit", u, 10, {3, 2}, {27, 2}},
      {"the way round exceeds the limit", u, 30, {3, 2}, {27, 2}},
      {"separate corridors", {{rect(0, 0, 10, 10)}, {rect(20, 0, 30, 10)}}, 90, {5, 5}, {25, 5}},
      {"end far outside", u, 90, {3, 2}, {15, 4}},
      {"no corridors", {}, 90, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(corridorWalk(c.corridors, c.limit)(c.a, c.b).has_value());
  }
  EXPECT_TRUE(corridorWalk(u, 90)({3, 2}, {27, 2}).has_value());
}

TEST(CorridorWalk, GuardedOutlineRefusesPathsRunningAlongIt) {
  // The corridor hugs the outline's top edge for 30 mm.
  const std::vector<std::vector<Polyline>> corridors{{rect(0, -1, 40, 1.2)}};
  const std::vector<Polyline> outline{rect(0, 0, 40, 20)};
  EXPECT_TRUE(corridorWalk(corridors, 90)({2, 0.1}, {35, 0.1}).has_value());
  EXPECT_FALSE(corridorWalk(corridors, 90, &outline)({2, 0.1}, {35, 0.1}).has_value());
  // A short stretch along it is fine.
  EXPECT_TRUE(corridorWalk(corridors, 90, &outline)({2, 0.1}, {10, 0.1}).has_value());
}

}  // namespace
}  // namespace tsr
