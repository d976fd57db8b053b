/*
 * Snaps polygon rings to integer points and splits a ring that meets itself into separate loops.
 * Snapping comes first, because the splitting recognises a repeated point by exact integer
 * equality. For the split, findCuts records on each edge the points where other edges meet it,
 * simpleLoops inserts them into the ring in walking order, and a stack then releases a loop each
 * time the walk returns to a point it still holds.
 */
#include "geometry/internal/lattice.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "common/js_round.h"
#include "geometry/box_tree.h"
#include "geometry/polygon_ops.h"

namespace tsr::geometry::internal {
namespace {

struct Cut {
  double t;
  LatticePoint point;
};

Point asPoint(LatticePoint p) { return {static_cast<double>(p.x()), static_cast<double>(p.y())}; }

LatticePoint roundedPoint(Point p) {
  return {static_cast<int>(jsRound(p.x)), static_cast<int>(jsRound(p.y))};
}

// Where edges ab and cd meet, as parameters along each; none when they are
// parallel or apart. Exact in doubles: lattice coordinates stay below 2^31,
// so the products stay below 2^63 and within 53 bits only lose low digits.
std::optional<std::pair<double, double>> meeting(Point a, Point b, Point c, Point d) {
  // Crossing both sides of a + t·ab = c + u·cd with cd removes u and leaves t. For (0,0)–(2,2) and
  // (2,0)–(0,2) the denominator is 8 and both numerators are 4, so t = u = 0.5.
  const Point ab = subtract(b, a);
  const Point cd = subtract(d, c);
  const double denominator = cross(ab, cd);
  if (denominator == 0) return std::nullopt;
  const Point ac = subtract(c, a);
  const double t = cross(ac, cd) / denominator;
  const double u = cross(ac, ab) / denominator;
  // Both ends are included, so an edge that only touches another is cut there as well.
  if (t < 0 || t > 1 || u < 0 || u > 1) return std::nullopt;
  return std::make_pair(t, u);
}

Error tooComplex() { return Error{"ring crosses itself too often"}; }

Result<std::vector<std::vector<Cut>>> findCuts(const LatticeRing& ring) {
  const std::size_t n = ring.size();
  std::vector<Box> boxes(n);
  for (std::size_t i = 0; i < n; ++i) boxes[i] = segmentBox(asPoint(ring[i]), asPoint(ring[(i + 1) % n]));
  const BoxTree tree = BoxTree::build(boxes, kEdgeLeafSize);
  std::vector<std::vector<Cut>> cuts(n);
  std::size_t tests = 0;
  std::size_t crossings = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = asPoint(ring[i]);
    const Point b = asPoint(ring[(i + 1) % n]);
    tree.visitOverlapping(boxes[i], [&](int item) {
      const std::size_t j = static_cast<std::size_t>(item);
      // Takes each pair once, from its lower edge, and skips neighbours, which share a corner
      // anyway; edges 0 and n − 1 are neighbours through the wrap.
      if (j <= i || j == i + 1 || (i == 0 && j == n - 1)) return;
      ++tests;
      const auto hit = meeting(a, b, asPoint(ring[j]), asPoint(ring[(j + 1) % n]));
      if (!hit) return;
      ++crossings;
      // Both edges get the same rounded point. Rounding once per edge could give two different
      // points, and simpleLoops would then miss the return.
      const LatticePoint point = roundedPoint(lerp(a, b, hit->first));
      cuts[i].push_back({hit->first, point});
      cuts[j].push_back({hit->second, point});
    });
    // Checked per edge: one edge adds at most n tests and crossings.
    if (tests > kMaxCrossingTests || crossings > kMaxRingCrossings) return tooComplex();
  }
  return cuts;
}

}  // namespace

Result<LatticeRing> toLattice(const Polyline& ring) {
  LatticeRing out;
  out.reserve(ring.size());
  for (Point p : ring) {
    // Written as a negated comparison so that NaN fails it too; the check must precede the
    // conversion to int.
    if (!(std::abs(p.x) <= kMaxBooleanCoordinateMm) || !(std::abs(p.y) <= kMaxBooleanCoordinateMm)) {
      return Error{"polygon coordinates out of range"};
    }
    const LatticePoint q = roundedPoint(scale(p, kLatticeScale));
    if (out.empty() || out.back() != q) out.push_back(q);
  }
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

Result<std::vector<LatticeRing>> simpleLoops(const LatticeRing& ring) {
  // Three points or fewer cannot form a crossing, so the ring comes back as it is, even when it is
  // degenerate.
  if (ring.size() < 4) return std::vector<LatticeRing>{ring};
  const std::vector<std::vector<Cut>> cuts = TSR_TRY(findCuts(ring));
  LatticeRing sequence;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    sequence.push_back(ring[i]);
    std::vector<Cut> onEdge = cuts[i];
    std::stable_sort(onEdge.begin(), onEdge.end(), [](const Cut& a, const Cut& b) { return a.t < b.t; });
    for (const Cut& cut : onEdge) {
      if (sequence.back() != cut.point) sequence.push_back(cut.point);
    }
  }
  while (sequence.size() > 1 && sequence.back() == sequence.front()) sequence.pop_back();
  // Walking the ring, every return to a point already on the stack closes
  // the loop since that point.
  std::vector<LatticeRing> loops;
  LatticeRing stack;
  std::map<std::pair<int, int>, std::size_t> onStack;
  for (const LatticePoint& p : sequence) {
    const auto found = onStack.find({p.x(), p.y()});
    if (found == onStack.end()) {
      onStack.emplace(std::make_pair(p.x(), p.y()), stack.size());
      stack.push_back(p);
      continue;
    }
    const std::size_t start = found->second;
    // The ring (0,0), (2,2), (2,0), (0,2) gains (1,1) on two edges. At the second (1,1) the loop
    // (1,1), (2,2), (2,0) leaves, while (1,1) stays on the stack for the remaining loop (0,0),
    // (1,1), (0,2).
    LatticeRing loop(stack.begin() + static_cast<std::ptrdiff_t>(start), stack.end());
    for (std::size_t k = start + 1; k < stack.size(); ++k) onStack.erase({stack[k].x(), stack[k].y()});
    stack.resize(start + 1);
    if (loop.size() >= 3) loops.push_back(std::move(loop));
  }
  if (stack.size() >= 3) loops.push_back(std::move(stack));
  return loops;
}

}  // namespace tsr::geometry::internal
