// What the satin driver asks of one path record again and again (its
// rings, its style decisions, whether an underlay has room in it, whether
// its skeleton has branches or small dots), worked out once per record and
// kept with it in the cache registry.
//
//   std::shared_ptr<PathFacts> facts = pathFacts(path);
//   const ShapeOutline& outline = *facts->outline;
//   if (!facts->hasBranches) facts->hasBranches = hasSkeletonBranches(*path);
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "satin/satin_style.h"
#include "satin/satin_types.h"

namespace tsr::satin::internal {

// The path's rings as the style decisions and the assembly read them.
inline constexpr double kRingFlattenMm = 0.05;

struct ShapeOutline {
  // The closed subpaths flattened at 0.05 mm, each of three points or more.
  std::vector<geometry::Polyline> rings{};
  // Every subpath is closed, and there is one at least.
  bool allClosed = false;
  geometry::Box box{};
};

// Filled in by whoever needs a member first; a member stays unset until then.
struct PathFacts {
  std::shared_ptr<const ShapeOutline> outline{};
  std::optional<ResolvedSatinStyle> autoStyle{};
  // By requested style: absent or auto, centerline, contour.
  std::array<std::optional<ResolvedSatinStyle>, 3> resolved{};
  // The same slots for the measured style and widths.
  std::array<std::optional<SatinMeasure>, 3> measured{};
  std::optional<bool> hasBranches{};
  std::optional<bool> hasDots{};
  std::optional<bool> underlayRoom{};
  std::optional<bool> figureEight{};
  // The centre-line trial shapes, null where there is none.
  std::optional<geometry::PathRef> smoothed{};
  std::optional<geometry::PathRef> slit{};
};

// The facts of this very record (its outline worked out at once); a null
// path reads as an empty one. The facts of a record are shared, so what one
// caller fills in the next one finds.
std::shared_ptr<PathFacts> pathFacts(const geometry::PathRef& path);

bool hasBranches(const geometry::PathRef& path, PathFacts& facts);
bool hasDots(const geometry::PathRef& path, PathFacts& facts);
bool isFigureEight(const geometry::PathRef& path, PathFacts& facts);

// Per ring the number of other rings holding its first point: odd for a
// hole.
std::vector<int> ringDepths(const std::vector<geometry::Polyline>& rings);
// Rings inside an even number of others count positive, the others
// negative; the sum is floored at 0.
double nestedArea(const std::vector<geometry::Polyline>& rings);
double totalPerimeter(const std::vector<geometry::Polyline>& rings);

}  // namespace tsr::satin::internal
