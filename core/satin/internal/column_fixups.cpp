// Fix-ups of upright strokes after the cuts: a crossbar cut into two arms
// either side of a stem is stitched as one bar across it, and a stem whose
// end widens into a foot hands the foot to the stroke beside it.
#include <algorithm>
#include <cmath>

#include "geometry/polygon_ops.h"
#include "geometry/region.h"
#include "geometry/ring.h"
#include "satin/internal/decomposition.h"
#include "satin/internal/line_walk.h"

namespace tsr::satin::internal {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kWideShare = 0.9;
constexpr double kTallShare = 1.5;
constexpr double kSpanMm = 0.3;
constexpr double kTouchMm = 0.2;
constexpr double kSliceMarginMm = 0.02;
constexpr double kFootTallShare = 1.8;
constexpr int kScanLines = 32;
constexpr int kMiddleFirst = 10;
constexpr int kMiddleLines = 12;
constexpr int kMiddleNeeded = 4;
constexpr double kCountedWidthMm = 0.4;
constexpr double kWidenedShare = 1.35;
constexpr double kTooWideShare = 3.2;
constexpr double kFootMinMm = 0.4;
constexpr double kFootMaxShare = 0.35;
constexpr double kNeighbourOverlapMm = 0.3;
constexpr double kNeighbourGapMm = 0.6;
constexpr double kTallKeepsShare = 0.45;

double width(const Box& b) { return b.maxX - b.minX; }
double height(const Box& b) { return b.maxY - b.minY; }
Box boxOf(const Polyline& ring) { return pieceShape(ring).box; }

// The bands cut out with this reach 1 mm past the stem on either side, so in effect only their y
// limits cut.
Polyline rectangle(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// The outer rings the operation leaves, or none when it fails or leaves a
// piece with a hole.
std::optional<std::vector<Polyline>> combined(geometry::BooleanOp op,
                                              const std::vector<std::vector<Polyline>>& operands) {
  std::vector<geometry::Region> regions;
  for (const std::vector<Polyline>& rings : operands) {
    Result<geometry::Region> region = geometry::ringsRegion(rings);
    if (region.isError()) return std::nullopt;
    regions.push_back(region.releaseValue());
  }
  Result<geometry::Region> result = geometry::combineRegions(op, regions);
  if (result.isError()) return std::nullopt;
  // A polygon with more than one ring has a hole, which a column's single ring cannot hold. A
  // result without polygons passes and gives an empty list, which is not a failure.
  for (const geometry::RegionPolygon& polygon : result.value()) {
    if (polygon.size() != 1) return std::nullopt;
  }
  return geometry::regionRings(result.value());
}

// The one ring the operation leaves, if it leaves exactly one piece.
std::optional<Polyline> onePiece(geometry::BooleanOp op, const std::vector<std::vector<Polyline>>& operands) {
  std::optional<std::vector<Polyline>> rings = combined(op, operands);
  if (!rings || rings->size() != 1) return std::nullopt;
  return (*rings)[0];
}

// Looks for exactly one column without butts, the stem, and two with them, the arms. A ray cut
// anywhere rules the merge out. The columns are replaced only at the end, so each early return
// leaves them untouched.
void mergeCrossbar(Decomposition& state) {
  std::vector<std::size_t> plain, butted;
  for (std::size_t c = 0; c < state.columns.size(); ++c) {
    if (state.columns[c].rayCut) return;
    (state.columns[c].butts == 0 ? plain : butted).push_back(c);
  }
  if (plain.size() != 1 || butted.size() != 2) return;
  const WorkColumn& tall = state.columns[plain[0]];
  const Box t = boxOf(tall.ring);
  Box sides[2] = {boxOf(state.columns[butted[0]].ring), boxOf(state.columns[butted[1]].ring)};
  for (const Box& s : sides) {
    // An arm must be nearly as wide as it is high, or wider: 3 mm high needs 2.7 mm of width.
    if (width(s) < kWideShare * height(s)) return;
  }
  // The stem must be clearly upright: at 2 mm wide it has to be more than 3 mm high.
  if (!(height(t) > kTallShare * width(t))) return;
  const double y0 = std::min(sides[0].minY, sides[1].minY), y1 = std::max(sides[0].maxY, sides[1].maxY);
  // The stem must cover the height of both arms, give or take 0.3 mm at either end.
  if (t.minY > y0 + kSpanMm || t.maxY < y1 - kSpanMm) return;
  auto leftOf = [&](const Box& s) { return std::abs(s.maxX - t.minX) <= kTouchMm; };
  auto rightOf = [&](const Box& s) { return std::abs(s.minX - t.maxX) <= kTouchMm; };
  // There must be one arm on each side, ending within 0.2 mm of the stem's box. Two arms on the
  // same side do not make a crossbar.
  if (!((leftOf(sides[0]) && rightOf(sides[1])) || (leftOf(sides[1]) && rightOf(sides[0])))) return;
  const Polyline band = rectangle(t.minX - 1, y0 - kSliceMarginMm, t.maxX + 1, y1 + kSliceMarginMm);
  const std::optional<Polyline> slice = onePiece(geometry::BooleanOp::kIntersect, {{tall.ring}, {band}});
  if (!slice) return;
  // Arms and slice must grow together into one ring. An arm that does not really meet the stem
  // leaves two pieces, and the merge is dropped.
  const std::optional<Polyline> bar = onePiece(
      geometry::BooleanOp::kUnion,
      {{*slice}, {state.columns[butted[0]].ring}, {state.columns[butted[1]].ring}});
  if (!bar) return;
  // The stem may leave a piece above and one below the bar, so several rings are accepted here, as
  // is none.
  const std::optional<std::vector<Polyline>> rest = combined(geometry::BooleanOp::kDifference, {{tall.ring}, {band}});
  if (!rest) return;
  std::vector<WorkColumn> columns;
  // The bar counts one butt and comes first. The stem's remains count none and keep its bridged
  // mark.
  columns.push_back({*bar, 1, false, false});
  for (const Polyline& ring : *rest) columns.push_back({ring, 0, tall.bridged, false});
  state.columns = std::move(columns);
}

// Per scan line across the column, the length of its inside stretches.
std::vector<double> scanWidths(const Polyline& ring, const Box& box) {
  std::vector<double> widths;
  const double h = height(box);
  for (int k = 0; k < kScanLines; ++k) {
    // Each line runs through the middle of its strip, which keeps it off the box's top and bottom
    // edges. A box 32 mm high is scanned at 0.5, 1.5 and so on up to 31.5 mm.
    const double y = box.minY + (k + 0.5) * h / kScanLines;
    std::vector<double> xs;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point a = ring[i], b = ring[(i + 1) % ring.size()];
      // Only edges with one end above the line and the other at or below it count. A vertex on the
      // line is therefore not counted twice where the outline passes through, and level edges
      // never reach the division.
      if ((a.y <= y) == (b.y <= y)) continue;
      xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    double sum = 0;
    // Sorted crossings alternate between entering and leaving the ring. Crossings at 0, 2, 5 and 6
    // give 2 + 1 = 3.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) sum += xs[i + 1] - xs[i];
    widths.push_back(sum);
  }
  return widths;
}

// How far the column's end (top or bottom) is widened to a foot, or none.
std::optional<double> footHeight(const std::vector<double>& widths, double columnHeight, bool top, double& m) {
  // Takes the median width of the middle as the stroke's own width and hands it back through m.
  // Lines of 0.4 mm or less are not counted, and at least four must remain.
  std::vector<double> middle;
  for (int k = kMiddleFirst; k < kMiddleFirst + kMiddleLines; ++k) {
    if (widths[k] > kCountedWidthMm) middle.push_back(widths[k]);
  }
  if (static_cast<int>(middle.size()) < kMiddleNeeded) return std::nullopt;
  m = median(middle);
  int lines = 0;
  for (int s = 0; s < kScanLines; ++s) {
    // Walks inward from the chosen end, where top means the smallest y. The foot ends at the first
    // line narrower than 1.35 times the stroke.
    const double w = widths[top ? s : kScanLines - 1 - s];
    if (w < kWidenedShare * m) break;
    // A line this wide before the foot ends means there is no foot at all, rather than a shorter
    // one.
    if (w > kTooWideShare * m) return std::nullopt;
    ++lines;
  }
  const double foot = lines * columnHeight / kScanLines;
  // On a 16 mm column, 4 widened lines make a foot of 4 * 16 / 32 = 2 mm, within the 5.6 mm limit.
  // With 12 lines it would be 6 mm and is refused.
  if (foot < kFootMinMm || foot > kFootMaxShare * columnHeight) return std::nullopt;
  return foot;
}

// Gives the foot of the tallest upright column to the first neighbour whose box fits. A column
// counts as upright when it is more than 1.8 times as high as wide.
void transferFoot(Decomposition& state, bool top) {
  std::optional<std::size_t> tallest;
  for (std::size_t c = 0; c < state.columns.size(); ++c) {
    const Box b = boxOf(state.columns[c].ring);
    if (height(b) > kFootTallShare * width(b) && (!tallest || height(b) > height(boxOf(state.columns[*tallest].ring)))) {
      tallest = c;
    }
  }
  if (!tallest) return;
  const Polyline tall = state.columns[*tallest].ring;
  const Box t = boxOf(tall);
  double m = 0;
  const std::optional<double> foot = footHeight(scanWidths(tall, t), height(t), top, m);
  if (!foot) return;
  const double y0 = top ? t.minY : t.maxY - *foot, y1 = top ? t.minY + *foot : t.maxY;
  for (std::size_t c = 0; c < state.columns.size(); ++c) {
    if (c == *tallest) continue;
    const Box n = boxOf(state.columns[c].ring);
    const double overlap = std::min(n.maxY, y1) - std::max(n.minY, y0);
    // The gap is negative where the boxes overlap sideways. A stem from 0 to 2 and a neighbour
    // from 2.5 to 6 give max(0.5, -6) = 0.5 mm, which is close enough.
    const double gap = std::max(n.minX - t.maxX, t.minX - n.maxX);
    // The neighbour must also be at least as wide as the stem's own stroke.
    if (overlap < kNeighbourOverlapMm || gap > kNeighbourGapMm || width(n) < m) continue;
    const Polyline band = rectangle(t.minX - 1, y0, t.maxX + 1, y1);
    const std::optional<Polyline> slice = onePiece(geometry::BooleanOp::kIntersect, {{tall}, {band}});
    const std::optional<Polyline> rest = onePiece(geometry::BooleanOp::kDifference, {{tall}, {band}});
    // From here a failure ends the search: no other neighbour is tried once one has fitted by its
    // box.
    if (!slice || !rest) return;
    // The stem must keep at least 45 percent of its area.
    if (std::abs(geometry::ringArea(*rest)) < kTallKeepsShare * std::abs(geometry::ringArea(tall))) return;
    const std::optional<Polyline> grown =
        onePiece(geometry::BooleanOp::kUnion, {{state.columns[c].ring}, {*slice}});
    if (!grown) return;
    // Both rings are written only once all pieces are known, so the foot is never lost or stitched
    // twice.
    state.columns[c].ring = *grown;
    state.columns[*tallest].ring = *rest;
    return;
  }
}

}  // namespace

// The crossbar goes first because it replaces the list of columns the feet are sought in. The
// second foot search picks the tallest column again, on rings the first may have changed.
void fixUprightStrokes(Decomposition& state) {
  mergeCrossbar(state);
  transferFoot(state, true);
  transferFoot(state, false);
}

}  // namespace tsr::satin::internal
