// Running styles: the decorations laid over the needle points of one running
// run — bean (every stitch sewn three times), hand (a deterministic wobble),
// and the wide styles cross, rope and chain that sew across the line.
//
//   RunningStyleParams style = resolveRunningStyle(params);
//   Polyline run = runningStyle(points, style, Closure::kClosed);
//
// Every style falls back to the plain points when the line is too short for
// it or its width is not positive, so a style never loses a run.
#pragma once

#include <vector>

#include "geometry/path.h"
#include "model/line_params.h"

namespace tsr::line {

// The styles are the model's: a running record names one.
using model::RunningStyle;

// A style with its width, pitch and hand strength resolved.
struct RunningStyleParams {
  RunningStyle style = RunningStyle::kPlain;
  double widthMm = 2;
  double pitchMm = 1.5;
  double handStrength = 0.5;
};

geometry::Polyline runningStyle(const geometry::Polyline& points, const RunningStyleParams& style,
                                geometry::Closure closure);

geometry::Polyline handStyle(const geometry::Polyline& points, double strength);
geometry::Polyline crossStyle(const geometry::Polyline& points, double width, double pitch, geometry::Closure closure);
geometry::Polyline ropeStyle(const geometry::Polyline& points, double width, double pitch, geometry::Closure closure);
geometry::Polyline chainStyle(const geometry::Polyline& points, double width, double pitch, geometry::Closure closure);

// The interior points whose turn angle is at least minDeg.
geometry::Polyline turnPoints(const geometry::Polyline& points, double minDeg);

// The points resampled as an open line; a closed run (first point repeated
// at the end) loses that repeated last point.
geometry::Polyline resampleForStyle(const geometry::Polyline& points, double step, geometry::Closure closure);

// Per point the unit vector from its predecessor to its successor: clamped
// at the ends of an open run, wrapped on a closed one, (1, 0) where the two
// neighbours coincide.
std::vector<geometry::Point> centralTangents(const geometry::Polyline& points, geometry::Closure closure);

// A fixed pseudo-random value in [−1, 1) of two numbers, so a style that
// wobbles gives the same stitches every time.
double hashNoise(double a, double b);

}  // namespace tsr::line
