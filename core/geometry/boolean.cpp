#include "geometry/boolean.h"

#include <cmath>

namespace tsr {
namespace {

constexpr double kNudgeMm = 1e-4;

Region shifted(const Region& region, Point by) {
  Region out = region;
  for (RegionPolygon& polygon : out) {
    for (Polyline& ring : polygon) {
      for (Point& p : ring) p = add(p, by);
    }
  }
  return out;
}

void appendRegion(Region& into, const Region& part) {
  into.insert(into.end(), part.begin(), part.end());
}

// Results of earlier groups hold several polygons; retried one polygon at a
// time, a polygon that cannot merge does not hold back the others.
std::vector<Region> singlePolygons(const std::vector<Region>& regions) {
  std::vector<Region> out;
  for (const Region& region : regions) {
    for (const RegionPolygon& polygon : region) out.push_back({polygon});
  }
  return out;
}

}  // namespace

Result<std::optional<Path>> booleanPathOp(BooleanOp op, const std::vector<PathRef>& paths,
                                          const BooleanPathOptions& options) {
  std::vector<Region> regions;
  for (const PathRef& path : paths) {
    Region region = TSR_TRY(pathRegion(path));
    if (!region.empty()) regions.push_back(std::move(region));
  }
  if (regions.empty()) return std::optional<Path>{};
  const RegionToPathOptions convert{options.preserve.value_or(paths), options.minAreaMm2,
                                    options.smooth};
  if (regions.size() == 1) return regionToPath(regions[0], convert);
  const Region result = TSR_TRY(combineRegions(op, regions));
  return regionToPath(result, convert);
}

Region robustUnion(const std::vector<Region>& polygons) {
  if (polygons.empty()) return {};
  // Polygons that would not merge wait here rather than in the result, so
  // that one bad polygon does not make every later union fail as well.
  // Those out of range would fail however nudged, and are set aside at once.
  Region unmerged;
  std::vector<std::size_t> mergeable;
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    if (regionInRange(polygons[i])) mergeable.push_back(i);
    else appendRegion(unmerged, polygons[i]);
  }
  // A union is the same whatever the order of merging: all at once is much
  // faster, and merging one by one is only needed to find the polygons
  // that fail.
  std::vector<Region> inRange;
  for (std::size_t i : mergeable) inRange.push_back(polygons[i]);
  if (Result<Region> all = combineRegions(BooleanOp::kUnion, inRange); !all.isError()) {
    Region result = all.releaseValue();
    appendRegion(result, unmerged);
    return result;
  }
  Region result;
  for (std::size_t i : mergeable) {
    Result<Region> merged = combineRegions(BooleanOp::kUnion, {result, polygons[i]});
    if (merged.isError()) {
      const double angle = static_cast<double>(i);
      const Region nudged = shifted(polygons[i], {kNudgeMm * std::cos(angle), kNudgeMm * std::sin(angle)});
      merged = combineRegions(BooleanOp::kUnion, {result, nudged});
    }
    if (merged.isError()) {
      appendRegion(unmerged, polygons[i]);
    } else {
      result = merged.releaseValue();
    }
  }
  appendRegion(result, unmerged);
  return result;
}

Region batchedUnion(const std::vector<Region>& polygons) {
  if (polygons.empty()) return {};
  std::vector<Region> level = polygons;
  while (level.size() > 1) {
    std::vector<Region> next;
    for (std::size_t from = 0; from < level.size(); from += kUnionBatchSize) {
      const std::size_t to = std::min(level.size(), from + kUnionBatchSize);
      std::vector<Region> group(level.begin() + static_cast<std::ptrdiff_t>(from),
                                level.begin() + static_cast<std::ptrdiff_t>(to));
      Result<Region> merged = combineRegions(BooleanOp::kUnion, group);
      next.push_back(merged.isError() ? robustUnion(singlePolygons(group)) : merged.releaseValue());
    }
    level = std::move(next);
  }
  return level[0];
}

}  // namespace tsr
