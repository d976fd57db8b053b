/*
 * Checks how manualStitchRuns turns subpaths into needle points, and which JSON values
 * manualParamsFrom accepts as switching an option off. A table covers single subpaths that give
 * exactly one run; separate tests cover equal splitting over several nodes and subpaths that give
 * no run.
 */
#include "line/manual_stitch.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tsr::line {

using geometry::Path;
using geometry::Point;
using geometry::Polyline;
using geometry::Subpath;

namespace {

// Builds anchors without handles; the case that needs handles spells out its Subpath instead.
Subpath nodes(std::initializer_list<Point> points, bool closed = false) {
  Subpath subpath;
  subpath.closed = closed;
  for (Point p : points) subpath.anchors.push_back({p});
  return subpath;
}

// Returns 0 for a run with fewer than two points.
double longestStitch(const Polyline& run) {
  double longest = 0;
  for (std::size_t i = 1; i < run.size(); ++i) longest = std::max(longest, distance(run[i - 1], run[i]));
  return longest;
}

struct ManualCase {
  std::string name;
  Subpath subpath;
  ManualParams params;
  double splitMm;
  Polyline expected;
};

TEST(ManualStitchRuns, PlacesOnePenetrationPerNode) {
  const double inf = std::numeric_limits<double>::infinity();
  // In the chain of 0.006 mm steps, the second node is dropped and the third is 0.012 mm from the
  // first, so it stays. Measuring from the dropped node would lose it too.
  const std::vector<ManualCase> cases = {
      {"closed triangle repeats its first node", nodes({{0, 0}, {4, 0}, {0, 3}}, true), {}, 8,
       {{0, 0}, {4, 0}, {0, 3}, {0, 0}}},
      {"20 mm at split 8 becomes three stitches", nodes({{0, 0}, {20, 0}}), {}, 8,
       {{0, 0}, {20.0 / 3, 0}, {40.0 / 3, 0}, {20, 0}}},
      {"splitLong false keeps the stitch whole", nodes({{0, 0}, {20, 0}}), {true, false}, 8,
       {{0, 0}, {20, 0}}},
      {"a split length of 0 splits nothing", nodes({{0, 0}, {20, 0}}), {}, 0, {{0, 0}, {20, 0}}},
      {"an infinite split length splits nothing", nodes({{0, 0}, {20, 0}}), {}, inf,
       {{0, 0}, {20, 0}}},
      {"exactly the split length stays one stitch", nodes({{0, 0}, {8, 0}}), {}, 8,
       {{0, 0}, {8, 0}}},
      {"a node 0.005 mm on is merged", nodes({{0, 0}, {0.005, 0}, {3, 0}}), {}, 8,
       {{0, 0}, {3, 0}}},
      {"a node 0.01 mm on is merged", nodes({{0, 0}, {0.01, 0}, {3, 0}}), {}, 8, {{0, 0}, {3, 0}}},
      {"duplicates are measured from the kept node",
       nodes({{0, 0}, {0.006, 0}, {0.012, 0}, {3, 0}}), {}, 8, {{0, 0}, {0.012, 0}, {3, 0}}},
      {"handles are ignored", Subpath{false, {{{0, 0}, {}, Point{5, 5}}, {{2, 0}, Point{-5, 5}, {}}}},
       {}, 8, {{0, 0}, {2, 0}}},
      {"a node at infinity is not split", nodes({{0, 0}, {inf, 0}}), {}, 8, {{0, 0}, {inf, 0}}},
  };
  for (const ManualCase& c : cases) {
    const std::vector<Polyline> runs = manualStitchRuns(Path{{c.subpath}}, c.params, c.splitMm);
    // The sizes are asserted because the lines below index into the run; a failed ASSERT ends the
    // test, and the name tells which case it was.
    ASSERT_EQ(runs.size(), 1u) << c.name;
    ASSERT_EQ(runs[0].size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      // Tolerates the last-digit rounding of interpolated points such as 20/3, and equal
      // infinities still compare as equal.
      EXPECT_DOUBLE_EQ(runs[0][i].x, c.expected[i].x) << c.name << " point " << i;
      EXPECT_DOUBLE_EQ(runs[0][i].y, c.expected[i].y) << c.name << " point " << i;
    }
  }
}

TEST(ManualStitchRuns, SplitStitchesAreEqualAndWithinTheLength) {
  const std::vector<Polyline> runs =
      manualStitchRuns(Path{{nodes({{0, 0}, {20, 0}, {20, 17}})}}, {}, 8);
  ASSERT_EQ(runs.size(), 1u);
  // One start point plus three points per side: 20 / 8 = 2.5 and 17 / 8 = 2.125 both round up to
  // 3.
  EXPECT_EQ(runs[0].size(), 7u);  // 20 mm in 3, 17 mm in 3
  // The longer side decides, with pieces of about 6.67 mm against 5.67 mm.
  EXPECT_NEAR(longestStitch(runs[0]), 20.0 / 3, 1e-12);
  // The original node must survive between the split points, unchanged.
  EXPECT_EQ(runs[0][3], (Point{20, 0}));
}

TEST(ManualStitchRuns, SubpathsWithFewerThanTwoNodesGiveNoRun) {
  // The first four subpaths keep fewer than two nodes. In the closed one, the second node and the
  // repeated first node both merge into the start.
  const Path path{{nodes({{1, 1}}), nodes({}), nodes({{0, 0}, {0.005, 0}}),
                   nodes({{0, 0}, {0, 0.004}}, true), nodes({{5, 5}, {6, 5}})}};
  const std::vector<Polyline> runs = manualStitchRuns(path, {}, 8);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (Polyline{{5, 5}, {6, 5}}));
}

TEST(ManualParamsFrom, ReadsOnlyAnExplicitFalse) {
  EXPECT_TRUE(manualParamsFrom(Json{{"mode", "manual"}}).tie);
  EXPECT_TRUE(manualParamsFrom(Json{{"mode", "manual"}}).splitLong);
  const ManualParams off = manualParamsFrom(Json{{"mode", "manual"}, {"tie", false}, {"splitLong", false}});
  EXPECT_FALSE(off.tie);
  EXPECT_FALSE(off.splitLong);
  // The number 0 is not a literal false, so the option stays on, as it does for a
  // default-constructed Json.
  EXPECT_TRUE(manualParamsFrom(Json{{"tie", 0}}).tie);
  EXPECT_TRUE(manualParamsFrom(Json()).tie);
}

}  // namespace
}  // namespace tsr::line
