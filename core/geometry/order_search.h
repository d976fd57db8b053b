// Order search: the cheapest order of items whose pairwise cost is a pair
// [trims, distance], found by greedy tours from a few start items and then
// improved by reversing stretches, within a fixed budget of cost
// evaluations so that even thousands of items order in bounded time.
//
//   auto cost = [&](int from, int to) -> Cost { ... };  // kOrderEnds for start/end
//   std::vector<int> order = searchRunOrder(n, cost);
#pragma once
#include <functional>
#include <vector>

namespace tsr::geometry {

// Distances closer than this count as equal when costs are compared.
inline constexpr double kCostTolerance = 1e-7;
// Cost evaluations one search may spend; totals of whole orders are free.
inline constexpr int kOrderSearchBudget = 250000;
inline constexpr int kOrderSearchMaxStarts = 8;
inline constexpr int kOrderSearchMaxPasses = 12;
// Stands for the start (as `from`) or the end (as `to`) of an order.
inline constexpr int kOrderEnds = -1;

struct Cost {
  int trims = 0;
  double distance = 0;

  friend bool operator==(const Cost&, const Cost&) = default;
};

inline Cost operator+(Cost a, Cost b) { return {a.trims + b.trims, a.distance + b.distance}; }
inline Cost operator-(Cost a, Cost b) { return {a.trims - b.trims, a.distance - b.distance}; }

// Fewer trims first, then less distance by more than kCostTolerance.
inline bool costLess(Cost a, Cost b) {
  if (a.trims != b.trims) return a.trims < b.trims;
  return a.distance < b.distance - kCostTolerance;
}

// Cost of going from item `from` to item `to`; kOrderEnds as `from` is the
// start of the order, as `to` its end.
using OrderCost = std::function<Cost(int from, int to)>;

// Whether item 0 must stay the first of the order.
enum class LockFirst {
  kNo,   // any item may come first
  kYes,  // item 0 stays first through every tour and reversal
};

// A permutation of 0 … n − 1; the identity for n < 2.
std::vector<int> searchRunOrder(int n, const OrderCost& cost, LockFirst lockFirst = LockFirst::kNo);

// start → order[0] → … → order[last] → end.
Cost orderTotal(const std::vector<int>& order, const OrderCost& cost);

}  // namespace tsr::geometry
