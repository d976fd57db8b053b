/*
 * Finds travel lines that stay inside a set of rings and a margin away from their edges, and joins
 * runs with them. The constructor sorts the ring edges into a grid, safePoint and safeSegment test
 * against it, and project moves a failing point to a nearby one that passes. connect tries short
 * detours first, then a visibility router, then a skeleton router, and checks what those two
 * return. keep and joinUnderlayToCover build on connect. safeRouterFor shares routers through a
 * cache, so tested points and lazily built routers are reused.
 */
#include "geometry/safe_travel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "common/js_number.h"
#include "common/js_round.h"
#include "common/cache_registry.h"
#include "geometry/graph.h"
#include "geometry/internal/travel_graph.h"
#include "geometry/travel_chain.h"
#include "geometry/miter_offset.h"
#include "geometry/path_key.h"
#include "geometry/polygon_ops.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"

namespace tsr::geometry {
namespace {

// Taken off the margin in the distance tests, so that a point lying exactly at the margin does not
// fail through rounding.
constexpr double kSafeSlackMm = 1e-8;
constexpr double kSamePointMm = 1e-6;
constexpr double kSnapLatticeMm = 1e-6;
constexpr std::size_t kRegionCacheEntries = 256;
constexpr std::size_t kRouterBaseBytes = 25600 * 8;
constexpr std::size_t kMaxMemoPoints = 1 << 20;

bool finitePoint(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Box segmentBox(Point a, Point b, double grow) {
  return {std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow,
          std::max(a.y, b.y) + grow};
}

bool overlaps(const Box& a, const Box& b) {
  // Boxes that just touch count as overlapping, so an edge exactly at the query's limit is still
  // found.
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

double segmentDistance(Point a, Point b, Point c, Point d) {
  if (segmentsIntersect(a, b, c, d)) return 0;
  // When two segments do not cross, their shortest distance involves an end of one of them, so
  // these four distances are enough.
  return std::min({pointSegmentDistance(a, c, d), pointSegmentDistance(b, c, d),
                   pointSegmentDistance(c, a, b), pointSegmentDistance(d, a, b)});
}

Result<Region> cachedSetRegion(const std::vector<Polyline>& rings) {
  static const NamedLruCache<Region> cache("geometry.travelSetRegion", kRegionCacheEntries,
                                           kLruDefaultMaxWeight);
  const std::string key = polylineKey(rings);
  if (std::optional<Region> hit = cache.get(key)) return *hit;
  Result<Region> region = evenOddRegion(rings);
  // Failures are not cached and are worked out again on the next call. The weight is 16 bytes per
  // point, two doubles.
  if (region) {
    std::size_t points = 0;
    for (const RegionPolygon& polygon : region.value()) {
      for (const Polyline& ring : polygon) points += ring.size();
    }
    cache.set(key, region.value(), points * 16);
  }
  return region;
}

// Rounds the points to a 1e-6 lattice, so 1.0000004 becomes 1, and removes the repeats this
// creates. One ring that collapses to fewer than three points or to zero area makes the whole call
// return nothing; it is not silently left out, since that could change what the even-odd set
// covers.
std::optional<std::vector<Polyline>> snappedSet(const std::vector<Polyline>& rings) {
  std::vector<Polyline> out;
  for (const Polyline& ring : rings) {
    Polyline snapped;
    for (Point p : ring) {
      const Point q{jsRound(p.x / kSnapLatticeMm) * kSnapLatticeMm,
                    jsRound(p.y / kSnapLatticeMm) * kSnapLatticeMm};
      if (snapped.empty() || !(snapped.back() == q)) snapped.push_back(q);
    }
    while (snapped.size() > 1 && snapped.back() == snapped.front()) snapped.pop_back();
    if (snapped.size() < 3 || ringArea(snapped) == 0) return std::nullopt;
    out.push_back(std::move(snapped));
  }
  return out;
}

// Each set becomes an even-odd region of its own before the union. If the rings of two overlapping
// squares were put in one set, their overlap would count as even and become a hole.
Result<SafeRegion> unionOf(const std::vector<std::vector<Polyline>>& sets, double roundoff) {
  std::vector<Region> regions;
  for (const std::vector<Polyline>& set : sets) {
    Result<Region> region = cachedSetRegion(set);
    if (region.isError()) return region.releaseError();
    regions.push_back(region.releaseValue());
  }
  Result<Region> merged = combineRegions(BooleanOp::kUnion, regions);
  if (merged.isError()) return merged.releaseError();
  return SafeRegion{regionRings(merged.value()), roundoff};
}

}  // namespace

// A single set is passed on as it is, with no boolean step that could fail. Several sets are
// merged; if that fails, the merge is tried once more on snapped rings, and the result then
// carries kSafeRoundoffMm to account for the moved points. When the retry fails too, the caller
// gets the first error, which belongs to the rings it passed in.
Result<SafeRegion> safeRegion(const std::vector<std::vector<Polyline>>& ringSets) {
  if (ringSets.empty()) return SafeRegion{};
  if (ringSets.size() == 1) return SafeRegion{ringSets.front(), 0};
  Result<SafeRegion> first = unionOf(ringSets, 0);
  if (first) return first;
  std::vector<std::vector<Polyline>> snapped;
  for (const std::vector<Polyline>& set : ringSets) {
    std::optional<std::vector<Polyline>> s = snappedSet(set);
    if (!s) return first.releaseError();
    snapped.push_back(std::move(*s));
  }
  Result<SafeRegion> second = unionOf(snapped, kSafeRoundoffMm);
  if (second) return second;
  return first.releaseError();
}

std::size_t SafeTravelRouter::PointHash::operator()(const std::pair<double, double>& p) const {
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, &p.first, sizeof a);
  std::memcpy(&b, &p.second, sizeof b);
  // The multiplication makes the order of the coordinates matter. With a plain XOR, (x, y) and (y,
  // x) would collide, and points with equal coordinates would all give 0.
  return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ULL));
}

SafeTravelRouter::SafeTravelRouter(const std::vector<std::vector<Polyline>>& ringSets) {
  Result<SafeRegion> region = safeRegion(ringSets);
  // If the region could not be built, m_rings stays empty and safePoint then refuses whatever it
  // is given.
  if (region) {
    for (const Polyline& ring : region.value().rings) {
      bool finite = ring.size() >= 3;
      for (Point p : ring) finite = finite && finitePoint(p);
      if (finite) m_rings.push_back(ring);
    }
    // This must come before reach is computed, because the tips below have to lie beyond the
    // widened margin.
    m_margin += region.value().roundoffMm;
  }
  m_index = internal::indexOf(m_rings);
  const double reach = m_margin + kSafeCandidateExtraMm;
  for (const Polyline& ring : m_rings) {
    // The edges longer than 1e-9, so that each has a direction.
    std::vector<std::pair<Point, Point>> sides;
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const Point a = ring[k], b = ring[(k + 1) % ring.size()];
      if (distance(a, b) > 1e-9) sides.push_back({a, b});
    }
    const std::size_t n = sides.size();
    auto normalOf = [&](std::size_t k) {
      return perpendicular(normalize(subtract(sides[k].second, sides[k].first)));
    };
    // Adds the two mitre points of a corner, one on either side. For unit normals e and f the
    // offset lies at reach from both edge lines: at a right angle the denominator is 1 and the
    // offset is reach × (e + f); on a straight run it is 2 and the offset is reach × e.
    auto tipsAt = [&](Point vertex, Point e, Point f, std::vector<Point>& out) {
      const double denominator = 1 + dot(e, f);
      // The edges fold back on each other here, so the mitre would shoot far away or divide by
      // zero.
      if (denominator < 1e-6) return;
      const Point offset = scale(add(e, f), reach / denominator);
      out.push_back(add(vertex, offset));
      out.push_back(subtract(vertex, offset));
    };
    for (std::size_t k = 0; k < n; ++k) {
      SafeEdge edge;
      edge.a = sides[k].first;
      edge.b = sides[k].second;
      edge.normal = normalOf(k);
      // Adding n before the subtraction's result is reduced keeps the unsigned index valid at k =
      // 0, where the previous side is the last one.
      tipsAt(edge.a, normalOf((k + n - 1) % n), edge.normal, edge.tips);
      tipsAt(edge.b, edge.normal, normalOf((k + 1) % n), edge.tips);
      // The box is stored without a margin; nearby grows its query box instead.
      edge.box = segmentBox(edge.a, edge.b, 0);
      m_edges.push_back(std::move(edge));
    }
  }
  std::size_t entries = 0;
  for (std::size_t k = 0; k < m_edges.size(); ++k) {
    const Box& box = m_edges[k].box;
    const long long i0 = cellOf(box.minX), i1 = cellOf(box.maxX);
    const long long j0 = cellOf(box.minY), j1 = cellOf(box.maxY);
    // An edge whose box spans many cells would fill the grid, so it goes to m_wide, which nearby
    // adds to its grid lookups.
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > kSafeWideCells) {
      m_wide.push_back(static_cast<int>(k));
      continue;
    }
    for (long long i = i0; i <= i1; ++i) {
      for (long long j = j0; j <= j1; ++j) {
        // nearby must build its keys with the same formula. Two cells sharing a key would only add
        // extra edges, which its box test removes.
        m_grid[i * 4000000007LL + j].push_back(static_cast<int>(k));
        ++entries;
      }
    }
  }
  m_dataBytes = kRouterBaseBytes + 256 * m_edges.size() + 64 * m_grid.size() + 8 * entries;
}

long long SafeTravelRouter::cellOf(double v) const {
  // floor keeps the cells on both sides of zero apart; a bare cast would send -0.5 and 0.5 to the
  // same cell.
  return static_cast<long long>(std::floor(v / kSafeCellMm));
}

// Returns the indexes of edges whose box meets the box around a–b grown by r, ascending and
// without repeats. Boxes can meet while the edges are farther away than r, so callers still
// measure the distance.
std::vector<int> SafeTravelRouter::nearby(Point a, Point b, double r) const {
  const Box query = segmentBox(a, b, r);
  std::vector<int> out;
  // Infinite or NaN bounds cannot be converted to cell numbers.
  if (!(std::isfinite(query.minX) && std::isfinite(query.minY) && std::isfinite(query.maxX) &&
        std::isfinite(query.maxY))) {
    return out;
  }
  const long long i0 = cellOf(query.minX), i1 = cellOf(query.maxX);
  const long long j0 = cellOf(query.minY), j1 = cellOf(query.maxY);
  // Multiplied as doubles, because the product could overflow an integer when the query is very
  // large.
  const double cells = static_cast<double>(i1 - i0 + 1) * static_cast<double>(j1 - j0 + 1);
  // Past this size, scanning the edges directly replaces the cell lookups and gives the same
  // indexes in the same order.
  if (cells > kSafeWideCells) {
    for (std::size_t k = 0; k < m_edges.size(); ++k) {
      if (overlaps(m_edges[k].box, query)) out.push_back(static_cast<int>(k));
    }
    return out;
  }
  for (long long i = i0; i <= i1; ++i) {
    for (long long j = j0; j <= j1; ++j) {
      auto found = m_grid.find(i * 4000000007LL + j);
      if (found == m_grid.end()) continue;
      out.insert(out.end(), found->second.begin(), found->second.end());
    }
  }
  out.insert(out.end(), m_wide.begin(), m_wide.end());
  // An edge is listed in several cells, so repeats have to go. The ascending order also settles
  // ties in project and local.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  std::erase_if(out, [&](int k) { return !overlaps(m_edges[k].box, query); });
  return out;
}

// A point passes when it is inside the rings and no edge is closer than the margin less the slack.
// Both answers are remembered, even though the method is const.
bool SafeTravelRouter::safePoint(Point p) const {
  if (!finitePoint(p) || m_rings.empty()) return false;
  const std::pair<double, double> key{p.x, p.y};
  if (auto found = m_points.find(key); found != m_points.end()) return found->second;
  bool safe = m_index->contains(p);
  if (safe) {
    for (int k : nearby(p, p, m_margin)) {
      if (pointSegmentDistance(p, m_edges[k].a, m_edges[k].b) < m_margin - kSafeSlackMm) {
        safe = false;
        break;
      }
    }
  }
  // The memo lives as long as the cached router; a fresh table beats an
  // unbounded one when a router serves millions of distinct points.
  if (m_points.size() >= kMaxMemoPoints) m_points.clear();
  m_points.emplace(key, safe);
  return safe;
}

// With both ends inside and no edge within the margin of the line, the line cannot cross the
// boundary, so its middle needs no containment test.
bool SafeTravelRouter::safeSegment(Point a, Point b) const {
  if (!safePoint(a) || !safePoint(b)) return false;
  for (int k : nearby(a, b, m_margin)) {
    if (segmentDistance(a, b, m_edges[k].a, m_edges[k].b) < m_margin - kSafeSlackMm) return false;
  }
  return true;
}

// Offers places to step to from q on the edge: reach away on both sides, plus the tips at the
// edge's corners. Some lie outside the rings, so callers must filter them with safePoint.
std::vector<Point> SafeTravelRouter::candidates(Point q, const SafeEdge& edge) const {
  const double reach = m_margin + kSafeCandidateExtraMm;
  std::vector<Point> out{add(q, scale(edge.normal, reach)), subtract(q, scale(edge.normal, reach))};
  out.insert(out.end(), edge.tips.begin(), edge.tips.end());
  return out;
}

// Returns a passing point unchanged, otherwise the nearest passing candidate within
// kSafeProjectMaxMm, or nothing.
std::optional<Point> SafeTravelRouter::project(Point p) const {
  if (!finitePoint(p)) return std::nullopt;
  if (safePoint(p)) return p;
  std::vector<std::pair<double, Point>> found;
  for (int k : nearby(p, p, kSafeProjectNearMm)) {
    const SafeEdge& edge = m_edges[k];
    // Passing p twice makes a segment of zero length, which gives the point of the edge closest to
    // p.
    const SegmentClosestPoints closest = closestPointsOfSegments(p, p, edge.a, edge.b);
    if (!(distance(p, closest.q) <= kSafeProjectNearMm)) continue;
    for (Point c : candidates(closest.q, edge)) {
      const double d = distance(p, c);
      if (d <= kSafeProjectMaxMm && safePoint(c)) found.push_back({d, c});
    }
  }
  if (found.empty()) return std::nullopt;
  // The stable sort lets the lower edge index win between equal distances, so the result is
  // repeatable.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  return found.front().second;
}

// Tries the straight line, then the shortest route with one bend, then a shortest path over all
// the candidates. The result starts at a and ends at b.
std::optional<Polyline> SafeTravelRouter::local(Point a, Point b) const {
  if (safeSegment(a, b)) return Polyline{a, b};
  // safeSegment does not say why it failed. With a bad end no detour can help, so the search stops
  // here.
  if (!safePoint(a) || !safePoint(b)) return std::nullopt;
  std::vector<Point> pool;
  for (int k : nearby(a, b, m_margin)) {
    const SafeEdge& edge = m_edges[k];
    const SegmentClosestPoints closest = closestPointsOfSegments(a, b, edge.a, edge.b);
    // Candidates come just from the edges that block the straight line by being closer than the
    // margin.
    if (!(distance(closest.p, closest.q) < m_margin)) continue;
    for (Point c : candidates(closest.q, edge)) {
      const bool seen = std::any_of(pool.begin(), pool.end(),
                                    [&](Point o) { return distance(o, c) <= kSamePointMm; });
      if (!seen && safePoint(c)) pool.push_back(c);
    }
  }
  std::optional<Point> best;
  double bestLength = 0;
  for (Point h : pool) {
    const double len = distance(a, h) + distance(h, b);
    // The cheap length comparison goes first, to spare the two segment tests for a bend that could
    // not win.
    if (best && !(len < bestLength)) continue;
    if (safeSegment(a, h) && safeSegment(h, b)) {
      best = h;
      bestLength = len;
    }
  }
  if (best) return Polyline{a, *best, b};
  // The graph search may test a segment for every pair of nodes, so its size is limited.
  if (pool.size() + 2 > kSafeLocalMaxNodes) return std::nullopt;
  // a is node 0 and b is node 1, which the source and target of the search below rely on.
  std::vector<Point> nodes{a, b};
  nodes.insert(nodes.end(), pool.begin(), pool.end());
  const int count = static_cast<int>(nodes.size());
  auto arcs = [&](int v, auto&& arc) {
    for (int w = 0; w < count; ++w) {
      if (w != v && safeSegment(nodes[v], nodes[w])) arc(w, distance(nodes[v], nodes[w]));
    }
  };
  const std::vector<int> path = shortestPaths(count, 0, arcs, {.target = 1}).nodePath(1);
  if (path.empty()) return std::nullopt;
  Polyline points;
  for (int v : path) points.push_back(nodes[v]);
  return points;
}

// Makes a path from another router obey the margin: its points are projected, then the legs
// between them go through local. One point or leg that fails, or a total above kMaxSafeTravelMm,
// rejects the whole path.
std::optional<Polyline> SafeTravelRouter::checkedRoute(const Polyline& path) const {
  if (path.empty()) return std::nullopt;
  Polyline projected;
  for (Point p : path) {
    std::optional<Point> q = project(p);
    if (!q) return std::nullopt;
    projected.push_back(*q);
  }
  Polyline out{projected.front()};
  double total = 0;
  for (std::size_t k = 1; k < projected.size(); ++k) {
    std::optional<Polyline> leg = local(projected[k - 1], projected[k]);
    if (!leg) return std::nullopt;
    total += routeLength(*leg);
    if (!(total <= kMaxSafeTravelMm)) return std::nullopt;
    // The first point of a leg is the last one already in out.
    out.insert(out.end(), leg->begin() + 1, leg->end());
  }
  return out;
}

std::optional<Polyline> SafeTravelRouter::connect(Point a, Point b) const {
  // Written as a negated comparison so that a NaN distance is refused as well.
  if (!(distance(a, b) <= kMaxSafeTravelMm) || !safePoint(a) || !safePoint(b)) return std::nullopt;
  if (std::optional<Polyline> direct = local(a, b)) {
    // A local route that is too long does not end the search; the wider routers may find a shorter
    // one.
    if (routeLength(*direct) <= kMaxSafeTravelMm) return direct;
  }
  // Built on first need and kept for later calls. The rings are drawn in by slightly more than the
  // margin, so that paths along them have room to pass the check.
  if (!m_visibility) {
    const std::vector<Polyline> shrunk =
        offsetRings(m_rings, ringHoleFlags(m_rings), -(m_margin + kSafeCandidateExtraMm));
    if (shrunk.empty()) {
      // Storing a router that finds nothing saves repeating the offset on later calls.
      m_visibility = [](Point, Point) -> std::optional<Polyline> { return std::nullopt; };
    } else {
      m_visibility = visibilityRouter(shrunk);
    }
  }
  if (std::optional<Polyline> path = (*m_visibility)(a, b)) {
    if (std::optional<Polyline> checked = checkedRoute(*path)) return checked;
  }
  if (!m_skeleton) m_skeleton = skeletonRouter(m_rings, 4);
  if (std::optional<Polyline> path = (*m_skeleton)(a, b)) {
    if (std::optional<Polyline> checked = checkedRoute(*path)) return checked;
  }
  return std::nullopt;
}

// Projects the runs' points and links them with connect. A point that cannot be projected is
// skipped and the link spans the gap; where no link exists, the piece ends and a new one starts.
// Pieces of a single point are dropped.
std::vector<Polyline> SafeTravelRouter::keep(const std::vector<Polyline>& runs, double step) const {
  if (!(step > 0) || !std::isfinite(step)) step = 4;
  std::vector<Polyline> pieces;
  for (const Polyline& run : runs) {
    Polyline piece;
    for (Point p : run) {
      const std::optional<Point> q = project(p);
      if (!q) continue;
      if (!piece.empty() && distance(piece.back(), *q) <= kSamePointMm) continue;
      if (piece.empty()) {
        piece.push_back(*q);
        continue;
      }
      const std::optional<Polyline> link = connect(piece.back(), *q);
      if (!link) {
        if (piece.size() >= 2) pieces.push_back(std::move(piece));
        piece = {*q};
        continue;
      }
      appendTravel(piece, *link, step + 1e-9);
    }
    if (piece.size() >= 2) pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Walks along the run to the first point that passes safePoint and returns the way there from the
// run's start. The result holds the vertices passed and that point, not the samples tried between
// them.
std::optional<Polyline> SafeTravelRouter::coverEntry(const Polyline& points) const {
  if (points.empty()) return std::nullopt;
  if (safePoint(points.front())) return Polyline{points.front()};
  Polyline out{points.front()};
  for (std::size_t k = 1; k < points.size(); ++k) {
    const Point a = points[k - 1], b = points[k];
    const double len = distance(a, b);
    if (!std::isfinite(len)) return std::nullopt;
    // A side of zero length gives no samples; its end equals the point already tested.
    const long long samples =
        std::min<long long>(static_cast<long long>(std::ceil(len / kCoverEntrySampleMm)), kMaxTravelParts);
    for (long long i = 1; i <= samples; ++i) {
      // The last sample is the vertex itself, so rounding in lerp cannot shift it.
      const Point s = i == samples ? b : lerp(a, b, static_cast<double>(i) / samples);
      if (safePoint(s)) {
        out.push_back(s);
        return out;
      }
    }
    out.push_back(b);
  }
  return std::nullopt;
}

std::shared_ptr<const SafeTravelRouter> safeRouterFor(
    const std::vector<Polyline>& rings, const std::vector<std::vector<Polyline>>& extraRingSets) {
  std::vector<std::vector<Polyline>> sets{rings};
  sets.insert(sets.end(), extraRingSets.begin(), extraRingSets.end());
  // The margins are part of the key, since they shape the router as much as the rings do.
  std::string key = formatNumber(kSafeMarginMm) + "|" + formatNumber(kSafeExtraMm) + "|";
  bool first = true;
  std::vector<std::vector<Polyline>> kept;
  for (const std::vector<Polyline>& set : sets) {
    // Empty sets are left out of both the key and the router's input, so calls that differ just in
    // those share one router.
    if (set.empty()) continue;
    const std::string text = polylineKey(set);
    if (!first) key += "||";
    // The length in front marks where each set's text ends, so different groupings of rings cannot
    // produce the same key.
    key += std::to_string(utf16Length(text)) + ":" + text;
    first = false;
    kept.push_back(set);
  }
  static const NamedLruCache<std::shared_ptr<const SafeTravelRouter>> cache("geometry.safeRouter",
                                                                            kLruDefaultMaxEntries,
                                                                            kLruDefaultMaxWeight);
  if (auto hit = cache.get(key)) return *hit;
  auto router = std::make_shared<const SafeTravelRouter>(kept);
  cache.set(key, router, router->dataBytes());
  return router;
}

// Links the underlay runs into as few pieces as connect allows and leads the last piece into the
// first cover run. Without a way in, the underlay pieces and the unchanged cover are returned one
// after the other.
std::vector<Polyline> joinUnderlayToCover(const std::vector<Polyline>& underlay,
                                          const std::vector<Polyline>& cover,
                                          const SafeTravelRouter& router, double step) {
  std::vector<const Polyline*> runs;
  for (const Polyline& run : underlay) {
    if (!run.empty()) runs.push_back(&run);
  }
  if (runs.empty()) return cover;
  if (!(step > 0) || !std::isfinite(step)) step = 4;
  std::vector<Polyline> out;
  Polyline piece = *runs.front();
  for (std::size_t k = 1; k < runs.size(); ++k) {
    const Polyline& next = *runs[k];
    if (std::optional<Polyline> link = router.connect(piece.back(), next.front())) {
      appendTravel(piece, *link, step);
      // The link already ends at the first point of next. Empty runs were filtered out above, so
      // that point exists.
      piece.insert(piece.end(), next.begin() + 1, next.end());
    } else {
      out.push_back(std::move(piece));
      piece = next;
    }
  }
  const std::optional<Polyline> entry =
      cover.empty() ? std::nullopt : router.coverEntry(cover.front());
  const std::optional<Polyline> route =
      entry ? router.connect(piece.back(), entry->back()) : std::nullopt;
  if (!entry || !route) {
    out.push_back(std::move(piece));
    out.insert(out.end(), cover.begin(), cover.end());
    return out;
  }
  appendTravel(piece, *route, step);
  // The travel arrives at the entry point, goes back along the cover run to its start, and then
  // the run is stitched in full. For a run p0, p1, p2 entered at s between p1 and p2, the points
  // after s are p1, p0, p1, p2. The + 1 here and below avoids repeating s and p0.
  piece.insert(piece.end(), entry->rbegin() + 1, entry->rend());
  piece.insert(piece.end(), cover.front().begin() + 1, cover.front().end());
  out.push_back(std::move(piece));
  out.insert(out.end(), cover.begin() + 1, cover.end());
  return out;
}

}  // namespace tsr::geometry
