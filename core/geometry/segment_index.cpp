/*
 * Answers inside, distance, crossing and clearance queries over the edges of closed rings. The
 * constructor copies each edge into a flat list, builds a box tree over it and sorts the edges
 * into horizontal bands; queries then pick the bands or the tree, and fall back to looping over
 * the rings when the tree is empty. After construction nothing in the index changes, so one
 * instance can serve many callers, and the lookup at the end shares instances by list record and
 * by content. The free segment functions supply the arithmetic the queries rest on.
 */
#include "geometry/segment_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "common/cache_registry.h"
#include "common/lru_cache.h"
#include "geometry/path_key.h"
#include "geometry/ring.h"

namespace tsr::geometry {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool isValidPoint(Point p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= kIndexMaxCoordinate &&
         std::abs(p.y) <= kIndexMaxCoordinate;
}

// Floor, not truncation, keeps bands equally tall below zero: y = -0.5 falls in band -1 and y =
// 0.5 in band 0, where a plain cast would put both in band 0.
long long bandOf(double y) { return static_cast<long long>(std::floor(y / kIndexBandMm)); }

int sign(double value) { return (value > 0) - (value < 0); }

// Calls visit(a, b) for every ring edge, the closing edges included.
template <typename Visit>
void forEachRingEdge(const std::vector<Polyline>& rings, Visit&& visit) {
  for (const Polyline& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) visit(ring[i], ring[(i + 1) % ring.size()]);
  }
}

// Half-open rule: an end exactly at p.y counts as not above. For p = (0, 5), the edges (2, 0)-(2,
// 5) and (2, 5)-(2, 10) give one crossing, from the second edge, so a shared vertex is not counted
// twice. A horizontal edge fails the first test, which also keeps the division away from zero.
bool crossesRay(Point p, Point a, Point b) {
  return (a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
}

// The parameters along ab, strictly inside (0, 1), where edge cd meets it.
void addCuts(Point a, Point b, Point c, Point d, std::vector<double>& cuts) {
  const Point ab = subtract(b, a);
  const Point cd = subtract(d, c);
  const double denominator = cross(ab, cd);
  const double abLengthSquared = dot(ab, ab);
  auto add = [&](double t) {
    if (t > 0 && t < 1) cuts.push_back(t);
  };
  // Parallel edges have no single crossing. One on the same line as ab contributes its two ends as
  // cuts; one more than 1e-10 off the line contributes nothing. The division by the length relies
  // on segmentCuts turning away near-zero segments first.
  if (std::abs(denominator) < 1e-12) {
    const double offLine = std::abs(cross(subtract(c, a), ab)) / std::sqrt(abLengthSquared);
    if (offLine > 1e-10) return;
    add(dot(subtract(c, a), ab) / abLengthSquared);
    add(dot(subtract(d, a), ab) / abLengthSquared);
    return;
  }
  const Point ac = subtract(c, a);
  // u is the position along cd and t the position along ab. For ab (0, 0)-(10, 0) and cd (4,
  // -1)-(4, 3) the denominator is 40, u = 10 / 40 = 0.25 and t = 16 / 40 = 0.4. The slack on u
  // keeps a crossing at an edge's end from being lost to rounding.
  const double u = cross(ac, ab) / denominator;
  if (u < -1e-9 || u > 1 + 1e-9) return;
  add(cross(ac, cd) / denominator);
}

bool edgeBlocks(Point a, Point b, Point c, Point d, double clearance) {
  if (segmentsIntersect(a, b, c, d)) return true;
  // Segments that do not meet are closest at an end of one of them, so four point distances
  // suffice. An edge at exactly the clearance does not block.
  const double nearest = std::min({pointSegmentDistance(c, a, b), pointSegmentDistance(d, a, b),
                                   pointSegmentDistance(a, c, d), pointSegmentDistance(b, c, d)});
  return nearest < clearance;
}

}  // namespace

SegmentIndex::SegmentIndex(std::vector<Polyline> rings) : m_rings(std::move(rings)) {
  std::size_t points = 0;
  for (const Polyline& ring : m_rings) {
    points += ring.size();
    for (Point p : ring) {
      m_valid = m_valid && isValidPoint(p);
      if (std::isfinite(p.x) && std::isfinite(p.y)) {
        m_magnitude = std::max({m_magnitude, std::abs(p.x), std::abs(p.y)});
      }
    }
  }
  m_dataBytes = points * 384;
  // Returning here leaves the tree empty, which is the sign the queries use to loop over the rings
  // instead.
  if (points < kIndexMinPoints || !m_valid) return;
  std::vector<Box> boxes;
  forEachRingEdge(m_rings, [&](Point a, Point b) {
    const Box box = segmentBox(a, b);
    // Edges and boxes are pushed in step, because the tree hands back box positions that are used
    // as indices into m_edges.
    m_edges.push_back({a, b, box.minX, box.minY, box.maxX, box.maxY});
    boxes.push_back(box);
  });
  m_tree = BoxTree::build(boxes, kEdgeLeafSize);
  buildBins();
}

void SegmentIndex::buildBins() {
  std::size_t entries = 0;
  for (const RingEdge& edge : m_edges) {
    // Horizontal edges never pass crossesRay, so no band needs them. Other edges enter each band
    // they touch: y from 1 to 5 covers bands 0, 1 and 2, three entries.
    if (edge.y0 == edge.y1) continue;
    entries += static_cast<std::size_t>(bandOf(edge.y1) - bandOf(edge.y0) + 1);
    // Counting comes before filling, so giving up leaves m_bins wholly empty and contains uses the
    // tree; a half-filled set would lose crossings.
    if (entries > kIndexMaxBinEntries) return;
  }
  for (std::size_t i = 0; i < m_edges.size(); ++i) {
    const RingEdge& edge = m_edges[i];
    if (edge.y0 == edge.y1) continue;
    for (long long band = bandOf(edge.y0); band <= bandOf(edge.y1); ++band) {
      m_bins[band].push_back(static_cast<int>(i));
    }
  }
  m_dataBytes += entries * 8 + m_bins.size() * 64;
}

template <typename Visit>
void SegmentIndex::forCandidateEdges(const Box& query, Visit&& visit) const {
  // Without a tree the visitor gets every edge, near the query or not, so it must itself reject
  // edges that do not matter.
  if (m_tree.empty()) {
    forEachRingEdge(m_rings, visit);
    return;
  }
  m_tree.visitOverlapping(query, [&](int i) { visit(m_edges[i].a, m_edges[i].b); });
}

double SegmentIndex::epsilonFor(Point p) const {
  const double scale = std::max({m_magnitude, std::abs(p.x), std::abs(p.y)});
  // The slack grows with the coordinates, as rounding error does: at 1e9 it is about 3.6e-6, while
  // below roughly 2.8e5 the floor of 1e-9 applies.
  return std::max(1e-9, 16 * std::numeric_limits<double>::epsilon() * scale);
}

bool SegmentIndex::contains(Point p) const {
  if (m_tree.empty() || !isValidPoint(p)) return pointInRings(p, m_rings);
  if (m_bins.empty()) return rayCrossingsOdd(p);
  const auto band = m_bins.find(bandOf(p.y));
  // A band without an entry has no edge that could cross the ray, so the point is outside.
  if (band == m_bins.end()) return false;
  if (band->second.size() > kIndexMaxBandScan) return rayCrossingsOdd(p);
  bool inside = false;
  for (int i : band->second) {
    if (crossesRay(p, m_edges[i].a, m_edges[i].b)) inside = !inside;
  }
  return inside;
}

// The crossing rule of pointInRing over the edges whose boxes span p.y and
// reach p.x. The slack on the left keeps an edge whose computed crossing
// lies a rounding error right of its box.
bool SegmentIndex::rayCrossingsOdd(Point p) const {
  const double left = p.x - epsilonFor(p);
  // The tree halves its items at every level, so it is at most about
  // log2(edges) deep and a depth-first stack never holds more than that.
  std::array<int, 64> stack;
  int size = 0;
  stack[size++] = 0;
  bool inside = false;
  while (size > 0) {
    const BoxTree::Node& node = m_tree.node(stack[--size]);
    // Boxes wholly to the right of p must stay, since the ray runs towards larger x and their
    // edges can still cross it.
    if (node.box.maxX < left || node.box.minY > p.y || node.box.maxY < p.y) continue;
    if (node.isLeaf()) {
      for (int k = node.begin; k < node.end; ++k) {
        const RingEdge& edge = m_edges[m_tree.order()[k]];
        if (crossesRay(p, edge.a, edge.b)) inside = !inside;
      }
      continue;
    }
    stack[size++] = node.left;
    stack[size++] = node.right;
  }
  return inside;
}

double SegmentIndex::distance(Point p) const {
  double best = kInfinity;
  if (m_tree.empty() || !isValidPoint(p)) {
    forEachRingEdge(m_rings, [&](Point a, Point b) {
      best = std::min(best, pointSegmentDistance(p, a, b));
    });
    return best;
  }
  const double epsilon = epsilonFor(p);
  std::vector<int> stack{0};
  while (!stack.empty()) {
    const BoxTree::Node& node = m_tree.node(stack.back());
    stack.pop_back();
    if (pointBoxDistance(p, node.box) > best + epsilon) continue;
    if (node.isLeaf()) {
      for (int k = node.begin; k < node.end; ++k) {
        const RingEdge& edge = m_edges[m_tree.order()[k]];
        best = std::min(best, pointSegmentDistance(p, edge.a, edge.b));
      }
      continue;
    }
    // The nearer child is pushed last and so popped first; best shrinks early and more of the
    // farther boxes are skipped.
    const bool leftFirst = pointBoxDistance(p, m_tree.node(node.left).box) <=
                           pointBoxDistance(p, m_tree.node(node.right).box);
    stack.push_back(leftFirst ? node.right : node.left);
    stack.push_back(leftFirst ? node.left : node.right);
  }
  return best;
}

std::vector<double> SegmentIndex::segmentCuts(Point a, Point b) const {
  const Point ab = subtract(b, a);
  if (!m_valid || !isValidPoint(a) || !isValidPoint(b) || dot(ab, ab) < 1e-20) return {0, 1};
  std::vector<double> cuts{0, 1};
  forCandidateEdges(growBox(segmentBox(a, b), 1e-9),
                    [&](Point c, Point d) { addCuts(a, b, c, d, cuts); });
  std::sort(cuts.begin(), cuts.end());
  std::vector<double> kept;
  for (double t : cuts) {
    // A ring vertex lying on ab is reported by both edges that meet there, for instance 0.5 twice,
    // and only the first is kept.
    if (kept.empty() || t - kept.back() > 1e-10) kept.push_back(t);
  }
  return kept;
}

bool SegmentIndex::clearSegment(Point a, Point b, double clearance) const {
  if (!m_valid || !isValidPoint(a) || !isValidPoint(b)) return false;
  // Written as a negated comparison so that a NaN clearance is refused along with zero and
  // negative ones.
  if (!(clearance > 0) || !std::isfinite(clearance)) return false;
  // Testing the two ends is enough: with no edge meeting ab, the stretch between them cannot leave
  // the region.
  if (!contains(a) || !contains(b)) return false;
  const double reach = clearance + epsilonFor(a);
  bool clear = true;
  forCandidateEdges(growBox(segmentBox(a, b), reach), [&](Point c, Point d) {
    if (clear && edgeBlocks(a, b, c, d, clearance)) clear = false;
  });
  return clear;
}

std::shared_ptr<const SegmentIndex> segmentIndexFor(const PolylinesRef& rings) {
  if (!rings) return std::make_shared<const SegmentIndex>(std::vector<Polyline>{});
  static const NamedIdentityCache<std::vector<Polyline>, std::shared_ptr<const SegmentIndex>> byRecord(
      "geometry.segmentIndex.record", [](const std::shared_ptr<const SegmentIndex>& index) {
        return sizeof(index) + (index ? index->dataBytes() : 0);
      });
  static const NamedLruCache<std::shared_ptr<const SegmentIndex>> byContent(
      "geometry.segmentIndex.content", kLruDefaultMaxEntries, kLruDefaultMaxWeight);
  // slot refers to the cache's own entry, so each assignment below also stores the index for the
  // next call with the same record.
  std::shared_ptr<const SegmentIndex>& slot = byRecord.emplace(rings);
  if (slot) return slot;
  std::size_t points = 0;
  for (const Polyline& ring : *rings) points += ring.size();
  // Short lists skip the content cache, as their index holds no tree or bands worth the cost of
  // building a key.
  if (points < kIndexMinPoints) return slot = std::make_shared<const SegmentIndex>(*rings);
  const std::string key = polylineKey(rings);
  if (auto hit = byContent.get(key)) return slot = *hit;
  slot = std::make_shared<const SegmentIndex>(*rings);
  byContent.set(key, slot, slot->dataBytes());
  return slot;
}

bool segmentsIntersect(Point a, Point b, Point c, Point d) {
  // The sign tests alone would accept separate segments on one line, such as (0, 0)-(1, 0) and (2,
  // 0)-(3, 0), where all cross products are zero; the box test rejects them.
  if (!boxesOverlap(segmentBox(a, b), segmentBox(c, d))) return false;
  const Point ab = subtract(b, a);
  const Point cd = subtract(d, c);
  return sign(cross(ab, subtract(c, a))) * sign(cross(ab, subtract(d, a))) <= 0 &&
         sign(cross(cd, subtract(a, c))) * sign(cross(cd, subtract(b, c))) <= 0;
}

double pointSegmentDistance(Point p, Point a, Point b) {
  const Point ab = subtract(b, a);
  const double lengthSquared = dot(ab, ab);
  if (lengthSquared < 1e-12) return distance(p, a);
  // Clamping moves a projection beyond the segment to its nearer end: for p = (12, 3) and ab (0,
  // 0)-(10, 0), t = 1.2 becomes 1 and the distance is measured to b.
  const double t = std::clamp(dot(subtract(p, a), ab) / lengthSquared, 0.0, 1.0);
  return distance(p, add(a, scale(ab, t)));
}

SegmentClosestPoints closestPointsOfSegments(Point a, Point b, Point c, Point d) {
  const Point ab = subtract(b, a);
  const Point cd = subtract(d, c);
  const double denominator = cross(ab, cd);
  // Parallel segments skip this branch, which would divide by zero; where they overlap, an end
  // point and its projection give a pair with no gap.
  if (denominator != 0 && segmentsIntersect(a, b, c, d)) {
    const double t = std::clamp(cross(subtract(c, a), cd) / denominator, 0.0, 1.0);
    const Point crossing = add(a, scale(ab, t));
    return {crossing, crossing};
  }
  auto project = [](Point p, Point from, Point to) {
    const Point v = subtract(to, from);
    const double lengthSquared = dot(v, v);
    if (lengthSquared < 1e-12) return from;
    return add(from, scale(v, std::clamp(dot(subtract(p, from), v) / lengthSquared, 0.0, 1.0)));
  };
  const SegmentClosestPoints candidates[] = {
      {a, project(a, c, d)}, {b, project(b, c, d)}, {project(c, a, b), c}, {project(d, a, b), d}};
  SegmentClosestPoints best = candidates[0];
  double bestDistance = distance(best.p, best.q);
  for (const SegmentClosestPoints& candidate : candidates) {
    const double gap = distance(candidate.p, candidate.q);
    if (gap < bestDistance) {
      bestDistance = gap;
      best = candidate;
    }
  }
  return best;
}

}  // namespace tsr::geometry
