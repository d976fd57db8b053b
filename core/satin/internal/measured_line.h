// A polyline measured by arc length, for the rail constructions: points at
// a share of the length (wrapping round a ring), and the nearest position
// of a point.
//
//   MeasuredLine rail(points, geometry::Closure::kOpen);
//   geometry::Point mid = rail.at(0.5);
//   double t = rail.nearest(p).t;  // 0..1 along the rail
#pragma once

#include <cstddef>
#include <vector>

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
  MeasuredLine() = default;
  // A closed line gets its closing segment; its shares wrap modulo 1.
  MeasuredLine(const geometry::Polyline& points, geometry::Closure closure);

  double length() const { return m_total; }
  bool empty() const { return m_points.empty(); }
  geometry::Closure closure() const { return m_closure; }
  // The vertices with, for a ring, the first repeated at the end.
  const geometry::Polyline& points() const { return m_points; }
  // Arc length at each vertex of points().
  const std::vector<double>& arcs() const { return m_arcs; }

  geometry::Point atLength(double s) const;
  geometry::Point at(double t) const { return atLength(t * m_total); }
  // The nearest point of the line: the first of equally near ones, with
  // the last of them in lastT.
  LinePosition nearest(geometry::Point p) const;

 private:
  double wrap(double s) const;

  geometry::Polyline m_points{};
  std::vector<double> m_arcs{};
  double m_total = 0;
  geometry::Closure m_closure = geometry::Closure::kOpen;
};

}  // namespace tsr::satin::internal
