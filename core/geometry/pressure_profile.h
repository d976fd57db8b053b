// The satin width profile of a pen stroke from its pressure samples.
//
//   std::optional<WidthProfile> profile = pressureWidthProfile(samples, 4.0);
#pragma once
#include <optional>
#include <vector>

#include "geometry/width_profile.h"

namespace tsr::geometry {

struct PressureSample {
  Point p;
  double pressure = 0.5;  // 0…1
};

// The widths along the stroke (at most `widthMm`, at least 1 mm), smoothed
// and thinned to the stations that matter; none for fewer than two samples,
// a stroke shorter than 0.01 mm or a result that is no valid profile.
std::optional<WidthProfile> pressureWidthProfile(const std::vector<PressureSample>& samples, double widthMm);

}  // namespace tsr::geometry
