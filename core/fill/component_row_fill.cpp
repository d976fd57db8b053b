/*
 * Cuts a shape's rows into sections that a serpentine can stitch row after row, and hands them to
 * ComponentFill for linking, ordering and travel. The rows come from a shared table, are copied
 * and widened for pull compensation, then split where the ends of consecutive rows lie too far
 * apart or the turn between them leaves the shape. This happens in the table's rotated work frame,
 * so start and end goals are turned into it and the finished runs turned back. Linking comes
 * before stitching because it numbers the components.
 */
#include "fill/component_row_fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fill/internal/component_fill.h"

namespace tsr::fill {

using geometry::Point;
using internal::ComponentFill;
using internal::EndSpot;
using internal::FillSettings;
using internal::Section;

Result<Runs> componentRowFill(const RingsRef& rings, double angleDeg, double spacingMm, double stitchLenMm,
                              const ComponentOptions& options) {
  const RowKey key = rowKeyOf(angleDeg, spacingMm, options.pullCompMm, options.pullCompPct);
  const double spacing = key.spacing, z = key.pullMm, pct = key.pullPct;
  // NaN and infinite lengths fall back to the minimum; std::max alone would let infinity through.
  const double L = std::max(kMinStitchLenMm, std::isfinite(stitchLenMm) ? stitchLenMm : kMinStitchLenMm);
  // The row fill's own table: the same rows, and the same segment index of
  // the work frame while the driver holds it.
  const RowTableRef table = TSR_TRY(rowTableFor(rings, key));
  if (table->rowsRaw.empty()) return Runs{};
  const RowFrame* frame = &table->frame;
  std::vector<std::vector<RowSegment>> rows = table->rowsRaw;
  double zmax = 0;
  for (auto& row : rows) {
    for (RowSegment& s : row) {
      // The percentage applies to the whole row width, half at each end: a 10 mm row at 10 percent
      // gains 10 * 10 / 200 = 0.5 mm per side. Both ends use the width from before either moved.
      const double w = z + (s.x1 - s.x0) * pct / 200;
      zmax = std::max(zmax, w);
      s.x0 -= w;
      s.x1 += w;
    }
  }
  const std::shared_ptr<const geometry::SegmentIndex> index = table->workIndex();
  // Widened ends reach up to zmax past the raw rows, so the inside tests must allow that much
  // more.
  const double tol = zmax + kInsideToleranceMm;
  // Blocks split where an end jumps too far to serpentine cleanly.
  std::vector<Section> sections;
  // Spacing 0.4 gives 0.8 mm and spacing 0.5 gives 1 mm. Jumps shorter than this need to pass only
  // the first inside test.
  const double never = std::max(2 * spacing, 0.8);
  for (const std::vector<RowSegment>& block : rowBlocks(rows)) {
    Section current;
    for (const RowSegment& seg : block) {
      if (!current.segs.empty()) {
        const RowSegment& prev = current.segs.back();
        // The turn from one row's end to the next row's start is stitched
        // straight, so one that leaves the shape (across a notch of the
        // outline) splits the section however short it is.
        auto jumps = [&](double a, double b) {
          const double d = std::abs(a - b);
          if (d > 2 * L) return true;
          if (!stitchInside({a, prev.y}, {b, seg.y}, *index, tol)) return true;
          if (d < never) return false;
          return !segmentInside({a, prev.y}, {b, seg.y}, *index, tol);
        };
        // Both sides must pass, since the side a turn falls on depends on where the serpentine
        // enters the section.
        if (jumps(prev.x0, seg.x0) || jumps(prev.x1, seg.x1)) {
          sections.push_back(std::move(current));
          current = Section{};
        }
      }
      current.segs.push_back(seg);
    }
    if (!current.segs.empty()) sections.push_back(std::move(current));
    if (sections.size() > kMaxSections) return Runs{};
  }
  if (sections.empty()) return Runs{};
  const double theta = key.angleDeg * std::numbers::pi / 180;
  auto toWork = [&](std::optional<Point> p) -> std::optional<Point> {
    if (!p) return std::nullopt;
    return rotate(*p, theta, frame->centre);
  };
  FillSettings settings{.L = L, .spacing = spacing, .tol = tol,
                        .crossTol = std::min(kComponentCrossingToleranceMm, never), .shortRow = never,
                        .offset = options.offset, .theta = theta,
                        .centre = frame->centre, .corridor = options.corridor,
                        .coarseOrder = options.coarseOrder, .reserveEnd = options.reserveEnd,
                        .shortenTravel = options.shortenTravel};
  ComponentFill fill(std::move(sections), index, std::move(settings));
  const int comps = fill.linkAndGroup();
  // Set before the firstComp checks, so a caller learns the count even when its choice is refused.
  if (options.info) options.info->comps = comps;
  if (options.firstComp) {
    const int first = *options.firstComp;
    if (first < 0 || first >= comps) return Runs{};
    const std::optional<EndSpot> end = fill.endSpot(toWork(options.endNear));
    if (comps > 1 && end && first == end->comp) return Runs{};
  }
  Runs runs = fill.stitchAll(toWork(options.startNear), toWork(options.endNear), options.firstComp);
  for (geometry::Polyline& run : runs) {
    for (Point& p : run) p = rotate(p, -theta, frame->centre);
  }
  return runs;
}

}  // namespace tsr::fill
