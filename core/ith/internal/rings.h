// The rings of an outline as the in-the-hoop steps measure them: each
// closed subpath flattened finely, positions along it by length or by share
// of its length, wrapping round its start.
#pragma once

#include <cmath>

#include "geometry/path.h"
#include "geometry/polyline.h"

namespace tsr::ith::internal {

inline constexpr double kRingFlattenMm = 0.025;
inline constexpr double kDegPerRad = 180 / 3.141592653589793;

inline geometry::Polyline ringOf(const geometry::Subpath& subpath, double tolerance = kRingFlattenMm) {
  return geometry::dedupePolyline(geometry::subpathPolyline(subpath, tolerance), geometry::Closure::kClosed);
}

inline double ringLength(const geometry::Polyline& ring) {
  return geometry::polylineLength(ring, geometry::Closure::kClosed);
}

// The point `s` mm along the ring from its start, wrapped into the ring.
inline geometry::Point pointAtLength(const geometry::Polyline& ring, double total, double s) {
  if (ring.empty()) return {};
  if (total > 0) {
    s = std::fmod(s, total);
    if (s < 0) s += total;
  }
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const geometry::Point a = ring[i], b = ring[(i + 1) % ring.size()];
    const double step = distance(a, b);
    if (s <= step && step > 0) return lerp(a, b, s / step);
    s -= step;
  }
  return ring.front();
}

inline geometry::Point pointAtShare(const geometry::Polyline& ring, double total, double share) {
  return pointAtLength(ring, total, share * total);
}

}  // namespace tsr::ith::internal
