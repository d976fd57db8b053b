// Walking a polyline or ring by arc length, and the angle measures the
// column decomposition and the skeleton lines share.
//
//   LineWalk walk(ring, Closure::kClosed);
//   Point back = walk.at(walk.arcOf(k) - 0.4);   // wraps round a ring
//   double turn = 180 - angleDeg(subtract(back, p), subtract(ahead, p));
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/path.h"
#include "geometry/segment_index.h"

namespace tsr::satin::internal {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kDegrees = 180 / kPi;

class LineWalk {
 public:
  LineWalk(const geometry::Polyline& points, geometry::Closure closure);

  double total() const { return m_arcs.empty() ? 0 : m_arcs.back(); }
  bool closed() const { return m_closed; }
  std::size_t size() const { return m_points->size(); }
  // Arc length from the first point to vertex k.
  double arcOf(std::size_t k) const { return m_arcs[k]; }
  // The point at an arc length: wrapped round a ring, clamped to an open
  // line's ends.
  geometry::Point at(double arc) const;
  // The segment holding that arc length (its start vertex) and the share
  // along it; for a ring the last segment is the closing one.
  std::size_t segmentAt(double arc, double* share = nullptr) const;
  // An arc length brought into [0, total) on a ring, [0, total] on a line.
  double wrap(double arc) const;
  // The shorter way between two arc lengths (round either way on a ring).
  double gap(double a, double b) const;

 private:
  const geometry::Polyline* m_points;
  std::vector<double> m_arcs;  // per vertex, and the total after the closing segment
  bool m_closed;
};

// The point reached from vertex k by walking distance along the line,
// forward (sense +1) or backward (-1); it walks only as far as it needs,
// round a ring, and stops at an open line's ends.
geometry::Point stepAlong(const geometry::Polyline& points, geometry::Closure closure, std::size_t k,
                          double distance, int sense);

// The angle between two directions in degrees, 0 … 180; 180 when either is
// the zero vector, so a degenerate step never reads as a turn.
double angleDeg(geometry::Point u, geometry::Point v);

// The parameters (as distances from p) where the ray from p along the unit
// direction meets the rings within maxLength, nearest first.
std::vector<double> rayHits(const geometry::SegmentIndex& index, geometry::Point p, geometry::Point direction,
                            double maxLength);
// The nearest of them beyond minLength, if any.
std::optional<double> firstRayHit(const geometry::SegmentIndex& index, geometry::Point p,
                                  geometry::Point direction, double maxLength, double minLength = 1e-9);

double median(std::vector<double> values);

// Whether the 7 evenly spaced inner points of the segment lie inside.
bool linkInside(const geometry::SegmentIndex& shape, geometry::Point a, geometry::Point b);

}  // namespace tsr::satin::internal
