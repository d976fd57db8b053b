// A quick satin zig-zag along a line that is still being drawn: needles at
// even steps along the line, alternating sides, with the line's caps. It
// skips the corner fans and stitch splitting of satinAlongLine, so it stays
// cheap enough to recompute on every frame of a stroke.
//
//   Run preview = quickZigzag(stroke, {.widthMm = 3, .spacingMm = 0.4, .caps = SatinCaps{true, true}});
#pragma once

#include <optional>

#include "geometry/width_profile.h"
#include "satin/along_line.h"

namespace tsr::satin {

inline constexpr double kQuickZigzagMinStepMm = 0.15;
inline constexpr double kQuickZigzagMinWidthMm = 0.2;

struct QuickZigzagOptions {
  double widthMm = 0;
  double spacingMm = 0;
  SatinCaps caps{};
  // Widths along the line by position 0..1; without one the width is constant.
  std::optional<geometry::WidthProfile> profile{};
};

// Empty for fewer than 2 points or a line of no length.
Run quickZigzag(const geometry::Polyline& points, const QuickZigzagOptions& options);

}  // namespace tsr::satin
