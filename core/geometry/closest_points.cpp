/*
 * Finds the closest points between two path outlines. A path is flattened into segments, the
 * segments go under a box tree, and a budgeted depth-first search over pairs of tree nodes keeps
 * the best gap so far and skips pairs whose boxes lie farther apart. Trees are cached per path and
 * results per pair of paths, stored in both directions so that a reversed query is a lookup. The
 * search needs a segment on both sides; its callers answer none or an infinite distance before
 * starting it otherwise.
 */
#include "geometry/closest_points.h"

#include <cmath>
#include <limits>

#include "common/cache_registry.h"
#include "geometry/segment_index.h"

namespace tsr::geometry {
namespace {

// Results of one path against others kept per path record; the oldest go
// first, so a path compared with very many others stays bounded.
constexpr std::size_t kPairsPerPath = 64;

bool isFinitePoint(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double squaredDistance(Point a, Point b) {
  const Point d = subtract(b, a);
  return dot(d, d);
}

Box boxOf(const OutlineSegment& segment) { return segmentBox(segment.a, segment.b); }

struct NodePair {
  int a;
  int b;
};

class ClosestPointsSearch {
 public:
  // Keeps references, so both trees must outlive the search. The first segment starts stand in as
  // points until a gap has been measured.
  ClosestPointsSearch(const OutlineTree& a, const OutlineTree& b) : m_a(a), m_b(b) {
    m_best.a = a.segments.front().a;
    m_best.b = b.segments.front().a;
  }

  ClosestPointsResult run() {
    std::vector<NodePair> stack{{0, 0}};
    while (!stack.empty()) {
      const NodePair pair = stack.back();
      stack.pop_back();
      const BoxTree::Node& na = m_a.tree.node(pair.a);
      const BoxTree::Node& nb = m_b.tree.node(pair.b);
      // Tested at the pop and not at the push, because the best gap may have shrunk while the pair
      // waited on the stack.
      if (boxDistanceSquared(na.box, nb.box) > m_bestSquared) continue;
      if (na.isLeaf() && nb.isLeaf()) {
        // Nothing can be nearer than touching, so the search ends with distance exactly 0 and
        // complete, whatever is still on the stack.
        if (testLeaves(na, nb)) return {m_best.a, m_best.b, 0, true};
        if (m_budget <= 0) break;
        continue;
      }
      pushChildren(pair, na, nb, stack);
    }
    m_best.distance = std::sqrt(m_bestSquared);
    // An empty stack alone proves nothing, since the budget may run out inside the last leaf pair.
    // Spending the very last test therefore also reports incomplete.
    m_best.complete = m_budget > 0 && stack.empty();
    return m_best;
  }

 private:
  // Tests every segment pair of two leaves; true once the outlines touch.
  bool testLeaves(const BoxTree::Node& na, const BoxTree::Node& nb) {
    for (int i = na.begin; i < na.end; ++i) {
      const OutlineSegment& sa = m_a.segments[m_a.tree.order()[i]];
      for (int j = nb.begin; j < nb.end; ++j) {
        const OutlineSegment& sb = m_b.segments[m_b.tree.order()[j]];
        // Pairs rejected by their boxes cost no budget; the exact test below does.
        if (boxDistanceSquared(boxOf(sa), boxOf(sb)) > m_bestSquared) continue;
        if (m_budget <= 0) return false;
        --m_budget;
        const SegmentClosestPoints pq = closestPointsOfSegments(sa.a, sa.b, sb.a, sb.b);
        const double gap = squaredDistance(pq.p, pq.q);
        if (gap < m_bestSquared) {
          m_bestSquared = gap;
          m_best.a = pq.p;
          m_best.b = pq.q;
          // The gap is squared: below 1e-20 means closer than 1e-10.
          if (gap < 1e-20) return true;
        }
      }
    }
    return false;
  }

  void pushChildren(NodePair pair, const BoxTree::Node& na, const BoxTree::Node& nb,
                    std::vector<NodePair>& stack) const {
    const auto size = [](const Box& box) { return box.maxX - box.minX + box.maxY - box.minY; };
    // Splits the larger box by width plus height, and never a leaf, which has no children. A box
    // of 10 by 2 (12) is split before one of 5 by 5 (10).
    const bool splitA = !na.isLeaf() && (nb.isLeaf() || size(na.box) >= size(nb.box));
    NodePair first = splitA ? NodePair{na.left, pair.b} : NodePair{pair.a, nb.left};
    NodePair second = splitA ? NodePair{na.right, pair.b} : NodePair{pair.a, nb.right};
    auto gapOf = [&](NodePair p) {
      return boxDistanceSquared(m_a.tree.node(p.a).box, m_b.tree.node(p.b).box);
    };
    // The nearer pair goes on top of the stack and is visited first, so the best gap drops early
    // and the farther pair may be pruned.
    if (gapOf(second) < gapOf(first)) std::swap(first, second);
    stack.push_back(second);
    stack.push_back(first);
  }

  const OutlineTree& m_a;
  const OutlineTree& m_b;
  ClosestPointsResult m_best;
  double m_bestSquared = std::numeric_limits<double>::infinity();
  int m_budget = kClosestPointsBudget;
};

struct PairResult {
  std::weak_ptr<const Path> other;
  ClosestPointsResult result;
};

IdentityCache<Path, std::vector<PairResult>>& pairCache() {
  static const NamedIdentityCache<Path, std::vector<PairResult>> cache("geometry.closestPairs");
  return cache.instance();
}

bool isSame(const std::weak_ptr<const Path>& stored, const PathRef& path) {
  // Compares ownership instead of addresses, because a new path may lie where a destroyed one was.
  return !stored.expired() && !stored.owner_before(path) && !path.owner_before(stored);
}

void remember(const PathRef& from, const PathRef& to, const ClosestPointsResult& result) {
  std::vector<PairResult>& pairs = pairCache().emplace(from);
  // Dead partners leave first, so they do not cost a live result its place once the list is full.
  std::erase_if(pairs, [](const PairResult& pair) { return pair.other.expired(); });
  if (pairs.size() >= kPairsPerPath) pairs.erase(pairs.begin());
  pairs.push_back({to, result});
}

}  // namespace

OutlineTreeRef outlineTreeOf(std::vector<OutlineSegment> segments) {
  if (segments.empty()) return nullptr;
  std::vector<Box> boxes;
  boxes.reserve(segments.size());
  for (const OutlineSegment& segment : segments) boxes.push_back(boxOf(segment));
  auto tree = std::make_shared<OutlineTree>();
  tree->tree = BoxTree::build(boxes, kEdgeLeafSize);
  tree->segments = std::move(segments);
  return tree;
}

OutlineTreeRef pathOutlineTree(const Path& path) {
  std::vector<OutlineSegment> segments;
  auto add = [&](Point a, Point b) {
    if (isFinitePoint(a) && isFinitePoint(b)) segments.push_back({a, b});
  };
  for (const Subpath& subpath : path.subpaths) {
    // A point has no edge for the loop below to add, so it becomes a segment of zero length.
    if (subpath.anchors.size() == 1) add(subpath.anchors[0].p, subpath.anchors[0].p);
  }
  for (const FlatPolyline& line : flattenPath(path, kOutlineFlattenTolerance)) {
    const Polyline& points = line.points;
    for (std::size_t i = 1; i < points.size(); ++i) add(points[i - 1], points[i]);
    // With two points the closing edge would only retrace the single edge.
    if (line.closed && points.size() > 2) add(points.back(), points.front());
  }
  return outlineTreeOf(std::move(segments));
}

OutlineTreeRef pathOutlineTree(const PathRef& path) {
  if (!path) return nullptr;
  static const NamedIdentityCache<Path, std::optional<OutlineTreeRef>> cache(
      "geometry.outlineTree", [](const std::optional<OutlineTreeRef>& tree) {
        return tree && *tree ? cacheWeight((*tree)->segments) + (*tree)->segments.size() * sizeof(Box) : 0;
      });
  std::optional<OutlineTreeRef>& slot = cache.emplace(path);
  // An empty optional means not computed yet; a null tree inside it means computed and without
  // outline, so such a path is not flattened again.
  if (!slot) slot = pathOutlineTree(*path);
  return *slot;
}

ClosestPointsResult closestPoints(const OutlineTree& a, const OutlineTree& b) {
  if (a.segments.empty() || b.segments.empty()) {
    return {{}, {}, std::numeric_limits<double>::infinity(), true};
  }
  return ClosestPointsSearch(a, b).run();
}

std::optional<ClosestPointsResult> pathsClosestPoints(const PathRef& a, const PathRef& b) {
  const OutlineTreeRef treeA = pathOutlineTree(a);
  const OutlineTreeRef treeB = pathOutlineTree(b);
  // Null and empty paths leave here, before the pair cache is asked about them.
  if (!treeA || !treeB) return std::nullopt;
  if (std::vector<PairResult>* pairs = pairCache().find(a)) {
    for (const PairResult& pair : *pairs) {
      if (isSame(pair.other, b)) return pair.result;
    }
  }
  const ClosestPointsResult result = closestPoints(*treeA, *treeB);
  remember(a, b, result);
  remember(b, a, {result.b, result.a, result.distance, result.complete});
  return result;
}

std::optional<Point> nearestPathPoint(const PathRef& path, Point point) {
  const OutlineTreeRef tree = pathOutlineTree(path);
  if (!tree) return std::nullopt;
  // The point becomes a tree of one zero-length segment, so the same search serves; a of the
  // result is the side on the path.
  const OutlineTreeRef probe = outlineTreeOf({{point, point}});
  return closestPoints(*tree, *probe).a;
}

}  // namespace tsr::geometry
