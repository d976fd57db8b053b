/*
 * Picks the construction a shape's satin gets and measures the widths its columns reach. An
 * automatic choice tries rails first, then compares area, perimeter and skeleton widths to decide
 * between centre lines and the contour; an explicit request is settled on top of that choice.
 * Measuring resolves the style first and then gathers widths from that construction's own
 * geometry, except that a pair of open lines is tried before the request is looked at. Results are
 * kept in the path's shared facts, so a repeated question reads a stored answer instead of running
 * trial satins again.
 */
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
// The looser of the two limits applies: 1 mm strokes allow rails up to 2 mm, 5 mm strokes up to 8
// mm. They meet at strokes of about 1.67 mm.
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

// The widest rung over all pairs decides, so one pair that is too wide rejects rails for the whole
// shape. Without skeleton branches there is no stroke width to compare with, and the absolute
// limit alone decides.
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

// Four times the area over the perimeter is about twice the width of a
// long band, so bands wider than half the reach fail that test although
// their skeleton says they are strokes no wider than it. Such a band is
// a column across, not a satin along its outline.
bool strokeWithin(const PathRef& path, double reach) {
  const std::vector<SkeletonLine>& lines = *skeletonBranches(path);
  return !lines.empty() && largestSkeletonWidth(lines) <= reach;
}

bool ribbonFits(const PathRef& path) {
  const std::optional<Ribbon> ribbon = ribbonRails(*path);
  if (!ribbon) return false;
  return rungSatin(ribbon->pair, kRailTrialSpacingMm).maxWidthMm <= kAutoRailBandMm &&
         acceptableBand(*ribbon, kRailTrialSpacingMm);
}

// Rails win over everything below, and a shape with an open subpath cannot reach the area test. A
// 40 by 8 mm bar gives 4 * 320 / 96 = 13.3 against a reach of 12, so its skeleton width of about 8
// must qualify it. A 13 by 12 mm block has a reach of only 7.8 and fails both tests.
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
  // The skeleton is measured only when the area estimate is too wide. Dots count only where there
  // are no branches.
  if ((branches && (width <= reach || strokeWithin(path, reach))) || (!branches && internal::hasDots(path, facts))) {
    return ResolvedSatinStyle::kCenterline;
  }
  return ResolvedSatinStyle::kContour;
}

ResolvedSatinStyle autoStyleOf(const PathRef& path, PathFacts& facts) {
  if (!facts.autoStyle) facts.autoStyle = shapeStyle(path, facts);
  return *facts.autoStyle;
}

// No request and an explicit auto share slot 0, since both take the shape's own choice.
std::size_t requestSlot(std::optional<model::SatinStyle> requested) {
  if (requested == model::SatinStyle::kCenterline) return 1;
  if (requested == model::SatinStyle::kContour) return 2;
  return 0;
}

// Running minimum and maximum of the widths a shape's columns reach.
struct WidthRange {
  // Both stay empty until the first width arrives, which then sets the two ends at once.
  std::optional<double> max{};
  std::optional<double> min{};
  void add(double widthMm) {
    max = std::max(max.value_or(widthMm), widthMm);
    min = std::min(min.value_or(widthMm), widthMm);
  }
  void add(const RailResult& result) {
    // An empty run has measured nothing, so its widths must not enter the range.
    if (result.run.empty()) return;
    add(result.maxWidthMm);
    add(result.minWidthMm);
  }
};

WidthRange railWidths(const PathRef& path) {
  WidthRange range;
  if (const std::optional<std::vector<RailPair>> pairs = railPairs(*path); pairs && !pairs->empty()) {
    for (const RailPair& pair : *pairs) range.add(railsSatin(pair, kMeasureSpacingMm));
  } else if (const std::optional<Ribbon> ribbon = ribbonRails(*path)) {
    range.add(rungSatin(ribbon->pair, kMeasureSpacingMm));
  }
  return range;
}

// Skeleton widths are taken as they are, without a trial satin. A dot adds only its widest stitch,
// so its tapering ends do not pull the minimum down.
WidthRange centerlineWidths(const PathRef& path) {
  WidthRange range;
  for (const SkeletonLine& line : *skeletonBranches(path)) {
    for (double w : line.widths) range.add(w);
  }
  for (const geometry::Polyline& dot : smallDots(*path)) {
    const ColumnSatin satin = dotSatin(dot, kMeasureSpacingMm);
    if (!satin.run.empty()) range.add(satin.maxWidthMm);
  }
  return range;
}

SatinMeasure measured(ResolvedSatinStyle style, const WidthRange& range) {
  return SatinMeasure{.resolved = style, .maxWidthMm = range.max, .minWidthMm = range.min};
}

// If the open pair's trial satin comes out empty, the shape falls through to the ordinary style
// choice.
SatinMeasure measureShape(const PathRef& path, std::optional<model::SatinStyle> requested) {
  if (const std::optional<RungPair> open = openRailPair(*path)) {
    WidthRange range;
    range.add(rungSatin(*open, kMeasureSpacingMm));
    if (range.max) return measured(ResolvedSatinStyle::kRails, range);
  }
  const ResolvedSatinStyle style = resolveSatinStyle(path, requested);
  switch (style) {
    case ResolvedSatinStyle::kRails:
      return measured(style, railWidths(path));
    case ResolvedSatinStyle::kCenterline:
      return measured(style, centerlineWidths(path));
    case ResolvedSatinStyle::kContour:
      break;
  }
  return SatinMeasure{};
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

// The contour and null answers return before the facts are fetched, so slot 2 of the resolved
// styles stays unused here.
ResolvedSatinStyle resolveSatinStyle(const PathRef& path, std::optional<model::SatinStyle> requested) {
  if (requested == model::SatinStyle::kContour) return ResolvedSatinStyle::kContour;
  if (!path) return ResolvedSatinStyle::kContour;
  const std::shared_ptr<PathFacts> facts = internal::pathFacts(path);
  std::optional<ResolvedSatinStyle>& slot = facts->resolved[requestSlot(requested)];
  if (slot) return *slot;
  ResolvedSatinStyle style = autoStyleOf(path, *facts);
  // An explicit centerline request skips the width limits: branches or dots are enough, even where
  // the automatic choice was contour.
  if (requested == model::SatinStyle::kCenterline && style != ResolvedSatinStyle::kRails) {
    const bool served = internal::hasBranches(path, *facts) || internal::hasDots(path, *facts);
    style = served ? ResolvedSatinStyle::kCenterline : ResolvedSatinStyle::kContour;
  }
  slot = style;
  return style;
}

SatinMeasure satinMeasure(const PathRef& path, std::optional<model::SatinStyle> requested) {
  if (!path) return SatinMeasure{};
  const std::shared_ptr<PathFacts> facts = internal::pathFacts(path);
  // Contour needs a slot of its own here, because two open lines can still measure as rails under
  // that request.
  std::optional<SatinMeasure>& slot = facts->measured[requestSlot(requested)];
  if (!slot) slot = measureShape(path, requested);
  return *slot;
}

}  // namespace tsr::satin
