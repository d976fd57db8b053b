/*
 * Moves a rail point inward in steps when it falls too close to the last one placed on its side;
 * each side keeps its own last point and shift count, so calls must follow the order along the
 * rail.
 */
#include "satin/internal/rail_crowding.h"

#include <algorithm>

namespace tsr::satin::internal {

using geometry::Point;

Point RailCrowding::place(RailSide side, Point point, Point inward, double maxShift) {
  const std::size_t s = side == RailSide::kA ? 0 : 1;
  std::optional<Point>& last = m_last[s];
  Point placed = point;
  if (last && geometry::distance(point, *last) < kCrowdingMm && maxShift > 0) {
    double shift = 0;
    for (int step = 1; step <= kCrowdingSteps; ++step) {
      shift = std::min(step * kCrowdingStepMm, maxShift);
      if (geometry::distance(geometry::add(point, geometry::scale(inward, shift)), *last) >= kCrowdingMm) break;
      if (shift == maxShift) break;
    }
    // Every second shifted point of a side goes deeper by the extra, still within maxShift.
    if (++m_shifts[s] % 2 == 0) shift = std::min(shift + kCrowdingExtraMm, maxShift);
    placed = geometry::add(point, geometry::scale(inward, shift));
  }
  last = placed;
  return placed;
}

}  // namespace tsr::satin::internal
