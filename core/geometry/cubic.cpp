/*
 * Evaluates a cubic from its four points, cuts it in two, and flattens it by repeated halving.
 * Flattening measures the control points against the chord line, and recurses through the split
 * while they stray too far. The first half is finished before the second starts, so the appended
 * points run in curve order.
 */
#include "geometry/cubic.h"

#include <cmath>

namespace tsr::geometry {
namespace {

// The distance from p to the infinite line through a and b, or to a itself
// when the line is degenerate.
double distanceToLine(Point p, Point a, Point b) {
  const Point direction = subtract(b, a);
  const double len = length(direction);
  if (len == 0) return distance(p, a);
  // The cross product is the area over base len, so dividing leaves the height: p (0, 3) over a
  // (0, 0), b (4, 0) gives 12 / 4 = 3.
  return std::abs(cross(subtract(p, a), direction)) / len;
}

bool isFlatEnough(Point p0, Point p1, Point p2, Point p3, double tolerance) {
  return distanceToLine(p1, p0, p3) <= tolerance && distanceToLine(p2, p0, p3) <= tolerance;
}

}  // namespace

Point cubicPoint(Point p0, Point p1, Point p2, Point p3, double t) {
  const double u = 1 - t;
  const double w0 = u * u * u;
  const double w1 = 3 * u * u * t;
  const double w2 = 3 * u * t * t;
  const double w3 = t * t * t;
  return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
          w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

std::array<CubicPoints, 2> splitCubic(Point p0, Point p1, Point p2, Point p3, double t) {
  const Point a = lerp(p0, p1, t);
  const Point b = lerp(p1, p2, t);
  const Point c = lerp(p2, p3, t);
  const Point d = lerp(a, b, t);
  const Point e = lerp(b, c, t);
  const Point f = lerp(d, e, t);
  // Both halves hold the same f, so they join without a rounding gap.
  return {CubicPoints{p0, a, d, f}, CubicPoints{f, e, c, p3}};
}

void subdivideCubic(Point p0, Point p1, Point p2, Point p3, double tolerance,
                    std::vector<Point>& output, int depth) {
  if (depth >= kMaxSubdivisionDepth || isFlatEnough(p0, p1, p2, p3, tolerance)) {
    output.push_back(p3);
    return;
  }
  const auto [first, second] = splitCubic(p0, p1, p2, p3, 0.5);
  subdivideCubic(first[0], first[1], first[2], first[3], tolerance, output, depth + 1);
  subdivideCubic(second[0], second[1], second[2], second[3], tolerance, output, depth + 1);
}

}  // namespace tsr::geometry
