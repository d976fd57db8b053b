/*
 * Corrects a dragged box so that it lands on nearby target lines, and returns guides that show
 * why. Targets are gathered once by snapTargets and then passed to the move and scale functions;
 * snapImageMove works from the hoop alone. A move settles each axis on its own through snapAxis,
 * which weighs the nearest line against an equal-spacing gap. Guide lines from targets are
 * stretched only after the final box is known, because a snap on one axis changes how far the
 * other axis's guide must reach.
 */
#include "geometry/snapping.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tsr::geometry {
namespace {

// A spacing snap must beat the line snap by more than this to replace it.
constexpr double kBeats = 0.00000001;
// A box thinner than this on an axis does not scale on it.
constexpr double kTinyExtent = 0.000001;
// Scale factors keep this far from 0, as the frame's drag does.
constexpr double kMinFactor = 0.01;

double startOn(const Box& b, Axis axis) { return axis == Axis::kX ? b.minX : b.minY; }
double endOn(const Box& b, Axis axis) { return axis == Axis::kX ? b.maxX : b.maxY; }
double along(Point p, Axis axis) { return axis == Axis::kX ? p.x : p.y; }

Box moved(const Box& b, Point d) { return {b.minX + d.x, b.minY + d.y, b.maxX + d.x, b.maxY + d.y}; }

// Each line spans the box on the other axis. The order min, centre, max matters, because
// nearestLine keeps the first line found among equals.
void addLines(SnapTargets& out, const Box& b) {
  const double cx = (b.minX + b.maxX) / 2, cy = (b.minY + b.maxY) / 2;
  for (double x : {b.minX, cx, b.maxX}) out.xs.push_back({Axis::kX, x, b.minY, b.maxY});
  for (double y : {b.minY, cy, b.maxY}) out.ys.push_back({Axis::kY, y, b.minX, b.maxX});
}

// `adjust` is signed, line minus position, so adding it to the move lands exactly on the line.
// `line` points into the vector that was searched and is valid only while that vector is
// unchanged.
struct LineSnap {
  double adjust = 0;
  const GuideLine* line = nullptr;
};

// The nearest line within the tolerance of any of the positions (the first
// found among equals).
std::optional<LineSnap> nearestLine(std::initializer_list<double> positions, const std::vector<GuideLine>& lines,
                                    double tolerance) {
  std::optional<LineSnap> best;
  for (double at : positions) {
    for (const GuideLine& line : lines) {
      const double adjust = line.pos - at;
      // A distance equal to the tolerance still snaps.
      if (std::abs(adjust) > tolerance) continue;
      if (!best || std::abs(adjust) < std::abs(best->adjust)) best = LineSnap{adjust, &line};
    }
  }
  return best;
}

// The target line lengthened to reach across the box.
GuideLine overBox(const GuideLine& line, const Box& box) {
  // A vertical line runs along y, so it is stretched by the box's y range, and the reverse. A line
  // at x = 10 running 0 to 10, with a box at y 50 to 54, becomes 0 to 54.
  const Axis cross = line.axis == Axis::kX ? Axis::kY : Axis::kX;
  return {line.axis, line.pos, std::min(line.min, startOn(box, cross)), std::max(line.max, endOn(box, cross)), {}};
}

// A default AxisSnap means no snap: zero adjustment and nothing to draw.
struct AxisSnap {
  double adjust = 0;
  std::vector<GuideLine> guides;
  std::optional<GuideLine> line{};  // drawn over the moved box once both axes are known
};

AxisSnap snapAxis(const Box& box, Axis axis, const SnapTargets& targets, double tolerance) {
  const double lo = startOn(box, axis), hi = endOn(box, axis);
  const auto line = nearestLine({lo, (lo + hi) / 2, hi}, axis == Axis::kX ? targets.xs : targets.ys, tolerance);
  const auto spacing = internal::spacingSnap(box, axis, targets.spacing, tolerance);
  // Ties go to the line. The small margin stops rounding noise from switching between the two when
  // a line and a gap ask for the same shift.
  if (spacing && (!line || std::abs(spacing->adjust) < std::abs(line->adjust) - kBeats)) {
    return {spacing->adjust, spacing->guides, std::nullopt};
  }
  if (line) return {line->adjust, {}, *line->line};
  return {};
}

void collect(Guides& out, const AxisSnap& snap, const Box& box) {
  for (const GuideLine& g : snap.guides) out.lines.push_back(g);
  if (snap.line) out.lines.push_back(overBox(*snap.line, box));
}

}  // namespace

SnapTargets snapTargets(const std::vector<SnapItem>& items, const std::optional<HoopSize>& hoop) {
  SnapTargets out;
  std::vector<SpacingUnit> units;
  // Holds indexes rather than pointers, since `units` may reallocate as it grows. Units keep the
  // order in which their keys first appear.
  std::map<std::string, std::size_t> unitAt;
  for (const SnapItem& item : items) {
    addLines(out, item.box);
    // An item without a unit still gives its lines; it is only left out of the spacing runs.
    if (!item.unit) continue;
    const auto [it, fresh] = unitAt.emplace(*item.unit, units.size());
    if (fresh) {
      units.push_back({*item.unit, item.box});
      continue;
    }
    // Widens the unit to cover this box too: 22 to 26 and 28 to 32 become one unit from 22 to 32,
    // so the space inside a group is never taken for a gap.
    Box& b = units[it->second].bounds;
    b = {std::min(b.minX, item.box.minX), std::min(b.minY, item.box.minY), std::max(b.maxX, item.box.maxX),
         std::max(b.maxY, item.box.maxY)};
  }
  out.spacing = equalSpacingRuns(units);
  // The hoop comes last, so at equal distance from the same edge an object's line wins over it.
  if (hoop) addLines(out, {-hoop->width / 2, -hoop->height / 2, hoop->width / 2, hoop->height / 2});
  return out;
}

// Both axes are measured on the same unsnapped box, so neither result depends on the other.
MoveSnap snapMove(const Box& bounds, Point delta, const SnapTargets& targets, double tolerance) {
  const Box box = moved(bounds, delta);
  const AxisSnap x = snapAxis(box, Axis::kX, targets, tolerance);
  const AxisSnap y = snapAxis(box, Axis::kY, targets, tolerance);
  MoveSnap out{{delta.x + x.adjust, delta.y + y.adjust}, {}};
  const Box result = moved(bounds, out.delta);
  collect(out.guides, x, result);
  collect(out.guides, y, result);
  return out;
}

MoveSnap snapCopyMove(const Box& bounds, Point delta, const SnapTargets& targets, double tolerance) {
  // Projects the drag onto the diagonals y = x and y = -x. For (10, -9), d1 is 0.5 and d2 is 9.5,
  // so the second diagonal gives (9.5, -9.5), about 0.71 away, while the horizontal lock is 9
  // away.
  const double d1 = (delta.x + delta.y) / 2, d2 = (delta.x - delta.y) / 2;
  enum class Lock { kHorizontal, kVertical, kDiagonal };
  const std::pair<Point, Lock> locks[] = {{{delta.x, 0}, Lock::kHorizontal},
                                          {{0, delta.y}, Lock::kVertical},
                                          {{d1, d1}, Lock::kDiagonal},
                                          {{d2, -d2}, Lock::kDiagonal}};
  const std::pair<Point, Lock>* nearest = nullptr;
  for (const auto& lock : locks) {
    // The strict comparison keeps the earlier lock on a tie, so a zero drag locks horizontally.
    if (!nearest || distance(lock.first, delta) < distance(nearest->first, delta)) nearest = &lock;
  }
  if (distance(nearest->first, delta) > tolerance) return snapMove(bounds, delta, targets, tolerance);
  const Point centre{(bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2};
  MoveSnap out{nearest->first, {}};
  // A diagonal lock takes no line snap, because shifting one axis alone would leave the diagonal.
  if (nearest->second == Lock::kDiagonal) {
    out.guides.segments.push_back({centre, add(centre, out.delta)});
    return out;
  }
  const Axis axis = nearest->second == Lock::kHorizontal ? Axis::kX : Axis::kY;
  // Only the free axis is snapped, so the locked component stays 0. A drag of (9.5, 0.5) locks to
  // (9.5, 0), and a target line at x = 10 can then pull it to (10, 0).
  const AxisSnap snap = snapAxis(moved(bounds, out.delta), axis, targets, tolerance);
  (axis == Axis::kX ? out.delta.x : out.delta.y) += snap.adjust;
  collect(out.guides, snap, moved(bounds, out.delta));
  const double from = along(centre, axis), to = from + along(out.delta, axis);
  const Axis lineAxis = axis == Axis::kX ? Axis::kY : Axis::kX;
  // The lock's own guide joins the old centre to the new one; min and max order its ends when the
  // drag goes left or up.
  out.guides.lines.push_back({lineAxis, along(centre, lineAxis), std::min(from, to), std::max(from, to), {}});
  return out;
}

namespace {

struct EdgeSnap {
  double factor = 1;
  double distance = 0;
  const GuideLine* line = nullptr;
};

// The dragged edge's snap on one axis, as a factor about the anchor.
std::optional<EdgeSnap> snapEdge(const Box& bounds, Axis axis, int side, double factor,
                                 const std::vector<GuideLine>& lines, double tolerance) {
  // No snap for an axis the handle doesn't drag, nor for a box so thin that the division by its
  // extent below would blow up.
  if (side == 0 || endOn(bounds, axis) - startOn(bounds, axis) <= kTinyExtent) return std::nullopt;
  const double handle = side < 0 ? startOn(bounds, axis) : endOn(bounds, axis);
  const double anchor = side < 0 ? endOn(bounds, axis) : startOn(bounds, axis);
  const double at = anchor + (handle - anchor) * factor;
  const auto line = nearestLine({at}, lines, tolerance);
  if (!line) return std::nullopt;
  // Finds the factor that puts the edge on the line. With bounds 0 to 10 and factor 2.2 the edge
  // is at 22; a line at 21.5 gives 2.15. A negative factor is allowed and means the edge has
  // crossed the anchor. If the factor is too near 0, the snap is dropped and no further line is
  // tried.
  const double snapped = (line->line->pos - anchor) / (handle - anchor);
  if (std::abs(snapped) < kMinFactor) return std::nullopt;
  return EdgeSnap{snapped, std::abs(line->adjust), line->line};
}

Box scaled(const Box& b, ScaleHandle handle, double sx, double sy) {
  const double ax = handle.x < 0 ? b.maxX : b.minX, ay = handle.y < 0 ? b.maxY : b.minY;
  const double x0 = ax + (b.minX - ax) * sx, x1 = ax + (b.maxX - ax) * sx;
  const double y0 = ay + (b.minY - ay) * sy, y1 = ay + (b.maxY - ay) * sy;
  // A negative factor swaps the two sides, so they are put back in order.
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace

ScaleSnap snapScale(const Box& bounds, ScaleHandle handle, double sx, double sy, const SnapTargets& targets,
                    double tolerance, Aspect aspect) {
  const auto x = snapEdge(bounds, Axis::kX, handle.x, sx, targets.xs, tolerance);
  const auto y = snapEdge(bounds, Axis::kY, handle.y, sy, targets.ys, tolerance);
  ScaleSnap out{sx, sy, {}};
  std::vector<const GuideLine*> kept;
  const bool corner = handle.x != 0 && handle.y != 0;
  if (corner && aspect == Aspect::kKept) {
    // On a tie x wins. Only the winning line is kept for drawing, since the shared factor need not
    // bring the other edge to its line.
    const auto* nearer = x && (!y || x->distance <= y->distance) ? &*x : y ? &*y : nullptr;
    if (nearer) {
      out.sx = out.sy = nearer->factor;
      kept.push_back(nearer->line);
    }
  } else {
    // Also reached by side handles with the aspect kept; at most one of x and y is set then, and
    // the other factor stays as passed in.
    if (x) out.sx = x->factor, kept.push_back(x->line);
    if (y) out.sy = y->factor, kept.push_back(y->line);
  }
  const Box result = scaled(bounds, handle, out.sx, out.sy);
  for (const GuideLine* line : kept) out.guides.lines.push_back(overBox(*line, result));
  return out;
}

// The returned delta is only the correction to add to the image's position, unlike MoveSnap, whose
// delta is the whole move.
ImageSnap snapImageMove(double x, double y, double w, double h, HoopSize hoop, double tolerance) {
  ImageSnap out;
  const auto axisSnap = [&](double start, double size, double hoopSize, double hoopAcross, Axis axis) {
    const double edges[][2] = {{start, -hoopSize / 2}, {start + size / 2, 0}, {start + size, hoopSize / 2}};
    std::optional<std::pair<double, double>> best;  // adjust, line
    for (const auto& [at, line] : edges) {
      const double adjust = line - at;
      // On a tie the first pair wins. An image as wide as a 100 mm hoop, placed at -49, is 1 off
      // at its start, centre and end alike, and only the line at -50 is drawn.
      if (std::abs(adjust) <= tolerance && (!best || std::abs(adjust) < std::abs(best->first))) best = {{adjust, line}};
    }
    if (!best) return 0.0;
    out.guides.lines.push_back({axis, best->second, -hoopAcross / 2, hoopAcross / 2, {}});
    return best->first;
  };
  out.delta.x = axisSnap(x, w, hoop.width, hoop.height, Axis::kX);
  out.delta.y = axisSnap(y, h, hoop.height, hoop.width, Axis::kY);
  return out;
}

}  // namespace tsr::geometry
