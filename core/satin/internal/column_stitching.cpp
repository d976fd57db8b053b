/*
 * Turns a finely sampled column of rungs into needle penetrations. thinColumn picks rungs by
 * accumulated travel, and stitchColumn walks the picked ones in order, sending each either to the
 * stitcher, which zigzags between the sides, or, for narrow stretches of the cover, to a run along
 * the centres. Both append to the same run, so the last point of one is the previous penetration
 * the other sees. The stitcher remembers where each side last landed, so one instance serves one
 * column from start to end.
 */
#include "satin/internal/column_stitching.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "satin/satin_underlay.h"

namespace tsr::satin::internal {

using geometry::Closure;
using geometry::Point;

namespace {

constexpr double kSpacingFloorMm = 0.1;
constexpr double kCrowdMm = 0.25;
constexpr double kStandingShare = 0.55;
constexpr std::array<double, 3> kCrowdPull = {0.30, 0.50, 0.35};
constexpr std::array<double, 3> kCrowdPullInner = {0.25, 0.40, 0.30};
constexpr std::array<double, 4> kStaggerMm = {0, 0.15, 0.3, 0.2};
constexpr double kStaggerMaxMm = 0.3;
constexpr double kShortestStitchMm = 1;
constexpr int kBisections = 20;

// The largest of the three moves counts, so a fan turning about a still side advances by its outer
// side.
double progressBetween(const ColumnRung& p, const ColumnRung& q) {
  return std::max({geometry::distance(p.a, q.a), geometry::distance(p.b, q.b), geometry::distance(p.c, q.c)});
}

bool isNarrow(const ColumnRung& rung) { return rung.w < kNarrowLimitMm; }

// Kept per side because crowding is judged against the same side's last penetration, two calls
// back, not against the previous stitch.
struct SideState {
  std::optional<Point> last{};  // where this side last penetrated
  std::size_t lastRung = 0;     // and on which taken rung
  std::size_t crowd = 0;        // the next pull of the crowding cycle
  std::size_t stagger = 0;      // the next shift of the stagger cycle
};

// Holds the taken rungs by reference, so they must outlive it.
class ColumnStitcher {
 public:
  ColumnStitcher(const Column& taken, const ColumnKind& kind) : m_taken(taken), m_kind(kind) {}

  // The side flips per call, not per rung index, so alternation resumes where it stopped after a
  // centre run. The side's state is updated only after spread has compared against the old one.
  void penetrate(std::size_t i, Run& run) {
    const std::size_t s = m_side;
    m_side = 1 - m_side;
    const ColumnRung& rung = m_taken[i];
    const Point raw = s == 0 ? rung.a : rung.b;
    Point placed = raw;
    if (m_kind.layer == StitchLayer::kCover && m_kind.shape == RungShape::kAcross) {
      placed = spread(i, s, run.empty() ? std::nullopt : std::optional<Point>(run.back()));
    }
    m_sides[s].last = placed;
    m_sides[s].lastRung = i;
    run.push_back(placed);
  }

 private:
  static Point sidePoint(const ColumnRung& rung, std::size_t side) { return side == 0 ? rung.a : rung.b; }

  // A side that stands while the other sweeps (the inside of a curve)
  // steps in by a little each time, in a cycle, so its penetrations do not
  // pile up on one hole; a side that merely crowds its last penetration is
  // pulled towards the centre.
  Point spread(std::size_t i, std::size_t s, std::optional<Point> previous) {
    SideState& side = m_sides[s];
    const ColumnRung& rung = m_taken[i];
    const Point raw = sidePoint(rung, s);
    // Standing is judged on the unshifted side points: with this side moving 0.1 and the other
    // 0.4, the limit is min(0.25, 0.22), so it stands.
    if (side.last) {
      const ColumnRung& then = m_taken[side.lastRung];
      const double own = geometry::distance(raw, sidePoint(then, s));
      const double other = geometry::distance(sidePoint(rung, 1 - s), sidePoint(then, 1 - s));
      if (own < std::min(kCrowdMm, kStandingShare * other)) {
        // Only width beyond 1 mm may be used up: a 1.2 mm rung caps the 0.3 shift at 0.2.
        const double room = std::min(kStaggerMaxMm, std::max(0.0, geometry::distance(rung.a, rung.b) - 1));
        const double shift = std::min(room, kStaggerMm[side.stagger]);
        side.stagger = (side.stagger + 1) % kStaggerMm.size();
        return keepStitchLength(raw, geometry::normalize(geometry::subtract(rung.c, raw)), shift, previous);
      }
    }
    // The stagger cycle restarts once the side moves on, while the crowding cycle carries on
    // through the column.
    side.stagger = 0;
    if (side.last && geometry::distance(raw, *side.last) < kCrowdMm) {
      const double m = rung.innerMix;
      // Blends the two tables by the rung's mix: the first pull is 0.30 at 0, 0.275 at 0.5 and
      // 0.25 at 1.
      const double pull = kCrowdPull[side.crowd] + (kCrowdPullInner[side.crowd] - kCrowdPull[side.crowd]) * m;
      side.crowd = (side.crowd + 1) % kCrowdPull.size();
      return geometry::lerp(raw, rung.c, pull);
    }
    return raw;
  }

  // The raw point moved in by shift, or by the largest part of it that
  // keeps the stitch from the previous penetration 1 mm long when the raw
  // point does.
  static Point keepStitchLength(Point raw, Point inward, double shift, std::optional<Point> previous) {
    const auto at = [&](double x) { return geometry::add(raw, geometry::scale(inward, x)); };
    if (!previous || geometry::distance(*previous, at(shift)) >= kShortestStitchMm ||
        geometry::distance(*previous, raw) < kShortestStitchMm) {
      return at(shift);
    }
    // The point at lo keeps the length and the one at hi does not, so returning lo errs on the
    // long side. Twenty halvings narrow 0.3 mm to below a millionth.
    double lo = 0;
    double hi = shift;
    for (int k = 0; k < kBisections; ++k) {
      const double mid = (lo + hi) / 2;
      (geometry::distance(*previous, at(mid)) >= kShortestStitchMm ? lo : hi) = mid;
    }
    return at(lo);
  }

  const Column& m_taken;
  ColumnKind m_kind;
  std::array<SideState, 2> m_sides{};
  std::size_t m_side = 0;
};

// The neighbouring rungs' centres are included so the run reaches into the wide parts: rungs 3 and
// 4 give centres 2 to 5.
void appendCentreRun(const Column& taken, std::size_t from, std::size_t to, CenterRunKind runKind,
                     const PlannerContext& context, Run& run) {
  geometry::Polyline centres;
  if (from > 0) centres.push_back(taken[from - 1].c);
  for (std::size_t k = from; k < to; ++k) centres.push_back(taken[k].c);
  if (to < taken.size()) centres.push_back(taken[to].c);
  for (Point p : columnCenterRun(centres, context.rings, runKind)) {
    if (run.empty() || !(run.back() == p)) run.push_back(p);
  }
}

}  // namespace

Column thinColumn(const Column& column, const ColumnKind& kind, double spacingMm) {
  double step = std::max(kSpacingFloorMm, spacingMm);
  if (kind.layer == StitchLayer::kUnderlay) {
    step = kind.shape == RungShape::kPoint ? kCentreUnderlayStepMm : kUnderlayRungStepMm;
  }
  Column taken;
  double progress = 0;
  double mark = 0;
  for (std::size_t i = 0; i < column.size(); ++i) {
    if (i > 0) progress += progressBetween(column[i - 1], column[i]);
    if (progress >= mark || i + 1 == column.size()) {
      taken.push_back(column[i]);
      // Counted from the rung just taken, so overshoot is not made up later: moves of 0.15 with
      // step 0.4 take rungs at 0, 0.45 and 0.9. Only the last gap can be shorter than the step.
      mark = progress + step;
    }
  }
  return taken;
}

Run stitchColumn(const Column& taken, const Column& whole, const ColumnKind& kind, Closure closure,
                 const PlannerContext& context) {
  std::size_t first = 0;
  std::size_t end = taken.size();
  // At most one narrow rung is dropped per end; a single narrow rung leaves the run empty.
  if (kind.layer == StitchLayer::kUnderlay) {
    if (end > 0 && isNarrow(taken[0])) ++first;
    if (end > first && isNarrow(taken[end - 1])) --end;
  }
  // Asked of the whole column, since thinning may have skipped its only wide rungs.
  const bool anyWide = std::any_of(whole.begin(), whole.end(), [](const ColumnRung& r) { return !isNarrow(r); });
  const CenterRunKind runKind = anyWide ? CenterRunKind::kStem : CenterRunKind::kSingle;
  ColumnStitcher stitcher(taken, kind);
  Run run;
  for (std::size_t i = first; i < end;) {
    if (kind.layer == StitchLayer::kCover && isNarrow(taken[i])) {
      std::size_t stretchEnd = i;
      while (stretchEnd < end && isNarrow(taken[stretchEnd])) ++stretchEnd;
      appendCentreRun(taken, i, stretchEnd, runKind, context, run);
      i = stretchEnd;
      continue;
    }
    stitcher.penetrate(i, run);
    ++i;
  }
  if (closure == Closure::kClosed && run.size() > 1 && !(run.back() == run.front())) run.push_back(run.front());
  return run;
}

}  // namespace tsr::satin::internal
