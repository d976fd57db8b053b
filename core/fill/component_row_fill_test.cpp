#include "fill/component_row_fill.h"

#include <gtest/gtest.h>

#include "fill/fill_driver.h"

#include "geometry/polyline.h"
#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

using geometry::testing::rectangleRing;
using geometry::testing::sampledCircle;

RingsRef ringsOf(Rings rings) { return std::make_shared<const Rings>(std::move(rings)); }

void expectInside(const Runs& runs, const Rings& rings, double tolerance) {
  for (const Polyline& run : runs) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      for (double t : {0.25, 0.5, 0.75}) {
        const Point p = lerp(run[i - 1], run[i], t);
        if (pointInRings(p, rings)) continue;
        double nearest = 1e9;
        for (const Polyline& ring : rings) {
          for (std::size_t k = 0; k < ring.size(); ++k) {
            nearest = std::min(nearest, pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
          }
        }
        ASSERT_LE(nearest, tolerance) << p.x << "," << p.y;
      }
    }
  }
}

// An E lying on its back: the spine along the top, three arms down.
const Rings kE = {{{0, 0}, {6, 0}, {6, 20}, {12, 20}, {12, 0}, {18, 0}, {18, 20}, {24, 20},
                   {24, 0}, {30, 0}, {30, 26}, {0, 26}}};

double totalLength(const Runs& runs) {
  double len = 0;
  for (const Polyline& run : runs) len += polylineLength(run);
  return len;
}

// At 0° rows are horizontal: every other stitch is a connector or travel.
// None may cross a row stitched before it (rows stitched later may cover
// travel: that is where travel belongs), except within the crossing
// tolerance of where it leaves (0.8 mm at these spacings).
bool travelCrossesEarlierRows(const Polyline& run) {
  constexpr double kNearStart = 0.8 + 1e-6;
  for (std::size_t k = 1; k < run.size(); ++k) {
    const Point a = run[k - 1], b = run[k];
    if (std::abs(b.y - a.y) < 1e-6) continue;
    for (std::size_t m = 1; m + 1 < k; ++m) {
      if (std::abs(run[m].y - run[m - 1].y) >= 1e-6) continue;
      if (!properlyCross(a, b, run[m - 1], run[m])) continue;
      const double t = (run[m].y - a.y) / (b.y - a.y);
      if (distance(a, lerp(a, b, t)) >= kNearStart) return true;
    }
  }
  return false;
}

// Fills the rows at 0° (0.4 mm apart) as one component and expects one
// run, inside within `tolerance` and crossing no row laid before its
// travel; the run, or none after a failed expectation.
std::optional<Polyline> oneRunOf(const Rings& rings, double L, double pullComp, double tolerance,
                                 ComponentOptions options = {}) {
  ComponentInfo info;
  options.info = &info;
  options.pullCompMm = pullComp;
  auto runs = componentRowFill(ringsOf(rings), 0, 0.4, L, options);
  EXPECT_FALSE(runs.isError());
  if (runs.isError()) return std::nullopt;
  EXPECT_EQ(info.comps, 1);
  EXPECT_EQ(runs.value().size(), 1u);
  if (runs.value().size() != 1) return std::nullopt;
  expectInside(runs.value(), rings, tolerance);
  EXPECT_FALSE(travelCrossesEarlierRows(runs.value().front()));
  return runs.value().front();
}

TEST(ComponentRowFill, EShapeTravelsInsideBetweenTheArmsInOneRun) {
  const Rings& e = kE;
  ComponentInfo info;
  auto runs = componentRowFill(ringsOf(e), 0, 0.4, 4, {.info = &info});
  ASSERT_FALSE(runs.isError());
  EXPECT_EQ(info.comps, 1);
  EXPECT_EQ(runs.value().size(), 1u);
  expectInside(runs.value(), e, 0.06);
}

TEST(ComponentRowFill, SeparateIslandsAreSeparateComponentsAndHolesStayEmpty) {
  const Rings two = {rectangleRing(0, 0, 10, 10), rectangleRing(20, 0, 30, 10)};
  ComponentInfo info;
  auto runs = componentRowFill(ringsOf(two), 0, 0.5, 3, {.info = &info});
  ASSERT_FALSE(runs.isError());
  EXPECT_EQ(info.comps, 2);
  EXPECT_EQ(runs.value().size(), 2u);
  const Rings donut = {sampledCircle({0, 0}, 20, 120), sampledCircle({0, 0}, 8, 60)};
  auto ring = componentRowFill(ringsOf(donut), 30, 0.4, 4, {.pullCompMm = 0.2});
  ASSERT_FALSE(ring.isError());
  // Four sections round the hole in a cycle: at most one is left over.
  EXPECT_LE(ring.value().size(), 2u);
  expectInside(ring.value(), donut, 0.3);
}

TEST(ComponentRowFill, FirstComponentIsChosenOrRefused) {
  const Rings two = {rectangleRing(0, 0, 10, 10), rectangleRing(20, 0, 30, 10)};
  auto second = componentRowFill(ringsOf(two), 0, 0.5, 3, {.firstComp = 1});
  ASSERT_FALSE(second.isError());
  ASSERT_EQ(second.value().size(), 2u);
  EXPECT_GT(second.value().front().front().x, 19.9);
  // Not a component, or the end component while there are two: no runs.
  EXPECT_TRUE(componentRowFill(ringsOf(two), 0, 0.5, 3, {.firstComp = 2}).value().empty());
  EXPECT_TRUE(componentRowFill(ringsOf(two), 0, 0.5, 3,
                               {.endNear = Point{25, 5}, .firstComp = 1}).value().empty());
}

TEST(ComponentRowFill, EndsNearTheEndGoalsSection) {
  const Rings two = {rectangleRing(0, 0, 10, 10), rectangleRing(20, 0, 30, 10)};
  auto runs = componentRowFill(ringsOf(two), 0, 0.5, 3,
                               {.endNear = Point{5, 5}});
  ASSERT_FALSE(runs.isError());
  ASSERT_EQ(runs.value().size(), 2u);
  EXPECT_LT(runs.value().back().back().x, 10.01);
}

TEST(ComponentRowFill, TravelShorteningCutsCornersInsideAndCrossesNoLaidRows) {
  // Travel from an arm to the far end of the spine climbs the spine's first
  // rows and runs along its top row; a chord across the spine's unstitched
  // rows is shorter.
  for (double L : {1.0, 2.0, 4.0}) {
    SCOPED_TRACE(L);
    auto shortened = componentRowFill(ringsOf(kE), 0, 0.4, L);
    auto plain = componentRowFill(ringsOf(kE), 0, 0.4, L, {.shortenTravel = false});
    ASSERT_EQ(shortened.value().size(), 1u);
    ASSERT_EQ(plain.value().size(), 1u);
    EXPECT_LT(totalLength(shortened.value()), totalLength(plain.value()) - 1);
    EXPECT_LT(shortened.value()[0].size(), plain.value()[0].size());
    for (const Runs* runs : {&shortened.value(), &plain.value()}) {
      expectInside(*runs, kE, 0.06);
      EXPECT_FALSE(travelCrossesEarlierRows(runs->front()));
    }
  }
}

TEST(ComponentRowFill, SectionIsStitchedFromItsOtherEndWhenTheNextCannotBeReached) {
  // A bridge across the top over a straight left arm and a slanted right
  // arm flush with the right edge, 16 rows in the bridge. Entered at its
  // near corner, the bridge's serpentine ends at the left, where the right
  // arm's rows cannot be reached any more; entered at the far corner it
  // ends above the right arm.
  const Rings arch = {{{0, 0}, {6, 0}, {6, 20}, {34, 20}, {20, 0}, {26, 0}, {40, 20}, {40, 26.4}, {0, 26.4}}};
  for (double L : {1.0, 4.0}) {
    SCOPED_TRACE(L);
    oneRunOf(arch, L, 0, 0.06);
  }
}

TEST(ComponentRowFill, CorridorWalkJoinsComponentsThatNoInsideTravelJoins) {
  const Rings two = {rectangleRing(0, 0, 10, 10), rectangleRing(20, 0, 30, 10)};
  const Polyline bridge = rectangleRing(-1, -1, 31, 11);
  const CorridorWalk walk = corridorWalk({{bridge}}, kFillCorridorLimitMm);
  auto alone = componentRowFill(ringsOf(two), 0, 0.5, 3);
  auto walked = componentRowFill(ringsOf(two), 0, 0.5, 3, {.corridor = walk});
  ASSERT_EQ(alone.value().size(), 2u);
  ASSERT_EQ(walked.value().size(), 1u);
  // The travel between the rectangles runs inside the corridor.
  const Polyline& run = walked.value().front();
  std::size_t across = 0;
  for (std::size_t i = 1; i < run.size(); ++i) {
    const Point mid = lerp(run[i - 1], run[i], 0.5);
    if (mid.x <= 10 || mid.x >= 20) continue;
    ++across;
    EXPECT_TRUE(pointInRings(mid, {bridge})) << mid.x << "," << mid.y;
  }
  EXPECT_GT(across, 0u);
  // A walk that finds nothing leaves the components apart.
  const CorridorWalk nowhere = [](Point, Point) -> std::optional<Polyline> { return std::nullopt; };
  EXPECT_EQ(componentRowFill(ringsOf(two), 0, 0.5, 3, {.corridor = nowhere}).value().size(), 2u);
}

TEST(ComponentRowFill, ComponentOrderByNearestEndOrByFirstRowMiddle) {
  // From (0, 0): the wide strip's corner is nearest, the small square's
  // first row middle is nearer than the strip's.
  const Rings shapes = {rectangleRing(2, 0, 42, 4), rectangleRing(0, 8, 2, 12)};
  struct Case {
    const char* name;
    bool coarse;
    double firstY;  // where the first run begins
  };
  for (const Case& c : {Case{"fine", false, 0}, Case{"coarse", true, 8}}) {
    SCOPED_TRACE(c.name);
    auto runs = componentRowFill(ringsOf(shapes), 0, 0.4, 3,
                                 {.startNear = Point{0, 0}, .coarseOrder = c.coarse});
    ASSERT_EQ(runs.value().size(), 2u);
    EXPECT_NEAR(runs.value().front().front().y, c.firstY, 0.5);
  }
}

TEST(ComponentRowFill, ReservedEndSectionEndsAtTheGoal) {
  // The middle arm's lower left corner: without reserving, the fill ends
  // in the last arm it reaches.
  const Point goal{12, 0};
  auto free = componentRowFill(ringsOf(kE), 0, 0.4, 4, {.endNear = goal});
  auto reserved = componentRowFill(ringsOf(kE), 0, 0.4, 4,
                                   {.endNear = goal, .reserveEnd = true});
  ASSERT_FALSE(free.value().empty());
  ASSERT_FALSE(reserved.value().empty());
  EXPECT_GT(distance(free.value().back().back(), goal), 1);
  EXPECT_LT(distance(reserved.value().back().back(), goal), 0.5);
  expectInside(reserved.value(), kE, 0.06);
}

TEST(ComponentRowFill, StarFillsInOneRunByTravelOntoTheNearestReachableRows) {
  // A thirteen-pointed star at 0°: after some points the rows beside the
  // needle are all stitched, and the way on starts from rows a few
  // millimetres off. Searching only from the neighbouring rows left a
  // point for a second run.
  const Rings star = {{{18.0, 0.0}, {6.1, 1.5}, {17.4, 9.1}, {3.6, 3.2}, {6.3, 9.1}, {1.8, 4.6}, {2.3, 19.0},
                       {-1.0, 7.8}, {-3.8, 10.0}, {-1.9, 2.8}, {-11.6, 10.3}, {-3.8, 2.0}, {-18.7, 4.6},
                       {-6.0, 0.0}, {-15.8, -3.9}, {-4.5, -2.4}, {-11.7, -10.3}, {-2.1, -3.0}, {-4.2, -11.0},
                       {-0.8, -6.5}, {2.2, -18.0}, {2.2, -5.8}, {5.9, -8.6}, {5.0, -4.5}, {12.6, -6.6}, {4.4, -1.1}}};
  oneRunOf(star, 4, 0.2, 0.3, {.startNear = Point{0, 0}});
}

TEST(ComponentRowFill, SectionEndsOnTheSideOfTheLinkedSectionAhead) {
  // A stair: a left arm, a bar across and a right arm above the bar's
  // right end. Whatever the bar's row count, its last row must end on the
  // right, under the right arm, and the run steps straight up into it.
  for (double top : {14.0, 14.4}) {
    SCOPED_TRACE(top);
    const Rings stair = {{{0, 0}, {6, 0}, {6, 10}, {30, 10}, {30, top + 16}, {24, top + 16}, {24, top}, {0, top}}};
    const std::optional<Polyline> run = oneRunOf(stair, 4, 0, 0.06, {.startNear = Point{0, 0}});
    ASSERT_TRUE(run.has_value());
    std::size_t up = 0;
    while (up < run->size() && (*run)[up].y < top) ++up;
    ASSERT_GT(up, 0u);
    ASSERT_LT(up, run->size());
    EXPECT_GT((*run)[up - 1].x, 28) << (*run)[up - 1].y;
    EXPECT_LT(distance((*run)[up - 1], (*run)[up]), 1);
  }
}

TEST(ComponentRowFill, FillDriverWalksThroughCorridorsOnlyWhenAsked) {
  // Two squares joined by a bar thinner than the row spacing and lying
  // between two rows: one island, but its rows form two unlinked
  // components 10 mm apart. A later cover over both lets the travel pass.
  const Polyline joined = {{0, 0}, {10, 0}, {10, 4.9}, {20, 4.9}, {20, 0}, {30, 0},
                           {30, 10}, {20, 10}, {20, 5.1}, {10, 5.1}, {10, 10}, {0, 10}};
  const geometry::PathRef path = std::make_shared<const geometry::Path>(geometry::ringsPath({joined}));
  FillParams params;
  params.angleDeg = 0;
  params.spacingMm = 0.5;
  params.maxStitchLenMm = 3;
  const std::vector<Rings> corridors = {{rectangleRing(-1, -1, 31, 11)}};
  struct Case {
    const char* name;
    bool walk;
    std::size_t runs;
  };
  for (const Case& c : {Case{"apart", false, 2}, Case{"walked", true, 1}}) {
    SCOPED_TRACE(c.name);
    FillOptions options;
    options.walkThroughCorridors = c.walk;
    auto runs = fillPath(path, params, corridors, options);
    ASSERT_FALSE(runs.isError());
    EXPECT_EQ(runs.value().size(), c.runs);
  }
}

}  // namespace
}  // namespace tsr::fill
