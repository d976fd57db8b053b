// Simplifying polylines and fitting smooth Bézier curves to them.
//
//   Polyline few = simplifyPolyline(points, 0.05);
//   std::vector<CubicPoints> cubics = fitCubics(points, 0.1);
//   Subpath smooth = fitSmoothPath(ring, Closure::kClosed, 0.1);
#pragma once
#include <optional>
#include <vector>

#include "geometry/cubic.h"
#include "geometry/path.h"

namespace tsr::geometry {

// No fit makes more cubics than this; the rest of a stretch is taken as is.
inline constexpr std::size_t kMaxFitCubics = 2048;

// Ramer–Douglas–Peucker on an open polyline; distances are measured to the
// infinite line through the ends (to the first point when they coincide).
Polyline simplifyPolyline(const Polyline& points, double tolerance);
// The ring simplified as a polyline closed on its first point.
Polyline simplifyRing(const Polyline& ring, double tolerance);

// The ring thinned in up to 12 passes: each drops the points within d of
// their predecessor, then the points whose neighbours lie within d of each
// other (spike tips). A pass that would leave three points or fewer is not
// taken, so the ring stays a ring.
Polyline removeNearDuplicates(const Polyline& ring, double d);

struct FitTangents {
  Point start;  // unit direction leaving the first point
  Point end;    // unit direction from the last point back into the curve
};

// Least-squares cubic Bézier fitting: the curve stays within tolerance of
// every point, split where it strays.
std::vector<CubicPoints> fitCubics(const Polyline& points, double tolerance,
                                   std::optional<FitTangents> tangents = std::nullopt);

// How a closed line's curves meet at the cuts that are not corners.
enum class CutTangents {
  kFitted,  // each curve takes the direction that fits it best
  kFixed,   // both take the direction of the points around the cut
};

// Smooth anchors fitted through the points, cut at corners turning by more
// than cornerDeg.
Subpath fitSmoothPath(const Polyline& points, Closure closure, double tolerance = 0.25,
                      double cornerDeg = 42, CutTangents cutTangents = CutTangents::kFitted);

}  // namespace tsr::geometry
