#include "fill/internal/inside_join.h"

#include <cmath>

namespace tsr::fill::internal {

void appendSubdivided(Polyline& run, Point from, Point to, double L) {
  const double d = distance(from, to);
  if (!(d > L) || !std::isfinite(d)) return;
  const long long steps = static_cast<long long>(std::ceil(d / L));
  for (long long i = 1; i < steps; ++i) run.push_back(lerp(from, to, static_cast<double>(i) / steps));
}

Runs joinRunsInside(const Runs& runs, const SegmentIndex& index, double L, double limit) {
  Runs out;
  for (const Polyline& run : runs) {
    if (run.empty()) continue;
    if (!out.empty()) {
      Polyline& last = out.back();
      const Point a = last.back(), b = run.front();
      const double d = distance(a, b);
      if (d <= limit && segmentInside(a, b, index)) {
        appendSubdivided(last, a, b, L);
        last.insert(last.end(), run.begin() + (d < 1e-9 ? 1 : 0), run.end());
        continue;
      }
    }
    out.push_back(run);
  }
  return out;
}

}  // namespace tsr::fill::internal
