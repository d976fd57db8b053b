// The lines the column planner lays its columns along: the shape's fine
// skeleton, its branches chained into one main line per connected group
// (the longest of the shortest routes between two branch ends), and the
// side branches that stick out beyond the main lines' width.
//
//   if (auto branches = plannerSkeleton(rings)) for (const SkeletonLine& line : plannerLines(*branches, index)) plan(line);
#pragma once

#include <optional>
#include <vector>

#include "geometry/segment_index.h"
#include "satin/skeleton_lines.h"

namespace tsr::satin::internal {

inline constexpr double kPlannerPxPerMm = 12;
inline constexpr double kPlannerPruneMm = 0.8;
inline constexpr std::size_t kMaxPlannerBranches = 64;
inline constexpr double kBranchLinkMm = 0.65;
inline constexpr double kSideBranchMm = 0.28;

// The skeleton of the rings at 12 pixels per mm, spurs under 0.8 mm
// pruned, its branches joined at junctions, resampled and rid of
// duplicates; none for no branch or more than 64, which is no shape of
// columns (and whose duplicate search would cost more than it is worth).
std::optional<std::vector<SkeletonLine>> plannerSkeleton(const std::vector<geometry::Polyline>& rings);

// Main lines first (one per group of linked branches), then the side
// branches of their own; closed branches stand as lines of their own.
std::vector<SkeletonLine> plannerLines(const std::vector<SkeletonLine>& branches, const geometry::SegmentIndex& index);

// The planner's first rungs along a line: across the direction from the
// point two before to the point two after, as long as the line is wide
// (0.05 mm at least).
std::vector<Rung> lineRungs(const SkeletonLine& line);

}  // namespace tsr::satin::internal
