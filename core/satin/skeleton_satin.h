// Satin along a closed shape's skeleton: each skeleton line becomes a
// column whose width at every station is measured against the outline, so
// strokes of varying width, crossings, junctions and small dots are
// covered. The line preparation (joining, splitting, extending, removing
// duplicates) and the order of the lines live here too.
//
//   SatinPieces pieces = skeletonSatin(path, 0.4, 1.5, SatinUnderlay::kZigzag);
#pragma once

#include <cstddef>
#include <vector>

#include "model/satin_params.h"
#include "satin/satin_types.h"
#include "satin/skeleton_lines.h"

namespace tsr::satin {

// With it, the stitch ends are measured against the outline.
struct RobustOption {
  std::vector<geometry::Polyline> rings{};
  double robustHalfMm = 0;  // half the line's median width
};

struct ColumnSatin {
  Run run{};
  double maxWidthMm = 0;
};

// Underlay and cover runs, and where each line's underlay begins (the
// number of underlay runs before it), for the driver to assemble.
struct SatinPieces {
  Runs underlay{};
  Runs cover{};
  std::vector<std::size_t> groupStarts{};
};

// The path's closed subpaths flattened at 0.05 mm: the rings the centerline
// satin measures its stitches against.
std::vector<geometry::Polyline> shapeRings(const geometry::Path& path);

// The skeleton lines of the path's closed rings (at 8 pixels per mm),
// joined at junctions; cached by the path's content, and by the record for
// a PathRef.
std::vector<SkeletonLine> skeletonBranches(const geometry::Path& path);
SkeletonLinesRef skeletonBranches(const geometry::PathRef& path);
// Whether the path has any skeleton branch.
bool hasSkeletonBranches(const geometry::Path& path);
// Closed outer rings of at most 12 mm extent that hold no skeleton point.
std::vector<geometry::Polyline> smallDots(const geometry::Path& path);
// The share of branch samples that run parallel to another branch within
// 0.55 of their width.
double parallelSkeletonShare(const std::vector<SkeletonLine>& lines);

// insetMm is 0.4 for the zigzag underlay and 0 for the cover.
ColumnSatin skeletonColumnSatin(const SkeletonLine& line, double spacingMm, double insetMm = 0,
                                const RobustOption* robust = nullptr,
                                const std::vector<geometry::Polyline>* rings = nullptr,
                                PlannerContext* context = nullptr);

ColumnSatin dotSatin(const geometry::Polyline& ring, double spacingMm, PlannerContext* context = nullptr);

// Greedy: the first line, then always the nearest remaining one by its
// start (or an open line by its end, reversed) to the current end.
std::vector<SkeletonLine> orderLines(std::vector<SkeletonLine> lines);

// The skeleton construction of a centerline shape that the columns did not
// serve: prepared lines in order, each with its zigzag underlay (inset
// 0.4), centre walk and cover; small dots across their narrow direction.
// Under the column planner (the driver as its fallback) the rungs go to its
// context.
SatinPieces skeletonSatin(const geometry::Path& path, double spacingMm, double underlaySpacingMm,
                          model::SatinUnderlay underlay, PlannerContext* context = nullptr);

}  // namespace tsr::satin
