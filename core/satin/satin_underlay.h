// What every satin construction shares: a stretch narrower than 1 mm as a
// centre run, the centre run itself, satin stitches longer than allowed
// split inside the shape, the centre-walk underlay and the column underlay
// that follows the columns the planner recorded.
//
//   Run run = narrowColumnRun(rungs);                      // zigzag, centre line where narrow
//   Runs cover = satinSplitLong(runs, rings, 8);           // no stitch above 8 mm
//   Runs under = satinColumnUnderlay(context.columns, rings, SatinUnderlay::kCenterZigzag);
#pragma once

#include <vector>

#include "model/satin_params.h"
#include "satin/satin_types.h"

namespace tsr::satin {

// With a planner context the rungs go to the planner's rung stitcher
// (columnRungStitches) instead.
Run narrowColumnRun(const std::vector<Rung>& rungs, geometry::Closure closure = geometry::Closure::kOpen,
                    StitchLayer layer = StitchLayer::kCover, PlannerContext* context = nullptr);

Run columnCenterRun(const geometry::Polyline& points, const std::vector<geometry::Polyline>& rings,
                    CenterRunKind kind);

// A longest stitch that is not positive or not finite splits nothing; a
// simplify step of 0 skips the simplification.
Runs satinSplitLong(const Runs& runs, const std::vector<geometry::Polyline>& rings, double longestMm = 8,
                    double simplifyStepMm = 0.2, double clearanceMm = 0);

Run centreWalkUnderlay(const geometry::Polyline& points, geometry::Closure closure,
                       const std::vector<geometry::Polyline>& rings);

// kind is centre walk, zigzag or centre zigzag (none gives nothing).
Runs satinColumnUnderlay(const std::vector<Column>& columns, const std::vector<geometry::Polyline>& rings,
                         model::SatinUnderlay kind);

}  // namespace tsr::satin
