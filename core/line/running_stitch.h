// Running stitches: every subpath of a running object becomes one run of
// needle points at the stitch length, following curves more closely the
// higher the dynamic strength, decorated by one of the running styles. The
// route "redwork" stitches the whole drawing as doubled continuous routes
// instead (see redwork.h), without a style.
//
//   RunningParams params = runningParamsFrom(objectParams);
//   std::vector<Polyline> runs = TSR_TRY(runningPath(pathRef, params, strength));
//
// A closed run starts and ends on the same point.
#pragma once

#include <optional>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "line/running_style.h"
#include "model/line_params.h"

namespace tsr::line {

inline constexpr double kRunningFlattenMm = 0.1;
inline constexpr double kRunningCornerDeg = 30;
inline constexpr double kMinStitchLenMm = 0.1;

using model::RunningParams;
using model::RunningRoute;
using model::runningParamsFrom;

// The style with its width and pitch defaults filled in.
RunningStyleParams resolveRunningStyle(const RunningParams& params);

// 0.6 / strength mm for a positive strength, else unlimited.
double maxDeviation(double strength);

// The runs of the object; strength 0 spaces the points evenly. Route
// "centerline" follows the centre lines of closed shapes instead of their
// outlines, and fails where those centre lines cannot be found.
Result<std::vector<geometry::Polyline>> runningPath(const geometry::PathRef& path, const RunningParams& params,
                                                    double strength = 0);

// Step 4 of the centre-line route: the given centre lines resampled with
// their sharp turns kept and styled.
std::vector<geometry::Polyline> runningAlongLines(const std::vector<geometry::FlatPolyline>& lines,
                                                  const RunningParams& params, double strength = 0);

}  // namespace tsr::line
