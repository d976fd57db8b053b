/*
 * Picks one variant for each run by dynamic programming, weighing the path as a whole rather than
 * each leg on its own. variantsOf lists the point lists a run may take, travelCost prices the leg
 * between two of them, and best[i][v] holds the cost found for runs 0 to i with run i in variant
 * v. from[i][v] remembers which variant of run i − 1 led there, and a walk back from the last run
 * reads the choices out. startNear and endNear price the ways in and out.
 */
#include "plan/internal/run_ordering.h"

#include <algorithm>
#include <limits>

#include "geometry/order_search.h"

namespace tsr::internal {
namespace {

// Both tests of a run's ends use this one limit, so a run is either closed and may be entered at
// its seams, or open and may be reversed, and does not get both kinds of variant.
constexpr double kSameEnd = 1e-7;
constexpr int kSeamsPerReference = 4;

struct Variant {
  Polyline points;
};

double trimLimit(const PlanningHints& hints) { return hints.trimMm.value_or(8); }

// A trim is counted where the next run insists, the previous one cut
// anyway, or the gap is long and the previous run did not ask to jump.
Cost travelCost(Point from, Point to, const PlanningHints& hints, std::optional<TrimAfter> previousTrimAfter,
                const RunToOrder* next) {
  const double d = distance(from, to);
  const TrimAfter before = previousTrimAfter.value_or(TrimAfter::kAuto);
  // kJump cancels trimBefore and the gap limit, yet not forceTrimBefore. With trimMm unset and
  // nothing else asking, a gap of 8 counts no trim and one of 8.5 counts one.
  const bool trims = (next && next->forceTrimBefore) || before == TrimAfter::kTrim ||
                     (before != TrimAfter::kJump && ((next && next->trimBefore) || d > trimLimit(hints)));
  return Cost{trims ? 1 : 0, d};
}

bool isClosed(const Polyline& points) {
  return points.size() > 1 && distance(points.front(), points.back()) <= kSameEnd;
}

// Points k … n − 2, then 0 … k: the ring entered and left at point k.
Polyline enteredAt(const Polyline& ring, int k) {
  Polyline out;
  // The last point repeats the first, so the first loop stops one short of it. For A B C D A and k
  // = 2 it gives C D, the second loop A B C: five points as before.
  const int n = static_cast<int>(ring.size());
  for (int i = k; i <= n - 2; ++i) out.push_back(ring[i]);
  for (int i = 0; i <= k; ++i) out.push_back(ring[i]);
  return out;
}

// Seam 0 and the four seams nearest to each reference point.
std::vector<int> candidateSeams(const RunToOrder& run, const std::vector<Point>& references) {
  std::vector<int> chosen{0};
  const int last = static_cast<int>(run.points.size()) - 1;
  std::vector<int> usable;
  for (int seam : run.seams) {
    // Seam 0 is already chosen and the last index is the same point of the ring; indexes outside
    // the run drop out here too.
    if (seam > 0 && seam < last) usable.push_back(seam);
  }
  for (Point reference : references) {
    std::vector<int> sorted = usable;
    const std::size_t take = std::min<std::size_t>(kSeamsPerReference, sorted.size());
    std::partial_sort(sorted.begin(), sorted.begin() + static_cast<long>(take), sorted.end(), [&](int a, int b) {
      const double da = distance(run.points[a], reference), db = distance(run.points[b], reference);
      // partial_sort leaves equal elements in no set order, so the index decides between seams
      // equally far away and the result stays repeatable.
      return da != db ? da < db : a < b;
    });
    for (std::size_t i = 0; i < take; ++i) {
      if (std::find(chosen.begin(), chosen.end(), sorted[i]) == chosen.end()) chosen.push_back(sorted[i]);
    }
  }
  return chosen;
}

std::vector<Variant> variantsOf(const std::vector<RunToOrder>& runs, std::size_t i, const PlanningHints& hints) {
  const RunToOrder& run = runs[i];
  std::vector<Variant> out{{run.points}};
  if (run.points.size() < 2) return out;
  if (run.reverse && distance(run.points.front(), run.points.back()) > kSameEnd) {
    out.push_back({Polyline(run.points.rbegin(), run.points.rend())});
  }
  if (isClosed(run.points) && !run.seams.empty()) {
    std::vector<Point> references;
    if (hints.startNear) references.push_back(*hints.startNear);
    if (hints.endNear) references.push_back(*hints.endNear);
    if (i > 0 && !runs[i - 1].points.empty()) {
      references.push_back(runs[i - 1].points.front());
      references.push_back(runs[i - 1].points.back());
    }
    if (i + 1 < runs.size() && !runs[i + 1].points.empty()) {
      references.push_back(runs[i + 1].points.front());
      references.push_back(runs[i + 1].points.back());
    } else if (hints.endNear) {
      references.push_back(*hints.endNear);
    }
    for (int seam : candidateSeams(run, references)) {
      if (seam != 0) out.push_back({enteredAt(run.points, seam)});
    }
  }
  return out;
}

}  // namespace

std::vector<Polyline> orderRunsAndSeams(const std::vector<RunToOrder>& runs, const PlanningHints& hints) {
  std::vector<Polyline> unchanged;
  for (const RunToOrder& run : runs) unchanged.push_back(run.points);
  if (runs.empty() || (!hints.startNear && !hints.endNear)) return unchanged;

  std::vector<std::vector<Variant>> variants;
  for (std::size_t i = 0; i < runs.size(); ++i) variants.push_back(variantsOf(runs, i, hints));
  std::vector<std::vector<Cost>> best(runs.size());
  std::vector<std::vector<int>> from(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    for (const Variant& v : variants[i]) {
      Cost cheapest{std::numeric_limits<int>::max(), std::numeric_limits<double>::infinity()};
      int predecessor = -1;
      if (v.points.empty()) {
        cheapest = i == 0 ? Cost{} : best[i - 1][0];
        predecessor = 0;
      } else if (i == 0) {
        cheapest = hints.startNear ? travelCost(*hints.startNear, v.points.front(), hints, hints.previousTrimAfter, &runs[0])
                                   : Cost{};
      } else {
        for (std::size_t p = 0; p < variants[i - 1].size(); ++p) {
          const Polyline& prev = variants[i - 1][p].points;
          const Cost step = prev.empty() ? Cost{} : travelCost(prev.back(), v.points.front(), hints,
                                                                runs[i - 1].trimAfter, &runs[i]);
          const Cost total = best[i - 1][p] + step;
          // The first predecessor is taken whatever it costs. A later one must be less, so a tie
          // keeps the earlier variant, the run as given before its reverse.
          if (predecessor < 0 || costLess(total, cheapest)) {
            cheapest = total;
            predecessor = static_cast<int>(p);
          }
        }
      }
      // Adding the way out to the last row lets the final pick compare complete paths.
      if (i + 1 == runs.size() && hints.endNear && !v.points.empty()) {
        cheapest = cheapest + travelCost(v.points.back(), *hints.endNear, hints, runs[i].trimAfter, nullptr);
      }
      best[i].push_back(cheapest);
      from[i].push_back(predecessor);
    }
  }
  int chosen = 0;
  const std::size_t last = runs.size() - 1;
  for (std::size_t v = 1; v < best[last].size(); ++v) {
    if (costLess(best[last][v], best[last][chosen])) chosen = static_cast<int>(v);
  }
  std::vector<Polyline> out(runs.size());
  for (std::size_t i = runs.size(); i-- > 0;) {
    out[i] = variants[i][chosen].points;
    // Run 0 can hold −1, having no predecessor.
    chosen = std::max(0, from[i][chosen]);
  }
  return out;
}

}  // namespace tsr::internal
