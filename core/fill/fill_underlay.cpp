/*
 * Builds the stitches that lie under a fill's cover, in three stages. fillUnderlay gives the bare
 * rows and walks of each kind; plannedFillUnderlay also orders and joins them so that sewing ends
 * near a target point; finishUnderlay then thins the runs and routes them through a router that
 * keeps them off the outline. underlayLeadIn can put an inside travel in front of the first run,
 * from near the pen. Ordering works backwards from the target throughout, so a layer sewn later
 * has to be planned before the one sewn ahead of it.
 */
#include "fill/fill_underlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "fill/constructions.h"
#include "fill/internal/inside_join.h"
#include "fill/internal/underlay_spread.h"
#include "geometry/miter_offset.h"
#include "geometry/polyline.h"
#include "geometry/safe_travel.h"
#include "geometry/skeleton.h"
#include "geometry/travel_chain.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;
using geometry::SkeletonBranch;

namespace {

constexpr double kSpikeLegMm = 2;
// A cosine below 0.25 is a turn of more than about 75.5 degrees, so gentler bends are never taken
// for spikes.
constexpr double kSpikeTurnCos = 0.25;
// When the neighbours of a spike are closer than this, the point after the spike goes too, as it
// would leave a tiny stitch.
constexpr double kSpikeSkipMm = 0.6;

// Kinds that contain rows across the fill angle. finishUnderlay straightens runs and looks for
// spikes in these alone.
bool isZigzagKind(FillUnderlay kind) {
  return kind == FillUnderlay::kZigzag || kind == FillUnderlay::kGrid ||
         kind == FillUnderlay::kCenterZigzag;
}

// The floor keeps a zero or tiny stitch length from reaching the row and travel code.
double stitchOf(const FillParams& p) { return std::max(kMinStitchLenMm, p.maxStitchLenMm); }

// The flags run parallel to the rings, one per ring. The distance is passed negated, so a positive
// d shrinks the shape.
RingsRef insetRings(const RingsRef& rings, const std::vector<bool>& holes, double d) {
  return std::make_shared<const Rings>(offsetRings(*rings, holes, -d));
}

Result<Runs> underlayRows(const RingsRef& inset, double angle, const FillParams& params) {
  Runs runs = TSR_TRY(rowFill(inset, angle, kUnderlayRowSpacingMm, stitchOf(params)));
  // A run with a single point holds no stitch, and later code expects at least two points.
  std::erase_if(runs, [](const Polyline& r) { return r.size() < 2; });
  return runs;
}

// A loop is recognised by its repeated first point. Two points at the same place are not a loop,
// hence the size test.
bool isClosedRun(const Polyline& run) {
  return run.size() > 2 && distance(run.front(), run.back()) <= 1e-6;
}

// Follows the skeleton of the shape. If that yields no walk of two points or more, it falls back
// to rings inset from the outline, so that a shape without a usable centre line still gets an
// underlay.
Runs centerWalkRuns(const RingsRef& rings, const std::vector<bool>& holes, const FillParams& params) {
  Runs out;
  geometry::SkeletonRef branches = rasterSkeleton(rings, {.pxPerMm = kCenterWalkPxPerMm});
  for (const SkeletonBranch& b : *branches) {
    Polyline walk =
        resamplePolyline(b.points, kCenterWalkStepMm, b.closed ? geometry::Closure::kClosed : geometry::Closure::kOpen);
    if (walk.size() >= 2) out.push_back(std::move(walk));
  }
  if (!out.empty()) return out;
  // Two row spacings, but at least 0.5 mm: a spacing of 0.4 gives 0.8, a spacing of 0.2 gives 0.5.
  const double inset = std::max(2 * std::max(kMinSpacingMm, params.spacingMm), 0.5);
  const RingsRef inner = insetRings(rings, holes, inset);
  for (const Polyline& ring : *inner) {
    Polyline walk = resamplePolyline(ring, kCenterWalkStepMm, geometry::Closure::kClosed);
    if (walk.size() >= 2) out.push_back(std::move(walk));
  }
  return out;
}

Runs edgeRunRuns(const RingsRef& rings, const std::vector<bool>& holes) {
  Runs out;
  const RingsRef inner = insetRings(rings, holes, kUnderlayInsetMm);
  for (const Polyline& ring : *inner) {
    // Resampled as closed, so the walk includes the edge back to the ring's first point.
    Polyline walk = resamplePolyline(ring, kEdgeRunStepMm, geometry::Closure::kClosed);
    if (walk.size() >= 2) out.push_back(std::move(walk));
  }
  return out;
}

// Consecutive underlay runs joined by inside travel, the travel stitched
// at most L apart.
Runs joinInside(const Runs& runs, const Rings& rings, const geometry::TravelRouter& router, double L,
                geometry::KeepOrder order = geometry::KeepOrder::kNo) {
  return connectRunsInside(runs, rings, L, internal::kInsideTravelLimitMm, router, order);
}

// Walks of the lines (ends merged, as few pieces as the lines allow),
// ordered to end at p.
Runs walksToEnd(const Runs& lines, Point p) { return orderToEnd(chainPolylines(lines), p); }

// Lower is better. The factor puts the number of runs before the end distance: one run ending 30
// mm off costs 10030 and beats two runs ending exactly on the target, at 20000. An empty candidate
// costs infinity.
double candidateCost(const Runs& runs, Point target) {
  if (runs.empty()) return std::numeric_limits<double>::infinity();
  return static_cast<double>(runs.size()) * 10000 + distance(runs.back().back(), target);
}

}  // namespace

// Gives the geometry alone: the runs are neither joined nor ordered towards a point, which is the
// work of plannedFillUnderlay.
Result<Runs> fillUnderlay(const RingsRef& rings, const std::vector<bool>& holes,
                          const FillParams& params) {
  const double angle = fillAngle(params);
  switch (params.underlay) {
    case FillUnderlay::kZigzag:
      return underlayRows(insetRings(rings, holes, kUnderlayInsetMm), angle + 90, params);
    case FillUnderlay::kGrid: {
      // Both row directions share one inset, so it is computed once.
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

// Greedy and backwards: picks the run with an end nearest to p, turns it to end there, goes on
// from its start, and finally reverses the list. On a line with p = 10 and the runs 0 to 4 and 9
// to 5, the second is picked first and flipped to 5 to 9; the first then ends at 4, beside 5. The
// result is 0 to 4, 5 to 9. Empty runs are dropped.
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
        // A loop can be entered at any vertex, so each is tried. The last one is skipped because
        // it repeats the first.
        for (std::size_t v = 0; v + 1 < run.size(); ++v) {
          const double d = distance(run[v], current);
          // The strict comparison keeps the earliest candidate on a tie, which makes the order
          // repeatable.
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
    // Nothing can be picked any more, as when the remaining runs are empty.
    if (pick == runs.size()) break;
    used[pick] = true;
    Polyline run = runs[pick];
    if (isClosedRun(run)) {
      // Moves the start of the loop to the chosen vertex: A B C A with vertex 1 gives B C, then A,
      // then B again to close it. The old closing point is left out first, or A would appear twice
      // in a row.
      Polyline rotated(run.begin() + static_cast<std::ptrdiff_t>(vertex), run.end() - 1);
      rotated.insert(rotated.end(), run.begin(), run.begin() + static_cast<std::ptrdiff_t>(vertex));
      rotated.push_back(rotated.front());
      run = std::move(rotated);
    } else if (flip) {
      std::reverse(run.begin(), run.end());
    }
    // The run picked next is sewn before this one, so it has to end where this one starts.
    current = run.front();
    reversedOrder.push_back(std::move(run));
  }
  std::reverse(reversedOrder.begin(), reversedOrder.end());
  return reversedOrder;
}

// Removes sharp points with two short legs, where the thread goes out and comes straight back. The
// first and last points stay, so the ends that joins rely on do not move.
Polyline removeUnderlaySpikes(const Polyline& input, const geometry::SegmentIndex& index, double L) {
  Polyline run = input;
  // After a removal only the point before it has new neighbours, so the
  // scan steps back one point instead of starting over: the same result
  // as repeating whole passes until nothing changes, without the rescans.
  std::size_t l = 1;
  while (run.size() >= 3 && l + 1 < run.size()) {
    const Point a = run[l - 1], p = run[l], f = run[l + 1];
    const double al = distance(a, p), lf = distance(p, f);
    const double af = distance(a, f);
    // Legs of almost no length are excluded because the cosine divides by both lengths. The chord
    // that replaces the spike must stay within L and inside the shape.
    const bool spike = al < kSpikeLegMm && lf < kSpikeLegMm && al > 1e-6 && lf > 1e-6 &&
                       dot(subtract(p, a), subtract(f, p)) / (al * lf) < kSpikeTurnCos && af <= L &&
                       segmentInside(a, f, index);
    if (!spike) {
      ++l;
      continue;
    }
    const auto at = run.begin() + static_cast<std::ptrdiff_t>(l);
    // For a = (0, 0), p = (1, 0), f = (0.1, 0.1) the chord is 0.14 mm, below the skip length, so p
    // and f both go. If f is the last point, p alone goes and the run keeps its end.
    run.erase(at, at + (af >= kSpikeSkipMm || l + 2 >= run.size() ? 1 : 2));
    l = std::max<std::size_t>(1, l - 1);
  }
  return run;
}

// Plans zigzag rows as few runs ending near the target. Several islands are planned by recursion,
// a narrow shape gets a centre walk, and for the rest several routes compete by candidateCost.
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
      // In a grouped polygon the first ring is the outline and the others are its holes.
      for (std::size_t i = 1; i < polygon.size(); ++i) islandHoles[i] = true;
      Runs runs = TSR_TRY(zigzagUnderlayPlan(islandRings, islandHoles, params, target));
      all.insert(all.end(), runs.begin(), runs.end());
    }
    // Each island was planned towards the same target, so the order among them is settled here.
    // The joins are tested against all rings, not those of one island.
    return joinInside(orderToEnd(all, target), *rings, insideRouter(*rings), L);
  }
  // Narrow shape: a walk along the centre line.
  geometry::SkeletonRef planning = rasterSkeleton(rings, {.pxPerMm = kPlanningPxPerMm});
  if (!planning->empty() && planning->size() <= 2) {
    bool narrow = true;
    for (const SkeletonBranch& b : *planning) {
      // A single width at or above the limit rules out the centre walk, since one line could not
      // support the wider part.
      for (double w : b.widths) narrow = narrow && w < kNarrowWidthMm;
    }
    if (narrow) {
      Runs walks;
      for (const SkeletonBranch& b : *planning) {
        Polyline walk = resamplePolyline(b.points, L, b.closed ? geometry::Closure::kClosed : geometry::Closure::kOpen,
                                         geometry::StepRounding::kUp);
        if (walk.size() >= 2) walks.push_back(std::move(walk));
      }
      // If no walk is left after resampling, planning goes on with rows.
      if (!walks.empty()) return walksToEnd(walks, target);
    }
  }
  RingsRef inset = insetRings(rings, holes, kUnderlayInsetMm);
  // The inset can split a ring or make it vanish, so the flags passed in may no longer match and
  // are worked out again.
  auto insetHoles = ringHoleFlags(*inset);
  // One router for every join below: its vertex visibility and skeleton
  // are built once.
  const geometry::TravelRouter travel = insideRouter(*rings);
  Runs best;
  double bestCost = std::numeric_limits<double>::infinity();
  // An empty candidate has infinite cost and never replaces the best. On equal cost the earlier
  // one stays.
  auto offer = [&](Runs candidate) {
    const double cost = candidateCost(candidate, target);
    if (cost < bestCost) bestCost = cost, best = std::move(candidate);
  };
  // One run ending close to the target can hardly be improved, so the other angle need not be
  // tried.
  auto goodEnough = [&] {
    return best.size() == 1 && distance(best.back().back(), target) <= kGoodEnoughEndMm;
  };
  // The skeleton zigzag follows shapes of three branches or more and gives
  // nothing for others; asking it anyway would trace the skeleton again.
  const bool branching = planning->size() >= kSkeletonMinBranches;
  const double base = fillAngle(params);
  // Both angles lay rows along the same lines but in opposite directions, which can bring the end
  // of the route nearer to the target.
  for (double angle : {base + 90, base + 270}) {
    // The skeleton comes from the outline itself; its rows fill the inset.
    const ConstructionRequest skeleton{.kind = Construction::kSkeletonZigzag, .rings = rings,
                                       .holes = holes, .params = &params, .angleDeg = angle,
                                       .spacingMm = kUnderlayRowSpacingMm, .stitchLenMm = L,
                                       .endNear = target, .insetRings = inset};
    // A failed construction is not passed on; like an empty one, it makes way for plain rows. A
    // failure of the plain rows does end the plan.
    Result<Runs> guided = branching ? runConstruction(skeleton) : Runs{};
    if (!guided.isError() && !guided.value().empty()) {
      // The construction's route already ends near the target: joined in
      // its own order.
      Runs joined = joinInside(guided.value(), *rings, travel, L, geometry::KeepOrder::kYes);
      for (Polyline& run : joined) run = removeUnderlaySpikes(run, *index, L);
      offer(std::move(joined));
      if (goodEnough()) break;
      // Plain rows are not tried at an angle for which the skeleton route gave runs.
      continue;
    }
    Runs rows = TSR_TRY(underlayRows(inset, angle, params));
    offer(joinInside(orderToEnd(rows, target), *rings, travel, L));
    // The Euler walk is tried only while the best plan is still in three or more runs. It works on
    // the inset, hence the recomputed flags.
    if (best.size() > 2) {
      const ConstructionRequest euler{.kind = Construction::kEulerRowFill, .rings = inset,
                                      .holes = insetHoles, .params = &params, .angleDeg = angle,
                                      .spacingMm = kUnderlayRowSpacingMm, .stitchLenMm = L};
      Result<Runs> walked = runConstruction(euler);
      if (!walked.isError() && !walked.value().empty()) {
        offer(joinInside(orderToEnd(walked.value(), target), *rings, travel, L));
      }
    }
    if (goodEnough()) break;
  }
  return best;
}

// Plans layers from the last sewn to the first: the final layer ends at the target, and the one
// before it ends where the final one starts. The result is in sewing order.
Result<Runs> plannedFillUnderlay(const RingsRef& rings, const std::vector<bool>& holes,
                                 const FillParams& params, Point target) {
  switch (params.underlay) {
    case FillUnderlay::kZigzag:
      return zigzagUnderlayPlan(rings, holes, params, target);
    case FillUnderlay::kGrid: {
      Runs zigzag = TSR_TRY(zigzagUnderlayPlan(rings, holes, params, target));
      // If the zigzag is empty, the rows become the final layer and aim at the target themselves.
      const Point end = zigzag.empty() ? target : zigzag.front().front();
      Runs rows = TSR_TRY(underlayRows(insetRings(rings, holes, kUnderlayInsetMm), fillAngle(params), params));
      Runs out = joinInside(orderToEnd(rows, end), *rings, insideRouter(*rings), stitchOf(params));
      out.insert(out.end(), zigzag.begin(), zigzag.end());
      return out;
    }
    case FillUnderlay::kCenterZigzag: {
      // The walk is sewn last here and therefore planned first. fillUnderlay lists the same two
      // layers the other way round.
      Runs walk = walksToEnd(centerWalkRuns(rings, holes, params), target);
      const Point end = walk.empty() ? target : walk.front().front();
      Runs out = TSR_TRY(zigzagUnderlayPlan(rings, holes, params, end));
      out.insert(out.end(), walk.begin(), walk.end());
      return out;
    }
    case FillUnderlay::kCenterWalk:
      return walksToEnd(centerWalkRuns(rings, holes, params), target);
    case FillUnderlay::kEdgeRun:
      return walksToEnd(edgeRunRuns(rings, holes), target);
    case FillUnderlay::kNone:
      break;
  }
  return Runs{};
}

// Returns the runs unchanged unless there is a start near the pen that brings a real gain and an
// inside path from it to the first run.
Runs underlayLeadIn(Point startNear, Runs runs, const geometry::SegmentIndex& index, const internal::WalkRings* walk,
                    double L) {
  if (runs.empty() || runs.front().empty()) return runs;
  const double d = index.distance(startNear);
  // Written as a negation so that a distance that is not a number also leaves the runs alone.
  if (!(d <= kLeadInSearchMm)) return runs;
  std::optional<Point> start;
  if (index.contains(startNear)) {
    start = startNear;
  } else {
    // The outline point nearest startNear, found by stepping towards the
    // nearest edge point of the index's rings.
    Point nearest = startNear;
    double best = std::numeric_limits<double>::infinity();
    for (const geometry::RingEdge& e : index.edges()) {
      const Point ab = subtract(e.b, e.a);
      const double l2 = dot(ab, ab);
      // The clamp keeps the foot of the perpendicular on the edge. An edge of zero length would
      // divide by zero, so its first point is used.
      const double t = l2 > 0 ? std::clamp(dot(subtract(startNear, e.a), ab) / l2, 0.0, 1.0) : 0;
      const Point p = lerp(e.a, e.b, t);
      if (distance(p, startNear) < best) best = distance(p, startNear), nearest = p;
    }
    // Looks for a start off the border: 24 points, 15 degrees apart, on growing circles around the
    // nearest outline point. The smallest circle with a point inside wins, and on it the point
    // nearest to the pen.
    for (double r : {0.3, 0.5, 0.8, 1.2}) {
      double bestD = std::numeric_limits<double>::infinity();
      for (int k = 0; k < 24; ++k) {
        const double a = 2 * std::numbers::pi * k / 24;
        const Point q{nearest.x + r * jsCos(a), nearest.y + r * jsSin(a)};
        if (index.contains(q) && distance(q, startNear) < bestD) bestD = distance(q, startNear), start = q;
      }
      if (start) break;
    }
  }
  if (!start) return runs;
  const Point first = runs.front().front();
  // The lead-in must shorten the way from the pen by at least the gain. With a first stitch 5 mm
  // away, a start 1 mm away saves 4 mm.
  if (distance(*start, startNear) + kLeadInGainMm > distance(first, startNear)) return runs;
  auto travel = internal::insideTravel(*start, first, index, std::max(0.5, L), kInsideToleranceMm, walk);
  if (!travel) return runs;
  Polyline lead{*start};
  lead.insert(lead.end(), travel->begin(), travel->end());
  runs.front().insert(runs.front().begin(), lead.begin(), lead.end());
  return runs;
}

// Turns planned runs into their final form. The order of steps matters: thinning and spike removal
// come first, then the router's margin, then straightening and spreading, which work on runs the
// router has already accepted.
Runs finishUnderlay(const Runs& runs, const RingsRef& rings, const RingsRef& fineRings,
                    const FillParams& params, const std::vector<Rings>& corridors) {
  // Either set of rings can stand in for the other; with neither there is no shape to stay inside,
  // and the result is empty.
  const RingsRef outline = rings && !rings->empty() ? rings : fineRings;
  if (!outline || outline->empty()) return {};
  const RingsRef fine = fineRings && !fineRings->empty() ? fineRings : outline;
  const double L = stitchOf(params);
  const bool zigzagKind = isZigzagKind(params.underlay);
  auto index = segmentIndexFor(outline);
  const ChordInside inside = [&](Point a, Point b) { return segmentInside(a, b, *index); };
  // Spikes are removed only in branching shapes, where the rows and walks
  // of different branches meet.
  const bool spikes = zigzagKind && !runs.empty() &&
                      rasterSkeleton(outline, {.pxPerMm = kPlanningPxPerMm})->size() >= kSkeletonMinBranches;
  Runs thinned;
  for (const Polyline& run : runs) {
    if (run.size() < 2) continue;
    // Thinning comes before the spike search, which judges legs by their length and so has to see
    // the points that remain.
    thinned.push_back(thinUnderlayRun(run, inside, L));
    if (spikes) thinned.back() = removeUnderlaySpikes(thinned.back(), *index, L);
  }
  // Needle points and travel a margin away from the outline the user drew
  // (or the regions travel may use), so no underlay stitch shows at the
  // border or crosses a hole.
  const std::shared_ptr<const geometry::SafeTravelRouter> router = safeRouterFor(*fine, corridors);
  Runs kept = router->keep(thinned, L);
  if (zigzagKind) {
    for (Polyline& run : kept) run = internal::straightenUnderlayRun(run, *router, L);
  }
  // A run the spreader left alone is kept already (its points safe, its
  // stitches safe and at most L long), so only spread runs are kept again.
  const internal::SpreadRuns spread = internal::spreadStacked(kept, *router, L);
  Runs out;
  for (std::size_t i = 0; i < spread.runs.size(); ++i) {
    // The moved flags run parallel to the spread runs, so both lists are read with the same index.
    if (!spread.moved[i]) {
      out.push_back(spread.runs[i]);
      continue;
    }
    // A spread run can come back in several pieces, which take its place in the sewing order.
    for (Polyline& piece : router->keep({spread.runs[i]}, L)) out.push_back(std::move(piece));
  }
  std::erase_if(out, [](const Polyline& run) { return run.size() < 2; });
  return out;
}

}  // namespace tsr::fill
