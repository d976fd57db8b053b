// Boolean operations over paths, and the unions that survive failures of
// single operands.
//
//   std::optional<Path> merged = TSR_TRY(booleanPathOp(BooleanOp::kUnion, {a, b}));
//   Region cover = batchedUnion(discs);  // never fails
#pragma once
#include <optional>
#include <vector>

#include "common/result.h"
#include "geometry/polygon_ops.h"
#include "geometry/region.h"

namespace tsr::geometry {

inline constexpr std::size_t kUnionBatchSize = 32;

struct BooleanPathOptions {
  // Paths whose curves are restored; none means the input paths.
  std::optional<std::vector<PathRef>> preserve{};
  double minAreaMm2 = kMinRingAreaMm2;
  // Fit smooth curves to result rings on which no curve could be restored.
  bool smooth = false;
};

// The operation over the paths' even-odd regions, in order; paths with an
// empty region are dropped first (a single one left is returned as its own
// region whatever the operation). None when nothing is left or the result
// has no ring above the area floor; fails when the operation fails.
Result<std::optional<Path>> booleanPathOp(BooleanOp op, const std::vector<PathRef>& paths,
                                          const BooleanPathOptions& options = {});

// Polygons are regions of one polygon each. Their union; a polygon whose
// union fails is retried nudged by 1e-4 mm and otherwise kept apart, as
// are polygons out of the coordinate range.
Region robustUnion(const std::vector<Region>& polygons);
// The same in balanced groups of 32, for speed.
Region batchedUnion(const std::vector<Region>& polygons);

}  // namespace tsr::geometry
