#include "geometry/run_order.h"

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

Polyline squareRing(double x0, double y0, double side, int perSide) {
  Polyline ring;
  const Point corners[4] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < perSide; ++k) ring.push_back(lerp(corners[c], corners[(c + 1) % 4], double(k) / perSide));
  }
  ring.push_back(ring.front());
  return ring;
}

TEST(TravelCost, TrimRules) {
  RunOrderOptions options;
  OrderRun plain, forced, asks, trimAfter, jumpAfter;
  forced.forceTrimBefore = true;
  asks.trimBefore = true;
  trimAfter.trimAfter = TrimMark::kTrim;
  jumpAfter.trimAfter = TrimMark::kJump;
  struct Case {
    const char* name;
    double gap;
    const OrderRun* previous;
    const OrderRun* next;
    int trims;
  } cases[] = {
      {"short travel", 3, &plain, &plain, 0},
      {"exactly trimMm", 8, &plain, &plain, 0},
      {"beyond trimMm", 8.5, &plain, &plain, 1},
      {"next asks for a trim", 1, &plain, &asks, 1},
      {"next forces a trim even after a jump", 1, &jumpAfter, &forced, 1},
      {"previous ends with a trim", 1, &trimAfter, &plain, 1},
      {"jump after never trims, however far", 500, &jumpAfter, &plain, 0},
      {"jump after outweighs trimBefore", 1, &jumpAfter, &asks, 0},
      {"no runs: distance alone", 9, nullptr, nullptr, 1},
  };
  for (const Case& c : cases) {
    const Cost cost = travelCost({0, 0}, {c.gap, 0}, options, c.previous, c.next);
    EXPECT_EQ(cost.trims, c.trims) << c.name;
    EXPECT_DOUBLE_EQ(cost.distance, c.gap) << c.name;
  }
}

TEST(OrderRunsAndSeams, WithoutEndsTheRunsComeBackUnchanged) {
  std::vector<OrderRun> runs{{{{5, 0}, {0, 0}}, true}, {{{9, 9}, {20, 0}}, true}};
  const std::vector<Polyline> out = orderRunsAndSeams(runs, {});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], runs[0].points);
  EXPECT_EQ(out[1], runs[1].points);
  EXPECT_TRUE(orderRunsAndSeams({}, {.startNear = Point{0, 0}}).empty());
}

TEST(OrderRunsAndSeams, ReversesOpenRunsToShortenTravel) {
  // The second run starts at its far end: it is turned round so that the
  // travel between the two is 5 mm instead of 10.
  std::vector<OrderRun> runs{{{{0, 0}, {5, 0}}, true}, {{{15, 0}, {10, 0}}, true}};
  RunOrderOptions options{.startNear = Point{-1, 0}};
  const std::vector<Polyline> out = orderRunsAndSeams(runs, options);
  EXPECT_EQ(out[0], (Polyline{{0, 0}, {5, 0}}));
  EXPECT_EQ(out[1], (Polyline{{10, 0}, {15, 0}}));
  // A run that may not be reversed keeps its direction.
  runs[1].reverse = false;
  EXPECT_EQ(orderRunsAndSeams(runs, options)[1], (Polyline{{15, 0}, {10, 0}}));
}

TEST(OrderRunsAndSeams, FewerTrimsWinOverShorterTravel) {
  // Reversing the second run would save distance overall but would make
  // the last leg to endNear longer than the trim threshold.
  std::vector<OrderRun> runs{{{{0, 0}, {10, 0}}}, {{{11, 0}, {30, 0}}, true}};
  RunOrderOptions options{.startNear = Point{0, 0}, .endNear = Point{25, 0}};
  const std::vector<Polyline> out = orderRunsAndSeams(runs, options);
  EXPECT_EQ(out[1].front(), (Point{11, 0}));
  options.trimMm = 100;  // nothing trims: the shorter total wins
  // 10→11 then 30→25 = 6, against 10→30 then 11→25 = 34: unchanged again.
  EXPECT_EQ(orderRunsAndSeams(runs, options)[1].front(), (Point{11, 0}));
}

TEST(OrderRunsAndSeams, ClosedRingIsEnteredAtTheNearestSeam) {
  OrderRun ring{squareRing(0, 0, 20, 5)};  // 20 points and the closing one
  for (int k = 0; k < 20; ++k) ring.seams.push_back(k);
  const Point p10 = ring.points[10];
  RunOrderOptions options{.startNear = add(p10, Point{0.5, 0.5})};
  const std::vector<Polyline> out = orderRunsAndSeams({ring}, options);
  ASSERT_EQ(out[0].size(), ring.points.size());
  EXPECT_EQ(out[0].front(), p10);
  EXPECT_EQ(out[0].back(), p10);
  // Without that seam listed the ring keeps its own start... or another seam.
  ring.seams = {0, 3};
  const std::vector<Polyline> other = orderRunsAndSeams({ring}, options);
  EXPECT_EQ(other[0].front(), ring.points[3]);
  ring.seams.clear();
  EXPECT_EQ(orderRunsAndSeams({ring}, options)[0], ring.points);
}

TEST(OrderRunsAndSeams, PreviousTrimAfterAndDegenerateRuns) {
  std::vector<OrderRun> runs{{{}}, {{{3, 3}}}, {{{1, 1}, {1, 1}}, true, {0, 1}}};
  RunOrderOptions options{.startNear = Point{0, 0}, .previousTrimAfter = TrimMark::kTrim};
  const std::vector<Polyline> out = orderRunsAndSeams(runs, options);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].empty());
  EXPECT_EQ(out[1], runs[1].points);
  EXPECT_EQ(out[2], runs[2].points);
}

}  // namespace
}  // namespace tsr::geometry
