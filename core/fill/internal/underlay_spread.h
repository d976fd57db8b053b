// The finishing of an underlay's runs against the safe area of its shape:
// straightening into chords that hug the points they skip, and the spreader,
// which moves a stretch that would lie on stitches laid before it sideways
// a little, so that passes over one spot do not stack into a ridge under
// the cover.
//
//   for (Polyline& run : runs) run = straightenUnderlayRun(run, router, L);
//   SpreadRuns spread = spreadStacked(runs, router, L);
#pragma once
#include <vector>

#include "fill/row_fill.h"
#include "geometry/safe_travel.h"

namespace tsr::fill::internal {

inline constexpr double kStraightenDeviationMm = 0.3;

// From each kept point, on to the farthest later point within L whose
// chord is safe and passes within 0.3 mm of every point it skips.
geometry::Polyline straightenUnderlayRun(const geometry::Polyline& run, const geometry::SafeTravelRouter& router,
                                         double L);

struct SpreadRuns {
  Runs runs;
  std::vector<bool> moved;  // per run, whether a stretch of it was spread
};

// Runs laid in order, each stretch of 3 mm or more that runs on stitches
// laid before it spread sideways; every stitched stretch is then laid.
SpreadRuns spreadStacked(const Runs& runs, const geometry::SafeTravelRouter& router, double L);

}  // namespace tsr::fill::internal
