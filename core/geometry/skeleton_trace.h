// The pixel stage of the raster skeleton: thinning a mask to one-pixel
// lines, tracing them into branches and pruning spurs and bridges. Used by
// skeleton.cpp; branches here are lists of pixel indexes (j × w + i).
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/skeleton.h"

namespace tsr::geometry::internal {

struct PixelBranch {
  std::vector<int> pixels;
  bool closed = false;
};

// Two-subiteration parallel thinning in place; only pixels off the border
// are ever cleared.
void thin(std::vector<std::uint8_t>& mask, int w, int h);

// The branches between end points and junctions, and the cycles.
std::vector<PixelBranch> traceBranches(const std::vector<std::uint8_t>& skeleton, int w, int h);

// Removes short spurs and bridges and merges branches that meet in pairs.
std::vector<PixelBranch> pruneBranches(std::vector<PixelBranch> branches,
                                       const DistanceField& field, double pruneMinMm);

}  // namespace tsr::geometry::internal
