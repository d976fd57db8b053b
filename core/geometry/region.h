// Regions: filled shapes as the polygon boolean operations take and give
// them, and their conversion from and back to paths.
//
// A region is a list of polygons, each a list of rings (outer ring first,
// holes after it), each ring a list of points whose last point repeats the
// first. In results of the boolean operations outer rings have positive
// ringArea and holes negative, and no two rings cross.
//
//   Result<Region> region = pathRegion(path);        // even-odd of its rings
//   std::optional<Path> back = regionToPath(*region, {.preserve = {path}});
#pragma once
#include <optional>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"

namespace tsr::geometry {

using RegionPolygon = std::vector<Polyline>;
using Region = std::vector<RegionPolygon>;

inline constexpr double kRegionTolerance = 0.1;
inline constexpr double kMinRingAreaMm2 = 0.05;

struct RegionToPathOptions {
  // Paths whose Bézier curves are restored on the result where they fit.
  std::vector<PathRef> preserve{};
  // Rings of smaller |area| are left out.
  double minAreaMm2 = kMinRingAreaMm2;
  // Fit new smooth curves to the rings on which no preserved curve could be
  // restored.
  bool smooth = false;
};

// The even-odd region of every polyline of the path with at least three
// points, open ones read as closed. Fails when the coordinates are out of
// the range the boolean operations take.
Result<Region> pathRegion(const Path& path, double tolerance = kRegionTolerance);
Result<Region> pathRegion(const PathRef& path, double tolerance = kRegionTolerance);
Result<Region> ringsRegion(const std::vector<Polyline>& rings);

std::optional<Path> regionToPath(const Region& region, const RegionToPathOptions& options = {});

// The rings of the region, unclosed, without near-duplicate points and
// without rings of fewer than three points or |area| under 0.05 mm².
std::vector<Polyline> regionRings(const Region& region);

// Σ |outer area| − Σ |hole areas| over the polygons, at least 0.
double regionArea(const Region& region);

// The rings of the intersection of two even-odd ring sets; none when either
// is empty, nothing remains or the operation fails.
std::optional<std::vector<Polyline>> intersectRings(const std::vector<Polyline>& a,
                                                    const std::vector<Polyline>& b);

}  // namespace tsr::geometry
