// Ray cuts: from a single sharp concave corner a ray continues one of the
// corner's edges across the stroke, cutting off the stroke that meets there.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "satin/internal/decomposition.h"
#include "satin/internal/line_walk.h"

namespace tsr::satin::internal {

using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kCornerTurnDeg = 70;
constexpr double kCornerReachMm = 0.5;
constexpr double kSampleStepMm = 0.1;
constexpr int kMinSamples = 60;
constexpr std::size_t kMaxSamples = 200'000;
constexpr double kCornerSpacingMm = 1.5;
constexpr double kUsedPointMm = 1.2;
constexpr double kTakeVertexMm = 0.08;
constexpr double kEdgeStepMm = 0.25;
constexpr double kEdgeReachMm = 1.5;
constexpr double kMaxEdgeBendDeg = 45;
constexpr double kStraightEdgeBendDeg = 8;
constexpr double kRayMm = 6;
constexpr double kShortestRayMm = 0.6;
constexpr double kCollinearMm = 0.02;
constexpr double kAlongCos = 0.996;
constexpr double kHolePreferenceMm = 6;
constexpr double kBandCheckSpacingMm = 1.5;
constexpr double kSmallestPieceMm2 = 2;
constexpr double kExtentPerCut = 2.4;
constexpr double kBandLikeShape = 20;

// The concave corners of an outer ring that turn by 70 degrees or more,
// measured over 0.5 mm on a 0.1 mm sampling, one per 1.5 mm.
std::vector<ConcaveCorner> rayCorners(const Polyline& ring, std::size_t index) {
  const LineWalk walk(ring, geometry::Closure::kClosed);
  const double area = geometry::ringArea(ring);
  std::vector<ConcaveCorner> corners;
  // A ring without length would give a zero step, so it has no corners.
  if (!(walk.total() > 0)) return corners;
  // A 20 mm ring gets 200 samples, 0.1 mm apart. A 3 mm ring still gets the minimum of 60, so its
  // step shrinks to 0.05 mm.
  const std::size_t count = std::min(
      kMaxSamples, std::max<std::size_t>(kMinSamples, static_cast<std::size_t>(std::ceil(walk.total() / kSampleStepMm))));
  const double step = walk.total() / static_cast<double>(count);
  for (std::size_t k = 0; k < count; ++k) {
    const double arc = k * step;
    const Point p = walk.at(arc);
    // Near the ring's start this arc is negative, so the closed walk has to carry on round the
    // ring.
    const Point back = walk.at(arc - kCornerReachMm);
    const Point ahead = walk.at(arc + kCornerReachMm);
    // On a straight stretch the two directions are 180 degrees apart and the turn is 0; a
    // right-angled corner turns by 90.
    const double turn = 180 - angleDeg(geometry::subtract(back, p), geometry::subtract(ahead, p));
    if (turn < kCornerTurnDeg) continue;
    // The sign of the area tells which way the ring runs. Multiplying by it drops convex corners
    // whatever the ring's sense.
    if (geometry::cross(geometry::subtract(p, back), geometry::subtract(ahead, p)) * area >= 0) continue;
    corners.push_back({p, index, arc, walk.total(), turn});
  }
  // Several samples around one real corner pass the tests above; merging keeps the sharpest.
  mergeAlongRing(corners, walk.total(), kCornerSpacingMm);
  return corners;
}

// Makes the corner a vertex of the column whose ring passes within 0.08 mm:
// a vertex that close stands for it, else it is put on the nearest edge.
std::optional<std::pair<std::size_t, std::size_t>> takeAsVertex(Decomposition& state, Point p) {
  // The first column close enough takes the corner. An inserted point stays in the ring even if no
  // cut follows. The returned indexes hold until the columns change again.
  for (std::size_t c = 0; c < state.columns.size(); ++c) {
    Polyline& ring = state.columns[c].ring;
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const double d = geometry::pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]);
      if (d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    if (bestDistance > kTakeVertexMm) continue;
    const std::size_t next = (best + 1) % ring.size();
    // Reusing a near vertex avoids a tiny edge. It can lie up to 0.08 mm from the corner, so
    // cutAtCorner reads the point back from the ring.
    if (geometry::distance(ring[best], p) <= kTakeVertexMm) return std::make_pair(c, best);
    if (geometry::distance(ring[next], p) <= kTakeVertexMm) return std::make_pair(c, next);
    ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(best) + 1, p);
    return std::make_pair(c, best + 1);
  }
  return std::nullopt;
}

// A possible cut: a unit direction away from the corner, how much the edge behind it bends, and
// how far the ray may reach.
struct Ray {
  Point direction{};
  double bendDeg = 0;
  double length = kRayMm;
};

// The ray continuing the ring's edge that arrives at vertex k from the side
// given by sense (-1: the edge before, +1: the edge after, run backwards).
Ray edgeRay(const Polyline& ring, std::size_t k, int sense, double extent) {
  Ray ray;
  auto along = [&](int steps) { return stepAlong(ring, geometry::Closure::kClosed, k, kEdgeStepMm * steps, sense); };
  ray.direction = geometry::normalize(geometry::subtract(ring[k], along(1)));
  // Six steps of 0.25 mm cover 1.5 mm of the edge. The bend is the largest angle between a later
  // step and the one next to the corner.
  const int steps = static_cast<int>(kEdgeReachMm / kEdgeStepMm);
  for (int s = 2; s <= steps; ++s) {
    const Point d = geometry::normalize(geometry::subtract(along(s - 1), along(s)));
    ray.bendDeg = std::max(ray.bendDeg, angleDeg(d, ray.direction));
  }
  // An almost straight edge may send its ray as far as the column is long. With an extent of 20
  // mm, a bend of 5 degrees allows 20 mm and one of 12 degrees only 6 mm.
  if (ray.bendDeg <= kStraightEdgeBendDeg) ray.length = std::max(kRayMm, extent);
  return ray;
}

// Where a ray meets the ring. If vertex is set the cut ends on that vertex; otherwise tryRay has
// to insert the point into the edge.
struct Hit {
  double distance = 0;
  Point p{};
  std::size_t edge = 0;  // the ring edge hit (from vertex edge to edge + 1)
  std::optional<std::size_t> vertex{};
  bool alongEdge = false;
};

// The absolute value makes the edge's sense irrelevant: 1 is parallel and 0 is square to the ray.
// The limit kAlongCos of 0.996 is about 5 degrees.
double alongness(const Polyline& ring, std::size_t edge, Point direction) {
  const Point e = geometry::normalize(geometry::subtract(ring[(edge + 1) % ring.size()], ring[edge]));
  return std::abs(geometry::dot(e, direction));
}

// The ray's first meeting with the ring, the corner's own edges left out;
// vertices within 0.02 mm of the ray count where they stand.
std::optional<Hit> firstHit(const Polyline& ring, std::size_t k, Point p, Point direction) {
  const std::size_t n = ring.size();
  const std::size_t before = (k + n - 1) % n;
  std::optional<Hit> best;
  auto offer = [&](Hit hit) {
    // The nearest hit wins and the first offered keeps a tie. The small minimum keeps the corner
    // itself from counting as a hit.
    if (hit.distance > 1e-9 && (!best || hit.distance < best->distance)) best = hit;
  };
  for (std::size_t m = 0; m < n; ++m) {
    if (m == k) continue;
    const Point q = ring[m];
    const Point rel = geometry::subtract(q, p);
    const double t = geometry::dot(rel, direction);
    // The cross product is the distance from the ray's line only because the direction has unit
    // length. The ray must therefore come normalized, as edgeRay gives it.
    if (t > 0 && std::abs(geometry::cross(direction, rel)) <= kCollinearMm) {
      const double along = std::max(alongness(ring, m, direction), alongness(ring, (m + n - 1) % n, direction));
      offer({t, q, m, m, along >= kAlongCos});
    }
    // Skips the edge that leads into the corner; its far vertex has still been offered above. The
    // edge leaving the corner was skipped with m == k.
    if (m == before) continue;
    const Point a = ring[m], b = ring[(m + 1) % n];
    const Point e = geometry::subtract(b, a);
    const double den = geometry::cross(direction, e);
    // A parallel edge has no single crossing point. Its ends are still caught by the vertex test.
    if (std::abs(den) < 1e-12) continue;
    const Point ap = geometry::subtract(a, p);
    // s is the place along the edge from 0 to 1, and u the distance along the ray. From (0, 0)
    // towards (1, 0), the edge from (3, -1) to (3, 2) gives s = 1/3 and u = 3.
    const double s = geometry::cross(ap, direction) / den;
    const double u = geometry::cross(ap, e) / den;
    if (s < 0 || s > 1 || u <= 0) continue;
    offer({u, geometry::add(p, geometry::scale(direction, u)), m, std::nullopt,
           alongness(ring, m, direction) >= kAlongCos});
  }
  return best;
}

// Without holes the result is infinite, so the hole rule in cutAtCorner does not apply.
double holeDistance(const Decomposition& state, Point p) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const Polyline& hole : state.holes) {
    for (std::size_t k = 0; k < hole.size(); ++k) {
      nearest = std::min(nearest, geometry::pointSegmentDistance(p, hole[k], hole[(k + 1) % hole.size()]));
    }
  }
  return nearest;
}

// The ratio grows as a shape gets longer and does not depend on its size. A square gives 16 and a
// 2 by 1 rectangle 18, which both fail; 3 by 1 gives about 21.3 and passes.
bool bandLike(const PieceShape& shape) {
  return shape.area >= kSmallestPieceMm2 && shape.perimeter * shape.perimeter / shape.area >= kBandLikeShape;
}

// The acceptance rules of a ray cut over its two pieces.
bool acceptRayCut(const Decomposition& state, const std::array<const Polyline*, 2>& pieces,
                  const std::array<CutEnds, 2>& ends, double cut, bool alongEdge) {
  // Each rule can only refuse. The measures of size, ends and length come first, and bands are
  // computed only for cuts that pass them.
  const std::array<PieceShape, 2> shapes{pieceShape(*pieces[0]), pieceShape(*pieces[1])};
  const double smallest = std::max(kSmallestPieceShare * state.outerArea, kSmallestPieceMm2);
  if (shapes[0].area < smallest || shapes[1].area < smallest) return false;
  if (ends[0].anyFlat && ends[1].anyFlat) return false;
  // At least one piece must meet the cut with a butt end, and the pieces must not both lie flat on
  // it.
  if (!ends[0].anyButt && !ends[1].anyButt) return false;
  // The smaller piece is taken as the stroke being cut off. It must be long for its cut: a 3 mm
  // cut needs a long side of at least 7.2 mm.
  const PieceShape& r = shapes[0].area <= shapes[1].area ? shapes[0] : shapes[1];
  if (r.longSide() < kExtentPerCut * cut) return false;
  bool anyBand = false;
  for (const Polyline* piece : pieces) {
    std::optional<Ribbon> band = ringBand(*piece, RibbonMode::kStrict);
    if (!band) band = ringBand(*piece, RibbonMode::kLoose);
    if (!band) continue;
    anyBand = true;
    // One unacceptable band refuses the cut, even if the other piece's band is good. A piece
    // without any band has been passed over.
    if (!acceptableBand(*band, kBandCheckSpacingMm)) return false;
    if (!alongEdge && cut > 2 * band->bandWidthMm) return false;
  }
  if (anyBand) return r.elongated();
  if (!bandLike(shapes[0]) || !bandLike(shapes[1])) return false;
  // For a long strip, twice the area over the perimeter comes close to its width. With x = 1 a cut
  // may measure 2.5 mm, and with x = 2 it may measure 3.8 mm. The fixed allowance rules for thin
  // strokes, the factor for wide ones.
  const double x = std::min(2 * shapes[0].area / shapes[0].perimeter, 2 * shapes[1].area / shapes[1].perimeter);
  return r.elongated() && (alongEdge || cut <= std::max(1.9 * x, x + 1.5));
}

// Splits the column at the corner and the ray's hit when the cut passes.
bool tryRay(Decomposition& state, std::size_t c, std::size_t k, const Hit& hit) {
  // Works on a copy of the ring, so a refused cut leaves no inserted point behind.
  Polyline ring = state.columns[c].ring;
  const Point p = ring[k];
  std::size_t h = 0;
  if (hit.vertex) {
    h = *hit.vertex;
  } else {
    h = hit.edge + 1;
    ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(h), hit.p);
    // Inserting at or before the corner moves it up by one. A hit on edge 2 goes in at 3, and a
    // corner at 5 becomes 6. Without this the split would start one vertex early.
    if (h <= k) ++k;
  }
  auto pieces = splitRing(ring, k, h);
  if (!pieces) return false;
  const std::array<CutEnds, 2> ends{cutEnds(pieces->first), cutEnds(pieces->second)};
  if (!acceptRayCut(state, {&pieces->first, &pieces->second}, ends, hit.distance, hit.alongEdge)) return false;
  WorkColumn first = state.columns[c], second = state.columns[c];
  first.ring = std::move(pieces->first);
  second.ring = std::move(pieces->second);
  first.coveredBand = second.coveredBand = std::nullopt;
  first.extent = second.extent = std::nullopt;
  // The mark makes mergeCrossbar leave the whole decomposition alone.
  first.rayCut = second.rayCut = true;
  first.butts += ends[0].anyButt ? 1 : 0;
  second.butts += ends[1].anyButt ? 1 : 0;
  state.columns[c] = std::move(first);
  state.columns.insert(state.columns.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(second));
  state.used.push_back(p);
  state.used.push_back(hit.p);
  state.cut = true;
  return true;
}

void cutAtCorner(Decomposition& state, const ConcaveCorner& corner) {
  const auto taken = takeAsVertex(state, corner.p);
  if (!taken) return;
  const auto [c, k] = *taken;
  WorkColumn& column = state.columns[c];
  // The verdict is stored with the column, so further corners on it do not compute the band again.
  // Cuts clear it on the pieces they make.
  if (!column.coveredBand) {
    const std::optional<Ribbon> band = ringBand(column.ring, RibbonMode::kStrict);
    column.coveredBand = band && acceptableBand(*band, kBandCheckSpacingMm);
  }
  // A column already covered by an acceptable strict band needs no ray cut.
  if (*column.coveredBand) return;
  const Polyline& ring = column.ring;
  const Point p = ring[k];
  if (!column.extent) column.extent = pieceShape(ring).longSide();
  const double extent = *column.extent;
  std::vector<Ray> rays;
  for (int sense : {-1, 1}) {
    const Ray ray = edgeRay(ring, k, sense, extent);
    // An edge that bends by more than 45 degrees gives no dependable direction to continue, so it
    // sends no ray.
    if (ray.bendDeg <= kMaxEdgeBendDeg) rays.push_back(ray);
  }
  // The ray from the straighter edge is tried first. On equal bends the edge before the corner
  // keeps its place.
  std::stable_sort(rays.begin(), rays.end(), [](const Ray& a, const Ray& b) { return a.bendDeg < b.bendDeg; });
  std::vector<std::optional<Hit>> hits;
  double nearestHit = std::numeric_limits<double>::infinity();
  for (const Ray& ray : rays) {
    // A miss is stored as well, so that hits and rays keep the same indexes.
    hits.push_back(firstHit(ring, k, p, ray.direction));
    if (hits.back()) nearestHit = std::min(nearestHit, hits.back()->distance);
  }
  const double hole = holeDistance(state, p);
  // A hole within 6 mm that is nearer than any hit means the corner faces the hole, and no ray is
  // cut from it.
  if (hole <= kHolePreferenceMm && hole < nearestHit) return;
  for (std::size_t r = 0; r < rays.size(); ++r) {
    const std::optional<Hit>& hit = hits[r];
    if (!hit || hit->distance < kShortestRayMm || hit->distance > rays[r].length) continue;
    // Beyond 6 mm, only a ray that runs on along another edge of the ring may cut.
    if (hit->distance > kRayMm && !hit->alongEdge) continue;
    if (!linkInside(*state.shape, p, hit->p)) continue;
    // The first accepted ray ends the work on this corner. It has to, because tryRay has then
    // replaced the column that ring refers to.
    if (tryRay(state, c, k, *hit)) return;
  }
}

}  // namespace

// Corners come from the original outer rings, not from the columns, so takeAsVertex has to find
// the column that holds each one now.
void cutAtRays(Decomposition& state) {
  std::vector<ConcaveCorner> corners;
  for (std::size_t r = 0; r < state.rings.size(); ++r) {
    if (state.isHole[r]) continue;
    const std::vector<ConcaveCorner> ring = rayCorners(state.rings[r], r);
    corners.insert(corners.end(), ring.begin(), ring.end());
  }
  // Rings are gathered in order, so a surplus drops corners from the end of the last rings.
  if (corners.size() > kMaxRayCorners) corners.resize(kMaxRayCorners);
  for (const ConcaveCorner& corner : corners) {
    // The list grows while the loop runs. A cut made at one corner therefore also rules out later
    // corners within 1.2 mm of either of its ends.
    const bool near = std::any_of(state.used.begin(), state.used.end(),
                                  [&](Point u) { return geometry::distance(u, corner.p) <= kUsedPointMm; });
    if (!near) cutAtCorner(state, corner);
  }
}

}  // namespace tsr::satin::internal
