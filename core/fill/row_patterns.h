// Row patterns: the per-row phase of the stitch grid for the offset
// patterns, the wave-shaped rows of meander and chevron, crosshatch (two
// perpendicular row fills whose needle points meet) and the satin pattern
// (edge-to-edge stitches zigzagging across the shape), plus the join of
// rows whose ends lie on the outline by walking along it.
//
//   RowOffset offset = rowOffsetPattern(params);
//   Runs cross = TSR_TRY(crosshatchFill(rings, params));
//   Runs joined = edgeWalkJoin(runs, rings, 4);
#pragma once
#include <vector>

#include "common/result.h"
#include "fill/fill_params.h"
#include "fill/row_fill.h"

namespace tsr::fill {

inline constexpr double kDefaultMaxSatinStitchMm = 8;
inline constexpr double kMeanderStitchMm = 4;
inline constexpr double kEdgeWalkLimitMm = 80;
// Runs an edge walk join considers; its candidate search is quadratic.
inline constexpr std::size_t kMaxEdgeWalkRuns = 4000;

RowOffset rowOffsetPattern(const FillParams& params);

// The crosshatch grid step: a multiple of the spacing not above the stitch
// length, or the spacing divided evenly when it is longer.
double crosshatchStep(double spacingMm, double stitchLenMm);

// Both directions of crosshatch, uncleaned, all runs of the first first.
Result<Runs> crosshatchFill(const RingsRef& rings, const FillParams& params);

// The satin pattern's split length: the smaller of the positive finite
// values of the setting and satinSplitMm; none when neither is.
std::optional<double> satinSplitLength(const FillParams& params, double maxSatinStitchMm);
// The satin pattern before the driver's cleaning and the long-stitch split.
Result<Runs> satinPatternFill(const RingsRef& rings, const FillParams& params,
                              double maxSatinStitchMm);
geometry::Polyline satinTurnDrop(const geometry::Polyline& run, const geometry::SegmentIndex& index, double splitLen);
Runs splitLongStitches(const Runs& runs, double splitLen);

// Meander and chevron rows shaped and clipped against the rings.
Runs meanderShaping(const Runs& runs, const RingsRef& clip, double angleDeg, double spacing,
                    FillPattern pattern, double stitchLen = kMeanderStitchMm);
// The run's parts inside the rings; where it leaves and comes back through
// the same ring the shorter way along that ring is inserted, elsewhere the
// run is split.
Runs clipToOutline(const geometry::Polyline& run, const Rings& rings, double stitchLen);
Runs edgeWalkJoin(const Runs& runs, const Rings& rings, double stitchLen,
                  double limit = kEdgeWalkLimitMm);

// Meander and chevron fill before the driver's cleaning. With a gradient
// (domain: the rings that set its extent) only the object's own share of
// every row is shaped, and the rows are not joined along the outline.
Result<Runs> meanderFill(const RingsRef& rings, const std::vector<bool>& holes,
                         const FillParams& params, const Rings* gradientDomain = nullptr);

}  // namespace tsr::fill
