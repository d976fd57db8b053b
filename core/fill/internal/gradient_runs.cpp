/*
 * Needle points are appended to runs, whole runs are chained into a stitching order, and stitched
 * length is measured along a direction for the density balance. Ordering comes before
 * backtracking, because the walk back depends on which run follows. The runs passed to either step
 * must not be empty, since their end points are read directly.
 */
#include "fill/internal/gradient_runs.h"

#include <algorithm>
#include <numbers>

#include "common/js_math.h"
#include "fill/internal/inside_join.h"

namespace tsr::fill::internal {

using geometry::Point;
using geometry::Polyline;

// The margin lies from 0.15 up to just under 0.35; with seed 0, row 0 gets about 0.274 and row 1
// about 0.197.
double turnMargin(int row, double seed) { return 0.15 + frac((row + 1) * kGolden + seed) * 0.2; }

void moveTo(Polyline& run, Point to, double l) {
  if (run.empty()) {
    run.push_back(to);
    return;
  }
  const Point from = run.back();
  appendSubdivided(run, from, to, l);
  // The run ends exactly on the target, without a second point within 1e-9 of it.
  if (distance(run.back(), to) <= 1e-9) run.back() = to;
  else run.push_back(to);
}

void backtrackRuns(Runs& runs) {
  std::size_t budget = kGradientBacktrackBudget;
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
    Polyline& run = runs[i];
    const Point next = runs[i + 1].front();
    const double gap = distance(run.back(), next);
    // The budget counts the points of every run searched, even if no walk back follows, which
    // bounds the total work.
    if (gap <= kGradientBacktrackMm || run.size() < 2 || budget < run.size()) continue;
    budget -= run.size();
    std::size_t best = run.size() - 1;
    double bestD = gap;
    for (std::size_t k = run.size() - 1; k-- > 0;) {
      const double d = distance(run[k], next);
      if (d < bestD) bestD = d, best = k;
    }
    if (bestD > kGradientBacktrackMm || best == run.size() - 1) continue;
    // The size is read once, before the run grows. With five points and best at 2, points 3 and 2
    // are appended.
    for (std::size_t k = run.size() - 1; k-- > best;) run.push_back(run[k]);
  }
}

Runs orderedRuns(Runs runs) {
  if (runs.size() < 2 || runs.size() > kGradientMaxReorderRuns) return runs;
  // Every start costs a full greedy pass, so larger sets try only the first run. That run keeps
  // its direction; later ones may be flipped.
  const std::size_t starts = runs.size() <= kGradientMaxStartRuns ? runs.size() : 1;
  Runs best;
  double bestCost = std::numeric_limits<double>::infinity();
  for (std::size_t first = 0; first < starts; ++first) {
    std::vector<bool> used(runs.size(), false);
    Runs chain{runs[first]};
    used[first] = true;
    double cost = 0;
    for (std::size_t step = 1; step < runs.size(); ++step) {
      double nearest = std::numeric_limits<double>::infinity();
      std::size_t pick = 0;
      bool flip = false;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        if (used[i]) continue;
        const double ds = distance(chain.back().back(), runs[i].front());
        const double de = distance(chain.back().back(), runs[i].back());
        if (ds < nearest) nearest = ds, pick = i, flip = false;
        if (de < nearest) nearest = de, pick = i, flip = true;
      }
      used[pick] = true;
      // The 1000 makes the number of long gaps outweigh ordinary length: one gap of 50 costs 1050,
      // two long gaps of 10 cost 2020.
      cost += nearest + (nearest > kGradientOrderGapMm ? 1000 : 0);
      chain.push_back(runs[pick]);
      if (flip) std::reverse(chain.back().begin(), chain.back().end());
    }
    if (cost < bestCost) bestCost = cost, best = std::move(chain);
  }
  backtrackRuns(best);
  return best;
}

DirectionExtent rowDirectionExtent(const Rings& domain, double angleDeg) {
  const double theta = angleDeg * std::numbers::pi / 180;
  const Point dir{jsCos(theta), -jsSin(theta)};
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const Polyline& ring : domain) {
    for (Point p : ring) {
      lo = std::min(lo, dot(p, dir));
      hi = std::max(hi, dot(p, dir));
    }
  }
  // Without any point lo stays above hi, and both become 0.
  if (!(lo <= hi)) lo = hi = 0;
  return {dir, lo, hi};
}

BandReach bandReach(const GradientBand& band, bool reversed) {
  // Mirroring about the middle of the extent swaps the band's ends: in 0 to 100, a band from 20 to
  // 50 becomes 50 to 80.
  return {.bandLo = reversed ? band.lo + band.hi - band.p : band.m,
          .bandHi = reversed ? band.lo + band.hi - band.m : band.p,
          .lo = band.lo,
          .hi = band.hi};
}

std::vector<double> binnedLength(const Runs& runs, Point along, double offset, double lo, std::size_t bins) {
  std::vector<double> out(bins, 0);
  for (const Polyline& run : runs) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      const double len = distance(run[i - 1], run[i]);
      const int pieces = std::max(1, static_cast<int>(std::ceil(len / kGradientSampleMm)));
      const double a = dot(run[i - 1], along) + offset, b = dot(run[i], along) + offset;
      for (int k = 0; k < pieces; ++k) {
        // Samples sit at the middle of equal pieces, each carrying an equal share of the length,
        // so a stitch across several bins is spread over them.
        const double x = a + (b - a) * (k + 0.5) / pieces;
        const double bin = std::floor((x - lo) / kGradientBinMm);
        // The range is tested before the cast, as a negative bin has no valid index; samples
        // outside are dropped.
        if (bin >= 0 && bin < static_cast<double>(bins)) out[static_cast<std::size_t>(bin)] += len / pieces;
      }
    }
  }
  return out;
}

double medianGap(std::vector<double> gaps) {
  // This reorders the by-value copy only. An even count yields the upper middle: 1, 2, 3, 4 gives
  // 3.
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
  return gaps[gaps.size() / 2];
}

}  // namespace tsr::fill::internal
