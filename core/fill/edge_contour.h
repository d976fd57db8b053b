// The outline run of a fill: once round every outer ring of the shape,
// appended to the fill's last run, so the rows get a clean border.
//
//   edgeContourRun(runs, rings, ringHoleFlags(rings), 4);
#pragma once
#include <vector>

#include "geometry/path.h"

namespace tsr::fill {

inline constexpr double kOutlineSimplifyMm = 0.2;

// Appends, for every ring that is not a hole, a connector and one lap of
// the simplified ring to the last run; nothing when there are no runs.
void edgeContourRun(std::vector<geometry::Polyline>& runs, const std::vector<geometry::Polyline>& rings,
                    const std::vector<bool>& holes, double L);

}  // namespace tsr::fill
