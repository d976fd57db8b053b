// Fill underlays: the sparse stitching laid before a fill's cover. The plain
// form gives the runs of a kind; the planned form orders and orients them so
// that the underlay ends at a given point (normally the cover's first
// point), and finishUnderlay thins them, keeps them a safe margin inside the
// shape and spreads passes that would stack on each other.
//
//   Runs plain = TSR_TRY(fillUnderlay(rings, holes, params));
//   Runs planned = TSR_TRY(plannedFillUnderlay(rings, holes, params, cover.front().front()));
//   Runs ready = finishUnderlay(planned, rings, fineRings, params);
#pragma once
#include <functional>
#include <vector>

#include "common/result.h"
#include "fill/fill_params.h"
#include "fill/internal/inside_join.h"
#include "fill/row_fill.h"
#include "fill/run_thinning.h"

namespace tsr::fill {

inline constexpr double kUnderlayInsetMm = 0.5;
inline constexpr double kUnderlayRowSpacingMm = 2;
inline constexpr double kCenterWalkStepMm = 3;
inline constexpr double kCenterWalkPxPerMm = 8;
inline constexpr double kEdgeRunStepMm = 2.5;
inline constexpr double kPlanningPxPerMm = 4;
inline constexpr double kNarrowWidthMm = 8;
inline constexpr double kGoodEnoughEndMm = 8;
// A planning skeleton of this many branches or more makes a branching
// shape: the skeleton zigzag is tried and spikes are removed.
inline constexpr std::size_t kSkeletonMinBranches = 3;

Result<Runs> fillUnderlay(const RingsRef& rings, const std::vector<bool>& holes,
                          const FillParams& params);
Result<Runs> plannedFillUnderlay(const RingsRef& rings, const std::vector<bool>& holes, const FillParams& params,
                                 geometry::Point end);
Result<Runs> zigzagUnderlayPlan(const RingsRef& rings, const std::vector<bool>& holes, const FillParams& params,
                                geometry::Point end);
// Built backwards from p: each time the run nearest the current point goes
// in front (closed runs rotated to their nearest vertex, open runs reversed
// when their start is the nearer end).
Runs orderToEnd(const Runs& runs, geometry::Point p);
// The underlay made ready to stitch: thinned, spikes removed (zigzag kinds
// of branching shapes), kept a safe margin inside the fine outline or the
// corridors (runs split where no safe travel exists), straightened (zigzag
// kinds), and stretches that would lie on stitches laid before them moved
// sideways. The rings are the fill outline, the fine rings the path
// flattened at 0.02 mm; the corridors are the regions the underlay travel
// may use besides.
Runs finishUnderlay(const Runs& runs, const RingsRef& rings, const RingsRef& fineRings,
                    const FillParams& params, const std::vector<Rings>& corridors = {});
inline constexpr double kLeadInGainMm = 1.5;
inline constexpr double kLeadInSearchMm = 30;
// The underlay with travel from an inside point near startNear put in front
// of its first run, when that brings the start at least 1.5 mm nearer.
Runs underlayLeadIn(geometry::Point startNear, Runs runs, const geometry::SegmentIndex& index,
                    const internal::WalkRings* walk, double L);
// Spikes (short legs turning back) removed while the shortcut stays inside.
geometry::Polyline removeUnderlaySpikes(const geometry::Polyline& run, const geometry::SegmentIndex& index, double L);

}  // namespace tsr::fill
