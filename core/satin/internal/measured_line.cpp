/*
 * Answers positions by share of the length through the LineWalk it owns, and finds the nearest
 * position by projecting the point onto the segments one after another.
 */
#include "satin/internal/measured_line.h"

#include <algorithm>
#include <cmath>

namespace tsr::satin::internal {

using geometry::Closure;
using geometry::Point;

namespace {
// Distances this close count as equal.
constexpr double kTieMm = 1e-9;
}  // namespace

Point MeasuredLine::atLength(double s) const {
  if (m_points.empty()) return {};
  if (!std::isfinite(s)) return m_points.front();
  return m_walk.at(s);
}

LinePosition MeasuredLine::nearest(Point p) const {
  LinePosition best;
  if (m_points.empty()) return best;
  best.point = m_points.front();
  best.distance = geometry::distance(p, best.point);
  const std::size_t n = m_points.size();
  const std::size_t segments = m_closure == Closure::kClosed && n > 1 ? n : n - 1;
  const double total = length();
  for (std::size_t i = 0; i < segments; ++i) {
    const Point a = m_points[i];
    const Point ab = geometry::subtract(m_points[(i + 1) % n], a);
    const double squared = geometry::dot(ab, ab);
    const double u = squared > 0 ? std::clamp(geometry::dot(geometry::subtract(p, a), ab) / squared, 0.0, 1.0) : 0;
    const Point q = geometry::add(a, geometry::scale(ab, u));
    const double d = geometry::distance(p, q);
    const double t = total > 0 ? (arcOf(i) + u * (arcOf(i + 1) - arcOf(i))) / total : 0;
    // A later segment takes over only when nearer by more than the tie margin; an equal one just
    // moves lastT on. On a ring, a point nearest the first vertex thus gets t 0 from the start
    // values and lastT 1 from the closing segment.
    if (d < best.distance - kTieMm) {
      best.distance = d;
      best.point = q;
      best.t = t;
      best.lastT = t;
    } else if (d <= best.distance + kTieMm) {
      best.lastT = t;
    }
  }
  return best;
}

}  // namespace tsr::satin::internal
