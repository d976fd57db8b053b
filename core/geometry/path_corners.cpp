/*
 * Flattens a path and compares the directions of neighbouring edges until one turn reaches the
 * corner angle.
 */
#include "geometry/path_corners.h"

#include <algorithm>
#include <numbers>

#include "common/js_math.h"
#include "geometry/point.h"

namespace tsr::geometry {
namespace {

constexpr double kShortestEdge = 1e-9;

bool turnsSharply(Point in, Point out) {
  const double a = length(in);
  const double b = length(out);
  // An edge of almost no length has no direction, and dividing by it would spoil the cosine.
  if (a < kShortestEdge || b < kShortestEdge) return false;
  // Rounding can push the quotient just past 1, where the arc cosine is NaN.
  const double cosine = std::clamp(dot(in, out) / (a * b), -1.0, 1.0);
  return jsAcos(cosine) * 180 / std::numbers::pi >= kCornerTurnDeg;
}

bool hasCorner(const FlatPolyline& line) {
  const Polyline& p = line.points;
  const std::size_t n = p.size();
  if (n < 3) return false;
  const std::size_t first = line.closed ? 0 : 1;
  const std::size_t last = line.closed ? n : n - 1;
  for (std::size_t i = first; i < last; ++i) {
    // Adding n first keeps the unsigned index from wrapping at vertex 0.
    const Point prev = p[(i + n - 1) % n];
    const Point next = p[(i + 1) % n];
    if (turnsSharply(subtract(p[i], prev), subtract(next, p[i]))) return true;
  }
  return false;
}

}  // namespace

bool hasPathCorners(const Path& path) {
  for (const FlatPolyline& line : flattenPath(path, kCornerFlattenMm))
    if (hasCorner(line)) return true;
  return false;
}

}  // namespace tsr::geometry
