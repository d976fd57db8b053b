// Whether a path turns sharply anywhere once flattened: the corners a pattern
// along the path can put copies on.
//
//   bool corners = hasPathCorners(path);
#pragma once
#include "geometry/path.h"

namespace tsr::geometry {

inline constexpr double kCornerFlattenMm = 0.2;
inline constexpr double kCornerTurnDeg = 28;

// True when some vertex of the flattened path (every vertex of a closed
// subpath, the inner ones of an open one) turns by kCornerTurnDeg or more
// between two edges of non-zero length.
bool hasPathCorners(const Path& path);

}  // namespace tsr::geometry
