#include "fill/fill_underlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fill/constructions.h"
#include "fill/internal/inside_join.h"
#include "geometry/miter_offset.h"
#include "geometry/polyline.h"
#include "geometry/skeleton.h"

namespace tsr::fill {
namespace {

using internal::joinRunsInside;

constexpr double kSpikeLegMm = 2;
constexpr double kSpikeTurnCos = 0.25;
constexpr double kSpikeSkipMm = 0.6;
constexpr double kThinDeviationMm = 0.4;
constexpr double kStraightenDeviationMm = 0.3;

double stitchOf(const FillParams& p) { return std::max(kMinStitchLenMm, p.maxStitchLenMm); }

RingsRef insetRings(const RingsRef& rings, const std::vector<bool>& holes, double d) {
  return std::make_shared<const Rings>(offsetRings(*rings, holes, -d));
}

Result<Runs> underlayRows(const RingsRef& inset, double angle, const FillParams& params) {
  Runs runs = TSR_TRY(rowFill(inset, angle, kUnderlayRowSpacingMm, stitchOf(params)));
  std::erase_if(runs, [](const Polyline& r) { return r.size() < 2; });
  return runs;
}

bool isClosedRun(const Polyline& run) {
  return run.size() > 2 && distance(run.front(), run.back()) <= 1e-6;
}

Runs centerWalkRuns(const RingsRef& rings, const std::vector<bool>& holes, const FillParams& params) {
  Runs out;
  SkeletonRef branches = rasterSkeleton(rings, {.pxPerMm = kCenterWalkPxPerMm});
  for (const SkeletonBranch& b : *branches) {
    Polyline walk = resamplePolyline(b.points, kCenterWalkStepMm,
                                     b.closed ? Closure::kClosed : Closure::kOpen);
    if (walk.size() >= 2) out.push_back(std::move(walk));
  }
  if (!out.empty()) return out;
  const double inset = std::max(2 * std::max(kMinSpacingMm, params.spacingMm), 0.5);
  const RingsRef inner = insetRings(rings, holes, inset);
  for (const Polyline& ring : *inner) {
    Polyline walk = resamplePolyline(ring, kCenterWalkStepMm, Closure::kClosed);
    if (walk.size() >= 2) out.push_back(std::move(walk));
  }
  return out;
}

Runs edgeRunRuns(const RingsRef& rings, const std::vector<bool>& holes) {
  Runs out;
  const RingsRef inner = insetRings(rings, holes, kUnderlayInsetMm);
  for (const Polyline& ring : *inner) {
    Polyline walk = resamplePolyline(ring, kEdgeRunStepMm, Closure::kClosed);
    if (walk.size() >= 2) out.push_back(std::move(walk));
  }
  return out;
}

double candidateCost(const Runs& runs, Point target) {
  if (runs.empty()) return std::numeric_limits<double>::infinity();
  return static_cast<double>(runs.size()) * 10000 + distance(runs.back().back(), target);
}

// From each kept point, on to the farthest later point within L whose
// chord stays inside and passes within 0.3 mm of every point it skips.
Polyline straighten(const Polyline& run, const SegmentIndex& index, double L) {
  if (run.size() < 3) return run;
  Polyline out{run.front()};
  std::size_t at = 0;
  while (at + 1 < run.size()) {
    std::size_t next = at + 1;
    for (std::size_t j = at + 2; j < run.size() && distance(run[at], run[j]) <= L; ++j) {
      bool near = true;
      for (std::size_t k = at + 1; near && k < j; ++k) {
        near = pointSegmentDistance(run[k], run[at], run[j]) <= kStraightenDeviationMm;
      }
      if (near && segmentInside(run[at], run[j], index)) next = j;
    }
    out.push_back(run[next]);
    at = next;
  }
  return out;
}

}  // namespace

Result<Runs> fillUnderlay(const RingsRef& rings, const std::vector<bool>& holes,
                          const FillParams& params) {
  const double angle = fillAngle(params);
  switch (params.underlay) {
    case FillUnderlay::kZigzag:
      return underlayRows(insetRings(rings, holes, kUnderlayInsetMm), angle + 90, params);
    case FillUnderlay::kGrid: {
      RingsRef inset = insetRings(rings, holes, kUnderlayInsetMm);
      Runs runs = TSR_TRY(underlayRows(inset, angle, params));
      Runs across = TSR_TRY(underlayRows(inset, angle + 90, params));
      runs.insert(runs.end(), across.begin(), across.end());
      return runs;
    }
    case FillUnderlay::kCenterWalk:
      return centerWalkRuns(rings, holes, params);
    case FillUnderlay::kEdgeRun:
      return edgeRunRuns(rings, holes);
    case FillUnderlay::kCenterZigzag: {
      Runs runs = centerWalkRuns(rings, holes, params);
      Runs rows = TSR_TRY(underlayRows(insetRings(rings, holes, kUnderlayInsetMm), angle + 90, params));
      runs.insert(runs.end(), rows.begin(), rows.end());
      return runs;
    }
    case FillUnderlay::kNone:
      break;
  }
  return Runs{};
}

Runs orderToEnd(const Runs& runs, Point p) {
  std::vector<bool> used(runs.size(), false);
  Runs reversedOrder;
  Point current = p;
  for (std::size_t step = 0; step < runs.size(); ++step) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t pick = runs.size();
    std::size_t vertex = 0;
    bool flip = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (used[i] || runs[i].empty()) continue;
      const Polyline& run = runs[i];
      if (isClosedRun(run)) {
        for (std::size_t v = 0; v + 1 < run.size(); ++v) {
          const double d = distance(run[v], current);
          if (d < best) best = d, pick = i, vertex = v, flip = false;
        }
      } else {
        // The run ends at the current point: its end is the one that counts,
        // and it is reversed when its start is nearer.
        const double de = distance(run.back(), current);
        if (de < best) best = de, pick = i, flip = false, vertex = 0;
        const double ds = distance(run.front(), current);
        if (ds < best) best = ds, pick = i, flip = true, vertex = 0;
      }
    }
    if (pick == runs.size()) break;
    used[pick] = true;
    Polyline run = runs[pick];
    if (isClosedRun(run)) {
      Polyline rotated(run.begin() + static_cast<std::ptrdiff_t>(vertex), run.end() - 1);
      rotated.insert(rotated.end(), run.begin(), run.begin() + static_cast<std::ptrdiff_t>(vertex));
      rotated.push_back(rotated.front());
      run = std::move(rotated);
    } else if (flip) {
      std::reverse(run.begin(), run.end());
    }
    current = run.front();
    reversedOrder.push_back(std::move(run));
  }
  std::reverse(reversedOrder.begin(), reversedOrder.end());
  return reversedOrder;
}

Polyline removeUnderlaySpikes(const Polyline& input, const SegmentIndex& index, double L) {
  Polyline run = input;
  for (bool changed = true; changed && run.size() >= 3;) {
    changed = false;
    for (std::size_t l = 1; l + 1 < run.size(); ++l) {
      const Point a = run[l - 1], p = run[l], f = run[l + 1];
      const double al = distance(a, p), lf = distance(p, f);
      if (!(al < kSpikeLegMm && lf < kSpikeLegMm && al > 1e-6 && lf > 1e-6)) continue;
      const double turn = dot(subtract(p, a), subtract(f, p)) / (al * lf);
      if (!(turn < kSpikeTurnCos)) continue;
      const double af = distance(a, f);
      if (af > L || !segmentInside(a, f, index)) continue;
      if (af >= kSpikeSkipMm || l + 2 >= run.size()) {
        run.erase(run.begin() + static_cast<std::ptrdiff_t>(l));
      } else {
        run.erase(run.begin() + static_cast<std::ptrdiff_t>(l), run.begin() + static_cast<std::ptrdiff_t>(l) + 2);
      }
      changed = true;
      break;
    }
  }
  return run;
}

Result<Runs> zigzagUnderlayPlan(const RingsRef& rings, const std::vector<bool>& holes,
                                const FillParams& params, Point target) {
  const double L = stitchOf(params);
  auto index = segmentIndexFor(rings);
  // Several islands: each is planned alone, then all are ordered together.
  std::vector<std::vector<Polyline>> polygons = groupRingsIntoPolygons(*rings, holes);
  if (polygons.size() > 1) {
    Runs all;
    for (const auto& polygon : polygons) {
      auto islandRings = std::make_shared<const Rings>(polygon);
      std::vector<bool> islandHoles(polygon.size(), false);
      for (std::size_t i = 1; i < polygon.size(); ++i) islandHoles[i] = true;
      Runs runs = TSR_TRY(zigzagUnderlayPlan(islandRings, islandHoles, params, target));
      all.insert(all.end(), runs.begin(), runs.end());
    }
    return joinRunsInside(orderToEnd(all, target), *index, L);
  }
  // Narrow shape: a walk along the centre line.
  SkeletonRef planning = rasterSkeleton(rings, {.pxPerMm = kPlanningPxPerMm});
  if (!planning->empty() && planning->size() <= 2) {
    bool narrow = true;
    for (const SkeletonBranch& b : *planning) {
      for (double w : b.widths) narrow = narrow && w < kNarrowWidthMm;
    }
    if (narrow) {
      Runs walks;
      for (const SkeletonBranch& b : *planning) {
        Polyline walk = resamplePolyline(b.points, L, b.closed ? Closure::kClosed : Closure::kOpen,
                                         StepRounding::kUp);
        if (walk.size() >= 2) walks.push_back(std::move(walk));
      }
      if (!walks.empty()) return joinRunsInside(orderToEnd(walks, target), *index, L);
    }
  }
  RingsRef inset = insetRings(rings, holes, kUnderlayInsetMm);
  auto insetHoles = ringHoleFlags(*inset);
  Runs best;
  double bestCost = std::numeric_limits<double>::infinity();
  auto offer = [&](Runs candidate) {
    const double cost = candidateCost(candidate, target);
    if (cost < bestCost) bestCost = cost, best = std::move(candidate);
  };
  auto goodEnough = [&] {
    return best.size() == 1 && distance(best.back().back(), target) <= kGoodEnoughEndMm;
  };
  const double base = fillAngle(params);
  for (double angle : {base + 90, base + 270}) {
    ConstructionRequest skeleton{.kind = Construction::kSkeletonZigzag, .rings = inset,
                                 .holes = insetHoles, .params = &params, .angleDeg = angle,
                                 .spacingMm = kUnderlayRowSpacingMm, .stitchLenMm = L};
    Result<Runs> guided = runConstruction(skeleton);
    if (!guided.isError() && !guided.value().empty()) {
      Runs joined = joinRunsInside(guided.value(), *index, L);
      for (Polyline& run : joined) run = removeUnderlaySpikes(run, *index, L);
      offer(std::move(joined));
      if (goodEnough()) break;
      continue;
    }
    Runs rows = TSR_TRY(underlayRows(inset, angle, params));
    offer(joinRunsInside(orderToEnd(rows, target), *index, L));
    if (best.size() > 2) {
      ConstructionRequest euler = skeleton;
      euler.kind = Construction::kEulerRowFill;
      Result<Runs> walked = runConstruction(euler);
      if (!walked.isError() && !walked.value().empty()) {
        offer(joinRunsInside(orderToEnd(walked.value(), target), *index, L));
      }
    }
    if (goodEnough()) break;
  }
  return best;
}

Result<Runs> plannedFillUnderlay(const RingsRef& rings, const std::vector<bool>& holes,
                                 const FillParams& params, Point target) {
  const double L = stitchOf(params);
  auto index = segmentIndexFor(rings);
  switch (params.underlay) {
    case FillUnderlay::kZigzag:
      return zigzagUnderlayPlan(rings, holes, params, target);
    case FillUnderlay::kGrid: {
      Runs zigzag = TSR_TRY(zigzagUnderlayPlan(rings, holes, params, target));
      const Point end = zigzag.empty() ? target : zigzag.front().front();
      Runs rows = TSR_TRY(underlayRows(insetRings(rings, holes, kUnderlayInsetMm), fillAngle(params), params));
      Runs out = joinRunsInside(orderToEnd(rows, end), *index, L);
      out.insert(out.end(), zigzag.begin(), zigzag.end());
      return out;
    }
    case FillUnderlay::kCenterZigzag: {
      Runs walk = orderToEnd(centerWalkRuns(rings, holes, params), target);
      const Point end = walk.empty() ? target : walk.front().front();
      Runs out = TSR_TRY(zigzagUnderlayPlan(rings, holes, params, end));
      out.insert(out.end(), walk.begin(), walk.end());
      return out;
    }
    case FillUnderlay::kCenterWalk:
      return orderToEnd(centerWalkRuns(rings, holes, params), target);
    case FillUnderlay::kEdgeRun:
      return orderToEnd(edgeRunRuns(rings, holes), target);
    case FillUnderlay::kNone:
      break;
  }
  return Runs{};
}

Runs underlayLeadIn(Point startNear, Runs runs, const SegmentIndex& index,
                    const internal::WalkRings* walk, double L) {
  if (runs.empty() || runs.front().empty()) return runs;
  const double d = index.distance(startNear);
  if (!(d <= kLeadInSearchMm)) return runs;
  std::optional<Point> start;
  if (index.contains(startNear)) {
    start = startNear;
  } else {
    // The outline point nearest startNear, found by stepping towards the
    // nearest edge point of the index's rings.
    Point nearest = startNear;
    double best = std::numeric_limits<double>::infinity();
    for (const RingEdge& e : index.edges()) {
      const Point ab = subtract(e.b, e.a);
      const double l2 = dot(ab, ab);
      const double t = l2 > 0 ? std::clamp(dot(subtract(startNear, e.a), ab) / l2, 0.0, 1.0) : 0;
      const Point p = lerp(e.a, e.b, t);
      if (distance(p, startNear) < best) best = distance(p, startNear), nearest = p;
    }
    for (double r : {0.3, 0.5, 0.8, 1.2}) {
      double bestD = std::numeric_limits<double>::infinity();
      for (int k = 0; k < 24; ++k) {
        const double a = 2 * std::numbers::pi * k / 24;
        const Point q{nearest.x + r * std::cos(a), nearest.y + r * std::sin(a)};
        if (index.contains(q) && distance(q, startNear) < bestD) bestD = distance(q, startNear), start = q;
      }
      if (start) break;
    }
  }
  if (!start) return runs;
  const Point first = runs.front().front();
  if (distance(*start, startNear) + kLeadInGainMm > distance(first, startNear)) return runs;
  auto travel = internal::insideTravel(*start, first, index, std::max(0.5, L), kInsideToleranceMm, walk);
  if (!travel) return runs;
  Polyline lead{*start};
  lead.insert(lead.end(), travel->begin(), travel->end());
  runs.front().insert(runs.front().begin(), lead.begin(), lead.end());
  return runs;
}

Runs finishUnderlay(const Runs& runs, const RingsRef& /*rings*/, const RingsRef& fineRings,
                    const FillParams& params, const std::vector<Rings>& /*corridors*/) {
  const double L = stitchOf(params);
  const bool zigzagKind = params.underlay == FillUnderlay::kZigzag ||
                          params.underlay == FillUnderlay::kGrid ||
                          params.underlay == FillUnderlay::kCenterZigzag;
  const double thin = std::min(1.3, std::max(0.6, 0.3 * L));
  auto index = segmentIndexFor(fineRings);
  Runs out;
  for (const Polyline& run : runs) {
    if (run.size() < 2) continue;
    Polyline kept{run.front()};
    std::size_t lastKept = 0;
    for (std::size_t i = 1; i + 1 < run.size(); ++i) {
      const Point anchor = kept.back();
      bool skip = distance(run[i], anchor) < thin && distance(anchor, run[i + 1]) <= L &&
                  segmentInside(anchor, run[i + 1], *index);
      for (std::size_t k = lastKept + 1; skip && k <= i; ++k) {
        skip = pointSegmentDistance(run[k], anchor, run[i + 1]) <= kThinDeviationMm;
      }
      if (!skip) {
        kept.push_back(run[i]);
        lastKept = i;
      }
    }
    kept.push_back(run.back());
    if (zigzagKind) kept = straighten(kept, *index, L);
    // Only stretches between needle points inside the fine outline stay.
    Polyline piece;
    for (Point p : kept) {
      const bool inside = index->contains(p) || index->distance(p) <= kInsideToleranceMm;
      if (inside && (piece.empty() || segmentInside(piece.back(), p, *index))) {
        piece.push_back(p);
        continue;
      }
      if (piece.size() >= 2) out.push_back(std::move(piece));
      piece.clear();
      if (inside) piece.push_back(p);
    }
    if (piece.size() >= 2) out.push_back(std::move(piece));
  }
  return out;
}

}  // namespace tsr::fill
