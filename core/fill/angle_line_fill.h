// Angle-line fill: rows whose direction follows two or more lines the user
// drew across a shape.
//
// The lines cut the shape into regions; regions bounded by the same lines
// form a group, and each group gets row systems: between two lines the rows
// turn gradually from one direction to the other (or fan out from the
// lines' crossing when it lies near the shape), beyond a line they run
// parallel to it. Rows are clipped to their group, kept apart from the
// rows of other systems through an ownership raster, grouped into
// serpentine blocks and chained into runs.
//
//   Result<std::vector<Polyline>> runs = angleLineFill(rings, lines, {.spacing = 0.4});
#pragma once
#include <vector>

#include "fill/construction_support.h"
#include "fill/fill_params.h"
#include "geometry/point.h"

namespace tsr::fill {

enum class FanDensity {
  kOff,     // every fan row reaches the pivot
  kNormal,  // every 2nd row pair per level stops short, radii halving
  kStrong,  // every 3rd row pair per level, radii shrinking by 1.5
};

inline constexpr double kAngleRasterPxPerMm = 6;
inline constexpr int kAngleSmallestRegionPx = 3;
inline constexpr double kAngleProbeStepPx = 2.2;
inline constexpr double kAngleProbeReachMm = 4;
inline constexpr double kAngleShortestIntervalMm = 0.05;
inline constexpr int kAngleMaxRowsPerSystem = 20000;
inline constexpr double kAngleFanReach = 60;
inline constexpr int kAngleFanMaxLevels = 6;
inline constexpr double kAngleFanJitterMm = 1.2;
inline constexpr double kAngleClearance = 0.7;  // × spacing
inline constexpr double kAngleRowBreakMm = 1.5;
inline constexpr double kAnglePointSnapMm = 0.2;
// Every line brings its own row systems; more lines than this are refused.
inline constexpr std::size_t kAngleMaxLines = 256;

struct AngleLineFillParams {
  double spacing = 0.4;
  double stitchLength = 3;
  RowOffset offset = standardRowOffset();
  double pullCompMm = 0;
  double pullCompPct = 0;
  // Split length of the row stitches; 0 uses the stitch length.
  double splitLength = 0;
  FanDensity fanDensity = FanDensity::kNormal;
};

// A stitched row as the gradient fill receives it.
struct AngleGradientRow {
  int row = 0;
  geometry::Polyline pts{};
};

// The runs of the angle-line fill; none for fewer than two lines or no
// rings; more than kAngleMaxLines lines, or more than kMaxConstructionPoints
// needle points, fail. With gradientRows every stitched row is also
// appended there.
Result<std::vector<geometry::Polyline>> angleLineFill(const std::vector<geometry::Polyline>& rings,
                                                      const std::vector<AngleLine>& lines,
                                                      const AngleLineFillParams& params,
                                                      std::vector<AngleGradientRow>* gradientRows = nullptr);

}  // namespace tsr::fill
