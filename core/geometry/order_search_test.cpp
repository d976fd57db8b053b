#include "geometry/order_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "geometry/point.h"

namespace tsr::geometry {
namespace {

// Items on a line at the given x positions; a leg longer than trimMm costs a
// trim, as travel between fill islands does.
OrderCost lineCost(std::vector<double> xs, double trimMm, std::optional<double> start = {},
                   std::optional<double> end = {}) {
  return [=](int from, int to) -> Cost {
    const std::optional<double> a = from == kOrderEnds ? start : std::optional<double>(xs[from]);
    const std::optional<double> b = to == kOrderEnds ? end : std::optional<double>(xs[to]);
    const double d = a && b ? std::fabs(*a - *b) : 0;
    return {d > trimMm ? 1 : 0, d};
  };
}

bool isPermutation(std::vector<int> order, int n) {
  std::sort(order.begin(), order.end());
  std::vector<int> identity(n);
  std::iota(identity.begin(), identity.end(), 0);
  return order == identity;
}

TEST(Cost, ComparesTrimsFirstThenDistanceBeyondTolerance) {
  EXPECT_TRUE(costLess({0, 100}, {1, 0}));
  EXPECT_TRUE(costLess({1, 1}, {1, 2}));
  EXPECT_FALSE(costLess({1, 2 - 5e-8}, {1, 2}));  // within 1e-7: equal
  EXPECT_FALSE(costLess({1, 2}, {1, 2}));
  EXPECT_EQ((Cost{1, 2} + Cost{3, 4}), (Cost{4, 6}));
  EXPECT_EQ((Cost{1, 2} - Cost{3, 4}), (Cost{-2, -2}));
}

TEST(SearchRunOrder, SmallCountsAreTheIdentity) {
  const OrderCost never = [](int, int) -> Cost {
    ADD_FAILURE() << "no cost is needed below two items";
    return {};
  };
  EXPECT_TRUE(searchRunOrder(0, never).empty());
  EXPECT_EQ(searchRunOrder(1, never), std::vector<int>{0});
  EXPECT_TRUE(searchRunOrder(-3, never).empty());
}

TEST(SearchRunOrder, PrefersFewerTrimsOverLessDistance) {
  // A cost where the least distance needs a trim and the trim-free tour is
  // longer: trims win.
  const OrderCost trimOrDistance = [](int from, int to) -> Cost {
    if (from == kOrderEnds || to == kOrderEnds) return {0, 0};
    if (from == 0 && to == 1) return {1, 1};   // short but trimmed
    if (from == 1 && to == 0) return {0, 50};  // long but sewn through
    return {0, 0};
  };
  const std::vector<int> trimFree = searchRunOrder(2, trimOrDistance);
  EXPECT_EQ(trimFree, (std::vector<int>{1, 0}));
}

TEST(SearchRunOrder, FewestTrimsThenShortestDistanceOnALine) {
  struct Case {
    const char* name;
    std::vector<double> xs;
    double trimMm;
    std::optional<double> start;
    Cost expected;
  };
  const std::vector<Case> cases{
      {"sorted walk without trims", {5, 1, 4, 2, 3}, 8, 0.0, {0, 5}},
      {"one unavoidable trim", {1, 2, 30, 31}, 8, 0.0, {1, 31}},
      {"reversed input", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 8, 0.0, {0, 9}},
      {"start beyond the items", {0, 1, 2, 3}, 8, 10.0, {0, 10}},
  };
  for (const Case& c : cases) {
    const OrderCost cost = lineCost(c.xs, c.trimMm, c.start);
    const std::vector<int> order = searchRunOrder(static_cast<int>(c.xs.size()), cost);
    ASSERT_TRUE(isPermutation(order, static_cast<int>(c.xs.size()))) << c.name;
    const Cost total = orderTotal(order, cost);
    EXPECT_EQ(total.trims, c.expected.trims) << c.name;
    EXPECT_NEAR(total.distance, c.expected.distance, 1e-9) << c.name;
  }
}

TEST(SearchRunOrder, LockFirstKeepsItemZeroFirst) {
  // Item 0 is far from the start; unlocked it would come last.
  const std::vector<double> xs{10, 0, 1, 2, 3};
  const OrderCost cost = lineCost(xs, 100, 0.0);
  EXPECT_NE(searchRunOrder(5, cost).front(), 0);
  const std::vector<int> locked = searchRunOrder(5, cost, LockFirst::kYes);
  ASSERT_TRUE(isPermutation(locked, 5));
  EXPECT_EQ(locked.front(), 0);
  // The rest is walked from 10 back down: 10 → 3 → 2 → 1 → 0.
  EXPECT_EQ(locked, (std::vector<int>{0, 4, 3, 2, 1}));
}

TEST(SearchRunOrder, NearlyEqualOrdersKeepTheEarlierOne) {
  // Every order costs the same up to less than 1e-7: the identity stays.
  const OrderCost cost = [](int from, int to) -> Cost {
    if (from == 2 && to == 0) return {0, 1 - 5e-8};
    return {0, 1};
  };
  EXPECT_EQ(searchRunOrder(3, cost), (std::vector<int>{0, 1, 2}));
}

TEST(SearchRunOrder, ReversalRepairsAGreedyTour) {
  // Greedy from the start picks the nearest item each time and strands the
  // far-left item; the end at 0 makes reversing the tail pay.
  const std::vector<double> xs{1, -1, 2, -2, 3, -3};
  const OrderCost cost = lineCost(xs, 100, 0.0, 0.0);
  const std::vector<int> order = searchRunOrder(6, cost);
  ASSERT_TRUE(isPermutation(order, 6));
  EXPECT_NEAR(orderTotal(order, cost).distance, 12, 1e-9);
}

TEST(SearchRunOrder, HugeAndDegenerateInputsEndWithinTheBudget) {
  int calls = 0;
  const OrderCost counted = [&](int from, int to) -> Cost {
    ++calls;
    return {0, std::fabs(static_cast<double>(from) - to)};
  };
  const std::vector<int> order = searchRunOrder(5000, counted);
  EXPECT_TRUE(isPermutation(order, 5000));
  // Charged evaluations stay within the budget; whole-order totals and the
  // reversal's prefix sums come on top, a few per item and pass.
  EXPECT_LT(calls, kOrderSearchBudget + 5000 * (4 * kOrderSearchMaxPasses + 4));

  const OrderCost nan = [](int, int) -> Cost { return {0, NAN}; };
  EXPECT_TRUE(isPermutation(searchRunOrder(40, nan), 40));
  const OrderCost same = [](int, int) -> Cost { return {0, 0}; };
  EXPECT_EQ(searchRunOrder(4, same), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace tsr::geometry
