// Helpers shared by the travel routers.
#pragma once
#include <memory>
#include <vector>

#include "geometry/path.h"

namespace tsr::geometry {
class SegmentIndex;
namespace internal {

// Whether every interior sample of ab (every 0.4 mm at most) lies inside
// the even-odd rings or has an axis neighbour at max(tolerance, 0.05)
// inside (also a diagonal one when tolerance > 0.05); the end points are
// not tested (segmentInsideIndex over the rings' shared index).
bool segmentInside(Point a, Point b, const std::vector<Polyline>& rings, double tolerance = 0.05);

// The shared index of a copy of the rings.
std::shared_ptr<const SegmentIndex> indexOf(const std::vector<Polyline>& rings);

}  // namespace internal
}  // namespace tsr::geometry
