// A polyline measured by arc length, for the rail constructions: points at
// a share of the length (wrapping round a ring), and the nearest position
// of a point. It keeps its own copy of the points for the walk to read.
//
//   MeasuredLine rail(points, geometry::Closure::kOpen);
//   geometry::Point mid = rail.at(0.5);
//   double t = rail.nearest(p).t;  // 0..1 along the rail
#pragma once

#include <cstddef>
#include <vector>

#include "satin/internal/line_walk.h"
#include "satin/satin_types.h"

namespace tsr::satin::internal {

struct LinePosition {
  double t = 0;  // share of the length, 0..1
  geometry::Point point{};
  double distance = 0;
  // The share of the last position as near as t (t itself when the
  // nearest point is unique): a point facing a square corner has two.
  double lastT = 0;
};

class MeasuredLine {
 public:
  MeasuredLine() : m_walk(m_points, geometry::Closure::kOpen) {}
  // A closed line gets its closing segment; its shares wrap modulo 1.
  MeasuredLine(const geometry::Polyline& points, geometry::Closure closure)
      : m_points(points), m_closure(closure), m_walk(m_points, closure) {}
  MeasuredLine(const MeasuredLine& other)
      : m_points(other.m_points), m_closure(other.m_closure), m_walk(m_points, other.m_closure) {}
  MeasuredLine& operator=(const MeasuredLine&) = delete;

  double length() const { return m_walk.total(); }
  bool empty() const { return m_points.empty(); }
  const geometry::Polyline& points() const { return m_points; }
  // Arc length from the first point to vertex k (k = size() closes a ring).
  double arcOf(std::size_t k) const { return m_walk.arcOf(k); }

  geometry::Point atLength(double s) const;
  geometry::Point at(double t) const { return atLength(t * length()); }
  // The nearest point of the line: the first of equally near ones, with
  // the last of them in lastT.
  LinePosition nearest(geometry::Point p) const;

 private:
  geometry::Polyline m_points;
  geometry::Closure m_closure = geometry::Closure::kOpen;
  LineWalk m_walk;
};

}  // namespace tsr::satin::internal
