// SegmentIndex: fast inside, distance and crossing queries over the edges
// of a set of rings, read as one even-odd region.
//
// Inside tests read only the edges spanning the point's 2 mm row band, or
// ask the box tree for the edges beside the point's ray where that band is
// crowded (a finely sampled outline running along it) or there are no
// bands; distances and crossings prune by the box tree too. Ring lists of
// fewer than 32 points, and lists with a point that is not finite or lies
// beyond 10⁹ mm, are answered by plain loops over the rings instead.
//
//   std::shared_ptr<const SegmentIndex> index = segmentIndexFor(rings);
//   if (index->contains(p) && index->distance(p) > 0.5) ...
//   std::vector<double> cuts = index->segmentCuts(a, b);  // 0, crossings…, 1
#pragma once
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/box_tree.h"
#include "geometry/path.h"

namespace tsr::geometry {

inline constexpr std::size_t kIndexMinPoints = 32;
inline constexpr double kIndexBandMm = 2;
inline constexpr std::size_t kIndexMaxBinEntries = 65536;
// Bands of more edges than this are not scanned: the box tree finds the few
// edges that reach the point's ray in fewer steps.
inline constexpr std::size_t kIndexMaxBandScan = 64;
inline constexpr double kIndexMaxCoordinate = 1e9;

struct RingEdge {
  Point a;
  Point b;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the edge's box
};

class SegmentIndex {
 public:
  explicit SegmentIndex(std::vector<Polyline> rings);

  // Even-odd inside test with the crossing rule of pointInRing.
  bool contains(Point p) const;
  // Distance to the nearest ring edge; +∞ when there is no edge.
  double distance(Point p) const;
  // 0, the parameters along ab where it crosses or runs along ring edges,
  // and 1, sorted, with values within 1e-10 of their predecessor dropped.
  std::vector<double> segmentCuts(Point a, Point b) const;
  // Both ends inside and no ring edge crossing ab or closer than clearance.
  bool clearSegment(Point a, Point b, double clearance) const;

  const std::vector<Polyline>& rings() const { return m_rings; }
  const std::vector<RingEdge>& edges() const { return m_edges; }
  const BoxTree& root() const { return m_tree; }
  bool hasBins() const { return !m_bins.empty(); }
  double magnitude() const { return m_magnitude; }
  bool valid() const { return m_valid; }
  // The weight of the index in a cache: 384 bytes per point, 8 per bin
  // entry and 64 per bin.
  std::size_t dataBytes() const { return m_dataBytes; }

 private:
  template <typename Visit>
  void forCandidateEdges(const Box& query, Visit&& visit) const;
  double epsilonFor(Point p) const;
  bool rayCrossingsOdd(Point p) const;
  void buildBins();

  std::vector<Polyline> m_rings;
  std::vector<RingEdge> m_edges;
  BoxTree m_tree;
  std::unordered_map<long long, std::vector<int>> m_bins;
  double m_magnitude = 1;
  bool m_valid = true;
  std::size_t m_dataBytes = 0;
};

// The index of a ring list, shared: per list record, and for lists of 32
// points or more also by content in a process-wide least-recently-used
// cache. A null list reads as empty.
std::shared_ptr<const SegmentIndex> segmentIndexFor(const PolylinesRef& rings);

// Whether segments ab and cd meet; touching counts.
bool segmentsIntersect(Point a, Point b, Point c, Point d);
// Distance from p to segment ab; a segment of squared length under 1e-12
// measures to a.
double pointSegmentDistance(Point p, Point a, Point b);

struct SegmentClosestPoints {
  Point p;  // on ab
  Point q;  // on cd
};
// The crossing point twice when the segments cross, else the closest pair
// among each end point and its projection onto the other segment.
SegmentClosestPoints closestPointsOfSegments(Point a, Point b, Point c, Point d);

}  // namespace tsr::geometry
