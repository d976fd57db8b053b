#include "geometry/item_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tsr::geometry {
namespace {

// Items scattered over 300 × 300 mm, some with trim marks, so that trims and
// distances both steer the search.
std::vector<OrderItem> scatteredItems(int n) {
  std::vector<OrderItem> items;
  for (int k = 0; k < n; ++k) {
    OrderItem item;
    item.start = {std::fmod(k * 37.1, 300), std::fmod(k * 61.7, 300)};
    item.end = {std::fmod(k * 53.3 + 4, 300), std::fmod(k * 29.9 + 2, 300)};
    item.forceTrimBefore = k % 11 == 3;
    item.trimBefore = k % 7 == 2;
    item.trimAfter = k % 5 == 1 ? TrimMark::kJump : k % 13 == 4 ? TrimMark::kTrim : TrimMark::kNone;
    items.push_back(item);
  }
  return items;
}

// The road callers took before: the whole table of (n + 1)² pairs written
// out from travelCost, row and column 0 for the start and the end, then the
// search over the table.
std::vector<int> orderThroughTable(const std::vector<OrderItem>& items, const RunOrderOptions& options,
                                   LockFirst lock) {
  const std::size_t size = items.size() + 1;
  const auto marks = [&](int k) {
    OrderRun run;
    if (k < 0) {
      run.trimAfter = options.previousTrimAfter;
      return run;
    }
    const OrderItem& item = items[static_cast<std::size_t>(k)];
    run.forceTrimBefore = item.forceTrimBefore;
    run.trimBefore = item.trimBefore;
    run.trimAfter = item.trimAfter;
    return run;
  };
  std::vector<Cost> table(size * size);
  for (int from = kOrderEnds; from < static_cast<int>(items.size()); ++from) {
    for (int to = kOrderEnds; to < static_cast<int>(items.size()); ++to) {
      const std::optional<Point> a = from < 0 ? options.startNear : items[static_cast<std::size_t>(from)].end;
      const std::optional<Point> b = to < 0 ? options.endNear : items[static_cast<std::size_t>(to)].start;
      if (!a || !b) continue;
      const OrderRun previous = marks(from);
      const OrderRun next = marks(to);
      table[(from + 1) * size + (to + 1)] = travelCost(*a, *b, options, &previous, to < 0 ? nullptr : &next);
    }
  }
  const OrderCost cost = [&](int from, int to) { return table[(from + 1) * size + (to + 1)]; };
  return searchRunOrder(static_cast<int>(items.size()), cost, lock);
}

TEST(SearchItemOrder, OrdersExactlyAsTheTableOfItsCostsDoes) {
  struct Case {
    std::string name;
    int n;
    RunOrderOptions options;
    LockFirst lock = LockFirst::kNo;
  } cases[] = {
      {"no items", 0, {}},
      {"one item", 1, {.startNear = Point{0, 0}}},
      {"a few items between a start and an end", 7, {.startNear = Point{0, 0}, .endNear = Point{300, 300}}},
      {"without ends", 60, {}},
      {"only a start, a long trim length", 60, {.startNear = Point{150, 150}, .trimMm = 40}},
      {"only an end, after a trim", 60, {.endNear = Point{10, 290}, .previousTrimAfter = TrimMark::kTrim}},
      {"after a jump, the first item locked", 60,
       {.startNear = Point{0, 0}, .endNear = Point{0, 0}, .previousTrimAfter = TrimMark::kJump},
       LockFirst::kYes},
      // Beyond about 700 items the search runs out of budget part way.
      {"past the search's budget", 700, {.startNear = Point{0, 0}, .endNear = Point{300, 300}}},
      {"as many items as the facade takes", 2000, {.startNear = Point{0, 0}, .endNear = Point{300, 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<OrderItem> items = scatteredItems(c.n);
    const std::vector<int> order = searchItemOrder(items, c.options, c.lock);
    EXPECT_EQ(order, orderThroughTable(items, c.options, c.lock));
    EXPECT_EQ(order.size(), items.size());
  }
}

TEST(SearchItemOrder, CostsFollowTheItemsEndsAndMarks) {
  std::vector<OrderItem> items(2);
  items[0] = {.start = {0, 0}, .end = {3, 0}, .trimAfter = TrimMark::kJump};
  items[1] = {.start = {30, 0}, .end = {31, 0}, .forceTrimBefore = true};
  const RunOrderOptions options{.startNear = Point{0, 4}, .previousTrimAfter = TrimMark::kTrim};
  const ItemCosts costs(items, options);
  EXPECT_EQ(costs(0, 1), (Cost{1, 27}));            // the forced trim beats the jump
  EXPECT_EQ(costs(1, 0), (Cost{1, 31}));            // longer than the trim length
  EXPECT_EQ(costs(kOrderEnds, 0), (Cost{1, 4}));    // the trim before the first item
  EXPECT_EQ(costs(0, kOrderEnds), (Cost{0, 0}));    // no end point: free
}

}  // namespace
}  // namespace tsr::geometry
