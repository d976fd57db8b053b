/*
 * Orders fill islands so that travel between their stitch runs costs little, and splits a compound
 * path into outer rings with their holes. planFillIslands searches one order from the current run
 * ends and one from how near the outlines come, and compares both by the walk cost of the actual
 * runs. Where a replan callback and the size limits allow, it then re-plans the islands along the
 * candidate orders and takes a result that costs less. splitIntoIslands sorts flattened rings by
 * nesting depth and returns the path whole when it cannot separate them within its budgets.
 */
#include "geometry/fill_islands.h"

#include <algorithm>
#include <cmath>

#include "geometry/box_tree.h"
#include "geometry/closest_points.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"

namespace tsr::geometry {
namespace {

// Judges by the first run alone; lastStitch can still be none if the last run is empty.
bool hasRuns(const FillIsland& island) {
  return !island.runs.empty() && !island.runs.front().empty();
}

std::optional<Point> firstStitch(const FillIsland& island) {
  if (island.runs.empty() || island.runs.front().empty()) return std::nullopt;
  return island.runs.front().front();
}

std::optional<Point> lastStitch(const FillIsland& island) {
  if (island.runs.empty() || island.runs.back().empty()) return std::nullopt;
  return island.runs.back().back();
}

// A missing end makes the step free. The limit itself is no trim: with trimMm 3, a distance of 3
// costs {0, 3} and 3.5 costs {1, 3.5}.
Cost gapCost(std::optional<Point> from, std::optional<Point> to, double trimMm) {
  const double d = from && to ? distance(*from, *to) : 0;
  return {d > trimMm ? 1 : 0, d};
}

std::vector<FillIsland> withRuns(const std::vector<FillIsland>& islands) {
  std::vector<FillIsland> kept;
  for (const FillIsland& island : islands) {
    if (hasRuns(island)) kept.push_back(island);
  }
  return kept;
}

std::vector<FillIsland> permuted(const std::vector<FillIsland>& islands,
                                 const std::vector<int>& order) {
  std::vector<FillIsland> out;
  out.reserve(order.size());
  for (int i : order) out.push_back(islands[i]);
  return out;
}

std::vector<int> orderByEnds(const std::vector<FillIsland>& islands,
                             const IslandOrderOptions& options) {
  // kOrderEnds stands for the outside of the walk: as from it means the start point, as to the end
  // point. When that option is unset the step costs nothing, which leaves the first or last island
  // open.
  const OrderCost cost = [&](int from, int to) {
    const std::optional<Point> a = from == kOrderEnds ? options.startNear : lastStitch(islands[from]);
    const std::optional<Point> b = to == kOrderEnds ? options.endNear : firstStitch(islands[to]);
    return gapCost(a, b, options.trimMm);
  };
  return searchRunOrder(static_cast<int>(islands.size()), cost, options.lockFirst);
}

// Orders by how close the outlines come, which the current run ends may not
// show: a fill re-planned to start near its neighbour travels only that gap.
std::vector<int> orderByOutlines(const std::vector<FillIsland>& islands,
                                 const IslandOrderOptions& options) {
  const OrderCost cost = [&](int from, int to) -> Cost {
    if (from == kOrderEnds && to == kOrderEnds) return gapCost(options.startNear, options.endNear, options.trimMm);
    if (from == kOrderEnds) {
      std::optional<Point> entry;
      if (options.startNear) entry = nearestPathPoint(islands[to].path, *options.startNear);
      if (!entry) entry = firstStitch(islands[to]);
      return gapCost(options.startNear, entry, options.trimMm);
    }
    if (to == kOrderEnds) return gapCost(lastStitch(islands[from]), options.endNear, options.trimMm);
    if (auto gap = pathsClosestPoints(islands[from].path, islands[to].path)) {
      return {gap->distance > options.trimMm ? 1 : 0, gap->distance};
    }
    return gapCost(lastStitch(islands[from]), firstStitch(islands[to]), options.trimMm);
  };
  return searchRunOrder(static_cast<int>(islands.size()), cost, options.lockFirst);
}

std::size_t runPointCount(const std::vector<FillIsland>& islands) {
  std::size_t count = 0;
  for (const FillIsland& island : islands) {
    for (const Polyline& run : island.runs) count += run.size();
  }
  return count;
}

// Each island re-planned to start at the previous island's last stitch and
// to end near the next island's outline; none when an island loses its runs.
std::optional<std::vector<FillIsland>> replanOrder(const std::vector<FillIsland>& ordered,
                                                   const IslandOrderOptions& options,
                                                   const ReplanIsland& replan) {
  std::vector<FillIsland> out;
  out.reserve(ordered.size());
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    IslandOrderOptions local = options;
    if (i == 0) {
      // With a locked first island the start point is withheld from its re-planning.
      local.startNear = options.lockFirst == LockFirst::kYes ? std::nullopt : options.startNear;
    } else {
      // Taken from the island just re-planned, not from its old runs, so the islands must be
      // handled in order.
      local.startNear = lastStitch(out.back());
    }
    if (i + 1 < ordered.size()) {
      const auto gap = pathsClosestPoints(ordered[i].path, ordered[i + 1].path);
      local.endNear = gap ? std::optional<Point>(gap->b) : std::nullopt;
    } else {
      local.endNear = options.endNear;
    }
    FillIsland island = replan(ordered[i], local);
    // One island losing its runs drops the whole order, since a walk that leaves out stitching
    // could look cheaper.
    if (hasRuns(ordered[i]) && !hasRuns(island)) return std::nullopt;
    out.push_back(std::move(island));
  }
  return out;
}

}  // namespace

// Counts the jumps between runs, inside an island as well as between islands, but not the stitches
// within a run. Empty runs leave the position as it was; without a start point the first run is
// reached for free.
Cost islandsWalkCost(const std::vector<FillIsland>& islands, const IslandOrderOptions& options) {
  Cost total;
  std::optional<Point> at = options.startNear;
  for (const FillIsland& island : islands) {
    for (const Polyline& run : island.runs) {
      if (run.empty()) continue;
      if (at) total = total + gapCost(at, run.front(), options.trimMm);
      at = run.back();
    }
  }
  if (at && options.endNear) total = total + gapCost(at, options.endNear, options.trimMm);
  return total;
}

std::vector<FillIsland> orderIslandsByEnds(const std::vector<FillIsland>& islands,
                                           const IslandOrderOptions& options) {
  const std::vector<FillIsland> kept = withRuns(islands);
  return permuted(kept, orderByEnds(kept, options));
}

std::vector<FillIsland> planFillIslands(const std::vector<FillIsland>& islands,
                                        const IslandOrderOptions& options,
                                        const ReplanIsland& replan) {
  const std::vector<FillIsland> kept = withRuns(islands);
  const std::vector<int> byEnds = orderByEnds(kept, options);
  std::vector<FillIsland> best = permuted(kept, byEnds);
  if (best.size() < 2) return best;
  Cost bestCost = islandsWalkCost(best, options);
  const std::vector<int> byOutlines = orderByOutlines(kept, options);
  std::vector<FillIsland> second = permuted(kept, byOutlines);
  const Cost secondCost = islandsWalkCost(second, options);
  std::vector<int> current = byEnds;
  if (costLess(secondCost, bestCost)) {
    best = second;
    bestCost = secondCost;
    current = byOutlines;
  }
  // Re-planning calls replan for the islands of up to two orders, so it is skipped for large
  // inputs.
  if (kept.size() > kMaxReplanIslands || runPointCount(kept) > kMaxReplanPoints || !replan) {
    return best;
  }
  std::vector<std::vector<int>> candidates{current};
  // The outline order gets its turn even if it lost above: it was costed with the old run ends,
  // and re-planning can move those towards the neighbours.
  if (byOutlines != current) candidates.push_back(byOutlines);
  for (const std::vector<int>& order : candidates) {
    auto replanned = replanOrder(permuted(kept, order), options, replan);
    if (!replanned) continue;
    const Cost cost = islandsWalkCost(*replanned, options);
    if (costLess(cost, bestCost)) {
      best = std::move(*replanned);
      bestCost = cost;
    }
  }
  return withRuns(best);
}

namespace {

struct IslandRing {
  Polyline points;
  Box box;
  double area = 0;  // |ringArea|
  bool valid = false;
};

Box ringBox(const Polyline& ring) {
  Box box;
  for (Point p : ring) extendBox(box, p);
  return box;
}

// Whether any two rings with overlapping boxes cross or touch, or the test
// needs more than kMaxIslandEdgePairs edge pairs (then they might).
bool ringsMayMeet(const std::vector<const IslandRing*>& rings) {
  // Shared by the pairs of rings, so the limit holds for the whole call. Nested rings that do not
  // touch pass, since edges are compared and not areas.
  long long tested = 0;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    for (std::size_t j = i + 1; j < rings.size(); ++j) {
      if (!boxesOverlap(rings[i]->box, rings[j]->box)) continue;
      const Polyline& a = rings[i]->points;
      const Polyline& b = rings[j]->points;
      for (std::size_t p = 0; p < a.size(); ++p) {
        const Point a0 = a[p], a1 = a[(p + 1) % a.size()];
        for (std::size_t q = 0; q < b.size(); ++q) {
          if (++tested > kMaxIslandEdgePairs) return true;
          if (segmentsIntersect(a0, a1, b[q], b[(q + 1) % b.size()])) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

std::vector<Path> splitIntoIslands(const Path& path) {
  const std::size_t count = path.subpaths.size();
  if (count < 2) return {path};
  for (const Subpath& subpath : path.subpaths) {
    if (!subpath.closed) return {path};
  }
  // Sized up front and not resized after, since valid holds pointers into it.
  std::vector<IslandRing> rings(count);
  std::vector<const IslandRing*> valid;
  for (std::size_t i = 0; i < count; ++i) {
    IslandRing& ring = rings[i];
    ring.points = dedupePolyline(subpathPolyline(path.subpaths[i], kIslandFlattenTolerance),
                                 Closure::kClosed);
    // A ring of fewer than 3 points encloses nothing: it takes no part in the nesting and later
    // joins the first outer ring.
    ring.valid = ring.points.size() >= 3;
    ring.box = ringBox(ring.points);
    ring.area = std::fabs(ringArea(ring.points));
    if (ring.valid) valid.push_back(&ring);
  }
  // Containment tests walk the other ring's edges; past the budget the
  // path stays whole rather than stalling on a huge compound shape.
  long long budget = kMaxIslandContainmentEdges;
  auto contains = [&](const IslandRing& ring, Point p) {
    const Box& b = ring.box;
    if (!(p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY)) return false;
    // Charged only after the box test has passed; the budget may fall below zero here, and the
    // loops check it once per ring.
    budget -= static_cast<long long>(ring.points.size());
    return pointInRing(p, ring.points);
  };
  std::vector<std::size_t> outers;
  for (std::size_t i = 0; i < count; ++i) {
    if (!rings[i].valid) continue;
    // One point speaks for the whole ring because rings that meet are turned away by ringsMayMeet
    // below. For a ring with a hole and a dot in the hole the depths are 0, 1 and 2, so the outer
    // ring and the dot start islands.
    int depth = 0;
    for (const IslandRing* other : valid) {
      if (other != &rings[i] && contains(*other, rings[i].points.front())) ++depth;
    }
    if (budget < 0) return {path};
    if (depth % 2 == 0) outers.push_back(i);
  }
  if (outers.size() < 2 || ringsMayMeet(valid)) return {path};
  std::vector<std::vector<std::size_t>> members(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (std::find(outers.begin(), outers.end(), i) != outers.end()) continue;
    std::size_t owner = outers.front();
    if (rings[i].valid) {
      // The smallest outer ring around the hole owns it. A hole in a dot that itself sits in
      // another ring's hole lies inside both outer rings, and the dot has the smaller area.
      double smallest = INFINITY;
      for (std::size_t o : outers) {
        const double area = rings[o].area;
        if (area < smallest && contains(rings[o], rings[i].points.front())) {
          smallest = area;
          owner = o;
        }
      }
    }
    if (budget < 0) return {path};
    members[owner].push_back(i);
  }
  std::vector<Path> islands;
  for (std::size_t o : outers) {
    Path& island = islands.emplace_back();
    // The source subpaths are copied, not their flattened rings, so the curves survive, with the
    // outer ring first.
    island.subpaths.push_back(path.subpaths[o]);
    for (std::size_t hole : members[o]) island.subpaths.push_back(path.subpaths[hole]);
  }
  return islands;
}

}  // namespace tsr::geometry
