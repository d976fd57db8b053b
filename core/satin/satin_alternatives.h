// The shapes a centre-line satin is also tried on, and the measures that
// pick the better result: the outline smoothed where a traced edge is
// ragged, a hole slit open to the outline so that one column can run round
// it, how much of the shape the stitches leave bare, and the figure-eight
// test that keeps a crossing stroke away from these trials.
//
//   if (geometry::PathRef smooth = smoothedBandShape(path)) try(smooth);
//   double bare = uncoveredPercent(rings, runs);  // 0 when every bit is sewn
#pragma once

#include <vector>

#include "geometry/point.h"

#include "satin/satin_types.h"

namespace tsr::satin {

// The outline smoothed over a window of about a twentieth of the stroke
// width (corners kept), for shapes at least 4 mm across whose skeleton is
// not doubled before or after; null otherwise.
geometry::PathRef smoothedBandShape(const geometry::PathRef& path);

// The path with its first suitable hole joined to the outer ring by a slit
// 0.3 mm wide at a corner of the outer ring that lies 0.6 to 6 mm from the
// hole; null when no corner serves.
geometry::PathRef bridgeHoleToOutline(const geometry::Path& path);

// The share (0..100) of a 0.25 mm grid over the rings that lies inside the
// shape and is not within a grid step of any stitch.
double uncoveredPercent(const std::vector<geometry::Polyline>& rings, const Runs& runs);

// The same measure for many run lists over one shape: the grid and which
// of its points lie inside are worked out once.
class CoverageGrid {
 public:
  explicit CoverageGrid(const std::vector<geometry::Polyline>& rings);
  double uncoveredPercent(const Runs& runs) const;

 private:
  geometry::Box m_box{};
  double m_step = 0;
  int m_nx = 0;
  int m_ny = 0;
  std::vector<bool> m_inside{};
  double m_insideCount = 0;
};

// A shape with two holes, cut into bridged columns only, whose skeleton
// crosses itself (an 8 drawn as one crossing stroke).
bool figureEightShape(const geometry::PathRef& path);

// The longest stitch of the runs; 0 for none.
double longestStitchOf(const Runs& runs);

}  // namespace tsr::satin
