#include "fill/run_thinning.h"

#include <gtest/gtest.h>

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

TEST(ThinUnderlayRun, DropsCrowdedPointsNearTheChordUnlessPinned) {
  const ChordInside always = [](Point, Point) { return true; };
  const Polyline run = {{0, 0}, {0.5, 0.1}, {1, 0}, {5, 0}};
  EXPECT_EQ(thinUnderlayRun(run, always, 4), (Polyline{{0, 0}, {1, 0}, {5, 0}}));
  const std::vector<bool> pinned = {false, true, false, false};
  EXPECT_EQ(thinUnderlayRun(run, always, 4, &pinned), run);
  const ChordInside never = [](Point, Point) { return false; };
  EXPECT_EQ(thinUnderlayRun(run, never, 4), run);
  // Off the chord by more than 0.4 mm: kept.
  const Polyline bent = {{0, 0}, {0.5, 0.5}, {1, 0}, {5, 0}};
  EXPECT_EQ(thinUnderlayRun(bent, always, 4), bent);
  // A pile of points on one spot ends in bounded time and keeps both ends.
  Polyline pile(100000, Point{3, 3});
  pile.front() = {0, 0};
  pile.back() = {4, 4};
  const Polyline thinned = thinUnderlayRun(pile, always, 4);
  EXPECT_EQ(thinned.front(), (Point{0, 0}));
  EXPECT_EQ(thinned.back(), (Point{4, 4}));
  EXPECT_LT(thinned.size(), pile.size() / 64);
}

TEST(ThinUnderlayRun, APointAtTheThinningDistanceStays) {
  // With L = 4 points nearer than 1.2 mm to the last kept one crowd it.
  // Rows laid 0.4 mm apart from 0.2 sit at 2.6000000000000005 and
  // 3.8000000000000003: three rows apart, they measure a rounding error
  // short of 1.2 mm. They are 1.2 mm apart, and the point stays.
  const ChordInside always = [](Point, Point) { return true; };
  const Polyline rowSteps = {{1, 2.6000000000000005}, {1, 3.8000000000000003}, {1, 5}, {1, 5.5}};
  EXPECT_EQ(thinUnderlayRun(rowSteps, always, 4), rowSteps);
  const Polyline nearer = {{1, 2.61}, {1, 3.8}, {1, 5}, {1, 5.5}};
  EXPECT_EQ(thinUnderlayRun(nearer, always, 4), (Polyline{{1, 2.61}, {1, 5}, {1, 5.5}}));
}

}  // namespace
}  // namespace tsr::fill
