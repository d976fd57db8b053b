/*
 * Builds outlines at a distance around shapes, and seam allowances that keep the ring structure of
 * a part. For a contour, paths are flattened into outer rings and open lines, grown as one region,
 * optionally closed to smooth notches, thinned, and turned into anchors with handles. An allowance
 * treats the rings one at a time, growing those at even nesting depth and eroding those at odd
 * depth, then checks that the results neither touch nor nest differently. Its preparation is
 * cached per path with the latest distances, and failures are kept like successes.
 */
#include "geometry/contour.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <utility>

#include "common/cache_registry.h"
#include "common/js_math.h"
#include "geometry/curve_fit.h"
#include "geometry/miter_offset.h"
#include "geometry/region.h"
#include "geometry/ring.h"

namespace tsr::geometry {

namespace {

constexpr double kResultMergeMm = 0.1;
constexpr double kResultSimplifyMm = 0.08;
constexpr double kContourHandleFactor = 0.5;
constexpr double kContourMaxTurnDeg = 35;
constexpr double kAllowanceFlattenMm = 0.025;
constexpr double kAllowanceMinAreaMm2 = 0.001;
constexpr double kAllowanceSmoothing = 4;
constexpr std::size_t kAllowanceDistancesKept = 8;
constexpr double kTouch = 1e-7;

Error limitError() { return Error{.message = "limit", .stage = "geometry"}; }

bool finiteRing(const Polyline& ring) {
  return std::all_of(ring.begin(), ring.end(),
                     [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

std::vector<Polyline> outerRings(const std::vector<Polyline>& rings) {
  const std::vector<bool> holes = ringHoleFlags(rings);
  std::vector<Polyline> outer;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (!holes[i]) outer.push_back(rings[i]);
  }
  return outer;
}

// Degrees between the directions a→p and p→b, 0 … 180.
double turnDegrees(Point a, Point p, Point b) {
  const Point u = subtract(p, a);
  const Point v = subtract(b, p);
  // The sign of the turn is dropped, so left and right count alike: straight on gives 0 and a
  // right angle 90. Two coinciding points would also give 0, so callers must rule them out first.
  return std::abs(jsAtan2(cross(u, v), dot(u, v))) * 180 / std::numbers::pi;
}

Anchor cornerAnchor(Point p) { return Anchor{.p = p}; }

// An edge with its bounding box, worked out once for the sweep. The index is that of its start
// vertex, from which neighbours are recognised.
struct Edge {
  Point a, b;
  std::size_t ring = 0;
  std::size_t index = 0;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// Neighbouring edges of one ring share a vertex by construction.
bool neighbours(const Edge& e, const Edge& f, const std::vector<Polyline>& rings) {
  if (e.ring != f.ring) return false;
  const std::size_t n = rings[e.ring].size();
  const std::size_t gap = e.index > f.index ? e.index - f.index : f.index - e.index;
  // The second case is the wrap: in a ring of 5, edges 4 and 0 have a gap of 4, and 4 + 1 = 5. In
  // a triangle all edges are neighbours.
  return gap == 1 || gap + 1 == n;
}

// Negative, zero or positive side of c against the line a→b, zero within
// the touch distance.
int sideOf(Point a, Point b, Point c) {
  const Point ab = subtract(b, a);
  const double along = length(ab);
  const double value = cross(ab, subtract(c, a));
  // The cross product is the distance from the line times the edge length, so scaling the
  // tolerance avoids a division. An edge of zero length gives 0 for any finite c.
  if (std::abs(value) <= kTouch * along) return 0;
  return value < 0 ? -1 : 1;
}

bool straddles(const Edge& e, const Edge& f) {
  const int s1 = sideOf(e.a, e.b, f.a);
  const int s2 = sideOf(e.a, e.b, f.b);
  // True when f reaches the infinite line through e, which alone does not mean that it reaches e
  // itself.
  return s1 == 0 || s2 == 0 || s1 != s2;
}

// Collinear edges pass both tests even when they lie apart, so the caller must first make sure
// that their boxes overlap.
bool edgesTouch(const Edge& e, const Edge& f) { return straddles(e, f) && straddles(f, e); }

std::vector<Edge> ringEdges(const std::vector<Polyline>& rings) {
  std::vector<Edge> edges;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const Polyline& ring = rings[r];
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point a = ring[i];
      const Point b = ring[(i + 1) % ring.size()];
      edges.push_back(Edge{a, b, r, i, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
    }
  }
  // The sweep relies on this order: once an edge ends left of the current one, no later edge can
  // reach it.
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) { return e.minX < f.minX; });
  return edges;
}

bool boxHolds(const Polyline& ring, Point p) {
  Box box;
  for (Point q : ring) extendBox(box, q);
  return p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY;
}

// One ring of at least three points and area, or none.
std::optional<Polyline> singleRing(const std::vector<Polyline>& rings) {
  // More than one ring means the shape split, and none that it vanished; either way it no longer
  // matches its source ring.
  if (rings.size() != 1 || rings[0].size() < 3 || std::abs(ringArea(rings[0])) < kAllowanceMinAreaMm2) {
    return std::nullopt;
  }
  return rings[0];
}

}  // namespace

ContourSource contourSource(const std::vector<Path>& paths) {
  ContourSource source;
  for (const Path& path : paths) {
    // Holes are judged within one path at a time, so a ring lying inside a ring of another path is
    // not taken for its hole here.
    std::vector<Polyline> closed;
    for (FlatPolyline& line : flattenPath(path, kContourSourceFlattenMm)) {
      if (line.closed) closed.push_back(std::move(line.points));
      else source.lines.push_back(std::move(line.points));
    }
    for (const Polyline& ring : outerRings(closed)) {
      source.rings.push_back(simplifyRing(ring, kContourSourceSimplifyMm));
    }
  }
  return source;
}

std::optional<std::vector<Polyline>> contourOffset(const ContourSource& source, double d, double smoothing,
                                                   UnionBalance balance, double minArea) {
  if (source.rings.empty() && source.lines.empty()) return std::nullopt;
  std::optional<Path> grown = strokeRegion(source.rings, source.lines, d, balance);
  if (!grown) return std::nullopt;
  // The closing radius is the smoothing's share of the distance: smoothing 5 of 10 at d = 3 gives
  // 1.5. Values outside 0 to 10 are clamped, and a non-finite one counts as 0.
  const double r = std::clamp(std::isfinite(smoothing) ? smoothing : 0, 0.0, kContourMaxSmoothing) /
                   kContourMaxSmoothing * d;
  if (r > 0.01) {
    // Smoothing is optional: if any of its steps fails, the plain grown shape stays in use.
    if (Result<Region> region = pathRegion(*grown); !region.isError()) {
      if (Result<Region> closed = closeRegion(region.value(), r, balance); !closed.isError()) {
        if (std::optional<Path> smoothed = regionToPath(closed.value())) grown = std::move(smoothed);
      }
    }
  }
  std::vector<Polyline> kept;
  // Growing and closing can enclose new holes, so outer rings are picked again here although the
  // source had none.
  for (const Polyline& ring : outerRings(pathPolylines(*grown, kContourSourceFlattenMm))) {
    Polyline thinned = simplifyRing(removeNearDuplicates(ring, kResultMergeMm), kResultSimplifyMm);
    // Size and area are judged after thinning, because simplifying may itself collapse a ring.
    if (thinned.size() >= 3 && std::abs(ringArea(thinned)) >= minArea) kept.push_back(std::move(thinned));
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

// Turns a ring into anchors whose two handles lie on one line, parallel to the chord between the
// neighbouring points, so the curve passes without a kink. Points that turn too sharply become
// corners without handles.
Subpath smoothCornerPath(const Polyline& ring, Closure closure, double handleFactor, double maxTurnDeg) {
  Subpath subpath{.closed = closure == Closure::kClosed};
  const std::size_t n = ring.size();
  // Written as a negation so that a NaN factor also gives plain corners.
  if (!(handleFactor > 0) || n < 3) {
    for (Point p : ring) subpath.anchors.push_back(cornerAnchor(p));
    return subpath;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Point p = ring[i];
    // The ends of an open line lack one neighbour; the wrapped indexes below would take the
    // opposite end instead.
    const bool end = closure == Closure::kOpen && (i == 0 || i + 1 == n);
    if (end) {
      subpath.anchors.push_back(cornerAnchor(p));
      continue;
    }
    const Point a = ring[(i + n - 1) % n];
    const Point b = ring[(i + 1) % n];
    const double before = distance(a, p);
    const double after = distance(p, b);
    const double chord = distance(a, b);
    // The length tests come first because a zero length leaves the turn, or the chord direction
    // used below, undefined.
    if (before < 1e-9 || after < 1e-9 || chord < 1e-9 || turnDegrees(a, p, b) > maxTurnDeg) {
      subpath.anchors.push_back(cornerAnchor(p));
      continue;
    }
    const Point u = scale(subtract(b, a), 1 / chord);
    // A handle takes at most a third of its own edge, so the two handles on an edge cannot
    // overlap. With edges of 6 and 3, a chord of 8.8 and factor 0.5, the 4.4 is cut to 2 on the
    // way in and 1 on the way out.
    subpath.anchors.push_back(Anchor{.p = p,
                                     .hIn = subtract(p, scale(u, std::min(handleFactor * chord, before / 3))),
                                     .hOut = add(p, scale(u, std::min(handleFactor * chord, after / 3))),
                                     .smooth = true});
  }
  return subpath;
}

std::optional<Path> contourPath(const ContourSource& source, double d, double smoothing, UnionBalance balance) {
  std::optional<std::vector<Polyline>> rings = contourOffset(source, d, smoothing, balance);
  if (!rings) return std::nullopt;
  Path path;
  for (const Polyline& ring : *rings) {
    path.subpaths.push_back(smoothCornerPath(ring, Closure::kClosed, kContourHandleFactor, kContourMaxTurnDeg));
  }
  return path;
}

// Sweeps over the edges from left to right and compares each with the active ones, those whose x
// range still reaches it.
Result<bool> ringsSelfIntersect(const std::vector<Polyline>& rings) {
  const std::vector<Edge> edges = ringEdges(rings);
  std::deque<std::size_t> active;
  std::size_t tests = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    std::erase_if(active, [&](std::size_t k) { return edges[k].maxX < e.minX - kTouch; });
    for (std::size_t k : active) {
      // Counts pairs before the cheap rejections below, so the limit bounds the whole loop. A
      // touch found earlier still answers true.
      if (++tests > kMaxRingPairTests) return limitError();
      const Edge& f = edges[k];
      if (f.minY > e.maxY + kTouch || e.minY > f.maxY + kTouch || neighbours(e, f, rings)) continue;
      if (edgesTouch(e, f)) return true;
    }
    active.push_back(i);
  }
  return false;
}

Result<std::vector<int>> ringNestingDepth(const std::vector<Polyline>& rings) {
  // Computed in double, where the product cannot wrap. The work is n × (n − 1) pairs, so 1,414
  // rings pass with 1,997,982 and 1,415 fail with 2,000,810.
  const double pairs = static_cast<double>(rings.size()) * static_cast<double>(rings.size());
  if (pairs - static_cast<double>(rings.size()) > static_cast<double>(kMaxRingPairTests)) return limitError();
  std::vector<int> depths(rings.size(), 0);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (rings[i].empty()) continue;
    for (std::size_t j = 0; j < rings.size(); ++j) {
      // One point decides for the whole ring, which holds as long as the rings do not cross. The
      // box test spares the costlier one for rings far away.
      if (j != i && boxHolds(rings[j], rings[i][0]) && pointInRing(rings[i][0], rings[j])) ++depths[i];
    }
  }
  return depths;
}

namespace {

// What is worked out once per path. When error is set the other fields may be partly filled and
// must not be used; otherwise rings, depths and sources share their indexes.
struct AllowancePreparation {
  std::optional<std::string> error;
  std::vector<Polyline> rings;
  std::vector<int> depths;
  std::vector<ContourSource> sources;  // one per ring, from its own subpath
  std::vector<std::pair<double, AllowanceResult>> results;  // oldest first
};

std::size_t preparationWeight(const AllowancePreparation& prep) {
  std::size_t weight = sizeof(prep) + cacheWeight(prep.rings);
  for (const ContourSource& source : prep.sources) weight += cacheWeight(source.rings) + cacheWeight(source.lines);
  for (const auto& [d, result] : prep.results) weight += sizeof(d) + cacheWeight(result.rings);
  return weight;
}

AllowanceResult failed(const char* error) { return AllowanceResult{.rings = {}, .error = error}; }

bool validPath(const Path& path) {
  if (path.subpaths.empty()) return false;
  return std::all_of(path.subpaths.begin(), path.subpaths.end(),
                     [](const Subpath& s) { return s.closed && s.anchors.size() >= 3; });
}

// Removes consecutive repeats, measured from the last point kept. A repeat would put a zero-length
// edge between two edges that meet there; two places apart, they would not count as neighbours and
// would be reported as touching.
Polyline withoutRepeats(const Polyline& points) {
  Polyline out;
  for (Point p : points) {
    if (out.empty() || distance(out.back(), p) > kTouch) out.push_back(p);
  }
  return out;
}

void prepare(const Path& path, AllowancePreparation& prep) {
  // Every subpath flattened first: too many points is "limit" whatever
  // else is wrong with the rings.
  std::vector<Polyline> rings;
  std::size_t total = 0;
  for (const Subpath& subpath : path.subpaths) {
    std::vector<FlatPolyline> flat = flattenPath(Path{.subpaths = {subpath}}, kAllowanceFlattenMm);
    rings.push_back(flat.empty() ? Polyline{} : withoutRepeats(flat[0].points));
    total += rings.back().size();
    if (total > kAllowanceMaxSourcePoints) return void(prep.error = "limit");
  }
  for (std::size_t i = 0; i < rings.size(); ++i) {
    const Polyline& ring = rings[i];
    if (ring.size() < 3 || !finiteRing(ring) || std::abs(ringArea(ring)) < kAllowanceMinAreaMm2) {
      return void(prep.error = "invalid");
    }
    // Built from the subpath alone, so that a hole is not dropped for lying inside another ring
    // and the indexes stay aligned.
    prep.sources.push_back(contourSource({Path{.subpaths = {path.subpaths[i]}}}));
  }
  prep.rings = std::move(rings);
  Result<bool> crossing = ringsSelfIntersect(prep.rings);
  // A failed sweep is carried over into depths, so the single check below covers both, and
  // crossing is read only once it is known to hold a value.
  Result<std::vector<int>> depths = crossing.isError() ? Result<std::vector<int>>(crossing.error())
                                                       : ringNestingDepth(prep.rings);
  if (depths.isError()) return void(prep.error = "limit");
  if (crossing.value()) return void(prep.error = "invalid");
  prep.depths = depths.releaseValue();
}

// Shrinks the area a hole encloses. A hole of 8 mm eroded by 5 vanishes, and one with a narrow
// waist may split; both give none.
std::optional<Polyline> erodedHole(const Polyline& ring, double d) {
  Result<Region> region = pathRegion(ringsPath({ring}), kAllowanceFlattenMm);
  if (region.isError()) return std::nullopt;
  std::optional<Path> eroded = regionToPath(erodeRegion(region.value(), d, UnionBalance::kBatched));
  if (!eroded) return std::nullopt;
  return singleRing(pathPolylines(*eroded, kAllowanceFlattenMm));
}

AllowanceResult grownRings(const AllowancePreparation& prep, double d) {
  AllowanceResult result;
  std::size_t total = 0;
  for (std::size_t i = 0; i < prep.rings.size(); ++i) {
    std::optional<Polyline> ring;
    // Even depth is material and odd depth a hole: 0 the part, 1 a hole in it, 2 an island in that
    // hole.
    if (prep.depths[i] % 2 == 0) {
      std::optional<std::vector<Polyline>> grown =
          contourOffset(prep.sources[i], d, kAllowanceSmoothing, UnionBalance::kBatched, kAllowanceMinAreaMm2);
      if (grown) ring = singleRing(*grown);
    } else {
      ring = erodedHole(prep.rings[i], d);
    }
    if (!ring) return failed("invalid");
    total += ring->size();
    if (total > kAllowanceMaxResultPoints) return failed("limit");
    result.rings.push_back(std::move(*ring));
  }
  // Rings were grown without regard to each other, so overlaps show up only now. Equal depths then
  // rule out a ring that ended up inside or outside another without touching it.
  Result<bool> crossing = ringsSelfIntersect(result.rings);
  if (crossing.isError()) return failed("limit");
  if (crossing.value()) return failed("invalid");
  Result<std::vector<int>> depths = ringNestingDepth(result.rings);
  if (depths.isError()) return failed("limit");
  if (depths.value() != prep.depths) return failed("invalid");
  return result;
}

}  // namespace

AllowanceResult allowanceOutline(const PathRef& path, double d) {
  if (!path || !validPath(*path) || !std::isfinite(d) || d < 0 || d > kAllowanceMaxDistanceMm) {
    return failed("invalid");
  }
  static const NamedIdentityCache<Path, AllowancePreparation> cache("geometry.allowance", &preparationWeight);
  AllowancePreparation* prep = cache.find(path);
  if (!prep) {
    // The entry is filled in place and kept even when preparing fails, so a refused path is not
    // flattened again.
    prep = &cache.emplace(path);
    prepare(*path, *prep);
  }
  if (prep->error) return failed(prep->error->c_str());
  // Comes after the error check, so distance 0 still refuses an invalid path.
  if (d == 0) return AllowanceResult{.rings = prep->rings, .error = std::nullopt};
  for (const auto& [distanceMm, result] : prep->results) {
    // Distances must match exactly; 2 and 2.0001 are separate entries.
    if (distanceMm == d) return result;
  }
  AllowanceResult result = grownRings(*prep, d);
  // Drops the entry computed first. A hit does not move an entry back, so this is the order of
  // insertion, not of use.
  if (prep->results.size() >= kAllowanceDistancesKept) prep->results.erase(prep->results.begin());
  prep->results.emplace_back(d, result);
  return result;
}

}  // namespace tsr::geometry
