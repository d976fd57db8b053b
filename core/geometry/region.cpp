/*
 * Converts paths and rings into regions and back, and measures and intersects them. Input goes
 * through evenOddRegion, so nesting decides what is filled. On the way out each ring passes
 * cleanRegionRing, which removes the repeated closing point, before it is tested for size and
 * area. intersectRings chains both directions around the boolean operation.
 */
#include "geometry/region.h"

#include <cmath>

#include "geometry/curve_fit.h"
#include "geometry/curve_restore.h"
#include "geometry/polygon_ops.h"
#include "geometry/ring.h"

namespace tsr::geometry {
namespace {

constexpr double kRingMergeDistance = 1e-7;
constexpr double kRestoreTolerance = 0.1;
constexpr double kSmoothDuplicateDistance = 0.05;
constexpr double kSmoothFitTolerance = 0.1;

// The ring unclosed, with consecutive points closer than 1e-7 merged.
Polyline cleanRegionRing(const Polyline& ring) {
  Polyline out;
  for (Point p : ring) {
    // The distance is taken to the last point kept, not the last one read, so a long row of tiny
    // steps still yields a point once it has moved far enough.
    if (out.empty() || distance(p, out.back()) >= kRingMergeDistance) out.push_back(p);
  }
  while (out.size() > 1 && distance(out.back(), out.front()) < kRingMergeDistance) out.pop_back();
  return out;
}

Subpath cornerRing(const Polyline& ring) {
  Subpath subpath{true, {}};
  for (Point p : ring) subpath.anchors.push_back(Anchor{.p = p});
  return subpath;
}

Subpath smoothRing(const Polyline& ring) {
  // Thinned at 0.05 mm first, so that the fit does not take its directions from very short
  // segments.
  const Polyline thinned = removeNearDuplicates(ring, kSmoothDuplicateDistance);
  return fitSmoothPath(thinned, Closure::kClosed, kSmoothFitTolerance);
}

}  // namespace

Result<Region> ringsRegion(const std::vector<Polyline>& rings) { return evenOddRegion(rings); }

Result<Region> pathRegion(const Path& path, double tolerance) {
  return evenOddRegion(pathPolylines(path, tolerance));
}

Result<Region> pathRegion(const PathRef& path, double tolerance) {
  // A null path is an empty region, not an error.
  if (!path) return Region{};
  return evenOddRegion(*pathPolylines(path, tolerance));
}

std::optional<Path> regionToPath(const Region& region, const RegionToPathOptions& options) {
  // Built once, since the same chains are tried on every ring.
  const std::vector<CurveChain> chains = curveChains(options.preserve);
  Path path;
  for (const RegionPolygon& polygon : region) {
    for (const Polyline& raw : polygon) {
      const Polyline ring = cleanRegionRing(raw);
      // The absolute area lets holes through, whose area is negative, and the negated comparison
      // also drops a ring with a NaN area.
      if (ring.size() < 3 || !(std::abs(ringArea(ring)) >= options.minAreaMm2)) continue;
      std::optional<Subpath> restored;
      if (!chains.empty()) restored = restoreCurves(ring, chains, kRestoreTolerance);
      // A restored curve wins over both fallbacks, so options.smooth matters only for rings that
      // no preserved chain fits. Outer rings and holes become subpaths side by side, without their
      // grouping into polygons.
      if (restored) path.subpaths.push_back(std::move(*restored));
      else path.subpaths.push_back(options.smooth ? smoothRing(ring) : cornerRing(ring));
    }
  }
  if (path.subpaths.empty()) return std::nullopt;
  return path;
}

std::vector<Polyline> regionRings(const Region& region) {
  std::vector<Polyline> rings;
  for (const RegionPolygon& polygon : region) {
    for (const Polyline& raw : polygon) {
      Polyline ring = cleanRegionRing(raw);
      // The limit is fixed here, unlike minAreaMm2 in regionToPath. A sliver of 0.1 × 0.4 mm has
      // 0.04 mm² and is left out.
      if (ring.size() >= 3 && std::abs(ringArea(ring)) >= kMinRingAreaMm2) {
        rings.push_back(std::move(ring));
      }
    }
  }
  return rings;
}

double regionArea(const Region& region) {
  double total = 0;
  for (const RegionPolygon& polygon : region) {
    if (polygon.empty()) continue;
    total += std::abs(ringArea(polygon[0]));
    // Ring 0 is the outer one and the rest are holes: a 10 × 10 square with a 4 × 4 hole gives 100
    // − 16 = 84.
    for (std::size_t h = 1; h < polygon.size(); ++h) total -= std::abs(ringArea(polygon[h]));
  }
  return std::max(0.0, total);
}

std::optional<std::vector<Polyline>> intersectRings(const std::vector<Polyline>& a,
                                                    const std::vector<Polyline>& b) {
  if (a.empty() || b.empty()) return std::nullopt;
  Result<Region> left = ringsRegion(a);
  Result<Region> right = ringsRegion(b);
  if (left.isError() || right.isError()) return std::nullopt;
  Result<Region> both = combineRegions(BooleanOp::kIntersect, {left.value(), right.value()});
  if (both.isError()) return std::nullopt;
  std::vector<Polyline> rings = regionRings(both.value());
  // Shapes that overlap only in slivers end here as well, because regionRings has already dropped
  // those.
  if (rings.empty()) return std::nullopt;
  return rings;
}

}  // namespace tsr::geometry
