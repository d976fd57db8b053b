// The decomposition at corner clusters: a hole joined into the outline at a
// neck, or a ring split between facing concave corners.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "satin/internal/decomposition.h"
#include "satin/internal/line_walk.h"

namespace tsr::satin::internal {

using geometry::Point;
using geometry::Polyline;

namespace {

// Corners that turn further than this are never bridged to a hole. When splitting they are left
// out too, unless fewer than two corners would remain.
constexpr double kMaxPairTurnDeg = 110;
constexpr double kRoundness = 0.7;
constexpr double kRoundAspect = 1.75;

// A place in the current columns. It holds only until a ring is changed or a column is inserted,
// so each cut looks its corners up afresh.
struct Located {
  std::size_t column;
  std::size_t vertex;
};

// Columns on either side of an earlier cut share the cut's end vertices. The column with the lower
// index then wins.
std::optional<Located> locate(const Decomposition& state, Point p) {
  for (std::size_t c = 0; c < state.columns.size(); ++c) {
    if (auto k = vertexAt(state.columns[c].ring, p)) return Located{c, *k};
  }
  return std::nullopt;
}

// Whether the link leaves the outline flat on both sides at both of its
// ends: then joining there would cut nothing a column could start from.
bool flatEverywhere(const Polyline& outer, std::size_t oi, const Polyline& hole, std::size_t hi) {
  // Looks from the vertex along the ring both ways and compares each direction with the link. One
  // angle of at most kFlatEndDeg is enough to make this end not flat, and the link counts as flat
  // only if both ends are.
  auto flatAt = [](const Polyline& ring, std::size_t k, Point to) {
    const Point p = ring[k];
    const Point link = geometry::subtract(to, p);
    for (int sense : {-1, 1}) {
      const Point along = stepAlong(ring, geometry::Closure::kClosed, k, kEndReachMm, sense);
      if (angleDeg(link, geometry::subtract(along, p)) <= kFlatEndDeg) return false;
    }
    return true;
  };
  return flatAt(outer, oi, hole[hi]) && flatAt(hole, hi, outer[oi]);
}

// The outer ring from its corner round to it again, then the hole from its
// corner round to it again, run against the outer ring's sense.
Polyline joinedRing(const Polyline& outer, std::size_t oi, const Polyline& hole, std::size_t hi) {
  const std::size_t n = outer.size(), m = hole.size();
  // Rings whose areas have the same sign run the same way, so the hole is then walked backwards.
  // The hole must run against the outline for its area to be taken off the joined ring's area.
  const bool reverse = (geometry::ringArea(outer) > 0) == (geometry::ringArea(hole) > 0);
  Polyline ring;
  ring.reserve(n + m + 2);
  // Both loops run one step past a full round, so each corner appears twice and the link is walked
  // there and back. An outline of 4 points and a hole of 3 give 4 + 3 + 2 = 9 points.
  for (std::size_t k = 0; k <= n; ++k) ring.push_back(outer[(oi + k) % n]);
  // Taking k modulo m first keeps the unsigned index from going below zero. With m = 3 and hi = 0
  // the reversed order is 0, 2, 1, 0.
  for (std::size_t k = 0; k <= m; ++k) ring.push_back(hole[reverse ? (hi + m - k % m) % m : (hi + k) % m]);
  return ring;
}

// Joins a hole to the column whose ring has the outline corner. All checks come before the first
// change, so a refusal leaves the state as it was.
bool tryBridge(Decomposition& state, const CornerCluster& cluster) {
  const ConcaveCorner* outer = nullptr;
  const ConcaveCorner* inner = nullptr;
  for (const ConcaveCorner& m : cluster.members) {
    (state.isHole[m.ring] ? inner : outer) = &m;
  }
  if (!outer || !inner || outer->turnDeg > kMaxPairTurnDeg || inner->turnDeg > kMaxPairTurnDeg) return false;
  if (!linkInside(*state.shape, outer->p, inner->p)) return false;
  const std::optional<Located> at = locate(state, outer->p);
  if (!at) return false;
  // A bridged hole is erased from the list, so a later cluster at the same hole finds nothing here
  // and cannot join it twice.
  auto hole = std::find_if(state.holes.begin(), state.holes.end(),
                           [&](const Polyline& h) { return vertexAt(h, inner->p).has_value(); });
  if (hole == state.holes.end()) return false;
  const std::size_t hi = *vertexAt(*hole, inner->p);
  WorkColumn& column = state.columns[at->column];
  if (flatEverywhere(column.ring, at->vertex, *hole, hi)) return false;
  column.ring = joinedRing(column.ring, at->vertex, *hole, hi);
  // The stored band verdict and extent belong to the old ring. Clearing them makes cutAtCorner
  // measure the joined ring anew.
  column.coveredBand = std::nullopt;
  column.extent = std::nullopt;
  column.bridged = true;
  // The hole is now part of the column's outline, so holdsHole and holeDistance must no longer
  // count it.
  state.holes.erase(hole);
  // Both ends are noted as used, which keeps cutAtRays from starting another cut close to them.
  state.used.push_back(outer->p);
  state.used.push_back(inner->p);
  state.cut = true;
  return true;
}

// Compares the area with that of a circle of equal perimeter, which gives 1 for a circle and about
// 0.79 for a square. A 2 by 1 rectangle gives about 0.698 and just fails. The limit on the box's
// proportions is a second, separate test.
bool isRound(const Polyline& ring) {
  const PieceShape shape = pieceShape(ring);
  if (!(shape.perimeter > 0) || !(shape.shortSide() > 0)) return false;
  const double roundness = 4 * std::numbers::pi * shape.area / (shape.perimeter * shape.perimeter);
  return roundness >= kRoundness && shape.longSide() / shape.shortSide() <= kRoundAspect;
}

// Splits a column's ring along the link of two of its vertices when the
// pieces pass the rules for cuts between paired corners.
bool trySplit(Decomposition& state, Point a, Point b) {
  const std::optional<Located> at = locate(state, a);
  if (!at) return false;
  // A copy, because both pieces inherit its marks and the original entry is overwritten below.
  const WorkColumn column = state.columns[at->column];
  // Both corners must be on the same column. After an earlier cut they may have ended up on
  // different ones, and then there is nothing to split.
  const std::optional<std::size_t> j = vertexAt(column.ring, b);
  if (!j || !linkInside(*state.shape, a, b)) return false;
  auto pieces = splitRing(column.ring, at->vertex, *j);
  if (!pieces) return false;
  const std::array<const Polyline*, 2> both{&pieces->first, &pieces->second};
  const std::array<CutEnds, 2> ends{cutEnds(pieces->first), cutEnds(pieces->second)};
  // One flat piece is allowed, but a cut that lies flat against the outline on both pieces is
  // refused.
  if (ends[0].anyFlat && ends[1].anyFlat) return false;
  for (const Polyline* piece : both) {
    // A piece that still surrounds a hole must not be round, and neither piece may fall below its
    // share of the outline's area.
    if (std::abs(geometry::ringArea(*piece)) < kSmallestPieceShare * state.outerArea) return false;
    if (holdsHole(state, *piece) && isRound(*piece)) return false;
  }
  WorkColumn first = column, second = column;
  first.ring = std::move(pieces->first);
  second.ring = std::move(pieces->second);
  first.coveredBand = second.coveredBand = std::nullopt;
  first.extent = second.extent = std::nullopt;
  // A piece gains at most one butt per cut, even if both of the cut's ends are butts.
  // mergeCrossbar later tells arms from stem by this count.
  first.butts += ends[0].anyButt ? 1 : 0;
  second.butts += ends[1].anyButt ? 1 : 0;
  state.columns[at->column] = std::move(first);
  // The second piece goes right behind the first, which moves every later column up by one index.
  state.columns.insert(state.columns.begin() + static_cast<std::ptrdiff_t>(at->column) + 1, std::move(second));
  state.used.push_back(a);
  state.used.push_back(b);
  state.cut = true;
  return true;
}

using CornerPair = std::pair<const ConcaveCorner*, const ConcaveCorner*>;

// Of four corners on one ring: the pairing whose links do not cross, both
// inside, of least total length.
std::vector<CornerPair> pairFour(const Decomposition& state, const std::vector<const ConcaveCorner*>& c) {
  // The three ways to divide four corners into two pairs; the first two indexes of a row form one
  // link, the last two the other.
  static constexpr std::array<std::array<int, 4>, 3> kPairings{{{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}}};
  std::vector<CornerPair> best;
  double bestLength = 0;
  for (const auto& q : kPairings) {
    const Point a = c[q[0]]->p, b = c[q[1]]->p, d = c[q[2]]->p, e = c[q[3]]->p;
    // With corners 0 to 3 in order round a square, 0-2 and 1-3 are the diagonals. They cross, and
    // two crossing cuts could not both be made.
    if (geometry::segmentsIntersect(a, b, d, e)) continue;
    if (!linkInside(*state.shape, a, b) || !linkInside(*state.shape, d, e)) continue;
    const double length = geometry::distance(a, b) + geometry::distance(d, e);
    // At the corners of a 2 by 5 mm rectangle, the two short links total 4 mm and win over the
    // long ones at 10 mm.
    if (best.empty() || length < bestLength) {
      best = {{c[q[0]], c[q[1]]}, {c[q[2]], c[q[3]]}};
      bestLength = length;
    }
  }
  return best;
}

// Two corners are paired outright, and trySplit tests their link. Of three, the two with the
// shortest link inside the shape are paired and the third is left over. One corner, or more than
// four, gives no pair.
std::vector<CornerPair> pairsOnRing(const Decomposition& state, const std::vector<const ConcaveCorner*>& c) {
  if (c.size() == 2) return {{c[0], c[1]}};
  if (c.size() == 3) {
    std::optional<CornerPair> best;
    double bestLength = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      const ConcaveCorner* a = c[i];
      const ConcaveCorner* b = c[(i + 1) % 3];
      const double length = geometry::distance(a->p, b->p);
      if ((!best || length < bestLength) && linkInside(*state.shape, a->p, b->p)) {
        best = CornerPair{a, b};
        bestLength = length;
      }
    }
    if (best) return {*best};
    return {};
  }
  if (c.size() == 4) return pairFour(state, c);
  return {};
}

// Splits at the corners of one cluster, pairing only corners of the same ring, since a cut has to
// begin and end on one column's ring.
void splitCluster(Decomposition& state, const CornerCluster& cluster) {
  std::vector<const ConcaveCorner*> eligible;
  for (const ConcaveCorner& m : cluster.members) {
    if (m.turnDeg <= kMaxPairTurnDeg) eligible.push_back(&m);
  }
  // Too few corners are left without the sharp ones, so all are taken back. Turns of 90, 120 and
  // 130 degrees leave one eligible corner, and then all three take part.
  if (eligible.size() < 2) {
    eligible.clear();
    for (const ConcaveCorner& m : cluster.members) eligible.push_back(&m);
  }
  std::vector<std::size_t> ringsSeen;
  for (const ConcaveCorner* m : eligible) {
    if (std::find(ringsSeen.begin(), ringsSeen.end(), m->ring) == ringsSeen.end()) ringsSeen.push_back(m->ring);
  }
  for (std::size_t ring : ringsSeen) {
    std::vector<const ConcaveCorner*> onRing;
    for (const ConcaveCorner* m : eligible) {
      if (m->ring == ring) onRing.push_back(m);
    }
    // The pairs are settled before the first split and refer to the cluster, so changing the
    // columns does not disturb them. A refused pair does not stop the next one.
    for (const CornerPair& pair : pairsOnRing(state, onRing)) trySplit(state, pair.first->p, pair.second->p);
  }
}

}  // namespace

void bridgeAndSplitAtClusters(Decomposition& state) {
  std::vector<CornerCluster> clusters = junctionClusters(state.rings, HoleAware::kYes, kMaxPairTurnDeg);
  // Only the leading clusters are kept when there are too many, so the order junctionClusters
  // returns decides which are dropped.
  if (clusters.size() > kMaxClusters) clusters.resize(kMaxClusters);
  for (const CornerCluster& cluster : clusters) {
    if (cluster.members.size() == 2 && state.isHole[cluster.members[0].ring] != state.isHole[cluster.members[1].ring]) {
      // After a refused bridge, splitCluster finds a single corner on either ring, forms no pair
      // and so cuts nothing.
      if (tryBridge(state, cluster)) continue;
    }
    splitCluster(state, cluster);
  }
}

}  // namespace tsr::satin::internal
