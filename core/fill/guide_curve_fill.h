// Guide-curve fills: rows that bend along a curve the user drew.
//
// guideCurveFill lays rows parallel to the curve: the rows are iso-lines of
// the distance to the (extended) curve, clipped to the shape, ordered from
// one side of the curve to the other and stitched as serpentines, joined
// into runs where a connector stays inside. guideAcrossLines turns a curve
// into angle lines perpendicular to it at its bends, for the angle-line fill
// to follow, so that rows run across the curve.
//
//   Result<std::vector<Polyline>> runs =
//       guideCurveFill(rings, curve, {.spacing = 0.4, .stitchLength = 3});
//   Result<std::vector<AngleLine>> lines = guideAcrossLines(curve, rings);
#pragma once
#include <vector>

#include "fill/angle_line_fill.h"
#include "fill/construction_support.h"
#include "geometry/path.h"

namespace tsr::fill {

inline constexpr double kGuideFieldPxPerMm = 8;
inline constexpr double kGuideMinPxPerMm = 2;
inline constexpr double kGuideMaxCells = 1'600'000;
inline constexpr double kGuideFieldMarginMm = 1;
inline constexpr double kGuideCurveSamplingMm = 0.3;  // divided by the resolution
inline constexpr double kGuideCurveExtensionMm = 4;   // beyond the field's diagonal
inline constexpr int kGuideMaxLevels = 3000;
inline constexpr double kGuideRingSimplifyMm = 0.02;
inline constexpr double kGuideShortestRowMm = 0.35;
inline constexpr double kGuideRowJoinMm = 12;
// No curve is sampled into more points than this.
inline constexpr std::size_t kGuideMaxCurveSamples = 4'000'000;

inline constexpr double kAcrossSamplingMm = 0.5;
inline constexpr double kAcrossSmoothingMm = 3;
inline constexpr double kAcrossInflectionDeg = 10;
inline constexpr double kAcrossBendDeg = 5;
inline constexpr int kAcrossMaxLines = 24;
inline constexpr double kAcrossDuplicateMm = 0.5;

struct GuideCurveFillParams {
  double spacing = 0.4;
  double stitchLength = 3;
  RowOffset offset = standardRowOffset();
  double pullCompMm = 0;
  double pullCompPct = 0;
  // With a gradient every row stays its own run.
  bool gradient = false;
};

// The rows along the guide curve as runs; none for a shape without area, a
// curve of fewer than two distinct finite points or a field too large at
// the lowest resolution. Fails when the curve would need more than
// kGuideMaxCurveSamples samples or the rows more than
// kMaxConstructionPoints needle points.
Result<std::vector<geometry::Polyline>> guideCurveFill(const std::vector<geometry::Polyline>& rings,
                                                       const geometry::Polyline& curve,
                                                       const GuideCurveFillParams& params);

// Angle lines across the curve at its bends; empty when fewer than two
// remain. Fails for a curve longer than kGuideMaxCurveSamples samples.
Result<std::vector<AngleLine>> guideAcrossLines(const geometry::Polyline& curve,
                                                const std::vector<geometry::Polyline>& rings);

}  // namespace tsr::fill
