// The column planner: every satin stitch a true cross section of the
// shape. Rungs are re-measured against the outline, their angles smoothed,
// resampled finely and thinned to the cover spacing, then stitched so that
// penetrations do not crowd; the rung stitcher serves every column
// generator while a planner context is active.
//
//   auto planned = satinColumnPlanner(path, params, 0.4, 8, fallback);
//   if (planned) use(planned->underlay, planned->cover);
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "model/satin_params.h"
#include "satin/satin_types.h"

namespace tsr::satin {

struct PlannerResult {
  std::vector<geometry::Polyline> rings{};
  Runs underlay{};
  Runs cover{};
};

// Runs the driver's own constructions under the planner's context when the
// planned columns give nothing.
using PlannerFallback = std::function<Runs(PlannerContext& context)>;

std::optional<PlannerResult> satinColumnPlanner(const geometry::Path& path, const model::SatinParams& params,
                                                double spacingMm, double longestMm,
                                                const PlannerFallback& fallback);

// Whether the rungs are taken as they are (the ribbon alignment's) or
// measured again against the outline.
enum class RungSource {
  kMeasure,
  kPreset,
};

// One run; as cover it appends its final rung list to context.columns.
Run columnRungStitches(const std::vector<Rung>& rungs, PlannerContext& context,
                       geometry::Closure closure = geometry::Closure::kOpen, StitchLayer layer = StitchLayer::kCover,
                       RungSource source = RungSource::kMeasure);

// The cross section of the shape through a point at an angle (radians)
// whose centre lies at most largestOffsetMm from it.
std::optional<ColumnRung> crossSection(geometry::Point point, double angleRad, double largestOffsetMm,
                                       const PlannerContext& context);

}  // namespace tsr::satin
