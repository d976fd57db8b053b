// The typical step between consecutive stitch points, which sizes the
// radii and cells that shape recognition measures with.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "geometry/point.h"

namespace tsr::machine::internal {

// The middle element (index n div 2) of the sorted steps; `fallback` without
// steps or when that element is 0.
inline double medianStep(std::span<const geometry::Point> points, double fallback) {
  std::vector<double> steps;
  for (std::size_t i = 1; i < points.size(); ++i) steps.push_back(geometry::distance(points[i - 1], points[i]));
  if (steps.empty()) return fallback;
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
  const double median = steps[steps.size() / 2];
  return median == 0 ? fallback : median;
}

}  // namespace tsr::machine::internal
