// Joins of consecutive runs by straight connectors that stay inside the
// shape: the underlay's runs among themselves and the underlay to the cover.
#pragma once
#include <optional>

#include "fill/row_fill.h"

namespace tsr::fill::internal {

inline constexpr double kInsideTravelLimitMm = 2000;

// Rings along which travel may walk (the outline inset a little), with
// cumulative lengths for walking between two of their points.
struct WalkRings {
  Rings rings;
  std::vector<std::vector<double>> cumulative;
};
// Walk rings of more points than this are not searched (each travel query
// projects onto every edge).
inline constexpr std::size_t kMaxWalkRingPoints = 20000;
WalkRings walkRingsOf(Rings rings);

// The travel from a to b inside the shape: straight when that stays inside,
// else along the nearest walk ring the shorter way round; none when neither
// works or the travel is longer than limit. Ends excluded, needle points at
// most L apart.
std::optional<geometry::Polyline> insideTravel(geometry::Point a, geometry::Point b,
                                               const geometry::SegmentIndex& index, double L, double tolerance,
                                               const WalkRings* walk, double limit = kInsideTravelLimitMm);

// Consecutive runs whose gap is bridged inside by insideTravel become one
// run.
Runs joinRunsInside(const Runs& runs, const geometry::SegmentIndex& index, double L, const WalkRings* walk = nullptr,
                    double limit = kInsideTravelLimitMm);

// The straight connector's interior needle points at most L apart.
void appendSubdivided(geometry::Polyline& run, geometry::Point from, geometry::Point to, double L);

}  // namespace tsr::fill::internal
