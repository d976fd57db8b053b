// Quilt patterns: the raw lines of a repeating pattern over a box, in the
// pattern's own frame (the network turns and clips them to the shape).
//
//   Result<std::vector<Polyline>> lines = quiltPattern("honeycomb", 10, box);
//
// Closed figures repeat their first point at the end. A pattern too fine
// for its box fails with "quilt.error.tooLarge" instead of taking minutes.
#pragma once
#include <string_view>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"

namespace tsr::quilt {

inline constexpr double kMinPatternSizeMm = 1;
inline constexpr double kMaxPatternSizeMm = 100;
inline constexpr std::size_t kMaxPatternPoints = 250'000;
inline constexpr double kMaxPatternCells = 40'000;
inline constexpr double kMaxPatternLines = 125'000;

// Any name that is not a pattern draws the 16-point stars.
Result<std::vector<geometry::Polyline>> quiltPattern(std::string_view pattern, double sizeMm,
                                                     const geometry::Box& box);

}  // namespace tsr::quilt
