// Raster skeleton: the centre lines of a region and its local width.
//
// The rings (even-odd) are scan-converted at a few pixels per millimetre, a
// chamfer distance transform gives the width, parallel thinning reduces the
// region to one-pixel lines, and those are traced into branches between end
// points and junctions. Short spurs and bridges are pruned; the branches
// come back in millimetres with the full width at every point, simplified,
// and open ends are extended to the outline. The raster never exceeds 2048
// pixels on a side, so large shapes get coarser skeletons, not slower ones.
//
//   SkeletonRef branches = rasterSkeleton(rings);       // cached, shared
//   for (const SkeletonBranch& b : *branches) walk(b.points, b.widths);
//   std::optional<DistanceField> field = ringDistanceField(*rings, 4);
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/path.h"

namespace tsr::geometry {

inline constexpr double kSkeletonPxPerMm = 4;
inline constexpr double kSkeletonPruneMinMm = 1.5;
inline constexpr double kSkeletonMinWidthMm = 0.3;
inline constexpr double kSkeletonSimplifyMm = 0.15;
inline constexpr double kSkeletonMinBranchMm = 0.6;
// The longer raster side stays within this many pixels, margins included.
inline constexpr double kSkeletonMaxSpan = 2043;

// Pixel (i, j) stands for the point (cx0 + i / pxPerMm, cy0 + j / pxPerMm).
struct Raster {
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> mask{};  // one byte per pixel, 1 inside
  double cx0 = 0;
  double cy0 = 0;
  double pxPerMm = 0;
};

struct DistanceField {
  // Per pixel the chamfer distance in pixels to the nearest outside pixel.
  std::vector<double> dt{};
  int w = 0;
  int h = 0;
  double cx0 = 0;
  double cy0 = 0;
  double pxPerMm = 0;
};

struct SkeletonBranch {
  Polyline points{};
  std::vector<double> widths{};  // full local width in mm, at least 0.3
  bool closed = false;

  friend bool operator==(const SkeletonBranch&, const SkeletonBranch&) = default;
};

struct SkeletonOptions {
  double pxPerMm = kSkeletonPxPerMm;
  // Spurs shorter than this are pruned.
  double pruneMinMm = kSkeletonPruneMinMm;
};

using SkeletonRef = std::shared_ptr<const std::vector<SkeletonBranch>>;

// The rings' raster at the scale min(pxPerMm, 2043 / longer box side); none
// for no ring of three points, a box that is not finite or a scale that is
// not positive.
std::optional<Raster> rasterizeRings(const std::vector<Polyline>& rings, double pxPerMm);

// Distance transform of the rings' raster; none as for rasterizeRings.
std::optional<DistanceField> ringDistanceField(const std::vector<Polyline>& rings, double pxPerMm);

// The skeleton branches; empty for no usable ring or a scale that is not
// positive.
std::vector<SkeletonBranch> computeRasterSkeleton(const std::vector<Polyline>& rings,
                                                  const SkeletonOptions& options = {});

// As computeRasterSkeleton, shared: per ring list record and by content in a
// process-wide least-recently-used cache. A null list reads as empty.
SkeletonRef rasterSkeleton(const PolylinesRef& rings, const SkeletonOptions& options = {});

}  // namespace tsr::geometry
