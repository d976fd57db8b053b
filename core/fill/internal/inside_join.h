// Joins of consecutive runs by straight connectors that stay inside the
// shape: the underlay's runs among themselves and the underlay to the cover.
#pragma once
#include "fill/row_fill.h"

namespace tsr::fill::internal {

inline constexpr double kInsideTravelLimitMm = 2000;

// Consecutive runs whose gap is bridged inside (sampled, tolerance 0.05)
// and no longer than limit become one run, the connector subdivided at L.
Runs joinRunsInside(const Runs& runs, const SegmentIndex& index, double L,
                    double limit = kInsideTravelLimitMm);

// The straight connector's interior needle points at most L apart.
void appendSubdivided(Polyline& run, Point from, Point to, double L);

}  // namespace tsr::fill::internal
