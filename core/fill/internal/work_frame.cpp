/*
 * Turns rings by an angle about the centre of their bounding box. The first box, taken after any
 * cleaning, is checked and gives the centre. Each point then goes through the frame's own toWork,
 * so the rings, box, centre and theta of a returned frame agree.
 */
#include "fill/internal/work_frame.h"

#include <cmath>
#include <numbers>

#include "geometry/miter_offset.h"

namespace tsr::fill::internal {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kRepeatMm = 1e-9;

Rings cleanedRings(const Rings& rings) {
  Rings out;
  for (const Polyline& ring : rings) {
    Polyline clean = geometry::cleanRing(ring, kRepeatMm);
    if (clean.size() >= 3) out.push_back(std::move(clean));
  }
  return out;
}

bool everyBoundFinite(const Box& box) {
  return !isEmptyBox(box) && std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minY) &&
         std::isfinite(box.maxY);
}

// Also false for an empty box, whose bounds add up to not a number.
bool boundsAddUpFinite(const Box& box) { return std::isfinite(box.minX + box.maxX + box.minY + box.maxY); }

}  // namespace

std::optional<WorkFrame> workFrame(const Rings& rings, double angleDeg, FramePolicy policy) {
  const bool cleaned = policy == FramePolicy::kCleanedRings;
  WorkFrame frame;
  frame.rings = cleaned ? cleanedRings(rings) : rings;
  if (frame.rings.empty()) return std::nullopt;
  Box box;
  for (const Polyline& ring : frame.rings) {
    for (Point p : ring) extendBox(box, p);
  }
  if (!(cleaned ? everyBoundFinite(box) : boundsAddUpFinite(box))) return std::nullopt;
  frame.centre = {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
  if (!cleaned && !std::isfinite(angleDeg)) angleDeg = 0;
  frame.theta = angleDeg * std::numbers::pi / 180;
  for (Polyline& ring : frame.rings) {
    for (Point& p : ring) {
      // toWork reads centre and theta, so both are set before this loop. The box is measured on
      // the turned points: a 10 by 10 square turned by 45 degrees spans about 14.14 each way.
      p = frame.toWork(p);
      extendBox(frame.box, p);
    }
  }
  return frame;
}

}  // namespace tsr::fill::internal
