// Contours: an outline at a distance around shapes, smoothed, with only its
// outer rings; and the seam allowance of a part, every ring grown outward
// (holes shrunk) with the rings' topology kept.
//
// Both grow the shape as a union of rounded outsets and strokes, close it
// with a radius proportional to the distance, and keep outer rings only.
//
//   ContourSource source = contourSource({path});
//   std::optional<Path> contour = contourPath(source, 3, 5, UnionBalance::kBatched);
//   AllowanceResult seam = allowanceOutline(pathRef, 10);
//   if (!seam.error) stitch(seam.rings);
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "geometry/offset.h"
#include "geometry/path.h"

namespace tsr::geometry {

inline constexpr double kContourSourceFlattenMm = 0.1;
inline constexpr double kContourSourceSimplifyMm = 0.05;
inline constexpr double kContourMinRingAreaMm2 = 5;
inline constexpr double kContourMaxSmoothing = 10;
inline constexpr double kAllowanceMaxDistanceMm = 100;
inline constexpr std::size_t kAllowanceMaxSourcePoints = 20'000;
inline constexpr std::size_t kAllowanceMaxResultPoints = 60'000;
// The crossing sweep and the nesting count give up beyond this many pair
// tests, so a hostile outline answers "limit" rather than taking minutes.
inline constexpr std::size_t kMaxRingPairTests = 2'000'000;

struct ContourSource {
  std::vector<Polyline> rings;  // outer closed rings, simplified; holes left out
  std::vector<Polyline> lines;  // open polylines
};

ContourSource contourSource(const std::vector<Path>& paths);

// The grown, closed rings without holes, each of at least three points and
// |area| ≥ minArea; none when nothing remains.
std::optional<std::vector<Polyline>> contourOffset(const ContourSource& source, double d,
                                                   double smoothing = 0,
                                                   UnionBalance balance = UnionBalance::kOneByOne,
                                                   double minArea = kContourMinRingAreaMm2);

// Smooth anchors with handles along the neighbours' chord, corner anchors
// where the line turns by more than maxTurnDeg or a neighbour coincides.
Subpath smoothCornerPath(const Polyline& ring, Closure closure, double handleFactor = 0.2,
                         double maxTurnDeg = 60);

// contourOffset's rings as smooth closed subpaths (handles 0.5, 35°).
std::optional<Path> contourPath(const ContourSource& source, double d, double smoothing,
                                UnionBalance balance = UnionBalance::kOneByOne);

// Whether any two edges of the rings touch or cross (neighbouring edges of
// one ring excepted); fails with "limit" past kMaxRingPairTests.
Result<bool> ringsSelfIntersect(const std::vector<Polyline>& rings);

// Per ring how many other rings hold its first point; fails with "limit"
// past kMaxRingPairTests.
Result<std::vector<int>> ringNestingDepth(const std::vector<Polyline>& rings);

struct AllowanceResult {
  std::vector<Polyline> rings;
  std::optional<std::string> error;  // "invalid" or "limit", with no rings
};

// The seam allowance at d mm: outer rings grown, holes shrunk, each ring
// still one ring, none crossing another, nesting unchanged. The preparation
// and the last eight distances are kept per path record.
AllowanceResult allowanceOutline(const PathRef& path, double d);

}  // namespace tsr::geometry
