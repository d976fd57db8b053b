// Cubic Bézier segments: evaluation, splitting and adaptive flattening.
//
//   std::vector<Point> points = {p0};
//   subdivideCubic(p0, p1, p2, p3, 0.1, points);  // appends up to p3
#pragma once

#include <array>
#include <vector>

#include "geometry/point.h"

namespace tsr::geometry {

// Subdivision stops at this depth whatever the tolerance, so one cubic
// yields at most 2^16 = 65,536 points.
inline constexpr int kMaxSubdivisionDepth = 16;

using CubicPoints = std::array<Point, 4>;

// The Bernstein point (1 − t)³p0 + 3(1 − t)²t·p1 + 3(1 − t)t²·p2 + t³p3.
Point cubicPoint(Point p0, Point p1, Point p2, Point p3, double t);

// The two halves of the cubic split at t by de Casteljau's construction.
std::array<CubicPoints, 2> splitCubic(Point p0, Point p1, Point p2, Point p3, double t);

// Appends the end points of a flattening of the cubic to output: when both
// control points lie within tolerance of the line through p0 and p3 (or
// depth has reached kMaxSubdivisionDepth) p3 alone, else the points of both
// halves split at 0.5. p0 itself is never appended; the caller supplies it.
void subdivideCubic(Point p0, Point p1, Point p2, Point p3, double tolerance,
                    std::vector<Point>& output, int depth = 0);

}  // namespace tsr::geometry
