// The rungs of a skeleton column and of a dot, before the narrow-column
// stitching lays them: what the satin's shape is decided by.
#pragma once

#include <optional>
#include <vector>

#include "geometry/segment_index.h"

#include "satin/skeleton_satin.h"

namespace tsr::satin::internal {

struct ColumnRungs {
  std::vector<Rung> rungs{};
  double maxWidthMm = 0;  // the longest rung
  geometry::Closure closure = geometry::Closure::kOpen;
};

// One rung per station, side points a (even stations' side) and b. With a
// robust half width (open lines only) the stitch ends are measured against
// the outline; without an outline nothing is.
ColumnRungs skeletonColumnRungs(const SkeletonLine& line, double spacingMm, double insetMm,
                                std::optional<double> robustHalfMm, const geometry::SegmentIndex* outline);

// The rungs through the narrow-column stitching (as underlay when inset).
ColumnSatin stitchColumn(const ColumnRungs& column, double insetMm, PlannerContext* context);

// Rungs across the dot's principal axis.
ColumnRungs dotRungs(const geometry::Polyline& ring, double spacingMm);

}  // namespace tsr::satin::internal
