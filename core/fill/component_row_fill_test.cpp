#include "fill/component_row_fill.h"

#include <gtest/gtest.h>

#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::fill {
namespace {

using tsr::testing::rectangleRing;
using tsr::testing::sampledCircle;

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

TEST(ComponentRowFill, EShapeTravelsInsideBetweenTheArmsInOneRun) {
  // An E lying on its back: the spine along the bottom, three arms up.
  const Rings e = {{{0, 0}, {6, 0}, {6, 20}, {12, 20}, {12, 0}, {18, 0}, {18, 20}, {24, 20},
                    {24, 0}, {30, 0}, {30, 26}, {0, 26}}};
  ComponentInfo info;
  auto runs = componentRowFill(ringsOf(e), 0, 0.4, 4, standardRowOffset(), 0, 0, {.info = &info});
  ASSERT_FALSE(runs.isError());
  EXPECT_EQ(info.comps, 1);
  EXPECT_EQ(runs.value().size(), 1u);
  expectInside(runs.value(), e, 0.06);
}

TEST(ComponentRowFill, SeparateIslandsAreSeparateComponentsAndHolesStayEmpty) {
  const Rings two = {rectangleRing(0, 0, 10, 10), rectangleRing(20, 0, 30, 10)};
  ComponentInfo info;
  auto runs = componentRowFill(ringsOf(two), 0, 0.5, 3, standardRowOffset(), 0, 0, {.info = &info});
  ASSERT_FALSE(runs.isError());
  EXPECT_EQ(info.comps, 2);
  EXPECT_EQ(runs.value().size(), 2u);
  const Rings donut = {sampledCircle({0, 0}, 20, 120), sampledCircle({0, 0}, 8, 60)};
  auto ring = componentRowFill(ringsOf(donut), 30, 0.4, 4, standardRowOffset(), 0.2, 0, {});
  ASSERT_FALSE(ring.isError());
  // Four sections round the hole in a cycle: at most one is left over.
  EXPECT_LE(ring.value().size(), 2u);
  expectInside(ring.value(), donut, 0.3);
}

TEST(ComponentRowFill, FirstComponentIsChosenOrRefused) {
  const Rings two = {rectangleRing(0, 0, 10, 10), rectangleRing(20, 0, 30, 10)};
  auto second = componentRowFill(ringsOf(two), 0, 0.5, 3, standardRowOffset(), 0, 0, {.firstComp = 1});
  ASSERT_FALSE(second.isError());
  ASSERT_EQ(second.value().size(), 2u);
  EXPECT_GT(second.value().front().front().x, 19.9);
  // Not a component, or the end component while there are two: no runs.
  EXPECT_TRUE(componentRowFill(ringsOf(two), 0, 0.5, 3, standardRowOffset(), 0, 0, {.firstComp = 2}).value().empty());
  EXPECT_TRUE(componentRowFill(ringsOf(two), 0, 0.5, 3, standardRowOffset(), 0, 0,
                               {.endNear = Point{25, 5}, .firstComp = 1}).value().empty());
}

TEST(ComponentRowFill, EndsNearTheEndGoalsSection) {
  const Rings two = {rectangleRing(0, 0, 10, 10), rectangleRing(20, 0, 30, 10)};
  auto runs = componentRowFill(ringsOf(two), 0, 0.5, 3, standardRowOffset(), 0, 0,
                               {.endNear = Point{5, 5}});
  ASSERT_FALSE(runs.isError());
  ASSERT_EQ(runs.value().size(), 2u);
  EXPECT_LT(runs.value().back().back().x, 10.01);
}

}  // namespace
}  // namespace tsr::fill
