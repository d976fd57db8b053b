// The column planner: the columns of a shape planned over the ribbon
// alignment or the fine skeleton's main lines, with the column underlay
// following the rungs the cover was stitched on.
#include "satin/column_planner.h"

#include <algorithm>
#include <cmath>

#include "geometry/polyline.h"
#include "satin/column_decomposition.h"
#include "satin/internal/planner_lines.h"
#include "satin/internal/ribbon_alignment.h"
#include "satin/internal/ring_queries.h"
#include "satin/rails.h"
#include "satin/satin_underlay.h"
#include "satin/skeleton_lines.h"

namespace tsr::satin {

using geometry::Closure;
using geometry::Path;
using geometry::Polyline;

namespace {

constexpr double kPlannerFlattenMm = 0.02;
constexpr double kUnderlayLongestMm = 4;
constexpr double kUnderlaySimplifyMm = 0.2;
constexpr double kUnderlayClearanceMm = 0.3;

// No handle, or both lying on the anchor: the corner of a polygon.
bool isSharpNode(const geometry::Anchor& anchor) {
  const auto onNode = [&](const std::optional<geometry::Point>& handle) { return !handle || *handle == anchor.p; };
  return onNode(anchor.hIn) && onNode(anchor.hOut);
}

bool hasSharpNode(const Path& path) {
  return std::any_of(path.subpaths.begin(), path.subpaths.end(), [](const geometry::Subpath& subpath) {
    return std::any_of(subpath.anchors.begin(), subpath.anchors.end(), isSharpNode);
  });
}

// The closed rings at 0.02 mm, or the open rail pair as one ring (the
// first rail, then the second backwards); none for a ring under 3 points.
std::optional<std::vector<Polyline>> plannerRings(const Path& path) {
  const bool closed = !path.subpaths.empty() &&
                      std::all_of(path.subpaths.begin(), path.subpaths.end(), [](const auto& s) { return s.closed; });
  std::vector<Polyline> rings;
  if (closed) {
    const std::vector<geometry::FlatPolyline> flat = geometry::flattenPath(path, kPlannerFlattenMm);
    if (flat.size() != path.subpaths.size()) return std::nullopt;
    for (const geometry::FlatPolyline& line : flat) rings.push_back(line.points);
  } else if (std::optional<RungPair> pair = openRailPair(path)) {
    Polyline ring = pair->a;
    ring.insert(ring.end(), pair->b.rbegin(), pair->b.rend());
    rings.push_back(geometry::dedupePolyline(ring, Closure::kClosed));
  }
  if (rings.empty()) return std::nullopt;
  for (const Polyline& ring : rings) {
    if (ring.size() < 3) return std::nullopt;
  }
  return rings;
}

// A loose one-ring band: its sides aligned rung by rung, else rung satin
// between them.
Run ribbonColumn(const Path& path, PlannerContext& context) {
  const std::optional<Ribbon> ribbon = ribbonRails(path, RibbonMode::kLoose);
  if (!ribbon) return {};
  if (std::optional<std::vector<Rung>> rungs = internal::alignRibbon(ribbon->pair, context)) {
    return columnRungStitches(*rungs, context, Closure::kOpen, StitchLayer::kCover, RungSource::kPreset);
  }
  return rungSatin(ribbon->pair, context.spacing, AsColumn::kYes, StitchLayer::kCover, &context).run;
}

Runs skeletonColumns(PlannerContext& context) {
  const std::optional<SkeletonLines> branches = internal::plannerSkeleton(context.rings);
  if (!branches || branches->empty()) return {};
  SkeletonLines lines = internal::plannerLines(*branches, internal::contextIndex(context));
  extendLineEnds(lines, context.rings);
  Runs runs;
  for (const SkeletonLine& line : lines) {
    Run run = columnRungStitches(internal::lineRungs(line), context, line.closure);
    if (run.size() >= 2) runs.push_back(std::move(run));
  }
  return runs;
}

// The cover over columns planned for a shape of one closed subpath.
Runs plannedColumns(const Path& path, PlannerContext& context) {
  if (path.subpaths.size() != 1 || !path.subpaths[0].closed) return {};
  Run band = ribbonColumn(path, context);
  if (band.size() >= 2) return {std::move(band)};
  return skeletonColumns(context);
}

double underlayLongest(double longestMm) {
  return longestMm > 0 ? std::min(kUnderlayLongestMm, longestMm) : kUnderlayLongestMm;
}

}  // namespace

std::optional<PlannerResult> satinColumnPlanner(const Path& path, const model::SatinParams& params, double spacingMm,
                                                double longestMm, const PlannerFallback& fallback) {
  std::optional<std::vector<Polyline>> rings = plannerRings(path);
  if (!rings) return std::nullopt;
  // Polygons that cut cleanly into columns are the column decomposition's.
  if (hasSharpNode(path) && decomposeIntoColumns(*rings)) return std::nullopt;
  PlannerContext context{*rings, spacingMm, {}};
  Runs cover = plannedColumns(path, context);
  if (cover.empty() && fallback) cover = fallback(context);
  cover = satinSplitLong(cover, context.rings, longestMm);
  if (cover.empty()) return std::nullopt;
  PlannerResult result{context.rings, {}, std::move(cover)};
  if (params.underlay != model::SatinUnderlay::kNone) {
    result.underlay = satinSplitLong(satinColumnUnderlay(context.columns, context.rings, params.underlay),
                                     context.rings, underlayLongest(longestMm), kUnderlaySimplifyMm,
                                     kUnderlayClearanceMm);
  }
  return result;
}

}  // namespace tsr::satin
