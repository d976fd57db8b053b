// Small rings and measures for the fill tests: discs and rectangles, and
// how far needle points or stitches lie outside a shape, measured by plain
// loops over the rings (independent of the spatial index the fills use).
#pragma once
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/path.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"

namespace tsr::fill::testing {

inline double ringsDistance(geometry::Point p, const std::vector<geometry::Polyline>& rings) {
  double best = INFINITY;
  for (const geometry::Polyline& ring : rings) {
    for (std::size_t k = 0; k < ring.size(); ++k) {
      best = std::min(best, pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
    }
  }
  return best;
}

// How far p lies outside the even-odd rings; 0 inside.
inline double outsideBy(geometry::Point p, const std::vector<geometry::Polyline>& rings) {
  return pointInRings(p, rings) ? 0 : ringsDistance(p, rings);
}

// Whether the stitch ab, sampled every 0.4 mm, keeps within tol of the rings.
inline bool sampledInside(geometry::Point a, geometry::Point b, const std::vector<geometry::Polyline>& rings,
                          double tol) {
  const int n = std::max(1, static_cast<int>(std::ceil(distance(a, b) / 0.4)));
  for (int i = 1; i < n; ++i) {
    if (outsideBy(lerp(a, b, static_cast<double>(i) / n), rings) > std::max(tol, 0.05)) return false;
  }
  return true;
}

inline geometry::Polyline disc(geometry::Point c, double r, int n = 96) {
  geometry::Polyline out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

inline geometry::Polyline rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The largest distance of a needle point outside the rings.
inline double worstOutside(const std::vector<geometry::Polyline>& runs, const std::vector<geometry::Polyline>& rings) {
  double worst = 0;
  for (const geometry::Polyline& run : runs) {
    for (geometry::Point p : run) worst = std::max(worst, outsideBy(p, rings));
  }
  return worst;
}

}  // namespace tsr::fill::testing
