// The rings of an outline as the in-the-hoop steps measure them: each
// closed subpath flattened finely, positions along it by length or by share
// of its length, wrapping round its start.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/path.h"
#include "geometry/polyline.h"
#include "model/ith_params.h"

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

// Whether an opening lies on a ring of this length: a share of the way
// round in [0, 1) and shorter than the ring.
inline bool validOpening(const model::IthOpening& opening, double ringLength) {
  return std::isfinite(opening.position) && opening.position >= 0 && opening.position < 1 &&
         std::isfinite(opening.lengthMm) && opening.lengthMm > 0 && opening.lengthMm < ringLength;
}

// The ring's positions of its vertices, from 0 at its first point; the
// closing segment ends at the ring's length.
inline std::vector<double> cumulativeLengths(const geometry::Polyline& ring) {
  std::vector<double> out(ring.size(), 0);
  for (std::size_t i = 1; i < ring.size(); ++i) out[i] = out[i - 1] + distance(ring[i - 1], ring[i]);
  return out;
}

// A ring with the position of each vertex, for many look-ups along it.
struct Ring {
  geometry::Polyline points;
  std::vector<double> at;  // position of each vertex
  double length = 0;

  geometry::Point pointAt(double s) const {
    s = std::fmod(s, length);
    if (s < 0) s += length;
    const auto next = std::upper_bound(at.begin(), at.end(), s);
    const std::size_t i = static_cast<std::size_t>(next - at.begin()) - 1;
    const geometry::Point a = points[i];
    const geometry::Point b = points[(i + 1) % points.size()];
    const double span = (i + 1 < at.size() ? at[i + 1] : length) - at[i];
    return span > 0 ? lerp(a, b, (s - at[i]) / span) : a;
  }
};

inline Ring measuredRing(const geometry::Subpath& subpath, double tolerance = kRingFlattenMm) {
  Ring ring;
  ring.points = ringOf(subpath, tolerance);
  ring.length = ringLength(ring.points);
  ring.at = cumulativeLengths(ring.points);
  return ring;
}

// The stretch of the ring from `from` to `to` mm along it (`to` may pass the
// ring's length): its ends and every vertex between them.
inline geometry::Polyline arcPoints(const Ring& ring, double from, double to) {
  geometry::Polyline out{ring.pointAt(from)};
  const std::size_t n = ring.points.size();
  for (std::size_t k = 0; k < 2 * n; ++k) {
    const double s = ring.at[k % n] + (k >= n ? ring.length : 0);
    if (s > from && s < to) out.push_back(ring.points[k % n]);
  }
  out.push_back(ring.pointAt(to));
  return out;
}

}  // namespace tsr::ith::internal
