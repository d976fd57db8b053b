// The fill parameters (stitch mode "fill") as plain values: what the fill
// generators read, taken once from a normalised fill record so that no
// generator looks at JSON.
//
//   FillParams params = fillParamsFrom(object["params"]);
//   if (params.pattern == FillPattern::kCrosshatch) ...
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/js_json.h"
#include "geometry/point.h"

namespace tsr::model {

enum class FillPattern {
  kStandard,    // rows with a four-row phase step
  kBrick,       // half a stitch on every other row
  kDiagonal,    // phase stepping at a slant
  kRandom,      // hashed phase and jitter
  kLanes,       // phase stepping at patternAngleDeg
  kWave,        // phase following a sine across the rows
  kTile,        // phase rising and falling over 1.2 mm
  kMeander,     // rows bent into sine waves
  kChevron,     // rows bent into triangle waves
  kCrosshatch,  // two perpendicular row fills
  kContour,     // rings following the outline
  kSatin,       // edge-to-edge stitches
};

enum class FillUnderlay {
  kNone,          // no underlay
  kZigzag,        // sparse rows across the fill angle
  kGrid,          // rows along and across the fill angle
  kCenterWalk,    // along the centre lines
  kEdgeRun,       // around the inset outline
  kCenterZigzag,  // centre walk and zigzag rows
};

struct GradientSpec {
  std::string colorId;
  double position = 0.5;
  double width = 0.2;
  bool reversed = false;
  std::optional<double> overlapMm{};
  std::optional<double> seed{};
  int part = 1;  // 2 on the partner object
};

struct AngleLine {
  geometry::Point start;
  geometry::Point end;

  friend bool operator==(const AngleLine&, const AngleLine&) = default;
};

struct FillParams {
  FillPattern pattern = FillPattern::kStandard;
  double angleDeg = 45;
  double spacingMm = 0.24;
  double maxStitchLenMm = 4;
  double pullCompMm = 0;
  double pullCompPct = 0;
  FillUnderlay underlay = FillUnderlay::kNone;
  bool edgeContour = false;
  std::optional<GradientSpec> gradient{};
  std::vector<geometry::Point> guideCurve{};
  bool guideAcross = false;
  std::vector<AngleLine> fillAngleLines{};
  std::optional<std::string> fanDensity{};
  std::optional<double> patternAngleDeg{};
  std::optional<double> satinSplitMm{};
  bool coverThin = false;
};

// Reads a fill record; absent or malformed members keep the defaults above.
FillParams fillParamsFrom(const Json& params);

// The patterns a gradient does not apply to.
bool gradientIgnoredBy(FillPattern pattern);

std::string_view patternName(FillPattern pattern);

// Every pattern in the order a fill's pattern list offers them.
std::span<const FillPattern> listedFillPatterns();

}  // namespace tsr::model
