// The last two steps of the planner's rung stitcher: thinning the finely
// resampled rungs to the stitch spacing, and stitching them one
// penetration a rung so that the needle neither piles up on the inside of
// a curve nor crowds a side.
//
//   Column taken = thinColumn(column, kind, context.spacing);
//   Run run = stitchColumn(taken, column, kind, Closure::kOpen, context);
#pragma once

#include "satin/satin_types.h"

namespace tsr::satin::internal {

enum class RungShape {
  kAcross,  // rungs cross the column
  kPoint,   // every rung is a point: a pure centre line
};

struct ColumnKind {
  StitchLayer layer = StitchLayer::kCover;
  RungShape shape = RungShape::kAcross;
};

inline constexpr double kUnderlayRungStepMm = 1.5;
inline constexpr double kCentreUnderlayStepMm = 1.8;

// The rungs taken each time the largest move of a side or the centre adds
// up to the step: the cover spacing (at least 0.1 mm), 1.5 mm under it,
// 1.8 mm under a pure centre line. The last rung is always taken.
Column thinColumn(const Column& column, const ColumnKind& kind, double spacingMm);

// One penetration a taken rung, on alternate sides; narrow stretches of
// the cover as centre runs (single when no rung of the whole column is
// 1 mm wide, else stem), crowded and standing sides of the cover pulled in.
Run stitchColumn(const Column& taken, const Column& whole, const ColumnKind& kind, geometry::Closure closure,
                 const PlannerContext& context);

}  // namespace tsr::satin::internal
