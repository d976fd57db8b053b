// The work frame of the row fills: the rings turned about the centre of
// their box so that the rows run along x, where rows are cut, stitched and
// walked before they are turned back.
//
//   std::optional<WorkFrame> frame = workFrame(rings, angleDeg, FramePolicy::kGivenRings);
//   if (!frame) return {};
//   ... rowSegments(frame->rings, frame->box, spacing) ...
//   for (Point& p : run) p = frame->toDesign(p);
#pragma once

#include <optional>

#include "fill/row_fill.h"

namespace tsr::fill::internal {

// How a frame takes the rings and the angle it is given. The row table and
// the constructions built on it came to differ in both; each keeps its own
// answers.
enum class FramePolicy {
  // The row table's: repeated points within 1e-9 mm dropped and rings left
  // under three points left out; the angle as given (the table's key has
  // made it finite); no frame unless every bound of the box is finite.
  kCleanedRings,
  // The constructions': the rings as given (the caller cleaned them or
  // means them as they are); an angle that is not finite counts as 0; no
  // frame unless the bounds of the box add up to a finite number.
  kGivenRings,
};

struct WorkFrame {
  Rings rings;             // turned into the frame
  geometry::Box box;       // of the turned rings
  geometry::Point centre;  // of the turn: the centre of the box before it
  double theta = 0;        // the turn, radians

  geometry::Point toWork(geometry::Point p) const { return rotate(p, theta, centre); }
  geometry::Point toDesign(geometry::Point p) const { return rotate(p, -theta, centre); }
};

// None when no ring is left or the box is not finite (see the policy).
std::optional<WorkFrame> workFrame(const Rings& rings, double angleDeg, FramePolicy policy);

}  // namespace tsr::fill::internal
