// A freehand stroke drawn into one sector of a symmetry axis, made into the
// shape that joined symmetry mirrors around the axis. The samples are kept
// inside the sector, smoothed as any freehand stroke, cut where they run
// along the sector's mirror lines (those stretches become straight corner
// segments, where the mirrored copies meet) and fitted with curves
// elsewhere, then clipped to the sector.
//
//   RegionStrokeOptions options{.freehand = {.smoothing = 0.1}, .snapMm = 6 / scale,
//                               .openEnds = OpenEnds::kCloseThroughRegion};
//   std::optional<Path> shape = TSR_TRY(strokeToRegionShape(samples, axis, sector, options));
//
// Failures carry the axis messages and "symmetry.joined.invalidRegion".
#pragma once

#include <optional>

#include "common/result.h"
#include "geometry/freehand.h"
#include "geometry/path.h"
#include "geometry/symmetry.h"

namespace tsr::geometry {

// What becomes of an open stroke that starts and ends outside the sector.
enum class OpenEnds {
  kKeep,                // it stays an open line (satin lines are never closed)
  kCloseThroughRegion,  // it is closed along the sector's boundary into an area
};

struct RegionStrokeOptions {
  FreehandOptions freehand{};
  // Samples inside the sector closer than this to a mirror line go onto it,
  // so that a stroke drawn along the line meets its mirror image there.
  double snapMm = 0;
  OpenEnds openEnds = OpenEnds::kKeep;
};

// The points moved into sector k: points outside (and inside within minDist
// of a boundary ray) onto the nearest point of the rays, the crossings of
// the boundary inserted in stroke order, the centre where the stroke passes
// outside from one ray to the other, repeated points dropped.
Polyline clampStrokeToRegion(const Polyline& points, const SymmetryAxis& axis, int k, double minDist = 0);

// The stroke's region shape: one subpath, or none when the stroke gives
// nothing (fewer than two points, or spanning less than 1.5 mm).
Result<std::optional<Path>> strokeToRegionShape(const Polyline& stroke, const SymmetryAxis& axis, int k,
                                                const RegionStrokeOptions& options);

// An existing line made into a region shape: a path of one open subpath
// whose two ends lie outside sector k comes back clipped to the sector and
// closed along its boundary (none when nothing is enclosed); any other path
// comes back clipped to the sector.
Result<std::optional<Path>> closeLineThroughRegion(const Path& path, const SymmetryAxis& axis, int k);

}  // namespace tsr::geometry
