/*
 * Orders items by building several complete tours, keeping the cheapest and then reversing
 * stretches of it. The index order is the first candidate, and a later one must beat it by
 * costLess, so ties keep the earlier order. The tours and the reversal passes draw on one shared
 * budget, and when it runs out they stop early but still leave a full permutation. Totals of whole
 * orders bypass the budget.
 */
#include "geometry/order_search.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace tsr::geometry {
namespace {

// Counts the cost evaluations a search spends against its budget.
class BudgetedCost {
 public:
  explicit BudgetedCost(const OrderCost& cost) : m_cost(cost) {}
  Cost operator()(int from, int to) {
    --m_left;
    return m_cost(from, to);
  }
  Cost uncharged(int from, int to) const { return m_cost(from, to); }
  long long left() const { return m_left; }
  void charge() { --m_left; }

 private:
  // Held by reference, so the cost function must outlive this object.
  const OrderCost& m_cost;
  long long m_left = kOrderSearchBudget;
};

// Ranks the items by their cost from the start of the order and returns the best few as first
// items for the tours. Ranking charges one evaluation per item.
std::vector<int> startItems(int n, BudgetedCost& cost, LockFirst lockFirst) {
  if (lockFirst == LockFirst::kYes) return {0};
  std::vector<std::tuple<int, double, int>> ranked;
  ranked.reserve(n);
  for (int i = 0; i < n; ++i) {
    const Cost c = cost(kOrderEnds, i);
    ranked.emplace_back(c.trims, c.distance, i);
  }
  // Exact keys keep the sort a strict weak order; NaN distances rank last.
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    const double da = std::get<1>(a), db = std::get<1>(b);
    if (da != db && !(std::isnan(da) && std::isnan(db))) {
      if (std::isnan(da)) return false;
      if (std::isnan(db)) return true;
      return da < db;
    }
    return std::get<2>(a) < std::get<2>(b);
  });
  // Larger inputs get fewer starts: n = 100 gives 10, capped to 8, n = 200 gives 2, and n = 400
  // gives 0, raised to 1. The product is 64-bit so that a large n does not overflow it.
  const long long squared = static_cast<long long>(n) * n;
  const int count = static_cast<int>(
      std::min<long long>(kOrderSearchMaxStarts, std::max<long long>(1, 100000 / squared)));
  std::vector<int> starts;
  for (int i = 0; i < std::min(count, n); ++i) starts.push_back(std::get<2>(ranked[i]));
  // Item 0 is tried even when it ranks low, so there can be one start more than the cap.
  if (std::find(starts.begin(), starts.end(), 0) == starts.end()) starts.push_back(0);
  return starts;
}

// Goes to the cheapest unvisited item each time. If the budget ends during a scan, the best item
// seen so far is still taken.
std::vector<int> greedyTour(int n, int first, BudgetedCost& cost) {
  std::vector<int> tour{first};
  std::vector<bool> visited(n, false);
  visited[first] = true;
  while (static_cast<int>(tour.size()) < n && cost.left() > 0) {
    int next = -1;
    Cost nextCost;
    for (int i = 0; i < n && cost.left() > 0; ++i) {
      if (visited[i]) continue;
      const Cost c = cost(tour.back(), i);
      // The first candidate is taken without a comparison, so NaN costs still yield an item.
      if (next < 0 || costLess(c, nextCost)) {
        next = i;
        nextCost = c;
      }
    }
    if (next < 0) break;
    visited[next] = true;
    tour.push_back(next);
  }
  // Items the budget did not reach follow in index order, which keeps the result a permutation.
  for (int i = 0; i < n; ++i) {
    if (!visited[i]) tour.push_back(i);
  }
  return tour;
}

// One pass of stretch reversal over s; false when no reversal helps.
bool improveByReversal(std::vector<int>& s, BudgetedCost& cost, LockFirst lockFirst) {
  const int n = static_cast<int>(s.size());
  // D[h]: how the legs inside s[0 … h] change when they are walked backwards.
  std::vector<Cost> D(n);
  // Costs may differ by direction, so a reversal also changes the inner legs. With prefix sums,
  // D[u] - D[h] gives that change without walking the stretch: if 0 → 1 costs 5 and 1 → 0 costs 2,
  // D[1] is -3.
  for (int k = 1; k < n; ++k) {
    D[k] = D[k - 1] + cost.uncharged(s[k], s[k - 1]) - cost.uncharged(s[k - 1], s[k]);
  }
  // Starts at zero cost, so a reversal must save a trim or more than the tolerance to be chosen.
  Cost best;
  int bestH = -1, bestU = -1;
  for (int h = lockFirst == LockFirst::kYes ? 1 : 0; h < n && cost.left() > 0; ++h) {
    const int m = h == 0 ? kOrderEnds : s[h - 1];
    for (int u = h + 1; u < n && cost.left() > 0; ++u) {
      // One trial is charged once, although it looks up four boundary legs.
      cost.charge();
      const int p = u + 1 < n ? s[u + 1] : kOrderEnds;
      // The legs m → s[h] and s[u] → p give way to m → s[u] and s[h] → p. On a line from 0,
      // visiting 2, 1, 3 and reversing the first two changes the distance by 1 + 1 - 2 - 2 = -2,
      // from 5 to 3.
      const Cost change = (D[u] - D[h]) + cost.uncharged(m, s[u]) + cost.uncharged(s[h], p) -
                          cost.uncharged(m, s[h]) - cost.uncharged(s[u], p);
      if (costLess(change, best)) {
        best = change;
        bestH = h;
        bestU = u;
      }
    }
  }
  if (bestH < 0) return false;
  // Applied after the scan, because D describes the order as it was before.
  std::reverse(s.begin() + bestH, s.begin() + bestU + 1);
  return true;
}

}  // namespace

Cost orderTotal(const std::vector<int>& order, const OrderCost& cost) {
  if (order.empty()) return cost(kOrderEnds, kOrderEnds);
  Cost total = cost(kOrderEnds, order.front());
  for (std::size_t k = 1; k < order.size(); ++k) total = total + cost(order[k - 1], order[k]);
  return total + cost(order.back(), kOrderEnds);
}

std::vector<int> searchRunOrder(int n, const OrderCost& cost, LockFirst lockFirst) {
  std::vector<int> best(std::max(n, 0));
  std::iota(best.begin(), best.end(), 0);
  if (n < 2) return best;
  Cost bestTotal = orderTotal(best, cost);
  BudgetedCost budgeted(cost);
  for (int first : startItems(n, budgeted, lockFirst)) {
    // With less than one evaluation per item left, a further tour would be mostly index order.
    if (budgeted.left() < n) break;
    std::vector<int> tour = greedyTour(n, first, budgeted);
    const Cost total = orderTotal(tour, cost);
    if (costLess(total, bestTotal)) {
      best = std::move(tour);
      bestTotal = total;
    }
  }
  // Each pass makes at most one reversal, so the pass limit also bounds the number of reversals.
  for (int pass = 0; pass < kOrderSearchMaxPasses && budgeted.left() > 0; ++pass) {
    if (!improveByReversal(best, budgeted, lockFirst)) break;
  }
  return best;
}

}  // namespace tsr::geometry
