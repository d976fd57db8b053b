/*
 * Each run goes through two passes, the second working on what the first returns, while the input
 * runs stay untouched. Both passes write a new polyline from front to back, so a replacement
 * stitch is tested from points already written. One shared test accepts or refuses each
 * replacement, and a refusal leaves the original points in place. The first and last point of a
 * run survive both passes.
 */
#include "fill/internal/clean.h"

#include <cmath>

namespace tsr::fill::internal {

using geometry::Point;
using geometry::Polyline;
using geometry::SegmentIndex;

namespace {

bool acceptable(Point a, Point b, const SegmentIndex& outline, double L, double F) {
  return atMost(distance(a, b), L) && segmentInside(a, b, outline, F) && stitchInside(a, b, outline, F);
}

}  // namespace

Polyline boundaryStitchMerge(const Polyline& run, const SegmentIndex& outline, double L, double F) {
  const std::size_t n = run.size();
  if (n < 4) return run;
  const double near = F + 0.3;
  Polyline out{run[0], run[1]};
  bool previousUnchanged = true;
  for (std::size_t r = 2; r < n; ++r) {
    // After a merge out.back() is a midpoint and no longer run[r - 1], so the next pair is left
    // alone.
    if (previousUnchanged && r + 1 < n) {
      const Point a = run[r - 1], b = run[r];
      const double d = distance(a, b);
      const Point before = out[out.size() - 2];
      // A 0.39 mm stitch merges only when both neighbouring stitches measure at least 0.78 mm.
      if (shorterThan(d, kBoundaryMergeMm) && atMost(d, 0.5 * distance(before, a)) &&
          atMost(d, 0.5 * distance(b, run[r + 1])) &&
          atMost(outline.distance(a), near) && atMost(outline.distance(b), near)) {
        const Point mid = lerp(a, b, 0.5);
        if (acceptable(before, mid, outline, L, F) && acceptable(mid, run[r + 1], outline, L, F)) {
          out.back() = mid;
          previousUnchanged = false;
          continue;
        }
      }
    }
    out.push_back(run[r]);
    previousUnchanged = true;
  }
  return out.size() < 2 ? run : out;
}

Polyline clusterCollapse(const Polyline& run, const SegmentIndex& outline, double L, double F) {
  const std::size_t n = run.size();
  if (n < 4) return run;
  Polyline out;
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i;
    while (j + 1 < n && shorterThan(distance(run[j], run[j + 1]), kClusterMm)) ++j;
    const std::size_t size = j - i + 1;
    if (size == 1 || size > kMaxClusterPoints || (i == 0 && j == n - 1)) {
      out.insert(out.end(), run.begin() + static_cast<std::ptrdiff_t>(i),
                 run.begin() + static_cast<std::ptrdiff_t>(j) + 1);
      i = j + 1;
      continue;
    }
    // A cluster at either end keeps the run's own end point; an inner one keeps the point nearest
    // the outline, the earlier on a tie.
    std::size_t keep = i;
    if (i == 0) {
      keep = i;
    } else if (j == n - 1) {
      keep = j;
    } else {
      double best = outline.distance(run[i]);
      for (std::size_t k = i + 1; k <= j; ++k) {
        const double d = outline.distance(run[k]);
        if (d < best - 1e-9) best = d, keep = k;
      }
    }
    const bool fromOk = out.empty() || acceptable(out.back(), run[keep], outline, L, F);
    // The raw next point is tested because it follows if the next cluster is refused; if that one
    // collapses, its own fromOk covers the new stitch.
    const bool toOk = j + 1 >= n || acceptable(run[keep], run[j + 1], outline, L, F);
    if (fromOk && toOk) {
      out.push_back(run[keep]);
    } else {
      out.insert(out.end(), run.begin() + static_cast<std::ptrdiff_t>(i),
                 run.begin() + static_cast<std::ptrdiff_t>(j) + 1);
    }
    i = j + 1;
  }
  return out.size() < 2 ? run : out;
}

Runs cleanRuns(const Runs& runs, const SegmentIndex& outline, double L, double F) {
  Runs out;
  out.reserve(runs.size());
  for (const Polyline& run : runs) {
    out.push_back(clusterCollapse(boundaryStitchMerge(run, outline, L, F), outline, L, F));
  }
  return out;
}

}  // namespace tsr::fill::internal
