// The knife: a shape cut by a blade, which is a drawn line or the path of
// another object.
//
// An area (a path with a closed subpath) is cut along each open part of the
// blade by a slit 2 × kKnifeSlitMm wide, and split into the parts inside and
// outside each closed part of the blade; every piece made of separate
// islands then becomes one piece per island. A line (a path of open
// subpaths only) is split where the blade crosses it, curves by subdividing
// their cubics, and each open subpath becomes a piece of its own.
//
//   KnifeCut cut = TSR_TRY(knifePath(shape, blade));
//   if (cut.changed) for (const Path& piece : cut.pieces) ...
#pragma once

#include <vector>

#include "common/result.h"
#include "geometry/path.h"

namespace tsr::geometry {

// Half the width of the cut an open blade part leaves: far below a needle's
// reach, and 100 units of the boolean operations' lattice.
inline constexpr double kKnifeSlitMm = 0.001;
// Inside and outside of a closed blade are split apart only when both parts
// have at least this area.
inline constexpr double kKnifePieceAreaMm2 = 0.05;

struct KnifeCut {
  // false: the blade missed the shape, and pieces holds the shape itself.
  bool changed = false;
  std::vector<Path> pieces;
};

// The shape cut by the blade; the blade's closed subpaths with at least 3
// anchors and its open subpaths with at least 2 are its parts, flattened at
// 0.1 mm. Fails when the boolean operations fail on the shape.
Result<KnifeCut> knifePath(const Path& shape, const Path& blade);

}  // namespace tsr::geometry
