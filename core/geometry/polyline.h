// Polylines for needle placement: lengths, even and curvature-following
// resampling, resampling that keeps corners, running points of a subpath,
// tangents, sharp corners, spike removal, the mitred ring inset and the bean
// triple.
//
//   Polyline stitches = resamplePolyline(line, 2.5);          // even spacing
//   Polyline needle = runningPoints(subpath, 2.5, 0.1);        // keeps corners
//   std::vector<TangentPoint> t = pointTangents(ring, Closure::kClosed);
#pragma once
#include <limits>
#include <vector>

#include "geometry/path.h"

namespace tsr::geometry {

inline constexpr double kNoMaxDeviation = std::numeric_limits<double>::infinity();

// How the count of stitches along a line is chosen from length / step.
enum class StepRounding {
  kNearest,  // to the nearest count, halves up
  kUp,       // the next count up, so no stitch is longer than the step
};

struct TangentPoint {
  Point p;
  Point tangent;
};

struct SharpCorner {
  int index = 0;
  double turn = 0;  // radians, 0 … π
  int s = 1;        // the sign of the turn: +1 towards +y from +x, else −1
  Point d1;         // unit direction arriving
  Point d2;         // unit direction leaving
};

// Sum of segment lengths, with the closing segment for a closed line of
// more than one point.
double polylineLength(const Polyline& points, Closure closure = Closure::kOpen);

// Points evenly spaced along the line, starting on its first point and
// ending on its last (a closed line starts and ends on its first point).
Polyline resamplePolyline(const Polyline& points, double step, Closure closure = Closure::kOpen,
                          StepRounding rounding = StepRounding::kNearest);

// Needle points on the line's own vertices, with chords as long as the step
// allows and, from minChord on, within maxDev of the vertices they span.
// Single segments longer than the step are split evenly.
Polyline dynamicResample(const Polyline& points, double step, double maxDev,
                         double minChord = 0.8);

// The line resampled piecewise between the points lying on corners, so
// every corner stays a needle point.
Polyline resampleWithCorners(const Polyline& points, const Polyline& corners, double step,
                             Closure closure, double maxDev = kNoMaxDeviation,
                             StepRounding rounding = StepRounding::kNearest);

// The anchor points where the subpath turns by more than cornerDeg, judged
// by the handles around each anchor; the ends of an open subpath and
// anchors with a neighbour closer than 0.5 mm never count.
Polyline cornerAnchors(const Subpath& subpath, double cornerDeg = 30);

// The running-stitch needle points of a subpath, corners kept.
Polyline runningPoints(const Subpath& subpath, double step, double tolerance,
                       double cornerDeg = 30, double maxDev = kNoMaxDeviation);

// Every stitch forward, back and forward again: p0, then pk, pk−1, pk.
Polyline beanStitch(const Polyline& points);

// Removes, one at a time, vertices where the line turns back by angleDeg or
// more with a side shorter than minLen; the ends of an open line stay.
Polyline removeSpikes(const Polyline& points, Closure closure, double angleDeg = 160,
                      double minLen = 1);

// Per point its unit tangent. A closed line is expected to repeat its first
// point at the end; its directions wrap over the segments.
std::vector<TangentPoint> pointTangents(const Polyline& points, Closure closure);

// Vertices whose direction turns by at least minTurnDeg; all vertices of a
// closed line (read as a ring), the interior ones of an open line.
std::vector<SharpCorner> sharpCorners(const Polyline& points, Closure closure,
                                      double minTurnDeg = 45);

// The ring with every vertex moved inwards by d (outwards for negative d),
// mitred along the bisector; the mitre stretches at most fourfold.
Polyline insetRingMiter(const Polyline& ring, double d);

}  // namespace tsr::geometry
