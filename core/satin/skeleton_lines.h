// The skeleton lines of a shape, prepared for satin columns: the raster
// skeleton's branches joined where they meet, resampled, split at sharp
// turns and bends, extended to the outline, merged across junctions, rid
// of duplicates, spurs and overlapping ends, with the gaps filled again,
// and put in stitching order. The centerline satin runs all of it; the
// column planner takes the joining, resampling, duplicate removal and the
// end extension.
//
//   SkeletonLines lines = joinAtJunctions(*rasterSkeleton(rings, {12, 0.8}));
//   lines = removeDuplicateLines(resampleLines(lines));
//   extendLineEnds(lines, *rings);
#pragma once

#include <memory>
#include <vector>

#include "geometry/skeleton.h"
#include "satin/column_decomposition.h"
#include "satin/satin_types.h"

namespace tsr::satin {

struct SkeletonLine {
  geometry::Polyline points{};
  std::vector<double> widths{};  // full width in mm at each point
  geometry::Closure closure = geometry::Closure::kOpen;
};
using SkeletonLines = std::vector<SkeletonLine>;
using SkeletonLinesRef = std::shared_ptr<const SkeletonLines>;

double lineLength(const SkeletonLine& line);
double medianWidth(const SkeletonLine& line);

// Open ends within 0.7 mm of each other form a junction; there the ends
// that continue each other straightest (at least 100 degrees apart) and
// meet are linked, the others are pulled back to the edge of the stroke
// they meet, and linked lines are chained into one.
SkeletonLines joinAtJunctions(const std::vector<geometry::SkeletonBranch>& branches);

// Every segment longer than 0.3 mm gets evenly spaced inner points, the
// widths interpolated.
SkeletonLine resampleLine(const SkeletonLine& line);
SkeletonLines resampleLines(const SkeletonLines& lines);

// Removes, one at a time, the open line lying most inside another's width
// (80 % of its points or more), unless that other lies as much inside it
// and is the shorter.
SkeletonLines removeDuplicateLines(SkeletonLines lines);

// Open lines of 5 or more points split where they turn by 120 degrees or
// more over ±0.5 mm (splits at least 1 mm apart).
SkeletonLines splitAtSharpTurns(const SkeletonLines& lines);

struct BendSplit {
  SkeletonLines lines{};
  bool split = false;
};
// Open lines of 5 or more points split where two straight stretches
// (2.6 to 0.5 mm either side) meet at 75 degrees or more.
BendSplit splitAtBends(const SkeletonLines& lines);

// Widens each open end to the stroke's cross width and extends it to
// 0.15 mm before the outline, or lets a wide end walk on along the free
// direction where the outline lies close ahead.
void extendLineEnds(SkeletonLines& lines, const std::vector<geometry::Polyline>& rings);

// At each cluster of concave corners: lines are cut at the cluster's
// circle, pieces that continue each other are joined across it, the widest
// line becomes the trunk, and the other pieces are extended to reach it.
SkeletonLines mergeAtJunctions(SkeletonLines lines, const std::vector<CornerCluster>& clusters,
                               const std::vector<geometry::Polyline>& rings);

// Near each cluster, points of a shorter line running along a longer one
// within 0.4 mm are removed; pieces left of 1.5 mm or more stay.
SkeletonLines removeRedundantPieces(SkeletonLines lines, const std::vector<CornerCluster>& clusters);

// Drops open lines of at most 6 mm that lie mostly (60 %) along a line at
// least 1.5 times as long and 6 mm or more.
SkeletonLines removeShortSpurs(SkeletonLines lines);

// Cuts back line ends that run along another line for more than 1.2 mm.
void trimEndOverlaps(SkeletonLines& lines);

// The stretches of the original lines that no prepared line covers, of
// 1.5 mm or more, as lines of their own.
SkeletonLines fillGaps(const SkeletonLines& prepared, const SkeletonLines& original);

}  // namespace tsr::satin
