/*
 * Grows and shrinks shapes by boolean operations on simple pieces: filled rings, discs and edge
 * rectangles. Growing unites the pieces with the shape, while shrinking subtracts the pieces laid
 * along its outline. Closing does the first and then the second, starting the second from the
 * grown outline. Erosion of a path is cached by distance and path key, and the search for covered
 * parts goes through that cache for each cover shape with a positive width.
 */
#include "geometry/offset.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "common/js_number.h"
#include "common/cache_registry.h"
#include "geometry/boolean.h"
#include "geometry/path_key.h"
#include "geometry/ring.h"

namespace tsr::geometry {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::size_t kErosionCacheEntries = 256;
constexpr std::size_t kErosionWeightPerPoint = 32;
// The test is a strict less-than, so a covered part of exactly this area still counts.
constexpr double kMinCoveredAreaMm2 = 1;

// Gives each ring a non-negative signed area. outsetRing relies on it for the outward side of an
// edge and for telling convex corners.
Polyline positive(Polyline ring) {
  if (ringArea(ring) < 0) std::reverse(ring.begin(), ring.end());
  return ring;
}

// A region of one polygon with the ring as its outer ring, closed.
Region pieceOf(const Polyline& ring) {
  // The ring must not be empty, since front() is read. The first point is repeated at the end to
  // close it.
  Polyline closed = positive(ring);
  closed.push_back(closed.front());
  return {{closed}};
}

// For (0, 0) to (10, 0) with d = 1 this is the rectangle from x 0 to 10 and y -1 to 1. It has no
// caps, so discs must cover the ends. Equal points give no direction, which is why callers test
// the distance first.
Polyline bandAround(Point a, Point b, double d) {
  const Point n = scale(normalize(perpendicular(subtract(b, a))), d);
  return {add(a, n), add(b, n), subtract(b, n), subtract(a, n)};
}

// Pieces with a coordinate that is not finite could never be merged nor
// kept (their area is not a number): they are not built at all.
bool allFinite(const Polyline& points) {
  return std::all_of(points.begin(), points.end(),
                     [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

Region unionOf(const std::vector<Region>& pieces, UnionBalance balance) {
  return balance == UnionBalance::kBatched ? batchedUnion(pieces) : robustUnion(pieces);
}

// from and to are offsets from the centre, not positions. The turn is brought into the half-open
// range from -180 to 180 degrees, so the arc takes the short way round.
void appendArc(Polyline& out, Point centre, Point from, Point to, double d) {
  const double start = jsAtan2(from.y, from.x);
  double delta = jsAtan2(to.y, to.x) - start;
  while (delta <= -kPi) delta += 2 * kPi;
  while (delta > kPi) delta -= 2 * kPi;
  // A turn of 40 degrees gives 3 steps and so two points, each step staying within 15 degrees.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (kArcStepDegrees * kPi / 180))));
  // The loop leaves out both arc ends because outsetRing adds them as the ends of the shifted
  // edges.
  for (int k = 1; k < steps; ++k) {
    const double angle = start + delta * k / steps;
    out.push_back({centre.x + d * jsCos(angle), centre.y + d * jsSin(angle)});
  }
}

// The static is built on the first call, and every later call shares the same cache.
LruCache<std::shared_ptr<const Region>>& erosionCache() {
  static const NamedLruCache<std::shared_ptr<const Region>> cache("geometry.erosion", kErosionCacheEntries,
                                                                  kLruDefaultMaxWeight);
  return cache.instance();
}

std::size_t pointCount(const Region& region) {
  std::size_t count = 0;
  for (const RegionPolygon& polygon : region) {
    for (const Polyline& ring : polygon) count += ring.size();
  }
  return count;
}

}  // namespace

Polyline outsetRing(const Polyline& input, double d) {
  const Polyline ring = positive(input);
  const std::size_t n = ring.size();
  Polyline out;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = ring[i];
    const Point b = ring[(i + 1) % n];
    const double len = distance(a, b);
    // A zero-length edge has no normal, and the next line would divide by zero.
    if (len == 0) continue;
    // In a ring of positive area this normal points outward: with d = 1 the bottom edge (0, 0) to
    // (10, 0) gets (0, -1).
    const Point normal = scale(Point{b.y - a.y, -(b.x - a.x)}, d / len);
    out.push_back(add(a, normal));
    out.push_back(add(b, normal));
    // The next edge that has a length, for the corner at b.
    std::size_t j = (i + 1) % n;
    while (j != i && distance(ring[j], ring[(j + 1) % n]) == 0) j = (j + 1) % n;
    const Point c = ring[(j + 1) % n];
    // A positive cross product is a left turn, a convex corner in a ring of positive area. Only
    // there do the shifted edges leave a gap for an arc to fill. At other corners they are simply
    // joined, which can make the outline cross itself.
    if (cross(subtract(b, a), subtract(c, b)) > 1e-9) {
      const double next = distance(b, c);
      const Point nextNormal = scale(Point{c.y - b.y, -(c.x - b.x)}, d / next);
      appendArc(out, b, normal, nextNormal, d);
    }
  }
  return out;
}

// The vertices lie on the circle, so the polygon sits slightly inside it: the middle of a side is
// about 0.991 r from the centre. The first point is not repeated; pieceOf closes the ring.
Polyline discPolygon(Point centre, double r) {
  Polyline disc;
  for (int k = 0; k < kDiscVertices; ++k) {
    const double angle = 2 * kPi * k / kDiscVertices;
    disc.push_back({centre.x + r * jsCos(angle), centre.y + r * jsSin(angle)});
  }
  return disc;
}

std::optional<Path> strokeRegion(const std::vector<Polyline>& rings,
                                 const std::vector<Polyline>& lines, double d,
                                 UnionBalance balance) {
  // An infinite distance would give pieces of infinite coordinates.
  if (!(d > 0) || !std::isfinite(d)) return std::nullopt;
  std::vector<Region> pieces;
  for (const Polyline& ring : rings) {
    if (ring.size() < 3 || !allFinite(ring)) continue;
    // The ring goes in beside its outset, so its own area is an operand even where the outset
    // crosses itself.
    pieces.push_back(pieceOf(ring));
    const Polyline outset = outsetRing(ring, d);
    // A ring whose points all coincide has an empty outset, which pieceOf could not close.
    if (outset.size() >= 3) pieces.push_back(pieceOf(outset));
  }
  for (const Polyline& line : lines) {
    if (line.empty() || !allFinite(line)) continue;
    // A disc on each point rounds the joints and the ends of the line. A line of a single point
    // becomes just that disc.
    for (Point p : line) pieces.push_back(pieceOf(discPolygon(p, d)));
    for (std::size_t i = 1; i < line.size(); ++i) {
      if (distance(line[i - 1], line[i]) > 1e-9) {
        pieces.push_back(pieceOf(bandAround(line[i - 1], line[i], d)));
      }
    }
  }
  if (pieces.empty()) return std::nullopt;
  return regionToPath(unionOf(pieces, balance));
}

std::vector<Region> boundaryBands(const std::vector<Polyline>& rings, double d) {
  std::vector<Region> bands;
  for (const Polyline& ring : rings) {
    // The modulo adds the edge from the last point to the first. A zero-length edge gets no
    // rectangle but still its disc, so no vertex is left uncovered.
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point a = ring[i];
      const Point b = ring[(i + 1) % ring.size()];
      if (distance(a, b) > 0) bands.push_back(pieceOf(bandAround(a, b, d)));
      bands.push_back(pieceOf(discPolygon(a, d)));
    }
  }
  return bands;
}

Result<Region> closeRegion(const Region& region, double d, UnionBalance balance) {
  // With nothing to grow, or no usable distance, the region comes back unchanged.
  if (!(d > 0) || !std::isfinite(d) || region.empty()) return region;
  const std::optional<Path> path = regionToPath(region);
  if (!path) return region;
  // Gaps narrower than 2d fill up here, as both sides grow by d. Shrinking removes only what lies
  // near the new outline, so the inside of a filled gap stays.
  const std::optional<Path> stroke = strokeRegion(pathPolylines(*path), {}, d, balance);
  if (!stroke) return region;
  const Region grown = TSR_TRY(pathRegion(*stroke));
  // The bands follow the outline of the grown shape, because the way back is measured from there.
  const std::vector<Region> bands = boundaryBands(pathPolylines(*stroke), d);
  if (bands.empty()) return grown;
  const Region cut = unionOf(bands, balance);
  Region shrunk = TSR_TRY(combineRegions(BooleanOp::kDifference, {grown, cut}));
  if (shrunk.empty()) return grown;
  return shrunk;
}

Region erodeRegion(const Region& region, double d, UnionBalance balance) {
  // Shrunk by an infinite distance nothing is left.
  if (!(d > 0) || !std::isfinite(d) || region.empty()) return {};
  const std::vector<Polyline> rings = regionRings(region);
  const std::vector<Region> bands = boundaryBands(rings, d);
  if (bands.empty()) return {};
  Result<Region> eroded =
      combineRegions(BooleanOp::kDifference, {region, unionOf(bands, balance)});
  // A failure and a region that vanishes both give an empty result, so a caller cannot tell them
  // apart.
  return eroded.isError() ? Region{} : eroded.releaseValue();
}

// The distance is part of the key, so one path can have several entries. The separator keeps its
// digits from running into the path key.
std::shared_ptr<const Region> erodePathCached(const PathRef& path, double d) {
  std::string key = formatNumber(d);
  key += '|';
  key += pathKey(path);
  // The caller shares ownership of the result, so it stays valid even after the cache lets the
  // entry go.
  if (auto hit = erosionCache().get(key)) return *hit;
  Result<Region> region = pathRegion(path);
  auto eroded = std::make_shared<const Region>(
      region.isError() ? Region{} : erodeRegion(region.value(), d));
  // The weight grows with the number of points, so large outlines use up the cache's limit sooner
  // than small ones.
  erosionCache().set(key, eroded, pointCount(*eroded) * kErosionWeightPerPoint);
  return eroded;
}

std::optional<CoveredPart> coveredPart(const PathRef& path, const std::vector<PathRef>& others,
                                       const std::vector<double>& widths) {
  if (others.empty()) return std::nullopt;
  Result<Region> region = pathRegion(path);
  if (region.isError() || region.value().empty()) return std::nullopt;
  std::optional<Region> cover;
  for (std::size_t i = 0; i < others.size(); ++i) {
    const double w = i < widths.size() ? widths[i] : 0;
    // Skips zero, negative and NaN widths, so such a shape adds no cover.
    if (!(w > 0)) continue;
    const std::shared_ptr<const Region> eroded = erodePathCached(others[i], w);
    // The first usable shape becomes the cover as it is, and later ones are united with it. If
    // none is usable, cover stays unset and the function ends without an answer.
    if (!cover) {
      cover = *eroded;
      continue;
    }
    Result<Region> merged = combineRegions(BooleanOp::kUnion, {*cover, *eroded});
    if (!merged.isError()) cover = merged.releaseValue();
  }
  if (!cover) return std::nullopt;
  Result<Region> thin = combineRegions(BooleanOp::kIntersect, {region.value(), *cover});
  // An empty overlap has no area and so ends here as well.
  if (thin.isError() || regionArea(thin.value()) < kMinCoveredAreaMm2) return std::nullopt;
  // The remainder is the path's region minus the covered part itself, so the two parts together
  // make up the whole region.
  Result<Region> rest = combineRegions(BooleanOp::kDifference, {region.value(), thin.value()});
  if (rest.isError()) return std::nullopt;
  return CoveredPart{regionToPath(thin.value()), regionToPath(rest.value())};
}

std::optional<CoveredPart> coveredPart(const PathRef& path, const std::vector<PathRef>& others,
                                       double width) {
  // One entry per shape, because a missing width would count as 0 and leave that shape out.
  return coveredPart(path, others, std::vector<double>(others.size(), width));
}

}  // namespace tsr::geometry
