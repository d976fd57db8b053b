// Skeleton lines for the satin tests, drawn by hand.
#pragma once

#include <algorithm>
#include <cmath>

#include "satin/skeleton_lines.h"

namespace tsr::satin::testing {

// A straight line from a to b with points about step apart, one width.
inline satin::SkeletonLine straightLine(geometry::Point a, geometry::Point b, double width, double step = 0.3) {
  satin::SkeletonLine line;
  const int n = std::max(1, static_cast<int>(std::ceil(geometry::distance(a, b) / step)));
  for (int i = 0; i <= n; ++i) {
    line.points.push_back(geometry::lerp(a, b, static_cast<double>(i) / n));
    line.widths.push_back(width);
  }
  return line;
}

}  // namespace tsr::satin::testing
