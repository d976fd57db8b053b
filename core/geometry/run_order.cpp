/*
 * Picks a direction or seam for each run by dynamic programming, leaving the order of the runs as
 * given. orderRunsAndSeams fills one table row per run from variantsOf; a cell holds the cheapest
 * cost of reaching that variant and the index of the variant it came from. Following those indexes
 * back from the cheapest cell of the last row gives the choice. travelCost prices the gaps between
 * runs as well as the legs from startNear and to endNear.
 */
#include "geometry/run_order.h"

#include <algorithm>
#include <limits>

namespace tsr::geometry {

Cost travelCost(Point from, Point to, const RunOrderOptions& options, const OrderRun* previous,
                const OrderRun* next) {
  const double d = distance(from, to);
  const TrimMark after = previous ? previous->trimAfter : TrimMark::kNone;
  bool trim = false;
  // The order of these tests ranks the rules: a forced trim beats a jump, and a jump beats both
  // trimBefore and the distance. With trimMm at 8, a travel of exactly 8 costs no trim and one of
  // 8.5 costs one.
  if (next && next->forceTrimBefore) {
    trim = true;
  } else if (after == TrimMark::kTrim) {
    trim = true;
  } else if (after != TrimMark::kJump) {
    trim = (next && next->trimBefore) || d > options.trimMm;
  }
  return {trim ? 1 : 0, d};
}

namespace {

// One way of stitching a run: reversed, or a closed run entered at a seam.
struct Variant {
  bool reversed = false;
  int seam = 0;  // 0: entered at its first point
  Point start;
  Point end;
};

bool isClosedRun(const Polyline& points) {
  return points.size() >= 2 && distance(points.front(), points.back()) <= kRunClosedMm;
}

// The seams of `seams` nearest to ref (by distance, then index), at most
// kSeamsPerReference of them; the first and last point are never offered.
void addNearestSeams(const OrderRun& run, Point ref, std::vector<int>& out) {
  const int n = static_cast<int>(run.points.size());
  std::vector<std::pair<double, int>> ranked;
  for (int k : run.seams) {
    if (k <= 0 || k >= n - 1) continue;
    ranked.emplace_back(distance(run.points[k], ref), k);
  }
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second < b.second;
  });
  // Equal pairs are neighbours after the sort, so an index listed twice in seams does not use up
  // two of the kSeamsPerReference places.
  ranked.erase(std::unique(ranked.begin(), ranked.end()), ranked.end());
  for (int i = 0; i < static_cast<int>(ranked.size()) && i < kSeamsPerReference; ++i) {
    if (std::find(out.begin(), out.end(), ranked[i].second) == out.end()) {
      out.push_back(ranked[i].second);
    }
  }
}

std::vector<Variant> variantsOf(const std::vector<OrderRun>& runs, std::size_t index,
                                const RunOrderOptions& options) {
  const OrderRun& run = runs[index];
  std::vector<Variant> variants;
  if (run.points.empty()) {
    // An empty run still gets one variant, because the next row needs a cell to continue from.
    variants.push_back({});
    return variants;
  }
  variants.push_back({false, 0, run.points.front(), run.points.back()});
  const bool closed = isClosedRun(run.points);
  // A closed run starts and ends at the same place, so turning it round would not change the
  // travel.
  if (run.reverse && !closed) variants.push_back({true, 0, run.points.back(), run.points.front()});
  if (!closed || run.seams.empty()) return variants;
  // Seams are tried near the places travel may come from or go to. Both ends of a neighbour count,
  // since it may itself be reversed.
  std::vector<Point> refs;
  if (options.startNear) refs.push_back(*options.startNear);
  if (options.endNear) refs.push_back(*options.endNear);
  if (index > 0 && !runs[index - 1].points.empty()) {
    refs.push_back(runs[index - 1].points.front());
    refs.push_back(runs[index - 1].points.back());
  }
  if (index + 1 < runs.size()) {
    if (!runs[index + 1].points.empty()) {
      refs.push_back(runs[index + 1].points.front());
      refs.push_back(runs[index + 1].points.back());
    }
  } else if (options.endNear) {
    refs.push_back(*options.endNear);
  }
  std::vector<int> seams;
  for (Point ref : refs) addNearestSeams(run, ref, seams);
  for (int k : seams) variants.push_back({false, k, run.points[k], run.points[k]});
  return variants;
}

// Points k … n − 2, then 0 … k: the ring entered and left at point k.
Polyline enteredAt(const Polyline& points, int k) {
  const int n = static_cast<int>(points.size());
  Polyline out;
  out.reserve(points.size());
  // The last point repeats the first and is left out here, so the length stays n. With five points
  // and k = 2 the order is 2, 3, 0, 1, 2.
  for (int i = k; i <= n - 2; ++i) out.push_back(points[i]);
  for (int i = 0; i <= k; ++i) out.push_back(points[i]);
  return out;
}

}  // namespace

std::vector<Polyline> orderRunsAndSeams(const std::vector<OrderRun>& runs,
                                        const RunOrderOptions& options) {
  std::vector<Polyline> out;
  out.reserve(runs.size());
  if (runs.empty() || (!options.startNear && !options.endNear)) {
    for (const OrderRun& run : runs) out.push_back(run.points);
    return out;
  }
  struct Cell {
    Variant variant;
    Cost cost;
    int from = -1;
  };
  std::vector<std::vector<Cell>> table(runs.size());
  OrderRun before;
  before.trimAfter = options.previousTrimAfter;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    for (const Variant& v : variantsOf(runs, r, options)) {
      Cell cell{v, {}, -1};
      if (r == 0) {
        if (options.startNear && !runs[0].points.empty()) {
          cell.cost = travelCost(*options.startNear, v.start, options, &before, &runs[0]);
        }
      } else {
        bool found = false;
        for (std::size_t p = 0; p < table[r - 1].size(); ++p) {
          const Cell& prev = table[r - 1][p];
          Cost c = prev.cost;
          // A gap next to an empty run adds neither distance nor trim; the cost so far passes
          // through unchanged.
          if (!runs[r - 1].points.empty() && !runs[r].points.empty()) {
            c = c + travelCost(prev.variant.end, v.start, options, &runs[r - 1], &runs[r]);
          }
          // On a tie the earlier variant stays. The first variant is the run as given, so a run is
          // not changed without a gain.
          if (!found || costLess(c, cell.cost)) {
            cell.cost = c;
            cell.from = static_cast<int>(p);
            found = true;
          }
        }
      }
      if (r + 1 == runs.size() && options.endNear && !runs[r].points.empty()) {
        cell.cost = cell.cost + travelCost(v.end, *options.endNear, options, &runs[r], nullptr);
      }
      table[r].push_back(cell);
    }
  }
  int at = 0;
  for (std::size_t k = 1; k < table.back().size(); ++k) {
    if (costLess(table.back()[k].cost, table.back()[at].cost)) at = static_cast<int>(k);
  }
  std::vector<Variant> chosen(runs.size());
  // The first row holds -1 in from, so at is -1 after this loop and must not be used as an index
  // again.
  for (std::size_t r = runs.size(); r-- > 0;) {
    chosen[r] = table[r][at].variant;
    at = table[r][at].from;
  }
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Polyline& points = runs[r].points;
    if (chosen[r].reversed) {
      out.emplace_back(points.rbegin(), points.rend());
    } else if (chosen[r].seam > 0) {
      out.push_back(enteredAt(points, chosen[r].seam));
    } else {
      out.push_back(points);
    }
  }
  return out;
}

}  // namespace tsr::geometry
