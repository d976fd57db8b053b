// Manual stitches: exactly one needle penetration on every node of a path,
// for touching up single spots and repairing imported stitch files. Handles
// are ignored and nothing is resampled or merged; the only automation is the
// optional split of stitches longer than the longest satin stitch.
//
//   ManualParams params = manualParamsFrom(objectParams);
//   std::vector<Polyline> runs = manualStitchRuns(path, params, settings.maxSatinStitchMm);
#pragma once

#include <vector>

#include "geometry/path.h"
#include "model/line_params.h"

namespace tsr::line {

// Nodes closer than this to the previous kept node are one penetration.
inline constexpr double kManualDuplicateMm = 0.01;

using model::ManualParams;
using model::manualParamsFrom;

// One run per subpath with at least two kept nodes. A closed subpath ends
// on its first node again. With splitting on and a finite split length
// above 0, a stitch longer than splitLengthMm is cut into equal stitches.
std::vector<geometry::Polyline> manualStitchRuns(const geometry::Path& path, const ManualParams& params,
                                                 double splitLengthMm);

}  // namespace tsr::line
