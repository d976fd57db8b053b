/*
 * Answers point and chord queries through one segment index, with a flag that overrides most
 * answers for shapes enclosing nothing.
 */
#include "satin/internal/shape_query.h"

#include <limits>

#include "satin/internal/ring_queries.h"

namespace tsr::satin::internal {

using geometry::Point;
using geometry::Polyline;

ShapeQuery::ShapeQuery(const std::vector<Polyline>& rings)
    : m_index(ringIndex(rings)) {
  // Fewer than three points enclose no area; a single larger ring makes the shape non-empty.
  for (const Polyline& ring : rings) m_empty = m_empty && ring.size() < 3;
}

bool ShapeQuery::inside(Point p) const { return !m_empty && m_index->contains(p); }

double ShapeQuery::distance(Point p) const {
  if (m_empty) return std::numeric_limits<double>::infinity();
  return m_index->distance(p);
}

std::vector<double> ShapeQuery::cuts(Point a, Point b) const { return m_index->segmentCuts(a, b); }

bool ShapeQuery::chordInside(Point a, Point b, double tolerance) const {
  if (m_empty) return false;
  const std::vector<double> ts = m_index->segmentCuts(a, b);
  // No crossing lies between neighbouring cuts, so the midpoint speaks for its whole piece: cuts
  // 0, 0.4, 1 are probed at 0.2 and 0.7.
  for (std::size_t i = 1; i < ts.size(); ++i) {
    const Point mid = geometry::lerp(a, b, (ts[i - 1] + ts[i]) / 2);
    if (!m_index->contains(mid) && m_index->distance(mid) > tolerance) return false;
  }
  return true;
}

bool ShapeQuery::clearChord(Point a, Point b, double clearance) const {
  return !m_empty && m_index->clearSegment(a, b, clearance);
}

}  // namespace tsr::satin::internal
