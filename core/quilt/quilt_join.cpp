/*
 * Leads a quilt run in from a given point by a connector that stays inside the shape. The shape is
 * flattened and its rings of fewer than three points dropped, and a start point the clipper does
 * not hold ends the attempt. Whether the run's ends coincide then decides the way in: at one of
 * its ends, or anywhere along its stitches. Both ways try candidates nearest first and take the
 * first that is within reach and inside.
 */
#include "quilt/quilt_join.h"

#include <algorithm>
#include <cmath>

#include "geometry/polyline.h"
#include "quilt/quilt_network.h"
#include "quilt/ring_clipper.h"

namespace tsr::quilt {

using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kEps = 1e-7;

// Whether the straight connector a–b stays inside the shape in one piece.
bool insideConnector(const RingClipper& shape, Point a, Point b) {
  if (distance(a, b) < kEps) return shape.holds(a);
  const std::vector<Polyline> pieces = shape.pieces({a, b});
  // A connector that leaves the shape and returns falls into several pieces, and one that is cut
  // short gives a single shorter piece, so both count and length are tested.
  return pieces.size() == 1 && std::abs(geometry::polylineLength(pieces[0]) - distance(a, b)) <= kEps;
}

// p, then the connector's inner points in steps of at most `step`.
Polyline connectorFrom(Point p, Point to, double step) {
  Polyline out{p};
  const double d = distance(p, to);
  // With d = 1 and step = 0.4 the ceiling of 2.5 gives 3 steps, so inner points at 1/3 and 2/3;
  // the caller adds the end point.
  const int steps = std::max(1, static_cast<int>(std::ceil(d / std::max(step, kEps))));
  for (int k = 1; k < steps; ++k) out.push_back(lerp(p, to, static_cast<double>(k) / steps));
  return out;
}

void appendSkippingRepeats(Polyline& out, Point q) {
  if (out.empty() || distance(out.back(), q) > kEps) out.push_back(q);
}

std::optional<Polyline> joinOpen(const Polyline& run, Point p, const RingClipper& shape, double reach,
                                 double step) {
  Polyline reversed(run.rbegin(), run.rend());
  std::vector<const Polyline*> order{&run, &reversed};
  if (distance(p, reversed.front()) < distance(p, run.front())) std::swap(order[0], order[1]);
  for (const Polyline* candidate : order) {
    const Point start = candidate->front();
    if (distance(p, start) > reach || !insideConnector(shape, p, start)) continue;
    Polyline out = connectorFrom(p, start, step);
    appendSkippingRepeats(out, start);
    // The candidate's first point is skipped because out already ends there, or within kEps of it.
    out.insert(out.end(), candidate->begin() + 1, candidate->end());
    return out;
  }
  return std::nullopt;
}

struct Entry {
  double distance;
  std::size_t segment;
  Point at;
};

std::optional<Polyline> joinClosed(const Polyline& run, Point p, const RingClipper& shape, double reach,
                                   double step) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i + 1 < run.size(); ++i) {
    const Point a = run[i];
    const Point d = subtract(run[i + 1], a);
    const double len2 = dot(d, d);
    // A zero-length stitch has no direction, so its start point is used and the division by zero
    // avoided.
    const double t = len2 > 0 ? std::clamp(dot(subtract(p, a), d) / len2, 0.0, 1.0) : 0;
    const Point q = add(a, scale(d, t));
    if (distance(p, q) <= reach) entries.push_back({distance(p, q), i, q});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
    return x.distance < y.distance || (x.distance == y.distance && x.segment < y.segment);
  });
  if (entries.size() > kJoinCandidates) entries.resize(kJoinCandidates);
  const std::size_t n = run.size() - 1;  // stitches of the ring
  for (const Entry& entry : entries) {
    if (!insideConnector(shape, p, entry.at)) continue;
    Polyline out = connectorFrom(p, entry.at, step);
    appendSkippingRepeats(out, entry.at);
    // With 4 stitches and an entry on segment 1 this visits points 2, 3, 0 and 1; the entry point
    // after them closes the ring where it was entered.
    for (std::size_t k = 1; k <= n; ++k) appendSkippingRepeats(out, run[(entry.segment + k) % n]);
    appendSkippingRepeats(out, entry.at);
    return out;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Polyline> quiltJoinPath(const Polyline& run, Point p, const geometry::Path& shape, double reach,
                                      double step) {
  if (run.size() < 2) return std::nullopt;
  std::vector<Polyline> rings;
  for (Polyline& ring : geometry::pathPolylines(shape, kQuiltFlattenMm)) {
    if (ring.size() >= 3) rings.push_back(std::move(ring));
  }
  const RingClipper clipper(std::move(rings));
  if (!clipper.holds(p)) return std::nullopt;
  if (distance(run.front(), run.back()) <= kEps) return joinClosed(run, p, clipper, reach, step);
  return joinOpen(run, p, clipper, reach, step);
}

}  // namespace tsr::quilt
