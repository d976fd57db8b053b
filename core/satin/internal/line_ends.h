// The ends of an open satin line: bars across them for 3D foam, round caps,
// and caps that follow the slope of a width profile. A cap runs from its tip
// to its base, its last point on the side opposite the column's stitch at
// that end, so the column carries on across it.
//
//   EndFrame start{line.front(), scale(tangent, -1), perpendicular(tangent)};
//   Polyline cap = roundCap(start, 1.5, 0.4, +1);  // tip first; prepend to the run
#pragma once

#include "satin/satin_types.h"

namespace tsr::satin::internal {

struct EndFrame {
  geometry::Point centre{};   // the line's end point
  geometry::Point outward{};  // unit, away from the line
  geometry::Point normal{};   // unit, the side the stitches' +1 lies on
};

// Semicircle points from 0.3 mm off the axis out to the column's edge,
// spaced along the arc by the spacing; none for a half width up to 0.3 mm.
geometry::Polyline roundCap(const EndFrame& end, double halfWidthMm, double spacingMm, int baseSide);

// The cap outline of a profiled end (its length and bend from the width's
// slope there), stitched from where it is 1 mm wide; only its tip under a
// half width of 0.5 mm, nothing up to 0.025 mm.
geometry::Polyline profileCap(const EndFrame& end, double halfWidthMm, double slope, double spacingMm, int baseSide);

// Across the start from the first stitch to its mirror and back, and the
// same at the end; consecutive duplicates removed.
Run withFoamBars(const Run& run, geometry::Point startCentre, geometry::Point endCentre);

}  // namespace tsr::satin::internal
