// Cleaning of finished fill runs: tiny stitches at the boundary merged into
// one needle point, and small clusters of points collapsed, each only where
// the new stitches stay short enough and inside the shape.
#pragma once
#include "fill/row_fill.h"

namespace tsr::fill::internal {

inline constexpr double kBoundaryMergeMm = 0.4;
inline constexpr double kClusterMm = 0.4;
inline constexpr std::size_t kMaxClusterPoints = 3;

geometry::Polyline boundaryStitchMerge(const geometry::Polyline& run, const geometry::SegmentIndex& outline, double L,
                                       double F);
geometry::Polyline clusterCollapse(const geometry::Polyline& run, const geometry::SegmentIndex& outline, double L,
                                   double F);
// Both, in that order, on every run.
Runs cleanRuns(const Runs& runs, const geometry::SegmentIndex& outline, double L, double F);

}  // namespace tsr::fill::internal
