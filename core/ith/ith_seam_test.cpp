/*
 * Checks how openings divide a ring and how the arcs left between them become stitch runs. The
 * StitchedArcs cases work on a bare ring length of 100, so the gaps are checked without geometry;
 * the IthSeamRuns cases sew real squares and look at points, lengths and error codes. A square of
 * size 10 is walked from (0, 0) by (10, 0), (10, 10) and (0, 10), and the expected positions along
 * the ring depend on that order.
 */
#include "ith/ith_seam.h"

#include <cmath>

#include <gtest/gtest.h>

#include "common/js_json.h"
#include "geometry/path_json.h"
#include "geometry/polyline.h"
#include "model/internal/ith_test_projects.h"

namespace tsr::ith {
namespace {

using geometry::Point;
using model::IthOpening;

geometry::PathRef pathFrom(const Json& json) {
  return std::make_shared<const geometry::Path>(geometry::pathFromJson(json).value());
}

geometry::PathRef square(double size) { return pathFrom(model::testing::squarePath(0, 0, size)); }

// The error code travels in the message field, so that is the text the tests compare.
std::string codeOf(const Error& error) { return error.message; }

TEST(StitchedArcs, OpeningsLeaveTheRestOfTheRing) {
  struct Case {
    const char* name;
    std::vector<IthOpening> openings;
    std::vector<StitchedArc> arcs;  // on a ring of length 100
  };
  // An opening gives ring index, centre as a fraction of the ring, length and kind. Centre 0.5
  // with length 10 is a gap from 45 to 55, so the arc runs from 55 to 145, which is 45 on the next
  // round. At 0.98 the gap is 93 to 103 and its end wraps to 3. Gaps 25 to 35 and 30 to 40 merge
  // into 25 to 40.
  const Case cases[] = {
      {"no openings: the whole ring", {}, {{0, 100}}},
      {"one opening inside the ring", {{0, 0.5, 10, "turn"}}, {{55, 145}}},
      {"an opening across the start is split and the arc runs between", {{0, 0.98, 10, "turn"}}, {{3, 93}}},
      {"overlapping openings are one gap", {{0, 0.3, 10, "turn"}, {0, 0.35, 10, "fill"}}, {{40, 125}}},
      {"two apart: two arcs, the one across the start joined", {{0, 0.25, 10, "turn"}, {0, 0.75, 10, "turn"}},
       {{30, 70}, {80, 120}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<StitchedArc> arcs = stitchedArcs(100, c.openings).value();
    // Has to stop the test on a wrong count, since the loop indexes both lists with the same i.
    ASSERT_EQ(arcs.size(), c.arcs.size());
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      EXPECT_NEAR(arcs[i].from, c.arcs[i].from, 1e-9);
      EXPECT_NEAR(arcs[i].to, c.arcs[i].to, 1e-9);
    }
  }
}

TEST(StitchedArcs, AnOpeningThatTakesTheRingOrLeavesItFails) {
  // The two 60 mm gaps reach from -5 to 55 and from 45 to 105, so they cover the ring though
  // neither does alone. A length of 0 is refused as well, not read as "no opening".
  const std::vector<std::vector<IthOpening>> cases = {
      {{0, 0.5, 100, "turn"}},                           // as long as the ring
      {{0, 1, 10, "turn"}},                              // position 1 is the start again
      {{0, 0.25, 60, "turn"}, {0, 0.75, 60, "turn"}},    // together they take everything
      {{0, 0.5, 0, "turn"}},
  };
  for (const auto& openings : cases) {
    Result<std::vector<StitchedArc>> arcs = stitchedArcs(100, openings);
    ASSERT_TRUE(arcs.isError());
    EXPECT_EQ(codeOf(arcs.error()), "ith.error.opening");
  }
}

// Gives 0 for a run of fewer than two points, so an upper bound on it means something only next to
// a check of the point count.
double longestStitch(const Polyline& run) {
  double out = 0;
  for (std::size_t i = 1; i < run.size(); ++i) out = std::max(out, distance(run[i - 1], run[i]));
  return out;
}

// A needle point must lie on p; a stitch that merely passes over p does not count.
bool holds(const Polyline& run, Point p) {
  return std::any_of(run.begin(), run.end(), [&](Point q) { return distance(p, q) < 1e-9; });
}

TEST(IthSeamRuns, AClosedSeamKeepsTheCornersAndNoStitchIsLonger) {
  // 10 mm sides at 3 mm: four stitches a side, every corner a needle point.
  const std::vector<Polyline> runs = ithSeamRuns(square(10), {}, 3, 1).value();
  ASSERT_EQ(runs.size(), 1u);
  const Polyline& run = runs[0];
  // Four sides of four stitches make 16, and the closing point repeats the first, hence 17.
  EXPECT_EQ(run.size(), 17u);
  EXPECT_EQ(run.front(), run.back());
  for (Point corner : {Point{10, 0}, Point{10, 10}, Point{0, 10}}) EXPECT_TRUE(holds(run, corner));
  // The given length is an upper bound: 10 / 3 is rounded up to 4 stitches, which makes each 2.5
  // mm.
  EXPECT_LE(longestStitch(run), 3);
  EXPECT_NEAR(distance(run[0], run[1]), 2.5, 1e-12);
}

TEST(IthSeamRuns, AnOpeningLeavesItsGapUnsewn) {
  // Centred on the bottom edge (0.625 of the way round from the top left).
  const std::vector<IthOpening> openings{{0, 0.625, 4, "turn"}};
  // The centre lies 25 mm along the 40 mm ring, so the gap is 23 to 27 and the run goes from 27 to
  // 63. The bottom edge is walked from x = 10 to x = 0, which puts 27 at x = 3 and 63, the same
  // place as 23, at x = 7.
  const std::vector<Polyline> runs = ithSeamRuns(square(10), openings, 2.5, 1).value();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(runs[0].front().x, 3, 1e-9);
  EXPECT_NEAR(runs[0].front().y, 10, 1e-9);
  EXPECT_NEAR(runs[0].back().x, 7, 1e-9);
  EXPECT_NEAR(runs[0].back().y, 10, 1e-9);
  EXPECT_NEAR(geometry::polylineLength(runs[0]), 36, 1e-9);
}

TEST(IthSeamRuns, TwoPassesGoOutAndBackOverEveryArc) {
  // The centres at 10 and 30 mm are the corners (10, 0) and (0, 10). That leaves the arcs 12 to 28
  // and 32 to 48, the second one across the ring's start.
  const std::vector<IthOpening> openings{{0, 0.25, 4, "turn"}, {0, 0.75, 4, "turn"}};
  const std::vector<Polyline> one = ithSeamRuns(square(10), openings, 2.5, 1).value();
  const std::vector<Polyline> two = ithSeamRuns(square(10), openings, 2.5, 2).value();
  ASSERT_EQ(one.size(), 2u);
  ASSERT_EQ(two.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Both passes share the turning point: n points out and n - 1 back. The points are compared
    // exactly, so the way back must repeat the same coordinates.
    ASSERT_EQ(two[i].size(), 2 * one[i].size() - 1);
    for (std::size_t k = 0; k < one[i].size(); ++k) {
      EXPECT_EQ(two[i][k], one[i][k]);
      EXPECT_EQ(two[i][two[i].size() - 1 - k], one[i][k]);
    }
  }
}

TEST(IthSeamRuns, RefusesWhatCannotBeSewn) {
  const geometry::PathRef open = pathFrom(model::testing::pathOf({model::testing::subpathOf({{0, 0}, {5, 0}, {5, 5}}, false)}));
  const geometry::PathRef two = pathFrom(model::testing::pathOf(
      {model::testing::squareSubpath(0, 0, 10), model::testing::squareSubpath(20, 0, 10)}));
  struct Case {
    const char* name;
    geometry::PathRef path;
    std::vector<IthOpening> openings;
    double stitch;
    int passes;
    const char* error;
  };
  // The outline `two` has rings 0 and 1, so an opening on ring 2 has nowhere to go. The 40 mm
  // opening equals the perimeter of the 10 mm square.
  const Case cases[] = {
      {"three passes", square(10), {}, 2.5, 3, "ith.error.workflow"},
      {"stitch below 0.1 mm", square(10), {}, 0.05, 1, "ith.error.workflow"},
      {"stitch above 12 mm", square(10), {}, 12.5, 1, "ith.error.workflow"},
      {"an open outline", open, {}, 2.5, 1, "ith.error.closed"},
      {"a ring too small to sew", pathFrom(model::testing::squarePath(0, 0, 0.02)), {}, 2.5, 1, "ith.error.closed"},
      {"an opening on a ring the outline lacks", two, {{2, 0.5, 4, "turn"}}, 2.5, 1, "ith.error.opening"},
      {"an opening as long as the ring", square(10), {{0, 0.5, 40, "turn"}}, 2.5, 1, "ith.error.opening"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::vector<Polyline>> runs = ithSeamRuns(c.path, c.openings, c.stitch, c.passes);
    ASSERT_TRUE(runs.isError());
    EXPECT_EQ(runs.error().message, c.error);
  }
  // Each ring of an outline takes its own openings.
  const std::vector<IthOpening> second{{1, 0.5, 4, "turn"}};
  // Ring 0 is sewn whole and ring 1 as the one arc its opening leaves, so each gives one run.
  EXPECT_EQ(ithSeamRuns(two, second, 2.5, 1).value().size(), 2u);
}

}  // namespace
}  // namespace tsr::ith
