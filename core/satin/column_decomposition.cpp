/*
 * Divides a shape given as rings into satin columns, and finds the concave corners and corner
 * clusters at its junctions. For the division, usable rings are sorted into holes and outer rings,
 * and each outer ring starts as one column. A single shared state then passes through the cluster,
 * ray and upright-stroke steps, in that order, before the working columns become results. Cluster
 * search builds on the corner search, while the band check judges a ribbon by the stitches it
 * would get.
 */
#include "satin/column_decomposition.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "geometry/ring.h"
#include "satin/internal/decomposition.h"
#include "satin/internal/line_walk.h"

namespace tsr::satin {

using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kCornerReachMm = 0.4;
constexpr double kCornerMinTurnDeg = 40;
constexpr double kCornerMergeMm = 1.2;
constexpr double kPairMaxDistanceMm = 4;
constexpr double kPairMinArcMm = 4;
constexpr double kClusterMarginMm = 0.9;

// A ring is a hole when its first point lies inside an odd number of the
// others.
std::vector<bool> holeFlags(const std::vector<Polyline>& rings) {
  std::vector<bool> holes(rings.size(), false);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (rings[i].empty()) continue;
    int inside = 0;
    for (std::size_t j = 0; j < rings.size(); ++j) {
      if (i != j && rings[j].size() >= 3 && geometry::pointInRing(rings[i][0], rings[j])) ++inside;
    }
    // An island within a hole lies inside two other rings, the hole and the outer ring, so it
    // counts as an outer ring again.
    holes[i] = inside % 2 == 1;
  }
  return holes;
}

// Whether two corners can belong to one junction: neither turns too sharply, they lie close
// together, and on a shared ring they are also well apart along the outline. The last rule keeps
// neighbouring bends of one contour from pairing.
bool pairs(const ConcaveCorner& a, const ConcaveCorner& b, double maxTurnDeg) {
  if (a.turnDeg > maxTurnDeg || b.turnDeg > maxTurnDeg) return false;
  const double d = geometry::distance(a.p, b.p);
  if (d > kPairMaxDistanceMm) return false;
  if (a.ring != b.ring) return true;
  const double along = std::abs(a.arc - b.arc);
  // The shorter way round the ring counts. Corners 2 mm apart need max(4, 3 × 2) = 6 mm of outline
  // between them; at arcs 1 and 38 of a 40 mm ring there are only 3 mm, so they do not pair.
  return std::min(along, a.ringTotal - along) >= std::max(kPairMinArcMm, 3 * d);
}

// Drops rings that enclose nothing or have a coordinate that is not finite. One bad point discards
// its whole ring.
std::vector<Polyline> usableRings(const std::vector<Polyline>& rings) {
  std::vector<Polyline> usable;
  for (const Polyline& ring : rings) {
    if (ring.size() < 3) continue;
    const bool finite = std::all_of(ring.begin(), ring.end(),
                                    [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    if (finite && std::abs(geometry::ringArea(ring)) > 0) usable.push_back(ring);
  }
  return usable;
}

std::vector<SatinColumn> finishColumns(const internal::Decomposition& state) {
  std::vector<SatinColumn> out;
  for (const internal::WorkColumn& work : state.columns) {
    SatinColumn column;
    column.rings.push_back(work.ring);
    column.areaMm2 = std::abs(geometry::ringArea(work.ring));
    for (const Polyline& hole : state.holes) {
      // A hole goes by its first point alone to the column containing it. The column's own ring
      // stays first in the list, with its holes after it.
      if (geometry::pointInRing(hole[0], work.ring)) {
        column.rings.push_back(hole);
        column.areaMm2 -= std::abs(geometry::ringArea(hole));
      }
    }
    // A hole is subtracted whole even where it reaches beyond the column's ring, so the difference
    // could fall below zero.
    column.areaMm2 = std::max(0.0, column.areaMm2);
    column.path = geometry::ringsPath(column.rings);
    column.butts = work.butts;
    column.bridged = work.bridged;
    column.rayCut = work.rayCut;
    out.push_back(std::move(column));
  }
  return out;
}

}  // namespace

std::vector<ConcaveCorner> concaveCorners(const std::vector<Polyline>& rings, HoleAware holeAware) {
  // Without hole awareness all flags stay false, and holes are judged as if they were outer rings.
  const std::vector<bool> holes = holeAware == HoleAware::kYes ? holeFlags(rings) : std::vector<bool>(rings.size());
  std::vector<ConcaveCorner> all;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const Polyline& ring = rings[r];
    if (ring.size() < 4) continue;
    const double area = geometry::ringArea(ring);
    // Written as a negation so that an area that is not a number is skipped too.
    if (!(std::abs(area) > 0)) continue;
    // Cancels the ring's winding direction, and flips the sense for holes, whose material lies
    // outside them. A square's four corners are thus passed over in an outer ring but reported in
    // a hole.
    const double orientation = (area > 0 ? 1 : -1) * (holes[r] ? -1 : 1);
    const internal::LineWalk walk(ring, geometry::Closure::kClosed);
    std::vector<ConcaveCorner> corners;
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const Point p = ring[k];
      // The directions are taken 0.4 mm along the outline instead of from the adjacent points, so
      // a corner rounded by several tiny segments still shows its turn. At the first point the arc
      // is negative, which relies on the closed walk wrapping round.
      const Point back = walk.at(walk.arcOf(k) - kCornerReachMm);
      const Point ahead = walk.at(walk.arcOf(k) + kCornerReachMm);
      // The angle between the two directions is 180 on a straight stretch, giving a turn of 0; a
      // right angle gives 90.
      const double turn = 180 - internal::angleDeg(geometry::subtract(back, p), geometry::subtract(ahead, p));
      if (turn < kCornerMinTurnDeg) continue;
      const double bend = geometry::cross(geometry::subtract(p, back), geometry::subtract(ahead, p));
      if (bend * orientation >= 0) continue;
      corners.push_back({p, r, walk.arcOf(k), walk.total(), turn});
    }
    // Merging is done ring by ring, because arc positions can only be compared within one ring.
    internal::mergeAlongRing(corners, walk.total(), kCornerMergeMm);
    all.insert(all.end(), corners.begin(), corners.end());
  }
  return all;
}

std::vector<CornerCluster> junctionClusters(const std::vector<Polyline>& rings, HoleAware holeAware,
                                            double maxTurnDeg) {
  // A corner joins the first group, in the order groups were made, that has
  // a member it pairs with. Pairs lie within 4 mm, so a grid of 4 mm cells
  // finds the candidates without going through every group.
  std::vector<ConcaveCorner> corners = concaveCorners(rings, holeAware);
  // Coordinates that are not finite have no defined conversion to the integer cell numbers below.
  std::erase_if(corners, [](const ConcaveCorner& c) { return !std::isfinite(c.p.x) || !std::isfinite(c.p.y); });
  auto cellOf = [](Point p) {
    return std::make_pair(static_cast<long long>(std::floor(p.x / kPairMaxDistanceMm)),
                          static_cast<long long>(std::floor(p.y / kPairMaxDistanceMm)));
  };
  std::map<std::pair<long long, long long>, std::vector<std::size_t>> grid;
  std::vector<std::size_t> groupOf(corners.size());
  std::vector<std::vector<ConcaveCorner>> groups;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const auto [cx, cy] = cellOf(corners[i].p);
    std::optional<std::size_t> group;
    // Points at most one cell width apart are in the same or adjoining cells, so these nine cover
    // every possible partner.
    for (long long dx = -1; dx <= 1; ++dx) {
      for (long long dy = -1; dy <= 1; ++dy) {
        auto cell = grid.find({cx + dx, cy + dy});
        if (cell == grid.end()) continue;
        for (std::size_t j : cell->second) {
          // Cells are not visited in the order groups were made, so the lowest group number is
          // kept. A corner that pairs with two groups joins the earlier one, and the groups are
          // not merged.
          if ((!group || groupOf[j] < *group) && pairs(corners[j], corners[i], maxTurnDeg)) group = groupOf[j];
        }
      }
    }
    if (!group) {
      group = groups.size();
      groups.emplace_back();
    }
    groupOf[i] = *group;
    groups[*group].push_back(corners[i]);
    // Entered only after its own search, so a corner is compared with earlier ones alone.
    grid[{cx, cy}].push_back(i);
  }
  std::vector<CornerCluster> clusters;
  for (std::vector<ConcaveCorner>& members : groups) {
    if (members.size() < 2) continue;
    Point sum{0, 0};
    for (const ConcaveCorner& m : members) sum = geometry::add(sum, m.p);
    const Point center = geometry::scale(sum, 1.0 / static_cast<double>(members.size()));
    double r = 0;
    for (const ConcaveCorner& m : members) r = std::max(r, geometry::distance(center, m.p));
    // The circle reaches the farthest member plus the margin: two corners 2 mm apart give 1 + 0.9
    // = 1.9 mm. The members are moved out last, after the centre and radius have been read from
    // them.
    clusters.push_back({center, r + kClusterMarginMm, std::move(members)});
  }
  return clusters;
}

bool acceptableBand(const Ribbon& ribbon, double spacingMm) {
  const double b = ribbon.bandWidthMm;
  const RailResult rungs = rungSatin(ribbon.pair, spacingMm);
  // The fixed allowance governs narrow bands and the ratio wide ones: a 1 mm band may reach 2.5
  // mm, a 4 mm band 7.6 mm. A ribbon that yields no stitches is refused.
  return !rungs.run.empty() && rungs.maxWidthMm <= std::max(1.9 * b, b + 1.5);
}

std::optional<std::vector<SatinColumn>> decomposeIntoColumns(const std::vector<Polyline>& rings) {
  internal::Decomposition state;
  state.rings = usableRings(rings);
  if (state.rings.empty()) return std::nullopt;
  // Computed after the filtering, so that the flags line up with state.rings by index.
  state.isHole = holeFlags(state.rings);
  for (std::size_t r = 0; r < state.rings.size(); ++r) {
    if (state.isHole[r]) {
      state.holes.push_back(state.rings[r]);
    } else {
      state.columns.push_back({state.rings[r]});
      // The areas of outer rings are summed whole, without taking off their holes.
      state.outerArea += std::abs(geometry::ringArea(state.rings[r]));
    }
  }
  if (state.columns.empty() || !(state.outerArea > 0)) return std::nullopt;
  // The index gets its own copy of the rings, so later changes to state.rings do not reach it.
  state.shape = geometry::segmentIndexFor(std::make_shared<const std::vector<Polyline>>(state.rings));

  internal::bridgeAndSplitAtClusters(state);
  internal::cutAtRays(state);
  // With no cut recorded, the caller gets no value rather than the whole shape as a single column,
  // and the upright-stroke step is not run.
  if (!state.cut) return std::nullopt;
  internal::fixUprightStrokes(state);
  return finishColumns(state);
}

}  // namespace tsr::satin
