// BoxTree: a bounding-box hierarchy over items that have boxes (ring edges,
// outline segments), for pruning distance, crossing and closest-point
// queries.
//
// A node holding at most the leaf size of items is a leaf; otherwise its
// items are sorted stably by the centre of their boxes along the longer side
// of the node's box (x when width ≥ height) and split at the middle, the
// first ⌊n/2⌋ going left. The tree keeps item indexes, not items.
//
//   BoxTree tree = BoxTree::build(boxes, 8);
//   tree.visitOverlapping(query, [&](int item) { ... });
#pragma once
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "geometry/point.h"

namespace tsr::geometry {

inline constexpr int kEdgeLeafSize = 8;

inline bool boxesOverlap(const Box& a, const Box& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

inline Box growBox(Box box, double by) {
  return {box.minX - by, box.minY - by, box.maxX + by, box.maxY + by};
}

// Squared distance between two boxes; 0 when they overlap.
inline double boxDistanceSquared(const Box& a, const Box& b) {
  const double dx = std::max({0.0, a.minX - b.maxX, b.minX - a.maxX});
  const double dy = std::max({0.0, a.minY - b.maxY, b.minY - a.maxY});
  return dx * dx + dy * dy;
}

inline double pointBoxDistance(Point p, const Box& box) {
  return std::sqrt(boxDistanceSquared({p.x, p.y, p.x, p.y}, box));
}

inline Box segmentBox(Point a, Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

class BoxTree {
 public:
  struct Node {
    Box box;
    int left = -1;  // child node indexes; both −1 for a leaf
    int right = -1;
    int begin = 0;  // a leaf's items: order()[begin, end)
    int end = 0;
    bool isLeaf() const { return left < 0; }
  };

  static BoxTree build(const std::vector<Box>& itemBoxes, int leafSize) {
    BoxTree tree;
    if (itemBoxes.empty()) return tree;
    tree.m_order.resize(itemBoxes.size());
    std::iota(tree.m_order.begin(), tree.m_order.end(), 0);
    tree.buildNode(itemBoxes, 0, static_cast<int>(itemBoxes.size()), leafSize);
    return tree;
  }

  bool empty() const { return m_nodes.empty(); }
  const Node& node(int index) const { return m_nodes[index]; }
  const Node& root() const { return m_nodes[0]; }
  const std::vector<int>& order() const { return m_order; }

  // Calls visit(item) for every item in a leaf whose box overlaps query.
  template <typename Visit>
  void visitOverlapping(const Box& query, Visit&& visit) const {
    if (m_nodes.empty()) return;
    std::vector<int> stack{0};
    while (!stack.empty()) {
      const Node& n = m_nodes[stack.back()];
      stack.pop_back();
      if (!boxesOverlap(n.box, query)) continue;
      if (n.isLeaf()) {
        for (int i = n.begin; i < n.end; ++i) visit(m_order[i]);
      } else {
        stack.push_back(n.right);
        stack.push_back(n.left);
      }
    }
  }

 private:
  int buildNode(const std::vector<Box>& boxes, int begin, int end, int leafSize) {
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.push_back({});
    Box box;
    for (int i = begin; i < end; ++i) {
      const Box& b = boxes[m_order[i]];
      extendBox(box, {b.minX, b.minY});
      extendBox(box, {b.maxX, b.maxY});
    }
    m_nodes[index].box = box;
    if (end - begin <= leafSize) {
      m_nodes[index].begin = begin;
      m_nodes[index].end = end;
      return index;
    }
    const bool alongX = box.maxX - box.minX >= box.maxY - box.minY;
    auto centre = [&](int item) {
      const Box& b = boxes[item];
      return alongX ? b.minX + b.maxX : b.minY + b.maxY;
    };
    std::stable_sort(m_order.begin() + begin, m_order.begin() + end,
                     [&](int a, int b) { return centre(a) < centre(b); });
    const int middle = begin + (end - begin) / 2;
    const int left = buildNode(boxes, begin, middle, leafSize);
    const int right = buildNode(boxes, middle, end, leafSize);
    m_nodes[index].left = left;
    m_nodes[index].right = right;
    return index;
  }

  std::vector<Node> m_nodes;
  std::vector<int> m_order;
};

}  // namespace tsr::geometry
