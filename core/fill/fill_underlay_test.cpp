#include "fill/fill_underlay.h"

#include <gtest/gtest.h>

#include "geometry/test_shapes.h"

namespace tsr::fill {
namespace {

using tsr::testing::rectangleRing;

RingsRef ringsOf(Rings rings) { return std::make_shared<const Rings>(std::move(rings)); }

TEST(OrderToEnd, EndsAtThePointWithRingsRotatedAndRunsReversed) {
  const Runs runs = {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}};
  Runs ordered = orderToEnd(runs, {31, 0});
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered.back().back(), (Point{30, 0}));
  EXPECT_EQ(ordered.front().back(), (Point{10, 0}));
  Runs reversed = orderToEnd(runs, {-1, 0});
  EXPECT_EQ(reversed.back().back(), (Point{0, 0}));
  const Polyline ring = {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}};
  Runs rotated = orderToEnd({ring}, {5.2, 5.1});
  EXPECT_EQ(rotated[0].front(), (Point{5, 5}));
  EXPECT_EQ(rotated[0].back(), (Point{5, 5}));
}

TEST(FillUnderlay, KindsGiveTheirRuns) {
  FillParams p;
  p.angleDeg = 0;
  const RingsRef rect = ringsOf({rectangleRing(0, 0, 30, 20)});
  p.underlay = FillUnderlay::kNone;
  EXPECT_TRUE(fillUnderlay(rect, {false}, p).value().empty());
  p.underlay = FillUnderlay::kZigzag;
  Runs zigzag = fillUnderlay(rect, {false}, p).value();
  ASSERT_FALSE(zigzag.empty());
  p.underlay = FillUnderlay::kGrid;
  Runs grid = fillUnderlay(rect, {false}, p).value();
  EXPECT_GT(grid.size(), zigzag.size() - 1);
  p.underlay = FillUnderlay::kEdgeRun;
  Runs edge = fillUnderlay(rect, {false}, p).value();
  ASSERT_EQ(edge.size(), 1u);
  for (Point q : edge[0]) {
    EXPECT_TRUE(std::abs(q.x - 0.5) < 1e-6 || std::abs(q.x - 29.5) < 1e-6 ||
                std::abs(q.y - 0.5) < 1e-6 || std::abs(q.y - 19.5) < 1e-6);
  }
}

TEST(PlannedFillUnderlay, NarrowRibbonGetsACentreWalkEndingAtTheTarget) {
  FillParams p;
  p.underlay = FillUnderlay::kZigzag;
  const RingsRef ribbon = ringsOf({rectangleRing(0, 0, 60, 5)});
  Runs runs = plannedFillUnderlay(ribbon, {false}, p, {60, 2.5}).value();
  ASSERT_FALSE(runs.empty());
  for (const Polyline& run : runs) {
    for (Point q : run) EXPECT_NEAR(q.y, 2.5, 0.6);
  }
  EXPECT_LT(distance(runs.back().back(), {60, 2.5}), 4);
}

TEST(PlannedFillUnderlay, GridRowsComeFirstThenTheZigzagEndingAtTheTarget) {
  FillParams p;
  p.angleDeg = 0;
  p.underlay = FillUnderlay::kGrid;
  const RingsRef square = ringsOf({rectangleRing(0, 0, 30, 30)});
  const Point target{29, 29};
  Runs runs = plannedFillUnderlay(square, {false}, p, target).value();
  ASSERT_GE(runs.size(), 2u);
  EXPECT_LT(distance(runs.back().back(), target), 8);
  // The first stitches run along the fill angle (horizontal).
  const Polyline& first = runs.front();
  EXPECT_NEAR(first[0].y, first[1].y, 1e-6);
}

TEST(UnderlayLeadIn, StartsNearThePenOnlyWhenThatGainsEnough) {
  const RingsRef rect = ringsOf({rectangleRing(0, 0, 30, 20)});
  auto index = segmentIndexFor(rect);
  const Runs runs = {{{20, 10}, {24, 10}}};
  // The pen just outside the left edge: the lead-in starts inside near it.
  Runs led = underlayLeadIn({-0.5, 10}, runs, *index, nullptr, 4);
  EXPECT_LT(distance(led.front().front(), {-0.5, 10}), 1.3);
  EXPECT_EQ(led.front().back(), (Point{24, 10}));
  for (std::size_t i = 1; i < led.front().size(); ++i) {
    EXPECT_LE(distance(led.front()[i - 1], led.front()[i]), 4 + 1e-9);
  }
  // Less than 1.5 mm to gain, or a pen farther than 30 mm from the shape: unchanged.
  EXPECT_EQ(underlayLeadIn({19, 10}, runs, *index, nullptr, 4), runs);
  EXPECT_EQ(underlayLeadIn({-40, 10}, runs, *index, nullptr, 4), runs);
}

}  // namespace
}  // namespace tsr::fill
