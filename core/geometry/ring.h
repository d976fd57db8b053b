// Rings: polylines read as closed (the last point joins the first, which is
// not repeated), and the even-odd region they bound.
//
//   if (ringArea(ring) < 0) std::reverse(ring.begin(), ring.end());
//   bool inside = pointInRings(p, *pathPolylines(path));
#pragma once

#include <vector>

#include "geometry/path.h"

namespace tsr::geometry {

// Signed shoelace area: positive when the ring turns from +x towards +y,
// which is clockwise on screen because y points down.
double ringArea(const Polyline& ring);

// Even-odd crossing test of point against one ring.
bool pointInRing(Point point, const Polyline& ring);

// Even-odd over a set of rings: inside when an odd number of rings hold it.
bool pointInRings(Point point, const std::vector<Polyline>& rings);

}  // namespace tsr::geometry
