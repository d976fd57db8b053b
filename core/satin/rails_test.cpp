/*
 * Checks how rails are found in closed rings and open lines, and how stitches and middle lines are
 * laid between them. Shapes are discs and straight lines, so that expected counts and positions
 * can be worked out by hand from lengths and radii. Tests of the search build a path and look at
 * the optional result; most tests of the stitching hand the rails over directly. They rely on one
 * rule of a run: even indexes lie on the outer rail or rail a, odd ones on the inner rail or rail
 * b.
 */
#include "satin/rails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fill/internal/test_rings.h"
#include "geometry/polyline.h"
#include "satin/internal/test_shapes.h"

namespace tsr::satin {
namespace {

using fill::testing::disc;
using fill::testing::rect;
using geometry::Path;
using geometry::Point;
using geometry::Polyline;
using testing::openLines;
using testing::ringsShape;

// Works on its own copy, so the caller's ring keeps its direction; the start point moves too, as
// the old last point comes first.
Polyline reversed(Polyline ring) {
  std::reverse(ring.begin(), ring.end());
  return ring;
}

struct PairCase {
  std::string name;
  std::vector<Polyline> rings;
  int pairs;  // -1: none
};

TEST(RailPairs, NestedRingsPairUpOrNotAtAll) {
  const std::vector<PairCase> cases = {
      {"an O", {disc({0, 0}, 10), disc({0, 0}, 6)}, 1},
      {"an O drawn with its hole turning the other way", {disc({0, 0}, 10), reversed(disc({0, 0}, 6))}, 1},
      // 1 mm² beside the hole is too small to count as a second hole.
      {"an O with a tiny second hole beside the hole", {disc({0, 0}, 10), disc({0, 0}, 6), rect(7, -0.5, 8, 0.5)}, 1},
      {"an O in the hole of an O", {disc({0, 0}, 20), disc({0, 0}, 16), disc({0, 0}, 10), disc({0, 0}, 6)}, 2},
      {"two Os side by side", {disc({0, 0}, 10), disc({0, 0}, 6), disc({30, 0}, 10), disc({30, 0}, 6)}, 2},
      // The dot inside the hole has no hole of its own to pair with.
      {"a dot in the hole of an O", {disc({0, 0}, 10), disc({0, 0}, 6), disc({0, 0}, 3)}, -1},
      {"two holes", {rect(0, 0, 20, 40), rect(4, 4, 16, 16), rect(4, 24, 16, 36)}, -1},
      // Significant by area, but its perimeter is under a quarter of the outer one.
      {"a small hole in a large disc", {disc({0, 0}, 20), disc({0, 0}, 2)}, -1},
      {"a tiny hole holding a ring", {disc({0, 0}, 10), disc({0, 0}, 6), rect(7, -0.5, 8, 0.5), rect(7.2, -0.3, 7.8, 0.3)}, -1},
      {"one ring", {disc({0, 0}, 10)}, -1},
      {"two rings apart", {disc({0, 0}, 10), disc({30, 0}, 10)}, -1},
  };
  // A refusal has to be an empty optional, not an empty list, so those cases test the optional
  // itself and skip the count.
  for (const PairCase& c : cases) {
    const auto pairs = railPairs(ringsShape(c.rings));
    if (c.pairs < 0) {
      EXPECT_FALSE(pairs) << c.name;
      continue;
    }
    ASSERT_TRUE(pairs) << c.name;
    EXPECT_EQ(static_cast<int>(pairs->size()), c.pairs) << c.name;
  }
}

TEST(RailPairs, AnOpenSubpathOrADegenerateRingGivesNone) {
  Path withOpen = ringsShape({disc({0, 0}, 10), disc({0, 0}, 6)});
  withOpen.subpaths[1].closed = false;
  EXPECT_FALSE(railPairs(withOpen));
  Path withPoint = ringsShape({disc({0, 0}, 10), disc({0, 0}, 6)});
  withPoint.subpaths[1].anchors.resize(1);
  EXPECT_FALSE(railPairs(withPoint));
  Path withNaN = ringsShape({disc({0, 0}, 10), disc({0, 0}, 6)});
  for (geometry::Anchor& anchor : withNaN.subpaths[1].anchors) anchor.p.x = NAN;
  EXPECT_FALSE(railPairs(withNaN));
}

TEST(RailPairs, GivesTheOuterRingFirstAndAnswersAgainFromItsCache) {
  // The small ring is drawn first, so the order in the result must come from the geometry and not
  // from the order of the subpaths.
  const Path o = ringsShape({disc({0, 0}, 6), disc({0, 0}, 10)});
  const auto first = railPairs(o);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_NEAR(geometry::distance((*first)[0].outer.front(), {0, 0}), 10, 1e-9);
  EXPECT_NEAR(geometry::distance((*first)[0].inner.front(), {0, 0}), 6, 1e-9);
  const auto again = railPairs(o);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)[0].outer, (*first)[0].outer);
  EXPECT_EQ((*again)[0].inner, (*first)[0].inner);
}

TEST(RailPairs, RingsOfAHundredThousandPointsStillPair) {
  // Comparing each point of one ring with each of the other would take 10,000,000,000 distances
  // here, so the search for pairs has to manage with far fewer.
  const std::vector<Polyline> o = {disc({0, 0}, 30, 100000), disc({0, 0}, 25, 100000)};
  const auto pairs = railPairs(ringsShape(o));
  ASSERT_TRUE(pairs);
  ASSERT_EQ(pairs->size(), 1u);
  const RailResult result = railsSatin((*pairs)[0], 0.1);
  EXPECT_EQ(result.run.size(), 1729u);  // (188.5 + 157.1) / 2 / 0.1 steps
  EXPECT_NEAR(result.maxWidthMm, 5, 1e-3);
}

TEST(RailsSatin, ZigzagsBetweenTheRingsAndClosesOnItsStart) {
  // An inner ring followed against the outer one would put some rungs across the whole O, up to 10
  // + 6 = 16 mm long; both drawn directions must give the same 4 mm band.
  for (const Polyline& inner : {disc({0, 0}, 6), reversed(disc({0, 0}, 6))}) {
    const RailResult result = railsSatin({disc({0, 0}, 10), inner}, 0.4);
    // (62.8 + 37.7) / 2 / 0.4 rounds to 126 steps, 127 rungs.
    ASSERT_EQ(result.run.size(), 127u);
    EXPECT_EQ(result.run.front(), result.run.back());
    for (std::size_t k = 0; k < result.run.size(); ++k) {
      EXPECT_NEAR(geometry::distance(result.run[k], {0, 0}), k % 2 == 0 ? 10 : 6, 0.01) << k;
    }
    // The stitches cross the band rather than slide along it.
    for (std::size_t k = 1; k < result.run.size(); ++k) {
      // One step is 1/126 of a turn, which lengthens the 4 mm crossing to about 4.02 mm.
      EXPECT_LT(geometry::distance(result.run[k - 1], result.run[k]), 4.1) << k;
    }
    EXPECT_NEAR(result.maxWidthMm, 4, 0.01);
    EXPECT_NEAR(result.minWidthMm, 4, 0.01);
  }
}

TEST(RailsSatin, PenetrationsOnACrowdedRailMoveInAndStagger) {
  // At 0.12 mm the inner rail gets a penetration every 0.18 mm, too close;
  // the outer one every 0.3 mm.
  const RailResult result = railsSatin({disc({0, 0}, 10), disc({0, 0}, 6)}, 0.12);
  int moved = 0;
  int movedFar = 0;
  // Odd indexes are the inner rail. About 419 steps at this spacing leave some 210 of them, so the
  // counts below ask for roughly half to have moved and a quarter to have moved far.
  for (std::size_t k = 1; k < result.run.size(); k += 2) {
    const double r = geometry::distance(result.run[k], {0, 0});
    EXPECT_GE(r, 6 - 0.01);
    EXPECT_LE(r, 7 + 0.01) << "at most a quarter of the 4 mm rung";
    moved += r > 6.05;
    movedFar += r > 6.5;
  }
  EXPECT_GT(moved, 100);
  EXPECT_GT(movedFar, 50) << "every second shift goes 0.4 mm further";
  // The outer rail, 0.25 mm apart at this spacing, is left alone.
  for (std::size_t k = 0; k < result.run.size(); k += 2) {
    EXPECT_NEAR(geometry::distance(result.run[k], {0, 0}), 10, 0.01);
  }
}

TEST(RailsMiddleLine, RunsHalfwayRoundTheBand) {
  const Polyline middle = railsMiddleLine({disc({0, 0}, 10), disc({0, 0}, 6)});
  EXPECT_EQ(middle.size(), 31u);  // round(62.8 / 2)
  for (Point p : middle) EXPECT_NEAR(geometry::distance(p, {0, 0}), 8, 0.02);
  // By length alone this ring would get round(6.3 / 2) = 3 points; the 8 show the lower bound on
  // the count.
  EXPECT_EQ(railsMiddleLine({disc({0, 0}, 1), disc({0, 0}, 0.5)}).size(), 8u);
}

struct OpenPairCase {
  std::string name;
  std::vector<Polyline> lines;
  bool pair;
  std::size_t rungs = 0;
};

TEST(OpenRailPair, TwoSidesMakeABandAndLinesAcrossThemRungs) {
  const Polyline top{{0, 0}, {30, 0}};
  const Polyline bottom{{0, 3}, {30, 3}};
  // Behind the refusals: 7 mm is 0.23 of 30 mm, and sides 4.5 mm apart and 5 mm long give 0.9. A
  // gap of 20 mm is just 0.67 of the 30 mm sides, so that case covers a separate limit. Parallel
  // sides of equal length need no pins, as cross-section and share of length agree.
  const std::vector<OpenPairCase> cases = {
      {"two parallel lines", {top, bottom}, true},
      {"the second drawn the other way", {top, reversed(bottom)}, true},
      {"with a rung across", {top, bottom, {{10, -0.2}, {11, 3.1}}}, true, 1},
      {"with a rung drawn upwards", {top, bottom, {{20, 3}, {19, 0}}}, true, 1},
      {"with a line beside the band", {top, bottom, {{10, 10}, {12, 14}}}, true, 0},
      {"20 mm apart", {top, {{0, 20}, {30, 20}}}, false},
      {"the second under a quarter of the first", {top, {{0, 3}, {7, 3}}}, false},
      {"wider than 0.8 of the shorter", {{{0, 0}, {5, 0}}, {{0, 4.5}, {5, 4.5}}}, false},
      {"one line", {top}, false},
      {"the second under 1 mm", {top, {{0, 0.5}, {0.8, 0.5}}}, false},
  };
  for (const OpenPairCase& c : cases) {
    const std::optional<RungPair> pair = openRailPair(openLines(c.lines));
    ASSERT_EQ(pair.has_value(), c.pair) << c.name;
    if (!pair) continue;
    EXPECT_EQ(pair->a.front(), (Point{0, 0})) << c.name;
    // Holds for the reversed line as well, because rail b is turned to run the same way as rail a.
    EXPECT_EQ(pair->b.front(), (Point{0, 3})) << c.name;
    EXPECT_EQ(pair->rungs.size(), c.rungs) << c.name;
  }
  // The rung is drawn from rail b to rail a, yet ta must come from its end at x = 19 on a and tb
  // from the one at x = 20 on b.
  const auto pinned = openRailPair(openLines({top, bottom, {{20, 3}, {19, 0}}}));
  ASSERT_TRUE(pinned);
  EXPECT_NEAR(pinned->rungs[0].ta, 19.0 / 30, 1e-9);
  EXPECT_NEAR(pinned->rungs[0].tb, 20.0 / 30, 1e-9);
}

TEST(RungSatin, StepsAlongTheLongerRailAtTheSpacing) {
  // Rail b twice as long: its penetrations, not a's, set the pace.
  const RungPair pair{{{0, 0}, {32, 0}}, {{-16, 3}, {48, 3}}, {}};
  // Rail b is 64 mm long, so 64 / 0.5 = 128 steps give 129 points and its penetrations, two steps
  // apart, lie 1 mm from each other. Pacing by the mean length of 48 mm would take 96 steps and
  // spread them to 1.33 mm.
  const RailResult result = rungSatin(pair, 0.5);
  ASSERT_EQ(result.run.size(), 129u);
  EXPECT_EQ(result.run.front(), (Point{0, 0}));
  for (std::size_t k = 0; k < result.run.size(); ++k) EXPECT_DOUBLE_EQ(result.run[k].y, k % 2 == 0 ? 0 : 3) << k;
  for (std::size_t k = 2; k < result.run.size(); ++k) {
    EXPECT_LE(geometry::distance(result.run[k - 2], result.run[k]), 2 * 0.5 + 1e-9) << k;
  }
  EXPECT_EQ(result.run.back(), (Point{32, 0}));
}

TEST(RungSatin, ARungPinsWhereTheRailsMeet) {
  // Half way along a meets a quarter of the way along b.
  const RungPair pair{{{0, 0}, {40, 0}}, {{0, 3}, {40, 3}}, {{0.5, 0.25}}};
  // The spacing is chosen so that a penetration falls exactly on the pin: 20 / 0.3125 = 64 steps,
  // an even index and so on rail a. The neighbours on b are one step off, at most 0.3125 mm from x
  // = 10, within the 0.45 allowed.
  const RailResult result = rungSatin(pair, 0.3125);
  bool sawPin = false;
  for (std::size_t k = 1; k < result.run.size(); ++k) {
    // Of two neighbouring points, the one with the even index is on rail a, whichever way the
    // stitch runs.
    const Point a = result.run[k % 2 == 0 ? k : k - 1];
    const Point b = result.run[k % 2 == 0 ? k - 1 : k];
    if (std::abs(a.x - 20) < 1e-9) {
      sawPin = true;
      EXPECT_NEAR(b.x, 10, 0.45);
    }
  }
  // Without this the test would pass even if no penetration came near the pin.
  EXPECT_TRUE(sawPin);
  EXPECT_EQ(result.run.back().x, 40);
}

TEST(RungSatin, DegenerateRailsGiveNothingOrStopInBoundedSteps) {
  EXPECT_TRUE(rungSatin({{{1, 1}, {1, 1}}, {{2, 2}}, {}}, 0.4).run.empty());
  EXPECT_TRUE(rungSatin({{}, {{0, 0}, {1, 0}}, {}}, 0.4).run.empty());
  // 10 m rails at 0.1 mm would take 100,000 steps: each step advances a
  // ten-thousandth at least, and the last penetration still ends a rail.
  const RungPair longRails{{{0, 0}, {10000, 0}}, {{0, 3}, {10000, 3}}, {}};
  const RailResult result = rungSatin(longRails, 0.1);
  EXPECT_GE(result.run.size(), 9999u);
  EXPECT_LE(result.run.size(), 10002u);
  // Both rails end at x = 10000, so this holds whichever rail takes the last penetration.
  EXPECT_EQ(result.run.back().x, 10000);
  const RungPair nan{{{0, 0}, {NAN, 0}}, {{0, 3}, {10, 3}}, {}};
  EXPECT_TRUE(rungSatin(nan, 0.4).run.empty());
}

struct DegenerateRailsCase {
  std::string name;
  std::vector<Polyline> lines;
  bool pair;
};

TEST(OpenRailPair, DegenerateRailsGiveNoneOrABoundedZigzag) {
  Polyline jagged;
  // Each point jumps 3 mm across while moving 0.001 mm along, so this rail is about 300,000 mm
  // long over a span of 100 mm. The straight line beside it is far under a quarter of that length.
  for (int i = 0; i < 100000; ++i) jagged.push_back({i * 0.001, (i % 2) * 3.0});
  const std::vector<DegenerateRailsCase> cases = {
      {"rails of one point", {{{0, 0}}, {{0, 3}}}, false},
      {"rails of zero length", {{{0, 0}, {0, 0}}, {{0, 3}, {0, 3}}}, false},
      // Drawn as a Z, its ends still face the other rail: a band.
      {"a rail crossing itself", {{{0, 0}, {30, 3}, {30, 0}, {0, 3}}, {{0, 5}, {30, 5}}}, true},
      {"a jagged rail of 100,000 points", {jagged, {{0, 5}, {100, 5}}}, false},
  };
  for (const DegenerateRailsCase& c : cases) {
    const std::optional<RungPair> pair = openRailPair(openLines(c.lines));
    ASSERT_EQ(pair.has_value(), c.pair) << c.name;
    if (!pair) continue;
    const RailResult result = rungSatin(*pair, 0.4);
    EXPECT_GT(result.run.size(), 2u) << c.name;
    // With a least advance of a ten-thousandth per step a run has about 10,000 points at most, so
    // this bound leaves ample room.
    EXPECT_LE(result.run.size(), 20000u) << c.name;
  }
}

TEST(RungMiddleLine, TakesMidpointsAtTheStep) {
  const RungPair pair{{{0, 0}, {30, 0}}, {{0, 3}, {30, 3}}, {}};
  const Polyline middle = rungMiddleLine(pair);
  ASSERT_EQ(middle.size(), 16u);
  for (std::size_t k = 0; k < middle.size(); ++k) EXPECT_NEAR(middle[k].x, 2.0 * k, 1e-9);
  for (Point p : middle) EXPECT_DOUBLE_EQ(p.y, 1.5);
  // The step of 0.1 is raised to 0.5: 30 / 0.5 = 60 steps and 61 points, where 0.1 would give 301.
  EXPECT_EQ(rungMiddleLine(pair, 0.1).size(), 61u) << "the step is at least 0.5 mm";
}

}  // namespace
}  // namespace tsr::satin
