// The running and manual parameters (stitch modes "running" and "manual")
// as plain values, taken once from a normalised record: what the line
// stitches read.
//
//   RunningParams params = runningParamsFrom(object["params"]);
//   if (params.route == RunningRoute::kRedwork) ...
#pragma once

#include <optional>

#include "common/js_json.h"

namespace tsr::model {

enum class RunningStyle {
  kPlain,  // the points as they are
  kBean,   // each stitch forward, back and forward again
  kHand,   // interior points nudged along and across the line
  kCross,  // an X across the line at every station
  kRope,   // slanted stitches reaching back to one side
  kChain,  // loops of a chain along the line
};

enum class RunningRoute {
  kOutline,     // along the path itself
  kCenterline,  // along the centre lines of closed shapes
  kRedwork,     // the whole drawing as doubled continuous routes
};

struct RunningParams {
  double stitchLenMm = 2.5;
  RunningStyle style = RunningStyle::kPlain;
  // Whether the record names its style; a legacy record carries only `bean`.
  bool styleGiven = false;
  // A basting run: stitched without ties, trimmed before and after.
  bool basting = false;
  std::optional<double> styleWidthMm{};
  std::optional<double> stylePitchMm{};
  double handStrength = 0.5;
  RunningRoute route = RunningRoute::kOutline;
  double redworkGapMm = 0;
  std::optional<double> dynamicStrength{};  // the object's own, over the setting
};

// The running record of a validated object. A legacy record with `bean`
// true and no `style` is stitched as bean.
RunningParams runningParamsFrom(const Json& params);

struct ManualParams {
  bool tie = true;        // false: the object is stitched without tie stitches
  bool splitLong = true;  // false: over-long stitches stay whole
};

// The manual record of a validated object; absent keys keep their defaults.
ManualParams manualParamsFrom(const Json& params);

}  // namespace tsr::model
