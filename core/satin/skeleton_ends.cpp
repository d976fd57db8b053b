// The ends of skeleton lines: widened to the stroke and extended to the
// outline, or walked on along the free direction; and ends that run along
// another line cut back.
#include <algorithm>
#include <cmath>
#include <optional>

#include "common/js_math.h"
#include "satin/internal/line_walk.h"
#include "satin/internal/skeleton_support.h"
#include "satin/skeleton_lines.h"

namespace tsr::satin {

using geometry::Point;
using geometry::Polyline;
using internal::End;

namespace {

// Reworks the open ends of skeleton lines in place, in two separate passes. The extending pass
// widens the points near an end, casts a ray ahead to the outline, and either adds one point just
// short of it or walks on step by step where a wide end has no usable hit. The trimming pass
// measures how far an end runs beside one other line and cuts most of that stretch away. Points
// and widths are parallel lists and must change together. Lines are handled in index order, so
// later ones see the changes made to earlier ones.
constexpr double kWidenReachMm = 1.5;
constexpr double kWidenReachShare = 0.75;
constexpr double kWidestNearEndMm = 3.5;
constexpr double kExtendRayMm = 1.2;
constexpr double kExtendRayShare = 1.5;
constexpr double kExtendRayExtraMm = 0.5;
constexpr double kWalkWhenCloserMm = 1;
constexpr double kNothingWhenCloserMm = 0.25;
constexpr double kStopBeforeOutlineMm = 0.15;
constexpr double kDefaultEndWidthMm = 0.4;
constexpr double kWalkMinWidthMm = 1.3;
constexpr int kWalkSteps = 16;
constexpr double kWalkStepMm = 0.5;
constexpr double kWalkRayMm = 8;
constexpr int kWalkFanDeg = 75;
constexpr int kWalkFanStepDeg = 15;
constexpr double kWalkOwnLineMm = 0.25;
constexpr double kWalkOwnLineShare = 0.4;
constexpr double kWalkOwnLineFromEndMm = 1;
constexpr double kWalkFreeRayMm = 0.9;
constexpr double kWalkAheadMm = 0.35;
constexpr double kWalkOtherLineMm = 0.1;
constexpr int kWalkMinSteps = 4;
constexpr double kOverlapLimitMm = 6;
constexpr double kOverlapMarginMm = 0.1;
constexpr double kOverlapParallelDeg = 25;
constexpr double kOverlapMinMm = 1.2;
constexpr double kOverlapKeptMm = 0.8;
constexpr double kOverlapExtraMm = 0.4;

bool isOpen(const SkeletonLine& line) { return line.closure == geometry::Closure::kOpen; }

// Raises the widths within reach of an end to the stroke's measured cross
// width, so the column reaches the sides where the raster skeleton narrows.
void widenEnd(SkeletonLine& line, End end, const geometry::SegmentIndex& outline) {
  const std::vector<double> arcs = internal::arcLengths(line);
  const double total = arcs.back();
  auto fromEnd = [&](std::size_t k) { return end == End::kStart ? arcs[k] : total - arcs[k]; };
  double widest = 0;
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    if (fromEnd(k) <= kWidestNearEndMm) widest = std::max(widest, line.widths[k]);
  }
  // A wide stroke is corrected further back from its end: with 3 mm as the widest value near the
  // end, the reach is 2.25 mm instead of 1.5.
  const double reach = std::max(kWidenReachMm, kWidenReachShare * widest);
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    if (fromEnd(k) > reach) continue;
    const double w = line.widths[k];
    // The measurement can only raise a width, never lower it.
    line.widths[k] = std::max(w, internal::measuredWidth(outline, line.points[k], internal::directionAt(line, k), w));
  }
}

// Whether q comes near the line's own points farther than 1 mm from the end.
bool nearOwnLine(const SkeletonLine& line, End end, const std::vector<double>& arcs, Point q, double reach) {
  const double total = arcs.back();
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    const double fromEnd = end == End::kStart ? arcs[k] : total - arcs[k];
    if (fromEnd > kWalkOwnLineFromEndMm && geometry::distance(q, line.points[k]) < reach) return true;
  }
  return false;
}

// Compares q with the other open lines' points only, not the segments between them. The entries of
// medianHalves must match lines by index.
bool nearOtherLine(const SkeletonLines& lines, std::size_t self, const std::vector<double>& medianHalves, Point q) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == self || !isOpen(lines[i])) continue;
    for (Point p : lines[i].points) {
      if (geometry::distance(p, q) <= medianHalves[i] + kWalkOtherLineMm) return true;
    }
  }
  return false;
}

// Walks a wide end on through a stroke whose end the ray ahead misses: each
// step of 0.5 mm goes where the free ray is longest within ±75 degrees.
std::vector<std::pair<Point, double>> freeWalk(const SkeletonLines& lines, std::size_t self, End end,
                                               const geometry::SegmentIndex& outline,
                                               const std::vector<double>& medianHalves) {
  const SkeletonLine& line = lines[self];
  const std::vector<double> arcs = internal::arcLengths(line);
  Point at = end == End::kStart ? line.points.front() : line.points.back();
  double w = end == End::kStart ? line.widths.front() : line.widths.back();
  Point heading = internal::endDirection(line, end);
  std::vector<std::pair<Point, double>> steps;
  // Straight on first, so that of equally free directions the straightest wins.
  std::vector<int> fan{0};
  for (int a = kWalkFanStepDeg; a <= kWalkFanDeg; a += kWalkFanStepDeg) fan.insert(fan.end(), {-a, a});
  for (int step = 0; step < kWalkSteps; ++step) {
    // Less than 0.35 mm free straight ahead means the walk has arrived at the outline, so it ends
    // here and does not turn aside along it.
    if (internal::freeRay(outline, at, heading, kWalkRayMm) < kWalkAheadMm) break;
    // Wider strokes keep more distance from their own line, so the walk does not double back
    // beside it: 0.8 mm at a width of 2.
    const double ownReach = std::max(kWalkOwnLineMm, kWalkOwnLineShare * w);
    std::optional<Point> best;
    double bestRay = -1;
    for (int degrees : fan) {
      const Point d = geometry::rotate(heading, degrees * internal::kPi / 180);
      if (nearOwnLine(line, end, arcs, geometry::add(at, geometry::scale(d, kWalkStepMm)), ownReach)) continue;
      const double ray = internal::freeRay(outline, at, d, kWalkRayMm);
      // The strict comparison keeps the earlier direction on a tie, which is what the order of the
      // fan relies on.
      if (ray > bestRay) {
        bestRay = ray;
        best = d;
      }
    }
    if (!best || bestRay < kWalkFreeRayMm) break;
    const Point next = geometry::add(at, geometry::scale(*best, kWalkStepMm));
    // The step must land inside the shape and clear of other lines, or the walk stops with what it
    // has so far.
    if (!outline.contains(next) || nearOtherLine(lines, self, medianHalves, next)) break;
    // The new width is measured across the chosen direction, and it also sets the distance kept
    // from the own line in the next step.
    w = internal::measuredWidth(outline, next, *best, w);
    steps.push_back({next, w});
    at = next;
    heading = *best;
  }
  // Fewer than four steps, under 2 mm, are thrown away, and the caller then treats the end as if
  // no walk had been tried.
  if (static_cast<int>(steps.size()) < kWalkMinSteps) steps.clear();
  return steps;
}

// Expects the points in order outwards from the tip. At the start each one goes in front of the
// last, so a then b gives b, a, line and the path stays continuous.
void appendAtEnd(SkeletonLine& line, End end, const std::vector<std::pair<Point, double>>& points) {
  for (const auto& [p, w] : points) {
    if (end == End::kStart) {
      line.points.insert(line.points.begin(), p);
      line.widths.insert(line.widths.begin(), w);
    } else {
      line.points.push_back(p);
      line.widths.push_back(w);
    }
  }
}

void extendEnd(SkeletonLines& lines, std::size_t self, End end, const geometry::SegmentIndex& outline,
               const std::vector<double>& medianHalves) {
  SkeletonLine& line = lines[self];
  // Widening comes first because the tip width read below sets the ray's reach, decides whether a
  // walk is allowed and caps the new point's width.
  widenEnd(line, end, outline);
  const Point tip = end == End::kStart ? line.points.front() : line.points.back();
  const double tipWidth = end == End::kStart ? line.widths.front() : line.widths.back();
  const Point out = internal::endDirection(line, end);
  // The reach grows with the stroke: a tip 2 mm wide looks 3.5 mm ahead.
  const double reach = std::max(kExtendRayMm, kExtendRayShare * tipWidth + kExtendRayExtraMm);
  const std::optional<double> hit = internal::firstRayHit(outline, tip, out, reach);
  // With no hit, or one closer than 1 mm, the ray ahead says little about where a wide stroke goes
  // on. Tips under 1.3 mm skip the walk and use the ray alone.
  if ((!hit || *hit < kWalkWhenCloserMm) && tipWidth >= kWalkMinWidthMm) {
    const auto walk = freeWalk(lines, self, end, outline, medianHalves);
    if (!walk.empty()) {
      appendAtEnd(lines[self], end, walk);
      return;
    }
  }
  // Without a hit there is nothing to extend to, and under 0.25 mm the end is close enough
  // already.
  if (!hit || *hit < kNothingWhenCloserMm) return;
  // The new point stays 0.15 mm inside the outline: a hit at 0.8 mm puts it 0.65 mm beyond the
  // tip.
  const Point p = geometry::add(tip, geometry::scale(out, *hit - kStopBeforeOutlineMm));
  const internal::CrossRays rays =
      internal::crossRays(outline, p, geometry::perpendicular(out), internal::crossReach(tipWidth));
  // If either side ray misses, the width falls back to 0.4 mm. In both cases the added point is
  // never wider than the tip.
  const double across = rays.plus && rays.minus ? *rays.plus + *rays.minus : kDefaultEndWidthMm;
  appendAtEnd(line, end, {{p, std::min(across, tipWidth)}});
}

}  // namespace

void extendLineEnds(SkeletonLines& lines, const std::vector<Polyline>& rings) {
  const auto outline = internal::outlineIndex(rings);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!isOpen(lines[i]) || lines[i].points.size() < 2) continue;
    // Worked out again for each line, since extending the earlier ones has added points and
    // changed widths.
    std::vector<double> medianHalves(lines.size());
    for (std::size_t j = 0; j < lines.size(); ++j) medianHalves[j] = medianWidth(lines[j]) / 2;
    extendEnd(lines, i, End::kStart, *outline, medianHalves);
    extendEnd(lines, i, End::kEnd, *outline, medianHalves);
  }
}

namespace {

// How far from the end the line runs along one other line, and that
// line's half width there.
struct Overlap {
  double length = 0;
  double halfWidth = 0;
};

// Steps inwards from the end for as long as each point lies within the width of the same other
// line and runs parallel to it. The result is the distance reached before the first point that
// fails, so an end with no match, or only its tip matched, gives a length of 0.
Overlap endOverlap(const SkeletonLines& lines, std::size_t self, End end, const internal::LinePoints& points,
                   double widest) {
  const SkeletonLine& line = lines[self];
  const std::vector<double> arcs = internal::arcLengths(line);
  const double total = arcs.back();
  // Each end looks at no more than half its line, so the two ends cannot both claim the same
  // stretch.
  const double limit = std::min(kOverlapLimitMm, total / 2);
  const double parallelCos = jsCos(kOverlapParallelDeg * internal::kPi / 180);
  std::optional<std::size_t> along;
  std::vector<double> halves;
  Overlap overlap;
  const std::size_t n = line.points.size();
  for (std::size_t s = 0; s < n; ++s) {
    const std::size_t k = end == End::kStart ? s : n - 1 - s;
    const double fromEnd = end == End::kStart ? arcs[k] : total - arcs[k];
    if (fromEnd > limit) break;
    const Point p = line.points[k];
    const Point d = internal::directionAt(line, k);
    std::optional<std::pair<std::size_t, double>> match;
    // The search radius uses the widest line of all, so no candidate is missed; the test inside
    // then applies the width at the point found.
    points.near(p, widest / 2 + kOverlapMarginMm, [&](std::size_t j, std::size_t m) {
      // The first match fixes which line is followed. Later points may match only that one, so
      // short contacts with several lines do not add up to one overlap.
      if (j == self || (along && j != *along) || match) return;
      const double half = lines[j].widths[m] / 2;
      if (geometry::distance(p, lines[j].points[m]) > half + kOverlapMarginMm) return;
      // The absolute value accepts lines running either way, as point order says nothing about
      // being side by side.
      if (std::abs(geometry::dot(d, internal::directionAt(lines[j], m))) < parallelCos) return;
      match = std::make_pair(j, half);
    });
    if (!match) break;
    along = match->first;
    halves.push_back(match->second);
    overlap.length = fromEnd;
  }
  overlap.halfWidth = internal::median(halves);
  return overlap;
}

}  // namespace

void trimEndOverlaps(SkeletonLines& lines) {
  double widest = 0;
  for (const SkeletonLine& line : lines) {
    for (double w : line.widths) widest = std::max(widest, w);
  }
  const double cell = std::max(0.3, widest / 2 + kOverlapMarginMm);
  // Made again after each cut, which changes the points it holds.
  std::optional<internal::LinePoints> points;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!isOpen(lines[i]) || lines[i].points.size() < 2) continue;
    for (End end : {End::kStart, End::kEnd}) {
      if (!points) points.emplace(lines, cell);
      const Overlap overlap = endOverlap(lines, i, end, *points, widest);
      // Part of the overlap stays so that the end still joins the other line: its half width
      // there, but at least 0.8 mm.
      const double kept = std::max(kOverlapKeptMm, overlap.halfWidth);
      // Short overlaps are left alone, as is any cut of 0.4 mm or less. An overlap of 3 mm on a
      // line with half width 1 keeps 1 mm and loses 2.
      if (overlap.length <= kOverlapMinMm || overlap.length <= kept + kOverlapExtraMm) continue;
      SkeletonLine trimmed = internal::cutBack(lines[i], end, overlap.length - kept);
      // A cut that would leave fewer than three points is dropped and the line stays as it was.
      if (trimmed.points.size() >= 3) {
        lines[i] = std::move(trimmed);
        points.reset();
      }
    }
  }
}

}  // namespace tsr::satin
