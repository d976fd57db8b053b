// The fill constructions beside the row fill (contour rings, rows along
// guide curves or angle lines, the skeleton zigzag and the Euler row fill of
// underlays, the cover-thin road), reached through one dispatch so the
// driver and the underlays never name them one by one.
//
//   Result<Runs> runs = runConstruction({.kind = Construction::kContour, ...});
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "fill/angle_line_fill.h"
#include "fill/fill_params.h"
#include "fill/row_fill.h"

namespace tsr::fill {

enum class Construction {
  kContour,         // concentric rings inside the outline grown by z
  kGuideAcross,     // angle-line rows across the guide curve
  kGuideCurve,      // rows following the guide curve
  kAngleLines,      // rows following the fill angle lines
  kSkeletonZigzag,  // zigzag underlay guided by the skeleton
  kEulerRowFill,    // underlay rows routed as one Euler walk
};

struct ConstructionRequest {
  Construction kind = Construction::kContour;
  RingsRef rings;                // the island's outline (holes included)
  std::vector<bool> holes{};     // per ring
  const FillParams* params = nullptr;
  double pullCompMm = 0;         // z
  double pullCompPct = 0;        // p
  double angleDeg = 0;           // the row angle (underlays: the zigzag angle)
  double spacingMm = 0;
  double stitchLenMm = 0;
  std::optional<double> splitLenMm{};
  RowOffset offset = standardRowOffset();
  std::string fanDensity = "normal";
  std::optional<geometry::Point> startNear{};
  std::optional<geometry::Point> endNear{};
  // The skeleton zigzag's rows fill these (the outline inset) while its
  // skeleton and connectors use the outline; without them, the outline.
  RingsRef insetRings{};
  // Other objects' areas (a ring list each) that travel may widen into.
  const std::vector<Rings>* corridors = nullptr;
  bool walkThroughCorridors = false;
};

std::string_view constructionName(Construction kind);

// The runs of request.kind, or a calculation error; the skeleton zigzag
// gives no runs where it finds nothing, across lines of a straight guide
// curve likewise.
Result<Runs> runConstruction(const ConstructionRequest& request);

// The angle-line fill's parameters of a request of kind kAngleLines or
// kGuideAcross, and its lines: the fill's angle lines, or the lines across
// the guide curve.
AngleLineFillParams angleLineParams(const ConstructionRequest& request);
Result<std::vector<AngleLine>> angleLinesOf(const ConstructionRequest& request);

}  // namespace tsr::fill
