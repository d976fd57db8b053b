/*
 * Cuts polylines down to the parts that lie inside a set of rings. The constructor flattens the
 * rings into one edge array with a box tree over it. For each segment of a line, the tree yields
 * the nearby edges, their crossings divide the segment into intervals, and the midpoint of an
 * interval decides whether it is kept. Kept intervals are joined into one piece while they meet.
 */
#include "quilt/ring_clipper.h"

#include <algorithm>
#include <cmath>

namespace tsr::quilt {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kEps = kClipTolerance;

// Where the edge p–q meets the segment a–b, as parameters along a–b: the
// crossing, or for an edge lying along it the projections of its ends.
void addEdgeCuts(Point a, Point b, Point p, Point q, std::vector<double>& out) {
  const Point d = subtract(b, a);
  const Point e = subtract(q, p);
  const double len = length(d);
  const double edgeLen = length(e);
  if (edgeLen < kEps) return;
  const double den = cross(d, e);
  // The cross product is both lengths times the sine of the angle, so this compares the sine alone
  // with the tolerance, however long the edges are.
  if (std::abs(den) < kEps * len * edgeLen) {
    // Parallel: only an edge on the segment's own line cuts it.
    if (std::abs(cross(d, subtract(p, a))) > kEps * len) return;
    for (Point end : {p, q}) {
      // For the segment (-5, 0)–(15, 0) and the edge (0, 0)–(10, 0) this gives 100 / 400 = 0.25
      // and 300 / 400 = 0.75. Ends outside 0..1 add nothing, as cuts() already starts with 0 and
      // 1.
      const double t = dot(subtract(end, a), d) / (len * len);
      if (t > 0 && t < 1) out.push_back(t);
    }
    return;
  }
  const Point ap = subtract(p, a);
  const double t = cross(ap, e) / den;
  const double u = cross(ap, d) / den;
  // The tolerance is a distance, so each parameter gets it divided by its own length. A crossing
  // just past an end is accepted and then clamped onto it.
  const double tolT = kEps / len;
  const double tolU = kEps / edgeLen;
  if (t < -tolT || t > 1 + tolT || u < -tolU || u > 1 + tolU) return;
  out.push_back(std::clamp(t, 0.0, 1.0));
}

}  // namespace

constexpr int kClipLeafEdges = 15;

RingClipper::RingClipper(std::vector<Polyline> rings) : m_index(std::move(rings)) {
  std::vector<Box> boxes;
  for (const Polyline& ring : m_index.rings()) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point a = ring[i];
      const Point b = ring[(i + 1) % ring.size()];
      const Box box = geometry::segmentBox(a, b);
      // Edges and boxes are added in step, because the tree reports box positions that cuts() uses
      // to look up m_edges.
      m_edges.push_back({a, b, box.minX, box.minY, box.maxX, box.maxY});
      boxes.push_back(box);
    }
  }
  m_tree = geometry::BoxTree::build(boxes, kClipLeafEdges);
}

bool RingClipper::holds(Point p) const { return m_index.contains(p) || m_index.distance(p) <= kEps; }

std::vector<double> RingClipper::cuts(Point a, Point b) const {
  std::vector<double> out{0, 1};
  const Box query = geometry::growBox(geometry::segmentBox(a, b), kEps);
  m_tree.visitOverlapping(query, [&](int i) { addEdgeCuts(a, b, m_edges[i].a, m_edges[i].b, out); });
  std::sort(out.begin(), out.end());
  std::vector<double> merged;
  for (double t : out) {
    if (merged.empty() || t - merged.back() >= kEps) merged.push_back(t);
  }
  // A cut closer than the tolerance to 1 makes the merge drop the 1 itself. Moving that cut to 1
  // keeps the last interval reaching b.
  if (merged.back() < 1) merged.back() = 1;
  return merged;
}

std::vector<Polyline> RingClipper::pieces(const Polyline& line) const {
  std::vector<Polyline> out;
  Polyline current;
  auto flush = [&] {
    if (current.size() >= 2) out.push_back(std::move(current));
    current.clear();
  };
  for (std::size_t s = 0; s + 1 < line.size(); ++s) {
    const Point a = line[s];
    const Point b = line[s + 1];
    if (distance(a, b) < kEps) continue;
    const std::vector<double> ts = cuts(a, b);
    for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
      // No edge is crossed between neighbouring cuts, so the midpoint speaks for the whole
      // interval.
      if (!holds(lerp(a, b, (ts[k] + ts[k + 1]) / 2))) {
        flush();
        continue;
      }
      const Point start = lerp(a, b, ts[k]);
      if (!current.empty() && distance(current.back(), start) > kEps) flush();
      if (current.empty()) current.push_back(start);
      current.push_back(lerp(a, b, ts[k + 1]));
    }
  }
  flush();
  return out;
}

}  // namespace tsr::quilt
