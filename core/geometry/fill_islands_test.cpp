/*
 * Pins the order of fill islands, the re-planning of their runs and the cutting of a compound path
 * into islands. The ordering tests build islands with island(), whose short runs place the ends
 * that decide the gaps between neighbours. The planning tests hand in their own replanner: one
 * that follows the neighbours, one that returns an island without runs, and nullptr for none. The
 * splitting tests compare subpath counts and the subpaths themselves, then push ring sizes across
 * the work limits.
 */
#include "geometry/fill_islands.h"

#include <gtest/gtest.h>

#include "geometry/closest_points.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::rectanglePath;
using testing::rectangleRing;

FillIsland island(PathRef path, std::vector<Polyline> runs) {
  FillIsland out;
  out.path = std::move(path);
  out.runs = std::move(runs);
  return out;
}

// A fill that enters its square at the outline point nearest startNear and
// leaves at the point nearest endNear, as a real re-planned fill would.
FillIsland replanToNeighbours(const FillIsland& source, const IslandOrderOptions& options) {
  const Box box = pathBox(source.path);
  // The box corners stand in when a neighbour is absent, so the run still crosses the whole
  // square. With a startNear of (-1, 3), the square from (0, 0) to (6, 6) is entered at (0, 3)
  // instead.
  Point entry{box.minX, box.minY};
  Point exit{box.maxX, box.maxY};
  if (options.startNear) entry = *nearestPathPoint(source.path, *options.startNear);
  if (options.endNear) exit = *nearestPathPoint(source.path, *options.endNear);
  return island(source.path, {{entry, exit}});
}

// The island at x = 40 has no runs at all and the one at x = 60 has a run without points; both
// must drop out, which leaves three of the five.
TEST(OrderIslandsByEnds, SkipsIslandsWithoutRunsAndWalksTheEnds) {
  const std::vector<FillIsland> islands{
      island(rectanglePath(20, 0, 22, 2), {{{20, 0}, {22, 2}}}),
      island(rectanglePath(40, 0, 42, 2), {}),
      island(rectanglePath(0, 0, 2, 2), {{{0, 0}, {2, 2}}}),
      island(rectanglePath(60, 0, 62, 2), {{}}),
      island(rectanglePath(10, 0, 12, 2), {{{10, 0}, {12, 2}}}),
  };
  IslandOrderOptions options;
  options.startNear = Point{0, 0};
  const std::vector<FillIsland> ordered = orderIslandsByEnds(islands, options);
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0].runs[0][0], (Point{0, 0}));
  EXPECT_EQ(ordered[1].runs[0][0], (Point{10, 0}));
  EXPECT_EQ(ordered[2].runs[0][0], (Point{20, 0}));
  // From (2, 2) to (10, 0) is hypot(8, 2), just over the default trimMm of 8. The gap from
  // startNear to the first run is 0 and costs no trim.
  EXPECT_EQ(islandsWalkCost(ordered, options).trims, 2);  // both gaps are 8.25 mm
}

TEST(PlanFillIslands, ReplanningAlongOutlinesSavesTrims) {
  // Three squares 4 mm apart whose current runs start and end at far
  // corners, so every gap is long; re-planned, each fill starts where the
  // last one ended and ends facing its neighbour.
  const std::vector<FillIsland> islands{
      island(rectanglePath(0, 0, 6, 6), {{{6, 6}, {0, 0}}}),
      island(rectanglePath(10, 0, 16, 6), {{{16, 6}, {10, 0}}}),
      island(rectanglePath(20, 0, 26, 6), {{{26, 6}, {20, 0}}}),
  };
  IslandOrderOptions options;
  options.startNear = Point{-1, 3};
  const Cost before = islandsWalkCost(orderIslandsByEnds(islands, options), options);
  const std::vector<FillIsland> planned = planFillIslands(islands, options, replanToNeighbours);
  ASSERT_EQ(planned.size(), 3u);
  const Cost after = islandsWalkCost(planned, options);
  // Only the first square's run starts within 8 mm of startNear, at hypot(7, 3) = 7.6 mm, and from
  // its end at (0, 0) the next start is hypot(16, 6) = 17.1 mm away. Any order of the runs as
  // given therefore costs at least one trim.
  EXPECT_GT(before.trims, 0);
  EXPECT_EQ(after.trims, 0);
  // Travel stays level at y = 3: 1 mm from startNear to the first square, then 4 mm across each of
  // the two gaps.
  EXPECT_NEAR(after.distance, 1 + 4 + 4, 1e-6);
}

TEST(PlanFillIslands, AnIslandReplannedEmptyDiscardsThatOrder) {
  const std::vector<FillIsland> islands{
      island(rectanglePath(0, 0, 6, 6), {{{6, 6}, {0, 0}}}),
      island(rectanglePath(10, 0, 16, 6), {{{16, 6}, {10, 0}}}),
  };
  IslandOrderOptions options;
  options.startNear = Point{-1, 3};
  int calls = 0;
  const ReplanIsland failing = [&](const FillIsland& source, const IslandOrderOptions& o) {
    ++calls;
    // The square at x = 10 fails on each call, whatever neighbours it is given, so no order that
    // re-plans both squares can succeed.
    if (pathBox(source.path).minX == 10) return island(source.path, {});
    return replanToNeighbours(source, o);
  };
  const std::vector<FillIsland> planned = planFillIslands(islands, options, failing);
  // Without this check the test would also pass if the planner returned the order by ends and
  // never tried to re-plan.
  EXPECT_GT(calls, 0);
  ASSERT_EQ(planned.size(), 2u);
  // The order by ends stands, with the runs the islands came with.
  for (const FillIsland& kept : planned) {
    // Runs of either input are accepted, so this pins that no re-planned run is mixed in, not
    // which square comes first.
    EXPECT_TRUE(kept.runs == islands[0].runs || kept.runs == islands[1].runs);
  }
}

TEST(PlanFillIslands, FewIslandsAndNoReplanner) {
  IslandOrderOptions options;
  EXPECT_TRUE(planFillIslands({}, options, replanToNeighbours).empty());
  const FillIsland one = island(rectanglePath(0, 0, 1, 1), {{{0, 0}, {1, 1}}});
  ASSERT_EQ(planFillIslands({one}, options, replanToNeighbours).size(), 1u);
  const FillIsland other = island(rectanglePath(5, 0, 6, 1), {{{5, 0}, {6, 1}}});
  // nullptr makes an empty std::function, and calling one throws std::bad_function_call, so the
  // planner has to test for it first.
  EXPECT_EQ(planFillIslands({one, other}, options, nullptr).size(), 2u);
}

Path ringsOf(std::vector<Polyline> rings) { return ringsPath(rings); }

TEST(SplitIntoIslands, SplitsOnlyWhenItIsSafe) {
  Path open = ringsOf({rectangleRing(0, 0, 2, 2), rectangleRing(5, 0, 7, 2)});
  // The same two rings split in the case of two separate rings below; only the closed flag
  // differs.
  open.subpaths[1].closed = false;
  struct Case {
    const char* name;
    Path path;
    std::vector<std::size_t> subpathCounts;  // per island; one entry: not split
  };
  // In the nested case the innermost ring lies inside two others, so it is an outer ring again:
  // the first island keeps the ring and its hole, and the inner ring becomes the second. The
  // touching rings share the edge at x = 4, which is enough to keep them together.
  const std::vector<Case> cases{
      {"empty path", Path{}, {0}},
      {"one ring", ringsOf({rectangleRing(0, 0, 2, 2)}), {1}},
      {"two separate rings", ringsOf({rectangleRing(0, 0, 2, 2), rectangleRing(5, 0, 7, 2)}),
       {1, 1}},
      {"ring, hole and a ring inside the hole",
       ringsOf({rectangleRing(0, 0, 20, 20), rectangleRing(4, 4, 16, 16),
                rectangleRing(8, 8, 12, 12)}),
       {2, 1}},
      {"overlapping rings", ringsOf({rectangleRing(0, 0, 4, 4), rectangleRing(2, 2, 6, 6)}), {2}},
      {"touching rings", ringsOf({rectangleRing(0, 0, 4, 4), rectangleRing(4, 0, 8, 4)}), {2}},
      {"a ring with a hole only", ringsOf({rectangleRing(0, 0, 9, 9), rectangleRing(3, 3, 6, 6)}),
       {2}},
      {"an open subpath", open, {2}},
  };
  for (const Case& c : cases) {
    const std::vector<Path> parts = splitIntoIslands(c.path);
    // Has to stop the test on a mismatch, because the loop below indexes subpathCounts by part.
    ASSERT_EQ(parts.size(), c.subpathCounts.size()) << c.name;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].subpaths.size(), c.subpathCounts[i]) << c.name << " " << i;
    }
    // An unsplit path must come back unchanged. The empty path thus gives one part with no
    // subpaths, not an empty list.
    if (parts.size() == 1) {
      EXPECT_EQ(parts[0], c.path) << c.name;
    }
  }
}

TEST(SplitIntoIslands, HolesJoinTheirSmallestOuterRingAndDegenerateOnesTheFirst) {
  Path path = ringsOf({rectangleRing(0, 0, 10, 10), rectangleRing(20, 0, 30, 10),
                       rectangleRing(22, 2, 28, 8)});
  // A zero-size subpath cannot be a ring; it stays with the first island.
  path.subpaths.push_back(Subpath{true, {Anchor{{50, 50}}, Anchor{{50, 50}}, Anchor{{50, 50}}}});
  const std::vector<Path> parts = splitIntoIslands(path);
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_EQ(parts[0].subpaths.size(), 2u);
  // The hole from 22 to 28 precedes this subpath in the path but lies within the second square, so
  // it goes there, and the zero-size subpath directly follows the first ring.
  EXPECT_EQ(parts[0].subpaths[1], path.subpaths[3]);
  ASSERT_EQ(parts[1].subpaths.size(), 2u);
  EXPECT_EQ(parts[1].subpaths[0], path.subpaths[1]);
  EXPECT_EQ(parts[1].subpaths[1], path.subpaths[2]);
}

TEST(SplitIntoIslands, TooManyEdgePairsStaysOneIsland) {
  // Two nested 800-point circles with a separate ring: 640,000 edge pairs.
  Path path = ringsOf({testing::sampledCircle({0, 0}, 50, 800),
                       testing::sampledCircle({0, 0}, 40, 800), rectangleRing(100, 0, 101, 1)});
  EXPECT_EQ(splitIntoIslands(path).size(), 1u);
  // 400 × 400 = 160,000 pairs stay below kMaxIslandEdgePairs, so the same layout now splits into
  // the circle with its hole and the small square.
  Path fewer = ringsOf({testing::sampledCircle({0, 0}, 50, 400),
                        testing::sampledCircle({0, 0}, 40, 400), rectangleRing(100, 0, 101, 1)});
  EXPECT_EQ(splitIntoIslands(fewer).size(), 2u);
}

TEST(SplitIntoIslands, ManySeparateRingsSplitAndHugeNestsStayWhole) {
  // 2,000 separate squares: boxes keep the containment tests cheap.
  std::vector<Polyline> squares;
  // Squares 1 mm wide at a pitch of 3 mm leave 2 mm between them, so no two boxes meet.
  for (int k = 0; k < 2000; ++k) squares.push_back(rectangleRing(k * 3.0, 0, k * 3.0 + 1, 1));
  EXPECT_EQ(splitIntoIslands(ringsOf(squares)).size(), 2000u);
  // 500 nested 500-point circles: the containment tests alone would walk
  // some 60 million edges; past their budget the path stays one island.
  std::vector<Polyline> nest;
  // Each circle lies inside all the larger ones, which makes 500 × 499 / 2 = 124,750 nested pairs.
  // At 500 edges a pair that is about 62 million, above the 50 million of
  // kMaxIslandContainmentEdges.
  for (int k = 0; k < 500; ++k) nest.push_back(testing::sampledCircle({0, 0}, 10 + k * 0.5, 500));
  EXPECT_EQ(splitIntoIslands(ringsOf(nest)).size(), 1u);
}

}  // namespace
}  // namespace tsr::geometry
