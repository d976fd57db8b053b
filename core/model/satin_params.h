// The satin parameters (stitch mode "satin") as plain values, taken once
// from a normalised record: what the satin stitches, cover regions and the
// outline of a profiled satin read.
//
//   SatinParams params = satinParamsFrom(object["params"]);
//   double widest = maxSatinWidth(params.profile);
#pragma once

#include <optional>

#include "common/js_json.h"
#include "geometry/width_profile.h"

namespace tsr::model {

enum class SatinUnderlay {
  kNone,          // no underlay
  kCenterWalk,    // along the centre line
  kZigzag,        // a sparse zigzag under the column
  kCenterZigzag,  // centre walk and zigzag
};

enum class SatinStyle {
  kAuto,        // chosen from the shape
  kCenterline,  // along the path as the column's centre line
  kContour,     // between the outline's rails
};

struct SatinParams {
  // Width, profiles, role, foam, tilt and cap as the profile functions
  // read them.
  geometry::SatinProfileParams profile{};
  double spacingMm = 0;
  SatinUnderlay underlay = SatinUnderlay::kNone;
  std::optional<SatinStyle> style{};
  bool autoDensity = false;
  std::optional<double> maxStitchLenMm{};
};

// Reads a satin record; members that break their rule keep the defaults.
SatinParams satinParamsFrom(const Json& params);

}  // namespace tsr::model
