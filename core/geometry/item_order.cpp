/*
 * Works out the cost of following one item by another only when the search asks for it. The
 * constructor converts the trim marks once, the call operator picks the two points and marks of a
 * pair, and searchItemOrder keeps the cost object alive for the whole search, which receives it by
 * reference.
 */
#include "geometry/item_order.h"

namespace tsr::geometry {

// Items and options are kept as references, so both must outlive this object and the items must
// not change meanwhile.
ItemCosts::ItemCosts(const std::vector<OrderItem>& items, const RunOrderOptions& options)
    : m_items(items), m_options(options) {
  m_marks.reserve(items.size());
  for (const OrderItem& item : items) {
    OrderRun marks;
    marks.forceTrimBefore = item.forceTrimBefore;
    marks.trimBefore = item.trimBefore;
    marks.trimAfter = item.trimAfter;
    m_marks.push_back(std::move(marks));
  }
  m_before.trimAfter = options.previousTrimAfter;
}

Cost ItemCosts::operator()(int from, int to) const {
  const bool fromStart = from == kOrderEnds;
  const bool toEnd = to == kOrderEnds;
  if ((fromStart && !m_options.startNear) || (toEnd && !m_options.endNear)) return {};
  const Point a = fromStart ? *m_options.startNear : m_items[static_cast<std::size_t>(from)].end;
  const Point b = toEnd ? *m_options.endNear : m_items[static_cast<std::size_t>(to)].start;
  const OrderRun* previous = fromStart ? &m_before : &m_marks[static_cast<std::size_t>(from)];
  const OrderRun* next = toEnd ? nullptr : &m_marks[static_cast<std::size_t>(to)];
  return travelCost(a, b, m_options, previous, next);
}

std::vector<int> searchItemOrder(const std::vector<OrderItem>& items, const RunOrderOptions& options,
                                 LockFirst lockFirst) {
  const ItemCosts costs(items, options);
  return searchRunOrder(static_cast<int>(items.size()), std::cref(costs), lockFirst);
}

}  // namespace tsr::geometry
