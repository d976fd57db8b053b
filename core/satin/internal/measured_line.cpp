#include "satin/internal/measured_line.h"

#include <algorithm>
#include <cmath>

namespace tsr::satin::internal {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;

namespace {
// Distances this close count as equal.
constexpr double kTieMm = 1e-9;
}  // namespace

MeasuredLine::MeasuredLine(const Polyline& points, Closure closure) : m_points(points), m_closure(closure) {
  if (closure == Closure::kClosed && m_points.size() > 1) m_points.push_back(m_points.front());
  m_arcs.reserve(m_points.size());
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    if (i > 0) m_total += geometry::distance(m_points[i - 1], m_points[i]);
    m_arcs.push_back(m_total);
  }
}

double MeasuredLine::wrap(double s) const {
  if (m_closure == Closure::kOpen || !(m_total > 0)) return std::clamp(s, 0.0, m_total);
  double r = std::fmod(s, m_total);
  if (r < 0) r += m_total;
  return r;
}

Point MeasuredLine::atLength(double s) const {
  if (m_points.empty()) return {};
  if (m_points.size() == 1 || !(m_total > 0) || !std::isfinite(s)) return m_points.front();
  const double at = wrap(s);
  // The first vertex lying at or past the arc length ends its segment.
  const auto upper = std::lower_bound(m_arcs.begin() + 1, m_arcs.end(), at);
  const std::size_t i = std::min<std::size_t>(upper - m_arcs.begin(), m_points.size() - 1);
  const double span = m_arcs[i] - m_arcs[i - 1];
  if (!(span > 0)) return m_points[i];
  return geometry::lerp(m_points[i - 1], m_points[i], (at - m_arcs[i - 1]) / span);
}

LinePosition MeasuredLine::nearest(Point p) const {
  LinePosition best;
  if (m_points.empty()) return best;
  best.point = m_points.front();
  best.distance = geometry::distance(p, best.point);
  for (std::size_t i = 1; i < m_points.size(); ++i) {
    const Point a = m_points[i - 1];
    const Point ab = geometry::subtract(m_points[i], a);
    const double squared = geometry::dot(ab, ab);
    const double u = squared > 0 ? std::clamp(geometry::dot(geometry::subtract(p, a), ab) / squared, 0.0, 1.0) : 0;
    const Point q = geometry::add(a, geometry::scale(ab, u));
    const double d = geometry::distance(p, q);
    const double t = m_total > 0 ? (m_arcs[i - 1] + u * (m_arcs[i] - m_arcs[i - 1])) / m_total : 0;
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
