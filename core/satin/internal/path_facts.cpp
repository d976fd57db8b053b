/*
 * Works out a path's outline as soon as its facts are asked for, and leaves the branch, dot and
 * figure-eight answers to the first request, which stores them in the same shared object. The path
 * given to those helpers must be the one the facts came from, since a stored answer is returned
 * without looking at the path again. The ring functions stand apart from the cache; nestedArea()
 * takes its signs from ringDepths().
 */
#include "satin/internal/path_facts.h"

#include <cmath>

#include "common/cache_registry.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"
#include "satin/satin_alternatives.h"
#include "satin/skeleton_satin.h"

namespace tsr::satin::internal {

using geometry::Path;
using geometry::PathRef;
using geometry::Polyline;

namespace {

// An open subpath clears allClosed but does not keep the closed ones from adding their rings, so
// rings may be filled while allClosed is false.
std::shared_ptr<const ShapeOutline> outlineOf(const Path& path) {
  auto outline = std::make_shared<ShapeOutline>();
  outline->allClosed = !path.subpaths.empty();
  for (const geometry::Subpath& subpath : path.subpaths) outline->allClosed &= subpath.closed;
  for (const geometry::FlatPolyline& line : geometry::flattenPath(path, kRingFlattenMm)) {
    if (!line.closed || line.points.size() < 3) continue;
    for (geometry::Point p : line.points) geometry::extendBox(outline->box, p);
    outline->rings.push_back(line.points);
  }
  return outline;
}

std::size_t factsWeight(const std::shared_ptr<PathFacts>& facts) {
  if (!facts || !facts->outline) return sizeof(PathFacts);
  return sizeof(PathFacts) + sizeof(ShapeOutline) + cacheWeight(facts->outline->rings);
}

}  // namespace

std::shared_ptr<PathFacts> pathFacts(const PathRef& path) {
  static const NamedIdentityCache<Path, std::shared_ptr<PathFacts>> cache("satin.pathFacts", &factsWeight);
  if (path) {
    if (std::shared_ptr<PathFacts>* hit = cache.find(path)) return *hit;
  }
  auto facts = std::make_shared<PathFacts>();
  facts->outline = outlineOf(path ? *path : Path{});
  // Without a record there is no key to store under, so a null path gets fresh facts on each call.
  if (path) cache.emplace(path) = facts;
  return facts;
}

bool hasBranches(const PathRef& path, PathFacts& facts) {
  if (!facts.hasBranches) facts.hasBranches = path && hasSkeletonBranches(*path);
  return *facts.hasBranches;
}

bool hasDots(const PathRef& path, PathFacts& facts) {
  if (!facts.hasDots) facts.hasDots = path && !smallDots(*path).empty();
  return *facts.hasDots;
}

// An outer ring, a hole in it and an island in the hole get depths 0, 1 and 2. An empty ring keeps
// 0.
std::vector<int> ringDepths(const std::vector<Polyline>& rings) {
  std::vector<geometry::Box> boxes(rings.size());
  for (std::size_t i = 0; i < rings.size(); ++i) {
    for (geometry::Point p : rings[i]) geometry::extendBox(boxes[i], p);
  }
  std::vector<int> depths(rings.size(), 0);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (rings[i].empty()) continue;
    const geometry::Point first = rings[i].front();
    for (std::size_t j = 0; j < rings.size(); ++j) {
      const geometry::Box& box = boxes[j];
      // The cheap box test comes first and spares most far-off rings the walk round their points.
      if (j == i || first.x < box.minX || first.x > box.maxX || first.y < box.minY || first.y > box.maxY) continue;
      if (geometry::pointInRing(first, rings[j])) ++depths[i];
    }
  }
  return depths;
}

bool isFigureEight(const PathRef& path, PathFacts& facts) {
  if (!facts.figureEight) facts.figureEight = path && figureEightShape(path);
  return *facts.figureEight;
}

double nestedArea(const std::vector<Polyline>& rings) {
  const std::vector<int> depths = ringDepths(rings);
  double area = 0;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    const double a = std::abs(geometry::ringArea(rings[i]));
    // Nested squares of sides 10, 4 and 2 give 100 - 16 + 4 = 88. The abs makes the rings' winding
    // irrelevant.
    area += depths[i] % 2 == 0 ? a : -a;
  }
  return std::max(0.0, area);
}

double totalPerimeter(const std::vector<Polyline>& rings) {
  double perimeter = 0;
  for (const Polyline& ring : rings) perimeter += geometry::polylineLength(ring, geometry::Closure::kClosed);
  return perimeter;
}

}  // namespace tsr::satin::internal
