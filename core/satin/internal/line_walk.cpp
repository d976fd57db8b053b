/*
 * Measures a polyline or ring once, at construction, as a table of arc lengths, and answers
 * positions from it: at() asks segmentAt(), which brings the arc length into range with wrap() and
 * finds the segment by binary search. The walk holds a pointer to the caller's points, so they
 * must outlive it and stay unchanged, or the table no longer fits them. The free functions do
 * without the table: stepAlong() measures only the segments it crosses, and the ray and link tests
 * query a segment index.
 */
#include "satin/internal/line_walk.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"

namespace tsr::satin::internal {

using geometry::Point;
using geometry::Polyline;

// A ring of n points gets n + 1 arcs, an open line n, so the last entry is the total either way: a
// unit square gives 0, 1, 2, 3, 4 as a ring. A single point counts as open, having no closing
// segment.
LineWalk::LineWalk(const Polyline& points, geometry::Closure closure)
    : m_points(&points), m_closed(closure == geometry::Closure::kClosed && points.size() > 1) {
  const std::size_t n = points.size();
  m_arcs.reserve(n + 1);
  double sum = 0;
  for (std::size_t k = 0; k < n; ++k) {
    m_arcs.push_back(sum);
    if (k + 1 < n) sum += geometry::distance(points[k], points[k + 1]);
  }
  if (m_closed) {
    sum += geometry::distance(points[n - 1], points[0]);
    m_arcs.push_back(sum);
  }
}

double LineWalk::wrap(double arc) const {
  const double length = total();
  if (!(length > 0)) return 0;
  if (!m_closed) return std::clamp(arc, 0.0, length);
  // fmod keeps the sign, so on a ring of length 10 an arc of -0.4 stays -0.4 and becomes 9.6 on
  // the next line.
  double wrapped = std::fmod(arc, length);
  if (wrapped < 0) wrapped += length;
  // A tiny negative arc plus the length can round to the length itself, which is the ring's start
  // again.
  return wrapped >= length ? 0 : wrapped;
}

double LineWalk::gap(double a, double b) const {
  const double d = std::abs(a - b);
  return m_closed ? std::min(d, total() - d) : d;
}

std::size_t LineWalk::segmentAt(double arc, double* share) const {
  const std::size_t n = m_points->size();
  const std::size_t segments = m_closed ? n : (n > 0 ? n - 1 : 0);
  if (segments == 0) {
    if (share) *share = 0;
    return 0;
  }
  const double a = wrap(arc);
  // The first vertex whose arc lies beyond a, less one: the segment's start.
  auto it = std::upper_bound(m_arcs.begin(), m_arcs.begin() + static_cast<std::ptrdiff_t>(segments) + 1, a);
  std::size_t k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - m_arcs.begin()) - 1));
  // At an open line's very end the search runs past the last vertex; this brings it back to the
  // last segment, with share 1.
  k = std::min(k, segments - 1);
  if (share) {
    const double span = m_arcs[k + 1] - m_arcs[k];
    *share = span > 0 ? std::clamp((a - m_arcs[k]) / span, 0.0, 1.0) : 0;
  }
  return k;
}

Point LineWalk::at(double arc) const {
  const Polyline& points = *m_points;
  if (points.empty()) return {};
  if (points.size() == 1) return points[0];
  double share = 0;
  const std::size_t k = segmentAt(arc, &share);
  return geometry::lerp(points[k], points[(k + 1) % points.size()], share);
}

Point stepAlong(const Polyline& points, geometry::Closure closure, std::size_t k, double distance, int sense) {
  const std::size_t n = points.size();
  if (n == 0) return {};
  const bool closed = closure == geometry::Closure::kClosed;
  Point at = points[k];
  double left = distance;
  // At most one round of a ring: a walk longer than the ring ends where it began.
  for (std::size_t steps = 0; steps < n && left > 0; ++steps) {
    if (!closed && ((sense > 0 && k + 1 >= n) || (sense < 0 && k == 0))) break;
    const std::size_t next = sense > 0 ? (k + 1) % n : (k + n - 1) % n;
    const double length = geometry::distance(at, points[next]);
    // left is above 0 here, so the division never meets a zero length; doubled points are simply
    // walked over.
    if (length >= left) return geometry::lerp(at, points[next], left / length);
    left -= length;
    at = points[next];
    k = next;
  }
  return at;
}

double angleDeg(Point u, Point v) {
  if ((u.x == 0 && u.y == 0) || (v.x == 0 && v.y == 0)) return 180;
  return jsAtan2(std::abs(geometry::cross(u, v)), geometry::dot(u, v)) * kDegrees;
}

std::vector<double> rayHits(const geometry::SegmentIndex& index, Point p, Point direction, double maxLength) {
  std::vector<double> hits;
  if (!(maxLength > 0)) return hits;
  const Point end = geometry::add(p, geometry::scale(direction, maxLength));
  const std::vector<double> cuts = index.segmentCuts(p, end);
  // Cuts are shares of the segment, so maxLength turns them into distances. Writing k + 1 < size
  // keeps an empty list from underflowing.
  for (std::size_t k = 1; k + 1 < cuts.size(); ++k) hits.push_back(cuts[k] * maxLength);
  return hits;
}

std::optional<double> firstRayHit(const geometry::SegmentIndex& index, Point p, Point direction, double maxLength,
                                  double minLength) {
  for (double hit : rayHits(index, p, direction, maxLength)) {
    if (hit >= minLength) return hit;
  }
  return std::nullopt;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

bool linkInside(const geometry::SegmentIndex& shape, Point a, Point b) {
  for (int k = 1; k <= 7; ++k) {
    if (!shape.contains(geometry::lerp(a, b, k / 8.0))) return false;
  }
  return true;
}

}  // namespace tsr::satin::internal
