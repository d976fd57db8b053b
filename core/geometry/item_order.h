// Item ordering: the cheapest order of items that each start and end at a
// point, with the cost of every pair worked out here from the items' ends
// and trim marks by travelCost. Callers that once built the table of
// (n + 1)² pairs themselves hand over the n items instead: for 2,000 items
// the table is four million pairs, the search reads at most its budget.
//
//   std::vector<OrderItem> items = ...;                // start, end, marks
//   RunOrderOptions options{.startNear = Point{0, 0}};
//   std::vector<int> order = searchItemOrder(items, options);
#pragma once
#include <vector>

#include "geometry/order_search.h"
#include "geometry/path.h"
#include "geometry/run_order.h"

namespace tsr::geometry {

struct OrderItem {
  Point start;
  Point end;
  bool forceTrimBefore = false;
  bool trimBefore = false;
  TrimMark trimAfter = TrimMark::kNone;
};

// The pair costs of ordering items between options.startNear and endNear:
// item `from`'s end to item `to`'s start by travelCost, kOrderEnds standing
// for the start (as from) and the end (as to). A missing startNear or
// endNear costs nothing; the first item follows options.previousTrimAfter.
class ItemCosts {
 public:
  ItemCosts(const std::vector<OrderItem>& items, const RunOrderOptions& options);

  Cost operator()(int from, int to) const;

 private:
  const std::vector<OrderItem>& m_items;
  const RunOrderOptions& m_options;
  // The items' trim marks as runs without points, as travelCost reads them.
  std::vector<OrderRun> m_marks;
  OrderRun m_before;
};

// searchRunOrder over ItemCosts: the same order a table of those costs gives.
std::vector<int> searchItemOrder(const std::vector<OrderItem>& items, const RunOrderOptions& options,
                                 LockFirst lockFirst = LockFirst::kNo);

}  // namespace tsr::geometry
