/*
 * Helpers that fill constructions use before, during and after stitching: rings are cleaned, gaps
 * bridged by evenly spaced points, and finished runs thinned against an index of the rings.
 */
#include "fill/construction_support.h"

#include <cmath>

#include "common/calculation_error.h"
#include "fill/run_thinning.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

Error fillLimitError(const std::string& what) {
  return wrapCalculationError(Error{.message = "fill too large: " + what}, "fill");
}

std::vector<Polyline> cleanFillRings(const std::vector<Polyline>& rings) {
  std::vector<Polyline> out;
  for (const Polyline& ring : rings) {
    Polyline clean;
    clean.reserve(ring.size());
    for (Point p : ring) {
      // Measured from the last kept point, so a chain of tiny steps cannot vanish whole.
      if (!clean.empty() && distance(p, clean.back()) < 1e-9) continue;
      clean.push_back(p);
    }
    while (clean.size() > 1 && distance(clean.back(), clean.front()) < 1e-9) clean.pop_back();
    // Dropped rings shift the later ones, so per-ring flags of the input no longer match by index.
    if (clean.size() >= 3) out.push_back(std::move(clean));
  }
  return out;
}

Polyline connectorPoints(Point a, Point b, double step) {
  Polyline out;
  const double d = distance(a, b);
  // The negated comparisons also reject NaN.
  if (!(d > 0) || !(step > 0) || !std::isfinite(d)) return out;
  // For d = 10 and step = 3, n is 4 and the points lie at 2.5, 5 and 7.5.
  const int n = static_cast<int>(std::ceil(d / step));
  for (int i = 1; i < n; ++i) out.push_back(lerp(a, b, static_cast<double>(i) / n));
  return out;
}

Polyline thinnedRun(const Polyline& run, const geometry::SegmentIndex& index, double stitchLen,
                    const std::vector<bool>* keep) {
  const auto inside = [&index](Point a, Point b) { return segmentInside(a, b, index); };
  return thinUnderlayRun(run, inside, std::max(kMinStitchLenMm, stitchLen), keep);
}

}  // namespace tsr::fill
