/*
 * Runs the preparation steps on small made-up strokes and outlines whose results can be worked out
 * by hand. Most cases build lines directly and call one step, so a failure points at that step;
 * the outlined T instead goes through skeletonBranches from a path. Expected values are mainly
 * piece counts and end positions, with tolerances where sampling or the raster skeleton shifts a
 * point. Cases sharing a setup sit in tables with a trace name for each row.
 */
#include "satin/skeleton_lines.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "common/js_math.h"
#include "geometry/test_shapes.h"
#include "satin/internal/test_skeleton_lines.h"
#include "satin/skeleton_satin.h"

namespace tsr::satin {
namespace {

using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using geometry::ringsPath;

using geometry::testing::rectangleRing;
using testing::straightLine;

// An open polyline through the corners, its widths all one value.
SkeletonLine through(const Polyline& corners, double width) {
  // There must be one width per corner, since resampling reads both lists at the same index.
  // Resampling is needed here: three bare corners are fewer than the five points a line must have
  // to be split.
  SkeletonLine line{corners, std::vector<double>(corners.size(), width)};
  return resampleLine(line);
}

// An outlined T: a bar 28 mm long and the given stem.
Polyline tShape(double stem, double bar) {
  // The stem is centred on the bar at x = 14 and runs down to y = 40, so a stem of 4 spans x from
  // 12 to 16.
  const double c = 14, h = stem / 2;
  return {{0, 0}, {28, 0}, {28, bar}, {c + h, bar}, {c + h, 40}, {c - h, 40}, {c - h, bar}, {0, bar}};
}

TEST(SkeletonBranches, AnOutlinedTIsTheBarAndAStemStoppingAtItsEdge) {
  const PathRef path = std::make_shared<const Path>(ringsPath({tShape(4, 5)}));
  const SkeletonLinesRef lines = skeletonBranches(path);
  ASSERT_EQ(lines->size(), 2u);
  // Neither the order of the lines nor their direction is part of the contract, so the bar is
  // recognised by its larger extent in x and its ends are compared by min and max.
  const auto horizontal = [](const SkeletonLine& l) {
    return std::abs(l.points.front().y - l.points.back().y) < std::abs(l.points.front().x - l.points.back().x);
  };
  const SkeletonLine& bar = horizontal((*lines)[0]) ? (*lines)[0] : (*lines)[1];
  const SkeletonLine& stem = horizontal((*lines)[0]) ? (*lines)[1] : (*lines)[0];
  EXPECT_LT(std::min(bar.points.front().x, bar.points.back().x), 1);
  EXPECT_GT(std::max(bar.points.front().x, bar.points.back().x), 27);
  // The stem ends where the junction pulled it back: 0.6 mm inside the bar.
  const double top = std::min(stem.points.front().y, stem.points.back().y);
  EXPECT_NEAR(top, 5 - 0.6, 0.15);
  // Comparing the shared pointers demands the very same object, not just equal lines.
  EXPECT_EQ(skeletonBranches(path), lines) << "asked again, the same lines";
  EXPECT_EQ(skeletonBranches(*path).size(), 2u);
}

TEST(SkeletonLines, ShortSpursAlongALongStrokeGoAndRealArmsStay) {
  const SkeletonLine stroke = straightLine({0, 0}, {30, 0}, 3);
  struct Case {
    const char* name;
    SkeletonLine line;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"a spur lying along the stroke", straightLine({10, 0.6}, {14, 0.9}, 1.5), false},
      {"an arm leaving the stroke", straightLine({15, 0}, {15, 4.5}, 3), true},
      {"a spur beside a stroke too short to judge it", straightLine({10, 0.6}, {14, 0.9}, 1.5), true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // The third case repeats the first spur beside a 5 mm stroke. A spur of about 4 mm needs a
    // reference of at least 6 mm, so nothing may be dropped.
    const SkeletonLine reference = i == 2 ? straightLine({9, 0}, {14, 0}, 3) : stroke;
    const SkeletonLines out = removeShortSpurs({reference, cases[i].line});
    EXPECT_EQ(out.size(), cases[i].kept ? 2u : 1u);
  }
}

TEST(SkeletonLines, DuplicatesGoTheShorterWhenTwoCoverEachOther) {
  const SkeletonLine wide = straightLine({0, 0}, {20, 0}, 4);
  const SkeletonLine inside = straightLine({2, 0.5}, {18, 0.5}, 1);
  // Twin lies wholly within wide, but with a half width of 2 it reaches only to about x = 14 of
  // wide's 20 mm. The cover is therefore uneven and the shorter line goes.
  const SkeletonLine twin = straightLine({0, 0.2}, {12, 0.2}, 4);
  const SkeletonLine apart = straightLine({0, 5}, {20, 5}, 2);
  // Inside goes, because it runs 0.5 mm from the middle of a stroke with a half width of 2; apart
  // is 5 mm away and stays.
  EXPECT_EQ(removeDuplicateLines({wide, inside, apart}).size(), 2u);
  const SkeletonLines pair = removeDuplicateLines({wide, twin});
  ASSERT_EQ(pair.size(), 1u);
  EXPECT_NEAR(lineLength(pair[0]), 20, 1e-9);
}

TEST(SkeletonLines, SplitAtSharpTurnsAndBendsButNotAlongCurves) {
  Polyline arc;
  for (int k = 0; k <= 40; ++k) {
    // A quarter circle of radius 10 in 40 steps of about 0.39 mm. Over the 0.5 mm reach it turns
    // only about 3 degrees, and the directions compared for a bend differ by about 18, far below
    // both limits.
    const double t = std::numbers::pi / 2 * k / 40;
    arc.push_back({10 * jsCos(t), 10 * jsSin(t)});
  }
  struct Case {
    const char* name;
    SkeletonLine line;
    std::size_t sharpPieces;
    std::size_t bendPieces;
  };
  // The L turns by 90 degrees, which lies between the bend limit of 75 and the sharp limit of 120,
  // so just one of the two splits applies. The hairpin turns by about 171 and passes both.
  const std::vector<Case> cases = {
      {"an L bends", through({{0, 0}, {10, 0}, {10, 10}}, 2), 1, 2},
      {"a hairpin turns sharply, and bends as well", through({{0, 0}, {10, 0}, {0, 1.5}}, 1), 2, 2},
      {"an arc does neither", through(arc, 2), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitAtSharpTurns({c.line}).size(), c.sharpPieces);
    const BendSplit bends = splitAtBends({c.line});
    EXPECT_EQ(bends.lines.size(), c.bendPieces);
    EXPECT_EQ(bends.split, c.bendPieces > 1);
  }
}

TEST(SkeletonLines, EndsReachTheOutlineOrWalkOnWhereItTurns) {
  const std::vector<Polyline> band = {rectangleRing(0, 0, 20, 3)};
  SkeletonLines lines = {straightLine({3, 1.5}, {17, 1.5}, 2)};
  extendLineEnds(lines, band);
  // The ends stop 0.15 mm inside the band's short sides at x = 0 and x = 20.
  EXPECT_NEAR(lines[0].points.front().x, 0.15, 1e-9);
  EXPECT_NEAR(lines[0].points.back().x, 19.85, 1e-9);
  EXPECT_NEAR(lines[0].widths[1], 3, 1e-9) << "widened to the stroke it runs in";
  // A stem ending in the corner of an L of 2.5 mm strokes: the outline lies
  // 0.5 mm ahead, so the end walks on into the foot instead of stopping.
  const std::vector<Polyline> l = {{{0, 0}, {2.5, 0}, {2.5, 17.5}, {20, 17.5}, {20, 20}, {0, 20}}};
  SkeletonLines stem = {straightLine({1.25, 1}, {1.25, 19.5}, 2.5)};
  extendLineEnds(stem, l);
  EXPECT_GT(stem[0].points.back().x, 4) << "walked into the foot";
  // Together with the next check this keeps the end inside the foot, which spans y from 17.5 to
  // 20.
  EXPECT_GT(stem[0].points.back().y, 17.5);
  EXPECT_LT(stem[0].points.back().y, 20);
}

TEST(SkeletonLines, OrderIsNearestNextReversingOpenLines) {
  const SkeletonLine a = straightLine({0, 0}, {10, 0}, 2);
  const SkeletonLine b = straightLine({30, 0}, {11, 0}, 2);  // its end is nearest: reversed
  const SkeletonLine c = straightLine({31, 1}, {31, 10}, 2);
  // From a's end at (10, 0), b's last point is 1 mm away and c's start about 21, so b comes next,
  // reversed. It then ends at (30, 0), close to c's start, and c keeps its direction.
  const SkeletonLines order = orderLines({a, c, b});
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[1].points.front(), b.points.back());
  EXPECT_EQ(order[2].points.front(), c.points.front());
}

TEST(SkeletonLines, ParallelShareCountsDoubledSkeletonsOnly) {
  const SkeletonLine a = straightLine({0, 0}, {20, 0}, 3);
  EXPECT_EQ(parallelSkeletonShare({a}), 0);
  EXPECT_NEAR(parallelSkeletonShare({a, straightLine({0, 1}, {20, 1}, 3)}), 1, 1e-9);
  // Crossing lines are near each other only around the crossing, which must hardly count.
  EXPECT_LT(parallelSkeletonShare({a, straightLine({10, -10}, {10, 10}, 3)}), 0.05);
}

}  // namespace
}  // namespace tsr::satin
