// Growing and shrinking shapes by unions of discs and edge bands: rounded
// outsets, strokes, morphological closing and erosion, and the part of a
// shape covered by other shapes.
//
//   std::optional<Path> contour = strokeRegion(rings, {}, 1.5);
//   Region inner = erodeRegion(region, 0.5);
//   std::optional<CoveredPart> parts = coveredPart(path, others, {0.4, 0.4});
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "common/result.h"
#include "geometry/region.h"

namespace tsr::geometry {

inline constexpr int kDiscVertices = 24;
inline constexpr double kArcStepDegrees = 15;

// Whether a union of many pieces goes in balanced batches.
enum class UnionBalance {
  kOneByOne,  // robustUnion: each piece merged in turn
  kBatched,   // batchedUnion: groups of 32, faster for previews
};

// The ring's outline at distance d outside, with round convex corners. It
// may cross itself: it is only ever an operand of a union.
Polyline outsetRing(const Polyline& ring, double d);

// 24 points around centre at radius r, the first on the +x axis.
Polyline discPolygon(Point centre, double r);

// The union of the rings, their outsets by d and strokes of width 2d along
// the lines; none for d ≤ 0 or when nothing is left.
std::optional<Path> strokeRegion(const std::vector<Polyline>& rings,
                                 const std::vector<Polyline>& lines, double d,
                                 UnionBalance balance = UnionBalance::kOneByOne);

// Per ring edge a rectangle of half width d around it and a disc at its
// start vertex, each a region of one polygon.
std::vector<Region> boundaryBands(const std::vector<Polyline>& rings, double d);

// The region grown by d and shrunk back by d; fails when the boolean
// operations fail.
Result<Region> closeRegion(const Region& region, double d,
                           UnionBalance balance = UnionBalance::kOneByOne);

// The region shrunk by d; empty when nothing is left or an operation fails.
Region erodeRegion(const Region& region, double d, UnionBalance balance = UnionBalance::kOneByOne);

// erodeRegion of the path's region, cached by distance and path key.
std::shared_ptr<const Region> erodePathCached(const PathRef& path, double d);

struct CoveredPart {
  std::optional<Path> thin;  // under the other paths shrunk by their widths
  std::optional<Path> rest;  // the remainder
};

// widths[i] belongs to others[i]; a missing width counts as 0 (no cover).
// None when there is no cover, the covered part is under 1 mm² or an
// operation fails.
std::optional<CoveredPart> coveredPart(const PathRef& path, const std::vector<PathRef>& others,
                                       const std::vector<double>& widths);
std::optional<CoveredPart> coveredPart(const PathRef& path, const std::vector<PathRef>& others,
                                       double width);

}  // namespace tsr::geometry
