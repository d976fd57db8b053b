// The regions an angle-line fill's lines cut a shape into, and the groups
// of regions bounded by the same lines.
#pragma once
#include <vector>

#include "fill/angle_line_fill.h"
#include "geometry/skeleton.h"

namespace tsr::fill::internal {

struct AngleRegions {
  geometry::Raster raster;   // the shape at 6 pixels per mm
  std::vector<int> label;    // region per pixel, −1 outside or on a line
  std::vector<int> groupOf;  // group per region, −1 for ignored regions
  std::vector<std::vector<int>> groupLines;  // bounding lines per group, ascending

  // The group of the region at p, or −1.
  int groupAt(geometry::Point p) const;
};

// None when the shape cannot be rasterised.
std::optional<AngleRegions> angleRegions(const std::vector<geometry::Polyline>& rings,
                                         const std::vector<AngleLine>& lines);

// The part of segment ab inside the box, or none.
std::optional<std::pair<geometry::Point, geometry::Point>> clipToBox(geometry::Point a, geometry::Point b,
                                                                     const geometry::Box& box);

}  // namespace tsr::fill::internal
