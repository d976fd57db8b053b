#include "geometry/boolean.h"

#include <cmath>
#include <iterator>
#include <optional>

#include "common/js_math.h"

namespace tsr::geometry {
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

// A union is the same whatever the order of merging, so the polygons are
// merged all at once, which is fastest; only when that fails (or would take
// more points than one operation may) are the two halves merged apart and
// then joined, down to single polygons, which are retried nudged. Merging
// one polygon at a time instead would cost the size of the result for
// every polygon: quadratic on the 400,000 pieces of a large closing.
struct UnionSplitter {
  const std::vector<Region>& polygons;
  Region& unmerged;

  Region merge(const std::vector<std::size_t>& order, std::size_t from, std::size_t to) {
    if (to - from == 1) return polygons[order[from]];
    std::vector<Region> all;
    all.reserve(to - from);
    for (std::size_t k = from; k < to; ++k) all.push_back(polygons[order[k]]);
    if (Result<Region> merged = combineRegions(BooleanOp::kUnion, all); !merged.isError()) {
      return merged.releaseValue();
    }
    all.clear();
    const std::size_t middle = from + (to - from) / 2;
    Region left = merge(order, from, middle);
    if (to - middle == 1) return join(std::move(left), polygons[order[middle]], order[middle]);
    return join(std::move(left), merge(order, middle, to), std::nullopt);
  }

  // The right part joined into the left; a single polygon (its index
  // given) is retried shifted by 1e-4 mm, a merged part polygon by polygon.
  Region join(Region left, const Region& right, std::optional<std::size_t> index) {
    if (Result<Region> merged = combineRegions(BooleanOp::kUnion, {left, right}); !merged.isError()) {
      return merged.releaseValue();
    }
    if (index) {
      const double angle = static_cast<double>(*index);
      const Region nudged = shifted(right, {kNudgeMm * jsCos(angle), kNudgeMm * jsSin(angle)});
      if (Result<Region> merged = combineRegions(BooleanOp::kUnion, {left, nudged}); !merged.isError()) {
        return merged.releaseValue();
      }
      appendRegion(unmerged, right);
      return left;
    }
    for (const RegionPolygon& polygon : right) {
      Result<Region> merged = combineRegions(BooleanOp::kUnion, {left, {polygon}});
      if (merged.isError()) appendRegion(unmerged, {polygon});
      else left = merged.releaseValue();
    }
    return left;
  }
};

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
  Region result;
  if (!mergeable.empty()) result = UnionSplitter{polygons, unmerged}.merge(mergeable, 0, mergeable.size());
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
      std::vector<Region> group(std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(from)),
                                std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(to)));
      Result<Region> merged = combineRegions(BooleanOp::kUnion, group);
      next.push_back(merged.isError() ? robustUnion(singlePolygons(group)) : merged.releaseValue());
    }
    level = std::move(next);
  }
  return level[0];
}

}  // namespace tsr::geometry
