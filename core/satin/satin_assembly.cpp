/*
 * Turns separate underlay and cover runs into as few continuous runs as the gap and travel limits
 * permit. assembleSatinRuns drives it: ordering comes first, because bridging and joining work on
 * the gaps between neighbouring runs, which depend on order and direction. Bridging then merges
 * neighbours that touch or whose gap is hidden by cover triangles or an inside test, and
 * joinRunsInside hands what remains to travel routing within the rings. dropShortStitches is a
 * separate pass that the assembly does not call. Apart from the routers an AcrossRouter keeps
 * during one join, no state outlives a call.
 */
#include "satin/satin_assembly.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/travel_routers.h"

namespace tsr::satin {

using geometry::Box;
using geometry::Cost;
using geometry::KeepOrder;
using geometry::Point;
using geometry::Polyline;

namespace {

// Runs meeting closer than this are one run.
constexpr double kSameEndMm = 1e-7;
constexpr double kGapSampleMm = 0.2;
// A gap needing more samples than this (4 m) is never bridged.
constexpr double kMaxGapSamples = 20000;
// The first and the last stitches of a cover run are a zigzag whose
// triangles hide what passes beneath them.
constexpr std::size_t kCoveredEndPoints = 32;
// Compared with cross products, so it is a tolerance in square millimetres, not a distance.
constexpr double kOnTriangleEdge = 1e-9;

// Three successive needle points of a zigzag, with their bounding box kept so that most points can
// be rejected cheaply.
struct Triangle {
  Point a, b, c;
  Box box;
};

bool inBox(const Box& box, Point p) {
  return p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY;
}

// A point is inside when it does not lie clearly left of one side and clearly right of another, so
// either winding works and points on an edge count as inside.
bool inTriangle(const Triangle& t, Point p) {
  if (!inBox(t.box, p)) return false;
  const double d1 = geometry::cross(geometry::subtract(t.b, t.a), geometry::subtract(p, t.a));
  const double d2 = geometry::cross(geometry::subtract(t.c, t.b), geometry::subtract(p, t.b));
  const double d3 = geometry::cross(geometry::subtract(t.a, t.c), geometry::subtract(p, t.c));
  const bool negative = d1 < -kOnTriangleEdge || d2 < -kOnTriangleEdge || d3 < -kOnTriangleEdge;
  const bool positive = d1 > kOnTriangleEdge || d2 > kOnTriangleEdge || d3 > kOnTriangleEdge;
  return !(negative && positive);
}

// Needs i + 2 to be a valid index of the run; both loops in coveredTriangles stop in time.
void addTriangle(std::vector<Triangle>& out, const Polyline& run, std::size_t i) {
  Triangle t{run[i], run[i + 1], run[i + 2], {}};
  geometry::extendBox(t.box, t.a);
  geometry::extendBox(t.box, t.b);
  geometry::extendBox(t.box, t.c);
  out.push_back(t);
}

std::vector<Triangle> coveredTriangles(const Runs& cover) {
  std::vector<Triangle> out;
  for (const Polyline& run : cover) {
    const std::size_t n = run.size();
    if (n < 3) continue;
    const std::size_t headEnd = std::min(n, kCoveredEndPoints);
    const std::size_t tailStart = n > kCoveredEndPoints ? n - kCoveredEndPoints : 0;
    for (std::size_t i = 0; i + 2 < headEnd; ++i) addTriangle(out, run, i);
    // The tail starts no earlier than where the head loop stopped, so no triangle is added twice.
    // With 40 points the head covers i = 0 to 29 and the tail 30 to 37; with 32 or fewer the tail
    // adds nothing.
    for (std::size_t i = std::max(tailStart, headEnd >= 2 ? headEnd - 2 : 0); i + 2 < n; ++i) addTriangle(out, run, i);
  }
  return out;
}

// Samples the gap with both ends included; each sample must pass the inside test or lie in a
// triangle, and the first that does neither rejects the gap.
bool gapHidden(Point a, Point b, const std::vector<Triangle>& triangles, const InsideTest& inside) {
  const double samples = std::ceil(geometry::distance(a, b) / kGapSampleMm);
  // Written as a negated comparison so that a NaN distance is refused too, before the cast to int.
  if (!(samples <= kMaxGapSamples)) return false;
  const int count = std::max(1, static_cast<int>(samples));
  for (int k = 0; k <= count; ++k) {
    const Point p = geometry::lerp(a, b, static_cast<double>(k) / count);
    if (inside && inside(p)) continue;
    if (!std::any_of(triangles.begin(), triangles.end(), [&](const Triangle& t) { return inTriangle(t, p); })) {
      return false;
    }
  }
  return true;
}

// The points strictly between a and b, at most kBridgeStitchMm apart.
void appendBridge(Polyline& run, Point a, Point b) {
  // A gap of 4.5 mm gives ceil(2.25) = 3 parts, hence two points 1.5 mm apart. A gap of 2 mm or
  // less adds none, as the caller supplies both ends.
  const int parts = std::max(1, static_cast<int>(std::ceil(geometry::distance(a, b) / kBridgeStitchMm)));
  for (int k = 1; k < parts; ++k) run.push_back(geometry::lerp(a, b, static_cast<double>(k) / parts));
}

void append(Runs& out, const Runs& runs) { out.insert(out.end(), runs.begin(), runs.end()); }

// The skeleton path while it is short enough, else the shortest path
// through the shape's corners; both routers are made on first use, as the
// skeleton costs a raster of the shape.
class AcrossRouter {
 public:
  AcrossRouter(const std::vector<Polyline>& rings, double limitMm) : m_rings(rings), m_limit(limitMm) {}

  std::optional<Polyline> operator()(Point a, Point b) {
    if (!m_skeleton) m_skeleton = geometry::skeletonRouter(m_rings);
    std::optional<Polyline> along = (*m_skeleton)(a, b);
    // A skeleton path over the limit is still kept as a fallback for when the visibility router
    // finds nothing.
    if (along && geometry::routeLength(*along) <= m_limit) return along;
    if (!m_visibility) m_visibility = geometry::visibilityRouter(m_rings);
    std::optional<Polyline> around = (*m_visibility)(a, b);
    return around ? around : along;
  }

 private:
  std::vector<Polyline> m_rings;
  double m_limit;
  std::optional<geometry::TravelRouter> m_skeleton{};
  std::optional<geometry::TravelRouter> m_visibility{};
};

Point firstPoint(const Runs& underlay, const Runs& cover) {
  for (const Polyline& run : underlay) {
    if (!run.empty()) return run.front();
  }
  for (const Polyline& run : cover) {
    if (!run.empty()) return run.front();
  }
  return {};
}

// A trimMm alone does not count, since it only weighs the other hints.
bool hasHints(const std::optional<SatinHints>& hints) {
  return hints && (hints->startNear || hints->endNear || hints->lockStart);
}

// Each run turned, last to first, so that it ends where the next begins.
void turnTowards(Runs& underlay, std::optional<Point> target) {
  // Goes backwards because a run's direction depends on where the following run begins once that
  // one has been turned. Empty runs are passed over, ties keep their direction, and without a
  // target the last non-empty run stays as it is.
  for (std::size_t i = underlay.size(); i-- > 0;) {
    Polyline& run = underlay[i];
    if (run.empty()) continue;
    if (target && geometry::distance(run.front(), *target) < geometry::distance(run.back(), *target)) {
      std::reverse(run.begin(), run.end());
    }
    target = run.front();
  }
}

// Reverses the order of the groups but not of the runs within one: five runs with starts {0, 2, 4}
// come out as 4, 2, 3, 0, 1. Starts that are out of range or do not increase are ignored, and
// without starts the order is unchanged.
Runs groupsReversed(Runs underlay, const std::vector<std::size_t>& groupStarts) {
  std::vector<std::size_t> cuts;
  for (std::size_t start : groupStarts) {
    if (start > 0 && start < underlay.size() && (cuts.empty() || start > cuts.back())) cuts.push_back(start);
  }
  cuts.insert(cuts.begin(), 0);
  cuts.push_back(underlay.size());
  Runs out;
  out.reserve(underlay.size());
  for (std::size_t g = cuts.size() - 1; g-- > 0;) {
    for (std::size_t i = cuts[g]; i < cuts[g + 1]; ++i) out.push_back(std::move(underlay[i]));
  }
  return out;
}

}  // namespace

// An unset hint adds nothing. A start 6 mm from its hint with a trim length of 5 scores one trim
// and a distance of 36.
Cost hintScore(Point start, Point end, const SatinHints& hints) {
  const double trim = hints.trimMm.value_or(kDefaultTrimMm);
  Cost score;
  auto add = [&](Point a, Point b) {
    const double d = geometry::distance(a, b);
    if (d > trim) ++score.trims;
    score.distance += d * d;
  };
  if (hints.startNear) add(start, *hints.startNear);
  if (hints.endNear) add(end, *hints.endNear);
  return score;
}

OrderedRuns orderUnderlayRuns(Runs underlay, Runs cover, const std::vector<std::size_t>& groupStarts,
                              const std::optional<SatinHints>& hints) {
  // Taken before the groups are reversed, since a locked start is measured against the point the
  // runs began at on input.
  const Point firstBefore = firstPoint(underlay, cover);
  underlay = groupsReversed(std::move(underlay), groupStarts);
  // Copies the underlay on each call, so both cover directions start from the same runs and turn
  // them independently.
  auto laid = [&](Runs covers) {
    OrderedRuns out{underlay, std::move(covers)};
    std::optional<Point> target;
    if (!out.cover.empty() && !out.cover.front().empty()) target = out.cover.front().front();
    turnTowards(out.underlay, target);
    return out;
  };
  OrderedRuns forwards = laid(cover);
  if (cover.size() != 1 || cover.front().empty() || !hasHints(hints)) return forwards;
  Runs reversedCover = cover;
  std::reverse(reversedCover.front().begin(), reversedCover.front().end());
  OrderedRuns backwards = laid(std::move(reversedCover));
  auto score = [&](const OrderedRuns& variant) {
    const Point start = firstPoint(variant.underlay, variant.cover);
    // A locked start overrides the near hints: only the distance from the original first point
    // counts.
    if (hints->lockStart) {
      const double d = geometry::distance(start, firstBefore);
      return Cost{0, d * d};
    }
    return hintScore(start, variant.cover.front().back(), *hints);
  };
  // The reversed variant has to score strictly better; otherwise the forward one stays.
  return geometry::costLess(score(backwards), score(forwards)) ? backwards : forwards;
}

Runs bridgeCoveredGaps(const Runs& runs, const Runs& cover, const InsideTest& inside, double toleranceMm) {
  const std::vector<Triangle> triangles = coveredTriangles(cover);
  Runs out;
  for (const Polyline& run : runs) {
    if (run.empty()) continue;
    if (out.empty()) {
      out.push_back(run);
      continue;
    }
    Polyline& current = out.back();
    const Point a = current.back();
    const Point b = run.front();
    const double gap = geometry::distance(a, b);
    // The shared point is dropped from the second run, which would otherwise add a stitch of no
    // length.
    if (gap < kSameEndMm) {
      current.insert(current.end(), run.begin() + 1, run.end());
    } else if (gap <= toleranceMm && gapHidden(a, b, triangles, inside)) {
      appendBridge(current, a, b);
      current.insert(current.end(), run.begin(), run.end());
    } else {
      out.push_back(run);
    }
  }
  return out;
}

Runs dropShortStitches(const Runs& runs, double longestMm, double floorMm) {
  // A longestMm of zero or less means no limit.
  auto fits = [&](Point a, Point b) { return !(longestMm > 0) || geometry::distance(a, b) <= longestMm; };
  Runs out;
  for (const Polyline& run : runs) {
    if (run.size() < 2 || geometry::routeLength(run) < floorMm) continue;
    Polyline kept{run.front()};
    for (std::size_t i = 1; i + 1 < run.size(); ++i) {
      // Looks one point ahead: after keeping x = 1, the point 1.05 goes if the stitch from 1 to
      // the next point at 4 may be 3 mm long, but stays if the limit is 2.96.
      if (geometry::distance(kept.back(), run[i]) >= floorMm || !fits(kept.back(), run[i + 1])) kept.push_back(run[i]);
    }
    // The last point stays; a point kept just before it too near goes,
    // unless the first, or the stitch that would replace it is too long.
    if (kept.size() > 1 && geometry::distance(kept.back(), run.back()) < floorMm && fits(kept[kept.size() - 2], run.back())) {
      kept.pop_back();
    }
    kept.push_back(run.back());
    out.push_back(std::move(kept));
  }
  return out;
}

Runs joinRunsInside(const Runs& runs, const std::vector<Polyline>& rings, JoinAcross joinAcross,
                    KeepOrder keepOrder, double limitMm) {
  if (runs.size() < 2 || rings.empty()) return runs;
  std::optional<geometry::TravelRouter> router;
  if (joinAcross == JoinAcross::kYes) {
    // Shared so that copies of the lambda use the same lazily made routers instead of each
    // building its own.
    auto across = std::make_shared<AcrossRouter>(rings, limitMm);
    router = [across](Point a, Point b) { return (*across)(a, b); };
  }
  return geometry::connectRunsInside(runs, rings, kSatinTravelStepMm, limitMm, router, keepOrder);
}

Runs assembleSatinRuns(Runs underlay, Runs cover, const std::vector<Polyline>& rings,
                       const AssemblyOptions& options) {
  // Must be read before the underlay is moved from.
  const bool hadUnderlay = !underlay.empty();
  OrderedRuns ordered = orderUnderlayRuns(std::move(underlay), std::move(cover), options.groupStarts, options.hints);
  const double tolerance = options.joinToleranceMm;
  // With an inside test the rings and joinAcross play no part; gaps that fail the test or the
  // tolerance stay open.
  if (options.inside) {
    Runs all = ordered.underlay;
    append(all, ordered.cover);
    return bridgeCoveredGaps(all, ordered.cover, options.inside, tolerance);
  }
  const bool across = options.joinAcross == JoinAcross::kYes;
  Runs under = bridgeCoveredGaps(ordered.underlay, ordered.cover, {}, tolerance);
  under = joinRunsInside(under, rings, options.joinAcross, KeepOrder::kYes, across ? kAcrossJoinMm : kCoverJoinMm);
  // With underlay present the cover order is fixed, because the underlay has already been turned
  // to end at the first cover run.
  const KeepOrder coverOrder = hadUnderlay || options.keepOrder == KeepOrder::kYes ? KeepOrder::kYes : KeepOrder::kNo;
  const Runs covers = joinRunsInside(ordered.cover, rings, options.joinAcross, coverOrder, kCoverJoinMm);
  Runs all;
  if (!across || under.empty() || covers.empty()) {
    all = std::move(under);
    append(all, covers);
    if (!across) all = bridgeCoveredGaps(all, covers, {}, tolerance);
    return joinRunsInside(all, rings, options.joinAcross, KeepOrder::kYes, kCoverJoinMm);
  }
  // Only the seam between the last underlay run and the first cover run gets the long travel limit
  // here; other gaps between covers keep the 4 mm one.
  Runs meeting = bridgeCoveredGaps({under.back(), covers.front()}, covers, {}, tolerance);
  meeting = joinRunsInside(meeting, rings, JoinAcross::kYes, KeepOrder::kYes, kAcrossJoinMm);
  // The two runs at the seam are replaced by the result of joining them, which is one run, or
  // still two if no way was found.
  all.assign(under.begin(), under.end() - 1);
  append(all, meeting);
  all.insert(all.end(), covers.begin() + 1, covers.end());
  return joinRunsInside(all, rings, JoinAcross::kYes, KeepOrder::kYes, kCoverJoinMm);
}

}  // namespace tsr::satin
