// Fill underlays: the sparse stitching laid before a fill's cover. The plain
// form gives the runs of a kind; the planned form orders and orients them so
// that the underlay ends at a given point (normally the cover's first
// point), and finishUnderlay thins them and keeps them inside the shape.
//
//   Runs plain = TSR_TRY(fillUnderlay(rings, holes, params));
//   Runs planned = TSR_TRY(plannedFillUnderlay(rings, holes, params, cover.front().front()));
#pragma once
#include <vector>

#include "common/result.h"
#include "fill/fill_params.h"
#include "fill/internal/inside_join.h"
#include "fill/row_fill.h"

namespace tsr::fill {

inline constexpr double kUnderlayInsetMm = 0.5;
inline constexpr double kUnderlayRowSpacingMm = 2;
inline constexpr double kCenterWalkStepMm = 3;
inline constexpr double kCenterWalkPxPerMm = 8;
inline constexpr double kEdgeRunStepMm = 2.5;
inline constexpr double kPlanningPxPerMm = 4;
inline constexpr double kNarrowWidthMm = 8;
inline constexpr double kGoodEnoughEndMm = 8;

Result<Runs> fillUnderlay(const RingsRef& rings, const std::vector<bool>& holes,
                          const FillParams& params);
Result<Runs> plannedFillUnderlay(const RingsRef& rings, const std::vector<bool>& holes,
                                 const FillParams& params, Point end);
Result<Runs> zigzagUnderlayPlan(const RingsRef& rings, const std::vector<bool>& holes,
                                const FillParams& params, Point end);
// Built backwards from p: each time the run nearest the current point goes
// in front (closed runs rotated to their nearest vertex, open runs reversed
// when their start is the nearer end).
Runs orderToEnd(const Runs& runs, Point p);
// Thinned (points too close to the last kept one and within 0.4 mm of the
// chord go), then only what stays inside the fine outline. The rings are the
// fill outline, the fine rings the path at 0.02 mm; the corridors are the
// regions the underlay travel may use besides.
Runs finishUnderlay(const Runs& runs, const RingsRef& rings, const RingsRef& fineRings,
                    const FillParams& params, const std::vector<Rings>& corridors = {});
inline constexpr double kLeadInGainMm = 1.5;
inline constexpr double kLeadInSearchMm = 30;
// The underlay with travel from an inside point near startNear put in front
// of its first run, when that brings the start at least 1.5 mm nearer.
Runs underlayLeadIn(Point startNear, Runs runs, const SegmentIndex& index,
                    const internal::WalkRings* walk, double L);
// Spikes (short legs turning back) removed while the shortcut stays inside.
Polyline removeUnderlaySpikes(const Polyline& run, const SegmentIndex& index, double L);

}  // namespace tsr::fill
