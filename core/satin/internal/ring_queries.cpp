#include "satin/internal/ring_queries.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tsr::satin::internal {

using geometry::Box;
using geometry::BoxTree;
using geometry::Point;
using geometry::Polyline;
using geometry::SegmentIndex;

namespace {

// Calls visit(a, b) for every edge whose box passes test: through the box
// tree when the index has one, else over every ring edge.
template <typename BoxTest, typename Visit>
void visitEdges(const SegmentIndex& index, BoxTest&& boxTest, Visit&& visit) {
  const BoxTree& tree = index.root();
  if (tree.empty()) {
    for (const Polyline& ring : index.rings()) {
      for (std::size_t i = 0; i < ring.size(); ++i) visit(ring[i], ring[(i + 1) % ring.size()]);
    }
    return;
  }
  // Queries run by the hundred thousand a letter: the stack is kept.
  thread_local std::vector<int> stack;
  stack.assign(1, 0);
  while (!stack.empty()) {
    const BoxTree::Node& node = tree.node(stack.back());
    stack.pop_back();
    if (!boxTest(node.box)) continue;
    if (node.isLeaf()) {
      for (int k = node.begin; k < node.end; ++k) {
        const geometry::RingEdge& edge = index.edges()[tree.order()[k]];
        visit(edge.a, edge.b);
      }
      continue;
    }
    stack.push_back(node.right);
    stack.push_back(node.left);
  }
}

// Whether the infinite line meets the box: its corners do not all lie
// strictly on one side. The side of a corner grows with its y and falls
// with its x as the direction leans (rounding keeps that order), so the two
// corners farthest to either side decide.
bool lineMeetsBox(Point origin, Point direction, const Box& box) {
  const auto side = [&](double x, double y) { return geometry::cross(direction, geometry::subtract({x, y}, origin)); };
  const double lowX = direction.y >= 0 ? box.maxX : box.minX;
  const double lowY = direction.x >= 0 ? box.minY : box.maxY;
  const double highX = direction.y >= 0 ? box.minX : box.maxX;
  const double highY = direction.x >= 0 ? box.maxY : box.minY;
  return side(lowX, lowY) <= 0 && side(highX, highY) >= 0;
}

}  // namespace

std::shared_ptr<const SegmentIndex> ringIndex(const std::vector<Polyline>& rings) {
  return geometry::segmentIndexFor(std::make_shared<const std::vector<Polyline>>(rings));
}

const SegmentIndex& contextIndex(const PlannerContext& context) {
  if (!context.index) context.index = ringIndex(context.rings);
  return *context.index;
}

Point nearestRingPoint(const SegmentIndex& index, Point p) {
  const double reach = index.distance(p);
  if (!std::isfinite(reach)) return p;
  const double slack = 1e-9 * std::max(1.0, reach);
  const Box query = geometry::growBox({p.x, p.y, p.x, p.y}, reach + slack);
  Point best = p;
  double bestDistance = std::numeric_limits<double>::infinity();
  visitEdges(
      index, [&](const Box& box) { return geometry::boxesOverlap(box, query); },
      [&](Point a, Point b) {
        const Point ab = geometry::subtract(b, a);
        const double squared = geometry::dot(ab, ab);
        const double u =
            squared > 0 ? std::clamp(geometry::dot(geometry::subtract(p, a), ab) / squared, 0.0, 1.0) : 0;
        const Point q = geometry::add(a, geometry::scale(ab, u));
        const double d = geometry::distance(p, q);
        if (d < bestDistance) {
          bestDistance = d;
          best = q;
        }
      });
  return best;
}

void lineCrossings(const SegmentIndex& index, Point origin, Point direction, std::vector<double>& crossings) {
  crossings.clear();
  visitEdges(
      index, [&](const Box& box) { return lineMeetsBox(origin, direction, box); },
      [&](Point a, Point b) {
        const Point ab = geometry::subtract(b, a);
        const double denominator = geometry::cross(direction, ab);
        if (std::abs(denominator) < 1e-12) return;
        const Point ao = geometry::subtract(a, origin);
        const double u = geometry::cross(ao, direction) / denominator;
        if (u < -1e-9 || u > 1 + 1e-9) return;
        crossings.push_back(geometry::cross(ao, ab) / denominator);
      });
}

double outsideBy(const SegmentIndex& index, Point p) { return index.contains(p) ? 0 : index.distance(p); }

}  // namespace tsr::satin::internal
