/*
 * Moves the vertices of rings along their corner bisectors to grow or shrink them, and sorts rings
 * into outers and holes. Hole flags come from nesting parity and are passed on to the grouping and
 * offsetting functions, matched to the rings by index. offsetRings sends each ring through
 * miterOffsetRing, with the sign reversed for holes, then removes orphaned holes and clips shrunk
 * results to the input. A ring that cannot be offset sensibly yields no value and drops out of the
 * result.
 */
#include "geometry/miter_offset.h"

#include <algorithm>
#include <cmath>

#include "geometry/region.h"
#include "geometry/ring.h"

namespace tsr::geometry {
namespace {

// The ring at index skip is left out, so a ring is not tested against itself; passing rings.size()
// leaves none out.
bool insideOddCount(Point p, const std::vector<Polyline>& rings, std::size_t skip) {
  bool inside = false;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (i != skip && pointInRing(p, rings[i])) inside = !inside;
  }
  return inside;
}

// The normals point out of the ring once multiplied by orientation, so positive d grows it in
// either direction of travel.
Point movedVertex(Point prev, Point here, Point next, double orientation, double d) {
  const Point u = normalize(subtract(here, prev));
  const Point w = normalize(subtract(next, here));
  const Point nu = scale(Point{u.y, -u.x}, orientation);
  const Point nw = scale(Point{w.y, -w.x}, orientation);
  const Point sum = add(nu, nw);
  // The edges double back on themselves and their normals cancel, which leaves no bisector to
  // follow; the first edge's normal is used instead.
  if (length(sum) < 1e-9) return add(here, scale(nu, d));
  const Point bisector = normalize(sum);
  // Dividing by the cosine between bisector and normal keeps both edges at distance d: at a square
  // corner with d = 1 the reach is 1 / 0.7071 = 1.414. The floor avoids dividing by almost zero.
  double reach = d / std::max(dot(bisector, nu), 1e-6);
  const double limit = kMiterLimit * std::abs(d);
  reach = std::clamp(reach, -limit, limit);
  return add(here, scale(bisector, reach));
}

}  // namespace

Polyline cleanRing(const Polyline& points, double epsilon) {
  Polyline out;
  for (Point p : points) {
    // Distance is measured from the last point kept, so a chain of tiny steps still yields a new
    // point once it has moved far enough.
    if (out.empty() || distance(p, out.back()) > epsilon) out.push_back(p);
  }
  while (out.size() > 1 && distance(out.back(), out.front()) <= epsilon) out.pop_back();
  return out;
}

std::vector<bool> ringHoleFlags(const std::vector<Polyline>& rings) {
  std::vector<bool> flags(rings.size(), false);
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const std::size_t n = rings[r].size();
    if (n == 0) continue;
    const std::size_t samples = std::min<std::size_t>(5, n);
    std::size_t inside = 0;
    for (std::size_t k = 0; k < samples; ++k) {
      if (insideOddCount(rings[r][k * n / samples], rings, r)) ++inside;
    }
    // A strict majority is needed: three of five samples, but also three of four. An empty ring
    // keeps false.
    flags[r] = inside * 2 > samples;
  }
  return flags;
}

std::vector<std::vector<Polyline>> groupRingsIntoPolygons(const std::vector<Polyline>& rings,
                                                          const std::vector<bool>& holeFlags) {
  // Rings beyond the end of holeFlags count as outers.
  auto isHole = [&](std::size_t i) { return i < holeFlags.size() && holeFlags[i]; };
  std::vector<std::vector<Polyline>> polygons;
  std::vector<std::size_t> owners;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (isHole(i)) continue;
    polygons.push_back({rings[i]});
    owners.push_back(i);
  }
  // With nothing but holes there is no outer to attach to, so all rings are returned together as
  // one polygon.
  if (polygons.empty()) {
    if (rings.empty()) return {};
    return {rings};
  }
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (!isHole(i) || rings[i].empty()) continue;
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t k = 0; k < owners.size(); ++k) {
      const Polyline& outer = rings[owners[k]];
      if (!pointInRing(rings[i][0], outer)) continue;
      const double area = std::abs(ringArea(outer));
      // The smallest enclosing outer is the innermost: a hole in an island of area 4 that itself
      // lies within an outer of area 100 goes to the island.
      if (!best || area < bestArea) {
        best = k;
        bestArea = area;
      }
    }
    if (best) polygons[*best].push_back(rings[i]);
  }
  return polygons;
}

std::optional<Polyline> miterOffsetRing(const Polyline& input, double d) {
  const Polyline ring = cleanRing(input);
  const double area = ringArea(ring);
  // Written as a negated comparison so that a NaN area is rejected too.
  if (ring.size() < 3 || !(std::abs(area) >= kMinMiterRingArea)) return std::nullopt;
  if (d == 0) return ring;
  if (!std::isfinite(d)) return std::nullopt;
  if (d < 0) {
    Box box;
    for (Point p : ring) extendBox(box, p);
    // The later area checks would miss a full collapse: a 10 × 10 square inset by 6 turns over in
    // both directions and comes out as a 2 × 2 square with its sign unchanged.
    if (-2 * d >= std::min(box.maxX - box.minX, box.maxY - box.minY)) return std::nullopt;
  }
  const double orientation = area > 0 ? 1 : -1;
  const std::size_t n = ring.size();
  Polyline out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(movedVertex(ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n], orientation, d));
  }
  const double moved = ringArea(out);
  if (!(std::abs(moved) >= kMinMiterRingArea) || (moved > 0) != (area > 0)) return std::nullopt;
  // Shrinking must reduce the area and growing must increase it; an equal area is refused as well.
  if (d < 0 ? std::abs(moved) >= std::abs(area) : std::abs(moved) <= std::abs(area)) {
    return std::nullopt;
  }
  return out;
}

std::vector<Polyline> offsetRings(const std::vector<Polyline>& rings,
                                  const std::vector<bool>& holeFlags, double d) {
  auto isHole = [&](std::size_t i) { return i < holeFlags.size() && holeFlags[i]; };
  std::vector<Polyline> outers;
  std::vector<Polyline> holes;
  // Without a distance the flags do not matter: rings are cleaned and returned in input order,
  // less those left with fewer than three points.
  if (d == 0) {
    for (const Polyline& ring : rings) {
      Polyline cleaned = cleanRing(ring);
      if (cleaned.size() >= 3) outers.push_back(std::move(cleaned));
    }
    return outers;
  }
  bool lostOuter = false;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    std::optional<Polyline> moved = miterOffsetRing(rings[i], isHole(i) ? -d : d);
    if (moved) (isHole(i) ? holes : outers).push_back(std::move(*moved));
    else if (!isHole(i)) lostOuter = true;
  }
  // A hole whose outer has vanished would otherwise stand alone as an outline. Must run before
  // outers is moved from below.
  if (lostOuter) {
    std::erase_if(holes, [&](const Polyline& hole) {
      return !insideOddCount(hole[0], outers, outers.size());
    });
  }
  std::vector<Polyline> result = std::move(outers);
  result.insert(result.end(), holes.begin(), holes.end());
  // Grown holes and long mitres can reach beyond the input when shrinking. A grown result is meant
  // to exceed it and is not clipped. If the intersection gives no value, the unclipped rings are
  // returned.
  if (d < 0) {
    if (std::optional<std::vector<Polyline>> clipped = intersectRings(result, rings)) {
      return *clipped;
    }
  }
  return result;
}

}  // namespace tsr::geometry
