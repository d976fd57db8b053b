// Finding what a piece of machine stitches was sewn as: a running line
// stitched once or back and forth over the same needle points, or a region
// covered by parallel rows, with the outline, row angle and row spacing
// measured from the needle positions alone. Every step is deterministic, so
// the same stitches always give the same shape in both builds.
//
//   if (auto spine = findSpine(points)) ...            // a bean line's needle points
//   std::optional<RecognisedFill> fill = recogniseFill(commands);
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "geometry/path.h"
#include "plan/stitch_plan.h"

namespace tsr::machine {

// How many stitches of a piece fall on each distinct needle point, at least.
inline constexpr double kSpineMultiplier = 2.4;
// From this many stitches per needle point on, the line is a bean line.
inline constexpr double kBeanMultiplier = 2.5;
inline constexpr std::size_t kFillMinPoints = 8;

struct Spine {
  geometry::Polyline spine;  // the distinct needle points in stitching order
  double multiplier = 0;     // points per spine point
};

// The needle points a back-and-forth line passes again and again, or none
// when the points do not pile up on a line.
std::optional<Spine> findSpine(std::span<const geometry::Point> points);

struct RunningLine {
  geometry::Polyline points;
  bool closed = false;
  double stitchLenMm = 0;
  bool bean = false;
};

// The line the stitch points of a piece follow; none with fewer than two.
std::optional<RunningLine> recogniseRunningLine(std::span<const geometry::Point> points);

struct RecognisedFill {
  double angleRad = 0;  // the rows' direction in [0, π), y down
  double spacingMm = 0;
  std::vector<geometry::Polyline> boundary;  // closed polygons, largest first
};

// The fill the longest stretch of stitch commands covers, or none.
std::optional<RecognisedFill> recogniseFill(std::span<const plan::StitchCommand> commands,
                                            std::size_t minimumPoints = kFillMinPoints);

// The direction most of the thread runs in, in [0, π).
double dominantAngle(std::span<const geometry::Point> points);

// The outline of a cloud of stitch points covering a region of hull area
// `hullArea` and diameter `diameter`; empty when none can be found.
std::vector<geometry::Polyline> fillBoundary(std::span<const geometry::Point> points, double hullArea, double diameter);

// The outlines of the union of Delaunay triangles whose circumradius is at
// most `radius`, largest first.
std::vector<geometry::Polyline> alphaShape(std::span<const geometry::Point> points, double radius);

// The outlines of the region the points cover, traced over a grid, largest first.
std::vector<geometry::Polyline> gridOutline(std::span<const geometry::Point> points);

// Douglas–Peucker over an open polyline.
geometry::Polyline simplifyPolyline(std::span<const geometry::Point> points, double tolerance);

// Monotone chain; collinear points are dropped.
geometry::Polyline convexHull(std::span<const geometry::Point> points);

// The points of the stitch commands, in order.
geometry::Polyline stitchPoints(std::span<const plan::StitchCommand> commands);

}  // namespace tsr::machine
