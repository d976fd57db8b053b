/*
 * Bridges the gaps between consecutive runs with stitches that stay inside the shape. For each gap
 * a straight travel is tried first; if that fails, both ends are projected onto prepared rings and
 * the path follows one ring between them. The rings and their running lengths are built beforehand
 * and only read during the search. A leg that leaves the shape, a detour over the limit or ends
 * nearest to different rings give no travel, and the next run then stays separate.
 */
#include "fill/internal/inside_join.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tsr::fill::internal {

using geometry::Point;
using geometry::Polyline;

void appendSubdivided(Polyline& run, Point from, Point to, double L) {
  const double d = distance(from, to);
  if (!(d > L) || !std::isfinite(d)) return;
  // Rounding up keeps the spacing at or below L: d = 10 and L = 4 give 3 steps and two points
  // about 3.33 apart, both ends left out.
  const long long steps = static_cast<long long>(std::ceil(d / L));
  for (long long i = 1; i < steps; ++i) run.push_back(lerp(from, to, static_cast<double>(i) / steps));
}

WalkRings walkRingsOf(Rings rings) {
  WalkRings walk;
  std::size_t points = 0;
  for (const Polyline& ring : rings) points += ring.size();
  // The walk returned here has no rings, which insideTravel treats like a null walk.
  if (points > kMaxWalkRingPoints) return walk;
  walk.rings = std::move(rings);
  for (const Polyline& ring : walk.rings) {
    // Holds one entry more than the ring has points: entry i is the length up to vertex i, the
    // last is the perimeter with the closing edge.
    std::vector<double> cum{0};
    for (std::size_t i = 0; i < ring.size(); ++i) cum.push_back(cum.back() + distance(ring[i], ring[(i + 1) % ring.size()]));
    walk.cumulative.push_back(std::move(cum));
  }
  return walk;
}

namespace {

struct Projection {
  std::size_t ring = 0;
  std::size_t edge = 0;
  double arc = 0;
  Point p;
  double d = std::numeric_limits<double>::infinity();
};

Projection nearestOnRings(Point q, const WalkRings& walk) {
  Projection best;
  for (std::size_t r = 0; r < walk.rings.size(); ++r) {
    const Polyline& ring = walk.rings[r];
    for (std::size_t e = 0; e < ring.size(); ++e) {
      const Point c = ring[e], d = ring[(e + 1) % ring.size()];
      const Point cd = subtract(d, c);
      const double l2 = dot(cd, cd);
      const double t = l2 > 0 ? std::clamp(dot(subtract(q, c), cd) / l2, 0.0, 1.0) : 0;
      const Point p = lerp(c, d, t);
      const double dist = distance(p, q);
      if (dist < best.d) best = {r, e, walk.cumulative[r][e] + t * std::sqrt(l2), p, dist};
    }
  }
  return best;
}

// The ring's vertices between two projections, the shorter way round.
Polyline ringBetween(const Polyline& ring, const std::vector<double>& cum, const Projection& a,
                     const Projection& b, double& length) {
  const double total = cum.back();
  double forward = b.arc - a.arc;
  // Wraps past vertex 0: with a perimeter of 40, from 35 to 5 gives -30, then 10 forward against
  // 30 back.
  if (forward < 0) forward += total;
  const bool ahead = forward <= total - forward;
  length = ahead ? forward : total - forward;
  Polyline out;
  const std::size_t n = ring.size();
  if (ahead) {
    std::size_t k = (b.edge + n - a.edge) % n;
    // Both lie on the same edge but b is behind a, so the way ahead passes all n vertices.
    if (k == 0 && b.arc < a.arc) k = n;
    for (std::size_t j = 1; j <= k; ++j) out.push_back(ring[(a.edge + j) % n]);
  } else {
    std::size_t k = (a.edge + n - b.edge) % n;
    if (k == 0 && b.arc > a.arc) k = n;
    for (std::size_t j = 1; j <= k; ++j) out.push_back(ring[(a.edge + n + 1 - j) % n]);
  }
  return out;
}

}  // namespace

std::optional<Polyline> insideTravel(Point a, Point b, const geometry::SegmentIndex& index, double L, double tolerance,
                                     const WalkRings* walk, double limit) {
  Polyline out;
  const double d = distance(a, b);
  if (d <= limit && segmentInside(a, b, index, tolerance)) {
    appendSubdivided(out, a, b, L);
    // An empty result still means a travel was found: the ends are close enough to need no point
    // between them.
    return out;
  }
  if (!walk || walk->rings.empty()) return std::nullopt;
  const Projection pa = nearestOnRings(a, *walk), pb = nearestOnRings(b, *walk);
  if (pa.ring != pb.ring) return std::nullopt;
  double along = 0;
  Polyline path{pa.p};
  for (Point p : ringBetween(walk->rings[pa.ring], walk->cumulative[pa.ring], pa, pb, along)) path.push_back(p);
  path.push_back(pb.p);
  if (pa.d + along + pb.d > limit) return std::nullopt;
  Point from = a;
  for (Point p : path) {
    if (!segmentInside(from, p, index, tolerance)) return std::nullopt;
    appendSubdivided(out, from, p, L);
    if (distance(from, p) > 1e-9) out.push_back(p);
    from = p;
  }
  if (!segmentInside(from, b, index, tolerance)) return std::nullopt;
  appendSubdivided(out, from, b, L);
  return out;
}

Runs joinRunsInside(const Runs& runs, const geometry::SegmentIndex& index, double L, const WalkRings* walk,
                    double limit) {
  Runs out;
  for (const Polyline& run : runs) {
    if (run.empty()) continue;
    if (!out.empty()) {
      Polyline& last = out.back();
      // Copies, since the insertions below can move the points of last.
      const Point a = last.back(), b = run.front();
      if (auto travel = insideTravel(a, b, index, L, kInsideToleranceMm, walk, limit)) {
        last.insert(last.end(), travel->begin(), travel->end());
        last.insert(last.end(), run.begin() + (distance(a, b) < 1e-9 ? 1 : 0), run.end());
        continue;
      }
    }
    out.push_back(run);
  }
  return out;
}

}  // namespace tsr::fill::internal
