// Closest points between path outlines: a box tree over the segments of
// each path's outline and a bounded branch-and-bound search between two
// trees.
//
//   std::optional<ClosestPointsResult> gap = pathsClosestPoints(pathA, pathB);
//   if (gap && gap->distance < 0.5) ...
//   std::optional<Point> near = nearestPathPoint(path, cursor);
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "geometry/box_tree.h"
#include "geometry/path.h"

namespace tsr::geometry {

// Segment pairs one closest-point search may test before it gives up.
inline constexpr int kClosestPointsBudget = 100000;
inline constexpr double kOutlineFlattenTolerance = 0.05;

struct OutlineSegment {
  Point a;
  Point b;
};

struct OutlineTree {
  std::vector<OutlineSegment> segments;
  BoxTree tree;  // over segments, leaf size 8
};
using OutlineTreeRef = std::shared_ptr<const OutlineTree>;

struct ClosestPointsResult {
  Point a;  // on the first outline
  Point b;  // on the second
  double distance = 0;
  // False when the search stopped at its budget; a and b are then the best
  // pair found so far.
  bool complete = true;
};

// A tree over the given segments; none when there are none.
OutlineTreeRef outlineTreeOf(std::vector<OutlineSegment> segments);

// The outline of a path: a point segment per single-anchor subpath and the
// edges of its flattening at 0.05 mm (closed subpaths with their closing
// edge); segments with non-finite coordinates are left out. None for a path
// without outline. Cached per path record.
OutlineTreeRef pathOutlineTree(const Path& path);
OutlineTreeRef pathOutlineTree(const PathRef& path);

ClosestPointsResult closestPoints(const OutlineTree& a, const OutlineTree& b);

// Cached per pair of path records, in both orders; none when either path
// has no outline.
std::optional<ClosestPointsResult> pathsClosestPoints(const PathRef& a, const PathRef& b);

std::optional<Point> nearestPathPoint(const PathRef& path, Point point);

}  // namespace tsr::geometry
