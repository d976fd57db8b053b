#include "fill/skeleton_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "fill/internal/test_rings.h"
#include "geometry/ring.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

using testing::disc;
using testing::rect;
using testing::worstOutside;

// Steps follow each other, and every edge is used as often as expected.
void expectWalk(const std::vector<RouteStep>& route, const std::vector<GraphEdge>& edges) {
  for (std::size_t k = 0; k < route.size(); ++k) {
    const GraphEdge& e = edges[route[k].edge];
    EXPECT_TRUE((route[k].from == e.u && route[k].to == e.v) ||
                (route[k].from == e.v && route[k].to == e.u));
  }
  std::vector<int> uses(edges.size(), 0);
  for (const RouteStep& step : route) uses[step.edge]++;
  for (std::size_t e = 0; e < edges.size(); ++e) EXPECT_GE(uses[e], 1) << "edge " << e;
}

TEST(EulerRoute, StarDoublesTheCheapestBranchAndEndsNearTheTarget) {
  // Centre 0 with leaves 1 (5 mm), 2 (10 mm) and 3 (1 mm); the target is by leaf 1.
  const std::vector<Point> nodes{{0, 0}, {5, 0}, {-10, 0}, {0, 1}};
  const std::vector<GraphEdge> edges{{0, 1, 5}, {0, 2, 10}, {0, 3, 1}};
  const std::vector<RouteStep> route = eulerRoute(nodes, edges, {6, 0});
  expectWalk(route, edges);
  ASSERT_EQ(route.size(), 4u);
  for (std::size_t k = 1; k < route.size(); ++k) EXPECT_EQ(route[k].from, route[k - 1].to);
  EXPECT_EQ(route.front().from, 2);  // the long branch is walked once, first
  EXPECT_EQ(route.back().to, 1);
  int shortUses = 0;
  for (const RouteStep& step : route) shortUses += step.edge == 2;
  EXPECT_EQ(shortUses, 2);
}

TEST(EulerRoute, ComponentsFarthestFirstEachEndingAtItsNearestNode) {
  const std::vector<Point> nodes{{0, 0}, {1, 0}, {2, 0}, {100, 0}, {101, 0}, {50, 50}};
  const std::vector<GraphEdge> edges{{0, 1, 1}, {1, 2, 1}, {3, 4, 1}, {5, 9, 1}, {0, 0, NAN}};
  const std::vector<RouteStep> route = eulerRoute(nodes, edges, {-1, 0});
  ASSERT_EQ(route.size(), 3u);
  EXPECT_EQ(route[0].edge, 2);  // the far pair first
  EXPECT_EQ(route[0].to, 3);
  EXPECT_EQ(route[1].from, 2);
  EXPECT_EQ(route[2].to, 0);
}

TEST(EulerRoute, CycleIsClosedAtTheRootAndLoopsAreWalked) {
  const std::vector<Point> nodes{{0, 0}, {10, 0}, {0, 10}};
  const std::vector<GraphEdge> edges{{0, 1, 10}, {1, 2, 14}, {2, 0, 10}, {1, 1, 3}};
  const std::vector<RouteStep> route = eulerRoute(nodes, edges, {9, 0});
  expectWalk(route, edges);
  ASSERT_EQ(route.size(), 4u);
  EXPECT_EQ(route.front().from, 1);
  EXPECT_EQ(route.back().to, 1);
}

EulerRowFillParams rowParams(double angle, double spacing) {
  EulerRowFillParams p;
  p.angleDeg = angle;
  p.spacing = spacing;
  p.stitchLength = 3;
  p.outline = false;
  return p;
}

std::vector<Polyline> euler(const std::vector<Polyline>& rings, const EulerRowFillParams& p) {
  Result<std::vector<Polyline>> runs = eulerRowFill(rings, p);
  EXPECT_FALSE(runs.isError());
  return runs.isError() ? std::vector<Polyline>{} : runs.value();
}

TEST(EulerRowFill, ConnectedShapeBecomesOneRunThroughEveryRow) {
  struct Case {
    const char* name;
    std::vector<Polyline> rings;
    double angle;
  };
  const std::vector<Case> cases{
      {"square", {rect(0, 0, 10, 10)}, 0},
      {"square at 30°", {rect(0, 0, 10, 10)}, 30},
      {"donut", {disc({0, 0}, 10, 90), disc({0, 0}, 4, 48)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Polyline> runs = euler(c.rings, rowParams(c.angle, 1));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_LT(worstOutside(runs, c.rings), 0.06);
    for (std::size_t k = 1; k < runs[0].size(); ++k) {
      EXPECT_LE(distance(runs[0][k - 1], runs[0][k]), 3 + 1e-6);
    }
  }
  // Every row of the square is stitched: a needle point away from the
  // outline (where the travel runs) in each 1 mm band. The row's stitch
  // grid is phased per row, so the window is wider than one stitch.
  const std::vector<Polyline> runs = euler({rect(0, 0, 10, 10)}, rowParams(0, 1));
  std::set<int> bands;
  for (Point p : runs[0]) {
    if (p.x > 1 && p.x < 9) bands.insert(static_cast<int>(std::floor(p.y)));
  }
  EXPECT_EQ(bands.size(), 10u);
}

// Whether a needle point of the runs lies on every corner of the square:
// the outline run laps the outline through its corners, while rows and
// their travel end on the sides or keep half a millimetre inside.
bool lapsCorners(const std::vector<Polyline>& runs, const Polyline& square) {
  for (Point corner : square) {
    bool stitched = false;
    for (const Polyline& run : runs) {
      for (Point p : run) stitched = stitched || distance(p, corner) < 1e-6;
    }
    if (!stitched) return false;
  }
  return true;
}

TEST(EulerRowFill, SeparateIslandsGiveOneRunEachAndNoOutline) {
  const Polyline left = rect(0, 0, 8, 8), right = rect(20, 0, 28, 8);
  EulerRowFillParams p = rowParams(0, 1);
  p.outline = true;
  const std::vector<Polyline> islands = euler({left, right}, p);
  EXPECT_EQ(islands.size(), 2u);
  EXPECT_FALSE(lapsCorners(islands, left));
  EXPECT_FALSE(lapsCorners(islands, right));
  // One island: one run, and with it the outline run.
  const std::vector<Polyline> single = euler({left}, p);
  EXPECT_EQ(single.size(), 1u);
  EXPECT_TRUE(lapsCorners(single, left));
  p.outline = false;
  EXPECT_FALSE(lapsCorners(euler({left}, p), left));
}

TEST(EulerRowFill, TooManyRowSegmentsGiveNothing) {
  EXPECT_TRUE(euler({rect(0, 0, 200, 200)}, rowParams(0, 0.05)).empty());
  EXPECT_TRUE(euler({{{0, 0}, {5, 0}, {10, 0}}}, rowParams(0, 1)).empty());
}

}  // namespace
}  // namespace tsr::fill

namespace tsr::fill {
namespace {

TEST(SkeletonZigzag, BranchingShapeGetsRowsInWidePartsAndWalksInNarrowOnes) {
  // An H: two 16 mm posts joined by a bent bar about 4 mm wide.
  const std::vector<Polyline> rings{{{0, 0}, {16, 0}, {16, 18}, {25, 26}, {34, 18}, {34, 0},
                                     {50, 0}, {50, 40}, {34, 40}, {34, 22}, {25, 30}, {16, 22},
                                     {16, 40}, {0, 40}}};
  SkeletonZigzagParams params;
  params.angleDeg = 90;
  params.spacing = 2;
  params.stitchLength = 3;
  params.endNear = {42, 40};
  const std::optional<std::vector<Polyline>> runs = skeletonZigzag(rings, rings, params);
  ASSERT_TRUE(runs.has_value());
  ASSERT_FALSE(runs->empty());
  EXPECT_LT(worstOutside(*runs, rings), 0.06);
  std::set<long> leftColumns, rightColumns;
  bool barWalk = false;
  for (const Polyline& run : *runs) {
    for (Point p : run) {
      if (p.y > 5 && p.y < 12 && p.x < 16) leftColumns.insert(std::lround(p.x));
      if (p.y > 5 && p.y < 12 && p.x > 34) rightColumns.insert(std::lround(p.x));
      if (p.x > 21 && p.x < 29 && p.y > 26 && p.y < 30) barWalk = true;
    }
  }
  EXPECT_GE(leftColumns.size(), 5u);  // rows about 2 mm apart across each post
  EXPECT_GE(rightColumns.size(), 5u);
  EXPECT_TRUE(barWalk);
  // One route: the pieces of one post come in one stretch, the route ends
  // in the post nearest the target.
  EXPECT_GT(runs->back().back().x, 30);
}

TEST(SkeletonZigzag, FewerThanThreeBranchesGiveNothing) {
  const std::vector<Polyline> rings{rect(0, 0, 40, 10)};
  EXPECT_FALSE(skeletonZigzag(rings, rings, {}).has_value());
  EXPECT_FALSE(skeletonZigzag({}, {}, {}).has_value());
}

}  // namespace
}  // namespace tsr::fill
