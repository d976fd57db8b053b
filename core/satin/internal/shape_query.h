// Inside, distance and chord tests against a satin shape's rings, read as
// one even-odd region behind the geometry's shared segment index.
//
//   ShapeQuery shape(rings);
//   if (shape.insideBy(c, 0.4) && shape.clearChord(c, d, 0.3)) walkTo(d);
#pragma once

#include <memory>
#include <vector>

#include "geometry/segment_index.h"
#include "satin/satin_types.h"

namespace tsr::satin::internal {

// Clipped stitch ends lie on the outline itself; a piece whose midpoint is
// this close to the outline still counts as inside.
inline constexpr double kOnOutlineMm = 0.00001;

class ShapeQuery {
 public:
  explicit ShapeQuery(const std::vector<geometry::Polyline>& rings);

  // False for a shape without rings: nothing lies inside it.
  bool inside(geometry::Point p) const;
  // To the nearest ring edge; +∞ without rings.
  double distance(geometry::Point p) const;
  bool insideBy(geometry::Point p, double clearance) const { return inside(p) && distance(p) >= clearance; }
  // 0, the crossings of ab with the outline, and 1.
  std::vector<double> cuts(geometry::Point a, geometry::Point b) const;
  // Every piece of ab between outline crossings lies inside or within
  // tolerance of the outline.
  bool chordInside(geometry::Point a, geometry::Point b, double tolerance = kOnOutlineMm) const;
  // Both ends inside and no outline edge crossing ab or nearer than clearance.
  bool clearChord(geometry::Point a, geometry::Point b, double clearance) const;
  bool empty() const { return m_empty; }

 private:
  std::shared_ptr<const geometry::SegmentIndex> m_index;
  bool m_empty = true;
};

}  // namespace tsr::satin::internal
