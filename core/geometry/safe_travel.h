// Safe travel: travel paths that keep a fixed margin from every outline,
// so that travel stitches stay hidden under the cover stitches instead of
// showing at the border, and the join of an underlay to its cover.
//
// Travel is at most 2000 mm; where no safe connection exists the caller's
// run is split and the plan jumps there.
//
//   std::shared_ptr<SafeTravelRouter> router = safeRouterFor(rings);
//   std::vector<Polyline> pieces = router->keep(runs);
//   std::vector<Polyline> all = joinUnderlayToCover(underlay, cover, *router);
#pragma once
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "geometry/travel_routers.h"

namespace tsr::geometry {

inline constexpr double kSafeMarginMm = 0.2;
inline constexpr double kSafeExtraMm = 0.02;
inline constexpr double kSafeCandidateExtraMm = 0.005;
inline constexpr double kSafeCellMm = 4;
inline constexpr int kSafeWideCells = 256;
inline constexpr double kMaxSafeTravelMm = 2000;
inline constexpr double kSafeProjectNearMm = 0.7;
inline constexpr double kSafeProjectMaxMm = 3;
inline constexpr std::size_t kSafeLocalMaxNodes = 48;
inline constexpr double kCoverEntrySampleMm = 0.25;
inline constexpr double kSafeRoundoffMm = 2e-6;

struct SafeRegion {
  std::vector<Polyline> rings{};  // without closing points
  double roundoffMm = 0;
};

// One set: its rings. Several: the union of their even-odd regions, retried
// once on a 1e-6 mm lattice when the union fails.
Result<SafeRegion> safeRegion(const std::vector<std::vector<Polyline>>& ringSets);

struct SafeEdge {
  Point a;
  Point b;
  Point normal;            // unit, a quarter turn from a → b
  std::vector<Point> tips;  // at each end, margin + 0.005 from both edge lines
  Box box;
};

class SafeTravelRouter {
 public:
  explicit SafeTravelRouter(const std::vector<std::vector<Polyline>>& ringSets);

  // Inside the rings and at least the margin from every edge.
  bool safePoint(Point p) const;
  bool safeSegment(Point a, Point b) const;
  // The edges whose box meets the box of a and b grown by r.
  std::vector<int> nearby(Point a, Point b, double r) const;
  // Points a margin off the edge around q, and the edge's tips.
  std::vector<Point> candidates(Point q, const SafeEdge& edge) const;
  // p itself when safe, else the nearest safe candidate within 3 mm.
  std::optional<Point> project(Point p) const;
  // Straight, with one detour point, or through a small graph of
  // candidates near the segment.
  std::optional<Polyline> local(Point a, Point b) const;
  std::optional<Polyline> connect(Point a, Point b) const;
  std::optional<Polyline> checkedRoute(const Polyline& path) const;
  // The runs projected onto safe points and joined by safe travel split at
  // most step apart; split into pieces where no connection exists.
  std::vector<Polyline> keep(const std::vector<Polyline>& runs, double step = 4) const;
  // The stretch of points from the first one to the first safe sample.
  std::optional<Polyline> coverEntry(const Polyline& points) const;

  const std::vector<Polyline>& rings() const { return m_rings; }
  const std::vector<SafeEdge>& edges() const { return m_edges; }
  double margin() const { return m_margin; }
  std::size_t dataBytes() const { return m_dataBytes; }

 private:
  long long cellOf(double v) const;
  double segmentClearance(Point a, Point b, const SafeEdge& edge) const;

  std::vector<Polyline> m_rings;
  double m_margin = kSafeMarginMm + kSafeExtraMm;
  std::vector<SafeEdge> m_edges;
  std::unordered_map<long long, std::vector<int>> m_grid;
  std::vector<int> m_wide;
  std::shared_ptr<const class SegmentIndex> m_index;
  struct PointHash {
    std::size_t operator()(const std::pair<double, double>& p) const;
  };
  mutable std::optional<TravelRouter> m_visibility;
  mutable std::optional<TravelRouter> m_skeleton;
  mutable std::unordered_map<std::pair<double, double>, bool, PointHash> m_points;
  std::size_t m_dataBytes = 0;
};

// The router of the rings and the extra ring sets, shared by content.
std::shared_ptr<const SafeTravelRouter> safeRouterFor(
    const std::vector<Polyline>& rings, const std::vector<std::vector<Polyline>>& extraRingSets = {});

// The underlay runs chained by safe travel, then led into the cover at its
// first safe point; the pieces that could not be joined stay separate.
std::vector<Polyline> joinUnderlayToCover(const std::vector<Polyline>& underlay,
                                          const std::vector<Polyline>& cover,
                                          const SafeTravelRouter& router, double step = 4);

}  // namespace tsr::geometry
