/*
 * Makes the needle points of a running object by one of three routes. Redwork returns early with
 * unstyled doubled runs; centre lines and plain subpaths are both resampled at a step that suits
 * the style, with sharp corners kept, and then passed to runningStyle. The stitch length, the
 * deviation limit and the style defaults are resolved first, so the two styled routes treat the
 * same parameters alike.
 */
#include "line/running_stitch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "geometry/centerline.h"
#include "geometry/polyline.h"
#include "line/redwork.h"

namespace tsr::line {

using geometry::Polyline;

namespace {

// NaN and lengths below the minimum both give 0.1 mm, which keeps the step above zero.
double stitchLength(const RunningParams& params) {
  return std::isnan(params.stitchLenMm) ? kMinStitchLenMm : std::max(kMinStitchLenMm, params.stitchLenMm);
}

// Cross, rope and chain sew across the line at their pitch, so the line
// itself is sampled at least as finely.
double resampleStep(const RunningStyleParams& style, double stitchLen) {
  // At a stitch length of 2.5 mm, a cross pitch of 4.8 gives a step of 1 and a rope pitch of 0.35
  // gives 0.35.
  switch (style.style) {
    case RunningStyle::kCross:
      return std::min(stitchLen, std::max(0.15, std::min(1.0, style.pitchMm)));
    case RunningStyle::kRope:
    case RunningStyle::kChain:
      return std::min(stitchLen, std::max(0.15, style.pitchMm));
    default:
      return stitchLen;
  }
}

}  // namespace

RunningStyleParams resolveRunningStyle(const RunningParams& params) {
  RunningStyleParams out;
  out.style = params.style;
  out.handStrength = params.handStrength;
  // The width is settled before the pitch, because cross and chain derive their pitch from it: a
  // cross 3 mm wide gets 4.8.
  out.widthMm = params.styleWidthMm.value_or(params.style == RunningStyle::kChain ? 0.6 : 2);
  if (params.stylePitchMm) {
    out.pitchMm = *params.stylePitchMm;
  } else if (params.style == RunningStyle::kCross) {
    out.pitchMm = out.widthMm * 1.6;
  } else if (params.style == RunningStyle::kRope) {
    out.pitchMm = 0.35;
  } else if (params.style == RunningStyle::kChain) {
    out.pitchMm = out.widthMm;
  } else {
    out.pitchMm = std::max(stitchLength(params), 1.5);
  }
  return out;
}

double maxDeviation(double strength) {
  // NaN fails the comparison and so sets no limit, like zero and negative strengths.
  return strength > 0 ? 0.6 / strength : std::numeric_limits<double>::infinity();
}

std::vector<Polyline> runningAlongLines(const std::vector<geometry::FlatPolyline>& lines, const RunningParams& params,
                                        double strength) {
  const RunningStyleParams style = resolveRunningStyle(params);
  const double step = resampleStep(style, stitchLength(params));
  const double maxDev = maxDeviation(strength);
  std::vector<Polyline> runs;
  for (const geometry::FlatPolyline& line : lines) {
    const geometry::Closure closure = line.closed ? geometry::Closure::kClosed : geometry::Closure::kOpen;
    const Polyline points = resampleWithCorners(line.points, turnPoints(line.points, kRunningCornerDeg),
                                                step, closure, maxDev);
    // A line that leaves fewer than two points makes no stitch and is dropped, so there can be
    // fewer runs than lines.
    if (points.size() >= 2) runs.push_back(runningStyle(points, style, closure));
  }
  return runs;
}

Result<std::vector<Polyline>> runningPath(const geometry::PathRef& path, const RunningParams& params, double strength) {
  if (!path) return std::vector<Polyline>{};
  const double stitchLen = stitchLength(params);
  const double maxDev = maxDeviation(strength);
  // This branch must come before the styled ones, as redwork takes the bare stitch length and not
  // the finer step of a style.
  if (params.route == RunningRoute::kRedwork) {
    return redworkRoute(path, stitchLen, params.redworkGapMm, maxDev);
  }
  if (params.route == RunningRoute::kCenterline) {
    // An error from the centre-line search is handed to the caller as it is.
    return runningAlongLines(TSR_TRY(centerlineRoutes(*path)), params, strength);
  }
  const RunningStyleParams style = resolveRunningStyle(params);
  const double step = resampleStep(style, stitchLen);
  std::vector<Polyline> runs;
  for (const geometry::Subpath& subpath : path->subpaths) {
    const Polyline points = runningPoints(subpath, step, kRunningFlattenMm, kRunningCornerDeg, maxDev);
    if (points.size() < 2) continue;
    runs.push_back(runningStyle(points, style, subpath.closed ? geometry::Closure::kClosed : geometry::Closure::kOpen));
  }
  return runs;
}

}  // namespace tsr::line
