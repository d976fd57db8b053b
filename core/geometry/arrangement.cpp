/*
 * Computes moves for boxes without changing the boxes themselves: each function takes extents and
 * returns offsets that the caller applies. The grid is centred on the origin, which is also the
 * hoop's centre, while the linear layout starts from the bounds where they are. Alignment and
 * distribution first derive a common reference from all units and then one move per unit, in input
 * order. Spreading takes two calls: spreadLimit finds the centre and the largest percentage, and
 * spreadDeltas scales each unit's distance from that centre. Tiny moves and negative zeros are
 * turned into plain zeros in several places, so that a unit already in place gets no move.
 */
#include "geometry/arrangement.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/js_round.h"

namespace tsr::geometry {
namespace {

// A grid request beyond this many cells would only spend time: no hoop
// holds it, and the editor refuses that many objects anyway.
constexpr double kMaxGridCells = 10'000;
// Moves smaller than these are no moves.
constexpr double kAlignEpsilon = 1e-9;
constexpr double kSpreadEpsilon = 1e-10;
// Slack in mm, so that a grid filling the hoop exactly does not lose a cell to rounding.
constexpr double kGridFit = 0.000001;
// Scores closer than this count as equal, and the later column count is taken.
constexpr double kGridTie = 1e-9;

double widthOf(const Box& b) { return b.maxX - b.minX; }
double heightOf(const Box& b) { return b.maxY - b.minY; }
Point centreOf(const Box& b) { return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2}; }

// Two opposite corners are enough for an axis-aligned box. An empty box is skipped because its
// corners are not real points.
void extendByBox(Box& into, const Box& b) {
  if (isEmptyBox(b)) return;
  extendBox(into, {b.minX, b.minY});
  extendBox(into, {b.maxX, b.maxY});
}

Box hoopBox(const HoopSize& hoop) { return {-hoop.width / 2, -hoop.height / 2, hoop.width / 2, hoop.height / 2}; }

// NaN and infinities fail the first test, and a fraction such as 2.5 fails the second.
bool isWholeIn(double v, double low, double high) { return std::isfinite(v) && std::trunc(v) == v && v >= low && v <= high; }

double noMoveBelow(double v, double epsilon) { return std::abs(v) < epsilon ? 0 : v; }

// n cells cover (n - 1) * pitch + side, so n is the number of whole pitches left after the first
// cell, plus one. With a hoop side of 100, a side of 20 and a pitch of 22, 80 / 22 gives 3, so 4
// cells fit; a side longer than the hoop gives 0.
int gridFit(double hoopSide, double side, double pitch) {
  return std::max(0, static_cast<int>(std::floor((hoopSide - side + kGridFit) / pitch)) + 1);
}

}  // namespace

std::optional<GridLayout> gridDuplicateLayout(const Box& bounds, const GridRequest& request, const HoopSize& hoop) {
  const double w = widthOf(bounds), h = heightOf(bounds);
  const double spacing = std::max(0.0, std::isfinite(request.spacingMm) ? request.spacingMm : 0);
  const double pitchX = w + spacing, pitchY = h + spacing;
  // The comparisons are negated so that NaN is refused too. A zero pitch must not get past here,
  // because gridFit divides by it.
  if (isEmptyBox(bounds) || !(pitchX > 0) || !(pitchY > 0) || !std::isfinite(pitchX + pitchY) || !(hoop.width > 0) ||
      !(hoop.height > 0)) {
    return std::nullopt;
  }
  const int maxCols = gridFit(hoop.width, w, pitchX);
  const int maxRows = gridFit(hoop.height, h, pitchY);
  // Multiplied as doubles, so that two large counts cannot overflow an int.
  const double cells = std::min(kMaxGridCells, double(maxCols) * double(maxRows));
  if (cells < 1) return std::nullopt;
  // The count is rounded before clamping; one that is not finite counts as 1.
  const int count = static_cast<int>(
      std::clamp(std::isfinite(request.count) ? jsRound(request.count) : 1.0, 1.0, cells));
  GridLayout best;
  double bestScore = INFINITY;
  for (int cols = 1; cols <= std::min(maxCols, count); ++cols) {
    // Division rounded up: 5 cells in 2 columns need 3 rows.
    const int rows = (count + cols - 1) / cols;
    if (rows > maxRows) continue;
    const double gridW = (cols - 1) * pitchX + w, gridH = (rows - 1) * pitchY + h;
    // Compares the share of the hoop's width used with the share of its height, plus 0.001 for
    // each unused cell. Five 20 mm cells 2 mm apart in a 100 mm hoop, in 4 columns and 2 rows,
    // score |0.86 - 0.42| + 0.003 = 0.443.
    const double score = std::abs(gridW / hoop.width - gridH / hoop.height) + (cols * rows - count) * 0.001;
    if (score <= bestScore + kGridTie) {
      // Keeps the lower score even when a tie changes the layout; otherwise a run of near-ties
      // could creep upwards.
      bestScore = std::min(score, bestScore);
      best.cols = cols;
      best.rows = rows;
    }
  }
  if (best.cols == 0) return std::nullopt;
  best.count = count;
  best.maxCount = static_cast<int>(cells);
  best.widthMm = (best.cols - 1) * pitchX + w;
  best.heightMm = (best.rows - 1) * pitchY + h;
  // The top left corner of a grid centred on the origin. Subtracting the bounds' own corner below
  // turns a cell's position into a move.
  const double left = -best.widthMm / 2, top = -best.heightMm / 2;
  for (int i = 0; i < count; ++i) {
    const int col = i % best.cols, row = i / best.cols;
    best.offsets.push_back({left + col * pitchX - bounds.minX, top + row * pitchY - bounds.minY});
  }
  return best;
}

std::optional<LinearLayout> linearLayout(const Box& bounds, const LinearRequest& request, int quarterTurns) {
  // Checked while still doubles: the casts to int below rely on whole, small counts. The product
  // is limited as well, so 3 by 200 is refused although each count is allowed.
  if (!isWholeIn(request.countX, 1, kMaxLinearCells) || !isWholeIn(request.countY, 1, kMaxLinearCells) ||
      request.countX * request.countY > kMaxLinearCells) {
    return std::nullopt;
  }
  const auto gapOk = [](double gap) { return std::isfinite(gap) && gap >= 0 && gap <= kMaxLinearGapMm; };
  if (!gapOk(request.gapX) || !gapOk(request.gapY) || isEmptyBox(bounds)) return std::nullopt;
  // Only a point is refused; a straight line, with one side zero, still passes.
  if (widthOf(bounds) == 0 && heightOf(bounds) == 0) return std::nullopt;
  // Brings negative turns into 0 … 3 as well: -1 becomes 3.
  const int q = ((quarterTurns % 4) + 4) % 4;
  // After an odd number of quarter turns, the view's horizontal runs along the design's vertical,
  // so the sides swap.
  const double width = q % 2 ? heightOf(bounds) : widthOf(bounds);
  const double height = q % 2 ? widthOf(bounds) : heightOf(bounds);
  LinearLayout out;
  const int cols = static_cast<int>(request.countX), rows = static_cast<int>(request.countY);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const double p = col * (width + request.gapX), y = row * (height + request.gapY);
      // The view step (p, y) expressed in design axes for each quarter turn, indexed by q. One
      // turn maps (p, y) to (-y, p), so a step along a row moves down the design.
      const Point turned[] = {{p, y}, {-y, p}, {-p, -y}, {y, -p}};
      // Adding 0.0 turns a negative zero into a plain zero.
      out.offsets.push_back({turned[q].x + 0.0, turned[q].y + 0.0});
    }
  }
  // Measured in the turned view, not along the design's axes.
  out.width = cols * width + (cols - 1) * request.gapX;
  out.height = rows * height + (rows - 1) * request.gapY;
  return out;
}

Box unionOf(const std::vector<Box>& boxes) {
  Box out;
  for (const Box& b : boxes) extendByBox(out, b);
  return out;
}

// The limits apply to the trailing edge, so the selection may lie wholly outside the area. For an
// area from -50 to 50, a reach of 100 and a selection from 0 to 10, x stays within -160 … 150.
// With a reach of 0 or more the lower limit cannot exceed the upper one, as std::clamp requires.
Point clampTranslation(const Box& selection, const Box& area, double reach, Point move) {
  if (isEmptyBox(selection) || isEmptyBox(area)) return move;
  return {std::clamp(move.x, area.minX - reach - selection.maxX, area.maxX + reach - selection.minX),
          std::clamp(move.y, area.minY - reach - selection.maxY, area.maxY + reach - selection.minY)};
}

// Just one axis is set per edge; the other component stays 0. The target is the union before any
// move.
std::vector<Point> alignOffsets(const std::vector<Box>& units, AlignEdge edge) {
  const Box target = unionOf(units);
  std::vector<Point> out;
  for (const Box& unit : units) {
    Point move{};
    switch (edge) {
      case AlignEdge::kLeft: move.x = target.minX - unit.minX; break;
      case AlignEdge::kRight: move.x = target.maxX - unit.maxX; break;
      case AlignEdge::kCenterH: move.x = centreOf(target).x - centreOf(unit).x; break;
      case AlignEdge::kTop: move.y = target.minY - unit.minY; break;
      case AlignEdge::kBottom: move.y = target.maxY - unit.maxY; break;
      case AlignEdge::kMiddle: move.y = centreOf(target).y - centreOf(unit).y; break;
    }
    out.push_back({noMoveBelow(move.x, kAlignEpsilon), noMoveBelow(move.y, kAlignEpsilon)});
  }
  return out;
}

std::vector<Point> distributeOffsets(const std::vector<Box>& units, Axis axis, Spacing spacing) {
  std::vector<Point> out(units.size());
  const std::size_t n = units.size();
  if (n < 3) return out;
  const auto low = [&](const Box& b) { return axis == Axis::kX ? b.minX : b.minY; };
  const auto high = [&](const Box& b) { return axis == Axis::kX ? b.maxX : b.maxY; };
  const auto centre = [&](const Box& b) { return (low(b) + high(b)) / 2; };
  // Indices are sorted instead of the units, so that each move can be written back at its unit's
  // input position. The stable sort keeps units with equal centres in the given order.
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return centre(units[a]) < centre(units[b]); });
  const Box& first = units[order.front()];
  const Box& last = units[order.back()];
  double sizes = 0;
  for (const Box& b : units) sizes += high(b) - low(b);
  // Negative when the units overlap in total, which then spreads the overlap evenly. Units at 0–6,
  // 4–9 and 8–10 span 10 with sizes of 13, so the gap is -1.5 and the middle one moves to 4.5.
  const double gap = (high(last) - low(first) - sizes) / double(n - 1);
  double at = low(first);
  for (std::size_t k = 0; k < n; ++k) {
    const Box& unit = units[order[k]];
    double move = 0;
    if (spacing == Spacing::kGaps) {
      move = at - low(unit);
      at += high(unit) - low(unit) + gap;
    } else {
      // The k-th centre lies k / (n - 1) of the way from the first centre to the last.
      move = centre(first) + (centre(last) - centre(first)) * double(k) / double(n - 1) - centre(unit);
    }
    // The first and the last unit stay where they are.
    if (k == 0 || k == n - 1) move = 0;
    move = noMoveBelow(move, kAlignEpsilon);
    out[order[k]] = axis == Axis::kX ? Point{move, 0} : Point{0, move};
  }
  return out;
}

SpreadLimit spreadLimit(const std::vector<Box>& units, const std::vector<Box>& outside,
                        const std::vector<Box>& frames, const HoopSize& hoop) {
  SpreadLimit limit;
  const Box all = unionOf(units);
  limit.center = isEmptyBox(all) ? Point{0, 0} : centreOf(all);
  const double reach = std::max(hoop.width, hoop.height);
  double smallest = kMaxSpreadPercent;
  for (std::size_t i = 0; i < units.size(); ++i) {
    Box area = hoopBox(hoop);
    extendByBox(area, unionOf(outside));
    extendByBox(area, unionOf(frames));
    // The other units count at their present positions, not where the spread would take them.
    for (std::size_t j = 0; j < units.size(); ++j) {
      if (j != i) extendByBox(area, units[j]);
    }
    const Box& unit = units[i];
    const Point v{centreOf(unit).x - limit.center.x, centreOf(unit).y - limit.center.y};
    const auto axisLimit = [&](double offset, double unitLow, double unitHigh, double areaLow, double areaHigh) {
      // A unit level with the centre does not move along this axis, so it sets no limit, and
      // dividing by its offset would fail.
      if (offset == 0) return;
      // Solves for the percentage at which the trailing edge arrives at the area's edge plus the
      // reach. For negative offsets both parts are normally negative: a unit from -201 to -199
      // with offset -200, area edge -101 and reach 100 gives 100 * -2 / -200 = 1.
      const double p = offset > 0 ? 100 * (areaHigh + reach - unitLow) / offset : 100 * (areaLow - reach - unitHigh) / offset;
      // A unit already past the reach gives 0 rather than a negative percentage.
      smallest = std::min(smallest, std::max(0.0, p));
    };
    axisLimit(v.x, unit.minX, unit.maxX, area.minX, area.maxX);
    axisLimit(v.y, unit.minY, unit.maxY, area.minY, area.maxY);
  }
  // The small addition keeps a limit that rounding left just under a whole percent from dropping
  // to the one below.
  limit.maxPercent = static_cast<int>(std::clamp(std::floor(smallest + 1e-8), 0.0, double(kMaxSpreadPercent)));
  return limit;
}

std::vector<Point> spreadDeltas(const std::vector<Box>& units, const SpreadLimit& limit, double percent) {
  std::vector<Point> out(units.size());
  if (units.size() < 2) return out;
  // A percentage that is not finite means no move.
  const double p = std::isfinite(percent) ? std::clamp(jsRound(percent), 0.0, double(limit.maxPercent)) : 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Point c = centreOf(units[i]);
    const Point move{(c.x - limit.center.x) * p / 100, (c.y - limit.center.y) * p / 100};
    if (std::abs(move.x) + std::abs(move.y) >= kSpreadEpsilon) out[i] = {move.x + 0.0, move.y + 0.0};
  }
  return out;
}

}  // namespace tsr::geometry
