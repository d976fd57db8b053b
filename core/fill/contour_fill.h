// Contour fill: concentric rings that follow a shape's outline inwards at
// the row spacing, like the growth rings of a tree, with short centre runs
// in the innermost leftovers.
//
// The rings are iso-lines of the shape's chamfer distance field (marching
// squares), simplified, resampled at the stitch length with sharp corners
// kept, and chained into as few runs as the shape allows: a ring joins the
// run when its nearest vertex lies within two spacings and the straight
// connector stays inside.
//
//   Result<std::vector<Polyline>> runs = contourFill(rings, holes, 1.0, 3.0);
#pragma once
#include <vector>

#include "fill/construction_support.h"
#include "geometry/path.h"

namespace tsr::fill {

inline constexpr double kContourFieldPxPerMm = 8;
inline constexpr int kContourMaxLevels = 400;
inline constexpr double kContourSimplifyMm = 0.08;
inline constexpr double kContourMinRingAreaMm2 = 1;
inline constexpr double kContourCornerDeg = 45;
inline constexpr double kContourMinCentreAreaMm2 = 0.25;

// The runs of a contour fill of the even-odd rings. holeFlags are accepted
// for the driver's uniform call and not used: the distance field already
// knows the holes. Fails only when the fill would place more than
// kMaxConstructionPoints needle points.
Result<std::vector<geometry::Polyline>> contourFill(const std::vector<geometry::Polyline>& rings,
                                                    const std::vector<bool>& holeFlags, double spacing,
                                                    double stitchLength);

// A closed ring resampled at step with its corners (turns of at least
// cornerDeg) kept as needle points: each stretch between corners is divided
// into ceil(length / step) equal steps. The result does not repeat its first
// point.
geometry::Polyline resampleRingKeepingCorners(const geometry::Polyline& ring, double step, double cornerDeg);

}  // namespace tsr::fill
