#include "geometry/centerline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::rectangleRing;
using testing::sampledCircle;

std::vector<FlatPolyline> routesOf(const Path& path) {
  Result<std::vector<FlatPolyline>> routes = centerlineRoutes(path);
  EXPECT_FALSE(routes.isError());
  return routes.isError() ? std::vector<FlatPolyline>{} : routes.releaseValue();
}

double lengthOf(const Polyline& line) {
  double sum = 0;
  for (std::size_t k = 1; k < line.size(); ++k) sum += distance(line[k - 1], line[k]);
  return sum;
}

// A T: a bar 40 × 4 along the top, a stem 4 wide hanging 26 mm from its
// middle. Arms measured from the junction (20, 2): left and right 20, the
// stem 28.
Polyline tRing() {
  return {{0, 0}, {40, 0}, {40, 4}, {22, 4}, {22, 30}, {18, 30}, {18, 4}, {0, 4}};
}

TEST(CenterlineRoutes, ATravelsItsShortestArmTwiceInOneRoute) {
  const std::vector<FlatPolyline> routes = routesOf(ringsPath({tRing()}));
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_FALSE(routes[0].closed);
  // The two odd arm ends that remain are the route's ends; the left arm is
  // one of the two short ones, so the route runs about 20 + 20 + 20 + 28.
  const double len = lengthOf(routes[0].points);
  EXPECT_GT(len, 80);
  EXPECT_LT(len, 95);
  const Point ends[2] = {routes[0].points.front(), routes[0].points.back()};
  for (Point end : ends) EXPECT_TRUE(end.x < 3 || end.x > 37 || end.y > 26) << end.x << "," << end.y;
}

TEST(CenterlineRoutes, DotsAnnuliAndOpenLines) {
  // A dot within 1.5 mm is sewn round its own ring.
  const Polyline dot = rectangleRing(0, 0, 1, 1);
  const std::vector<FlatPolyline> dotRoutes = routesOf(ringsPath({dot}));
  ASSERT_EQ(dotRoutes.size(), 1u);
  EXPECT_TRUE(dotRoutes[0].closed);
  EXPECT_EQ(dotRoutes[0].points, dot);
  // A ring 3 mm wide gives one closed route round its middle.
  const std::vector<FlatPolyline> annulus =
      routesOf(ringsPath({sampledCircle({0, 0}, 11.5, 90), sampledCircle({0, 0}, 8.5, 90)}));
  ASSERT_EQ(annulus.size(), 1u);
  EXPECT_TRUE(annulus[0].closed);
  for (Point p : annulus[0].points) EXPECT_NEAR(length(p), 10, 0.4);
  // Open subpaths pass through as they are, before the skeleton walks.
  Path mixed = ringsPath({tRing()});
  mixed.subpaths.insert(mixed.subpaths.begin(), polylinePath({{50, 0}, {60, 0}}).subpaths[0]);
  const std::vector<FlatPolyline> both = routesOf(mixed);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].points, (Polyline{{50, 0}, {60, 0}}));
}

TEST(CenterlineRoutes, DegenerateInputsGiveTheirRingsOrNothing) {
  EXPECT_TRUE(routesOf(Path{}).empty());
  // Every closed shape gets its own raster: past the bound the call fails.
  std::vector<Polyline> dots;
  for (std::size_t k = 0; k <= kMaxCenterlineRings; ++k) dots.push_back(rectangleRing(k * 2.0, 0, k * 2.0 + 1, 1));
  const Result<std::vector<FlatPolyline>> tooMany = centerlineRoutes(ringsPath(dots));
  ASSERT_TRUE(tooMany.isError());
  EXPECT_EQ(tooMany.error().message, "too many closed shapes for centre lines: at most 10000");
  dots.pop_back();
  EXPECT_EQ(routesOf(ringsPath(dots)).size(), kMaxCenterlineRings);
  // Collinear "ring": nothing to skeletonise, kept as a closed route.
  const std::vector<FlatPolyline> flat = routesOf(ringsPath({{{0, 0}, {10, 0}, {20, 0}}}));
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_TRUE(flat[0].closed);
  // Huge and non-finite coordinates end without a crash.
  routesOf(ringsPath({{{0, 0}, {1e300, 0}, {1e300, 1e300}}}));
  routesOf(ringsPath({{{0, 0}, {NAN, 0}, {5, 5}}}));
  // A self-crossing bow tie gives routes inside its lobes.
  const std::vector<FlatPolyline> bowTie =
      routesOf(ringsPath({{{0, 0}, {20, 20}, {20, 0}, {0, 20}}}));
  EXPECT_FALSE(bowTie.empty());
}

TEST(EulerRoutes, PairsOddNodesByTheShortestPath) {
  // A path graph of three edges plus a spur: four odd nodes.
  const std::vector<Polyline> lines{{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{10, 0}, {10, 2}}};
  const std::vector<Polyline> routes = eulerRoutes(lines, 0.35);
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_NEAR(lengthOf(routes[0]), 24, 1e-9);  // the 2 mm spur twice
  EXPECT_TRUE(eulerRoutes({}, 0.35).empty());
  EXPECT_TRUE(eulerRoutes({{{1, 1}}}, 0.35).empty());
}

}  // namespace
}  // namespace tsr::geometry
