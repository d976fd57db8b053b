/*
 * Extends one run through the outer rings in turn: each lap starts at the vertex nearest the run's
 * end and closes on it, which decides where the next ring is entered.
 */
#include "fill/edge_contour.h"

#include "fill/internal/inside_join.h"
#include "geometry/curve_fit.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

void edgeContourRun(std::vector<Polyline>& runs, const std::vector<Polyline>& rings,
                    const std::vector<bool>& holes, double L) {
  if (runs.empty()) return;
  Polyline& last = runs.back();
  for (std::size_t r = 0; r < rings.size(); ++r) {
    // A ring with no entry in holes counts as outer.
    if (r < holes.size() && holes[r]) continue;
    Polyline ring = simplifyRing(rings[r], kOutlineSimplifyMm);
    // The lap wraps by modulo, so a repeated closing point would add a zero-length step.
    if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
    if (ring.size() < 2) continue;
    const Point at = last.empty() ? ring.front() : last.back();
    std::size_t start = 0;
    for (std::size_t i = 1; i < ring.size(); ++i) {
      if (distance(ring[i], at) < distance(ring[start], at)) start = i;
    }
    if (!last.empty()) internal::appendSubdivided(last, at, ring[start], L);
    last.push_back(ring[start]);
    // Running k up to ring.size() closes the lap: four vertices with start 2 visit 3, 0, 1, 2.
    for (std::size_t k = 1; k <= ring.size(); ++k) {
      const Point from = ring[(start + k - 1) % ring.size()];
      const Point to = ring[(start + k) % ring.size()];
      internal::appendSubdivided(last, from, to, L);
      last.push_back(to);
    }
  }
}

}  // namespace tsr::fill
