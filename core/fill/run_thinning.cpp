/*
 * Thins one run in a single forward pass: each interior point is either skipped or kept as the
 * anchor that the points after it are measured against.
 */
#include "fill/run_thinning.h"

#include <algorithm>

#include "fill/row_fill.h"
#include "geometry/segment_index.h"

namespace tsr::fill {

using geometry::Polyline;

Polyline thinUnderlayRun(const Polyline& run, const ChordInside& inside, double L,
                         const std::vector<bool>* pinned) {
  if (run.size() < 3) return run;
  const double near = std::min(1.3, std::max(0.6, 0.3 * L));
  Polyline kept{run.front()};
  std::size_t lastKept = 0;
  for (std::size_t i = 1; i + 1 < run.size(); ++i) {
    const geometry::Point anchor = kept.back();
    const bool pin = pinned && i < pinned->size() && (*pinned)[i];
    bool skip = !pin && i - lastKept < kMaxThinLookAhead && shorterThan(distance(run[i], anchor), near) &&
                atMost(distance(anchor, run[i + 1]), L);
    // The chord ends at a new point on every step, so the points skipped earlier are measured
    // again.
    for (std::size_t k = lastKept + 1; skip && k <= i; ++k) {
      skip = atMost(pointSegmentDistance(run[k], anchor, run[i + 1]), kThinDeviationMm);
    }
    // Reached only after the distance tests pass.
    if (skip && inside(anchor, run[i + 1])) continue;
    kept.push_back(run[i]);
    lastKept = i;
  }
  kept.push_back(run.back());
  return kept;
}

}  // namespace tsr::fill
