#include "satin/satin_style.h"

#include <algorithm>

#include "satin/internal/path_facts.h"
#include "satin/column_decomposition.h"
#include "satin/rails.h"
#include "satin/skeleton_satin.h"

namespace tsr::satin {

using geometry::PathRef;
using internal::PathFacts;

namespace {

// Rails of nested rings may be wider than the strokes only by so much:
// past it the rings are a wide shape with a hole, better served by columns.
constexpr double kRailSkeletonFactor = 1.6;
constexpr double kRailSkeletonExtraMm = 1;
// A shape this much narrower than its size is a stroke for centre lines.
constexpr double kCenterlineLengthShare = 0.6;

double largestSkeletonWidth(const std::vector<SkeletonLine>& lines) {
  double widest = 0;
  for (const SkeletonLine& line : lines) {
    for (double w : line.widths) widest = std::max(widest, w);
  }
  return widest;
}

bool railPairsFit(const PathRef& path, PathFacts& facts) {
  const std::optional<std::vector<RailPair>> pairs = railPairs(*path);
  if (!pairs || pairs->empty()) return false;
  double widest = 0;
  for (const RailPair& pair : *pairs) widest = std::max(widest, railsSatin(pair, kRailTrialSpacingMm).maxWidthMm);
  if (!(widest <= kAutoRailBandMm)) return false;
  if (!internal::hasBranches(path, facts)) return true;
  const double w = largestSkeletonWidth(skeletonBranches(*path));
  return widest <= std::max(kRailSkeletonFactor * w, w + kRailSkeletonExtraMm);
}

bool ribbonFits(const PathRef& path) {
  const std::optional<Ribbon> ribbon = ribbonRails(*path);
  if (!ribbon) return false;
  return rungSatin(ribbon->pair, kRailTrialSpacingMm).maxWidthMm <= kAutoRailBandMm &&
         acceptableBand(*ribbon, kRailTrialSpacingMm);
}

ResolvedSatinStyle shapeStyle(const PathRef& path, PathFacts& facts) {
  if (railPairsFit(path, facts) || ribbonFits(path)) return ResolvedSatinStyle::kRails;
  const internal::ShapeOutline& outline = *facts.outline;
  if (!outline.allClosed || outline.rings.empty()) return ResolvedSatinStyle::kContour;
  const double area = internal::nestedArea(outline.rings);
  const double perimeter = internal::totalPerimeter(outline.rings);
  if (area == 0 || perimeter == 0) return ResolvedSatinStyle::kContour;
  const double width = 4 * area / perimeter;
  const double side = std::max(outline.box.maxX - outline.box.minX, outline.box.maxY - outline.box.minY);
  const double reach = std::min(kAutoRailBandMm, kCenterlineLengthShare * side);
  const bool branches = internal::hasBranches(path, facts);
  if ((width <= reach && branches) || (!branches && internal::hasDots(path, facts))) {
    return ResolvedSatinStyle::kCenterline;
  }
  return ResolvedSatinStyle::kContour;
}

ResolvedSatinStyle autoStyleOf(const PathRef& path, PathFacts& facts) {
  if (!facts.autoStyle) facts.autoStyle = shapeStyle(path, facts);
  return *facts.autoStyle;
}

std::size_t requestSlot(std::optional<model::SatinStyle> requested) {
  if (requested == model::SatinStyle::kCenterline) return 1;
  if (requested == model::SatinStyle::kContour) return 2;
  return 0;
}

}  // namespace

std::string_view satinStyleName(ResolvedSatinStyle style) {
  switch (style) {
    case ResolvedSatinStyle::kRails:
      return "rails";
    case ResolvedSatinStyle::kCenterline:
      return "centerline";
    case ResolvedSatinStyle::kContour:
      return "contour";
  }
  return "contour";
}

ResolvedSatinStyle autoSatinStyle(const PathRef& path) {
  if (!path) return ResolvedSatinStyle::kContour;
  return autoStyleOf(path, *internal::pathFacts(path));
}

ResolvedSatinStyle resolveSatinStyle(const PathRef& path, std::optional<model::SatinStyle> requested) {
  if (requested == model::SatinStyle::kContour) return ResolvedSatinStyle::kContour;
  if (!path) return ResolvedSatinStyle::kContour;
  const std::shared_ptr<PathFacts> facts = internal::pathFacts(path);
  std::optional<ResolvedSatinStyle>& slot = facts->resolved[requestSlot(requested)];
  if (slot) return *slot;
  ResolvedSatinStyle style = autoStyleOf(path, *facts);
  if (requested == model::SatinStyle::kCenterline && style != ResolvedSatinStyle::kRails) {
    const bool served = internal::hasBranches(path, *facts) || internal::hasDots(path, *facts);
    style = served ? ResolvedSatinStyle::kCenterline : ResolvedSatinStyle::kContour;
  }
  slot = style;
  return style;
}

}  // namespace tsr::satin
