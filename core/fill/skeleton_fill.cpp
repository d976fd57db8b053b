/*
 * Plans a route over a graph as an Euler walk that repeats only edges of a shortest spanning
 * forest. Usable edges are grouped into components, each rooted at its node nearest the target. In
 * each component a breadth-first pass orders the tree, a pass from the leaves up marks the edges
 * to double so that every degree becomes even, and the path from the best start to the root is
 * then flipped. The walk from that start ends at the root.
 */
#include "fill/skeleton_fill.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <queue>

#include "geometry/graph.h"
#include "geometry/ring.h"

namespace tsr::fill {

std::vector<RouteStep> eulerRoute(const std::vector<geometry::Point>& nodes, const std::vector<GraphEdge>& edgesIn,
                                  geometry::Point target) {
  const int n = static_cast<int>(nodes.size());
  std::vector<int> valid;
  for (int e = 0; e < static_cast<int>(edgesIn.size()); ++e) {
    const GraphEdge& edge = edgesIn[e];
    // A NaN length would also break the ordering that the sort below relies on.
    if (edge.u >= 0 && edge.v >= 0 && edge.u < n && edge.v < n && std::isfinite(edge.length)) {
      valid.push_back(e);
    }
  }
  std::vector<int> byLength = valid;
  std::stable_sort(byLength.begin(), byLength.end(),
                   [&](int a, int b) { return edgesIn[a].length < edgesIn[b].length; });
  geometry::DisjointSets sets(n);
  std::vector<bool> tree(edgesIn.size(), false);
  for (int e : byLength) tree[e] = sets.unite(edgesIn[e].u, edgesIn[e].v);

  // Components: the nodes touched by an edge, by forest root.
  std::map<int, std::vector<int>> members;
  std::vector<bool> touched(n, false);
  for (int e : valid) touched[edgesIn[e].u] = touched[edgesIn[e].v] = true;
  for (int v = 0; v < n; ++v) {
    if (touched[v]) members[sets.find(v)].push_back(v);
  }
  struct Component {
    std::vector<int> nodes;
    int root = 0;
    double reach = 0;
  };
  std::vector<Component> components;
  for (auto& [id, list] : members) {
    Component c{list, list.front(), std::numeric_limits<double>::infinity()};
    for (int v : list) {
      if (const double d = distance(nodes[v], target); d < c.reach) c.reach = d, c.root = v;
    }
    components.push_back(std::move(c));
  }
  std::stable_sort(components.begin(), components.end(),
                   [](const Component& a, const Component& b) { return a.reach > b.reach; });

  std::vector<std::vector<std::pair<int, int>>> treeAdjacency(n);  // (neighbour, edge)
  std::vector<int> degree(n, 0);
  for (int e : valid) {
    degree[edgesIn[e].u]++;
    degree[edgesIn[e].v]++;
    if (tree[e]) {
      treeAdjacency[edgesIn[e].u].push_back({edgesIn[e].v, e});
      treeAdjacency[edgesIn[e].v].push_back({edgesIn[e].u, e});
    }
  }
  std::vector<bool> marked(edgesIn.size(), false);
  std::vector<int> parent(n, -1), parentEdge(n, -1);
  std::vector<double> pathSum(n, 0);
  std::vector<RouteStep> route;
  for (const Component& c : components) {
    std::vector<int> order{c.root};
    // The root is its own parent, so the search does not take it for an unvisited node.
    parent[c.root] = c.root;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const int v = order[k];
      for (auto [w, e] : treeAdjacency[v]) {
        if (parent[w] != -1) continue;
        parent[w] = v;
        parentEdge[w] = e;
        pathSum[w] = 0;
        order.push_back(w);
      }
    }
    std::vector<int> parity(n, 0);
    for (int v : c.nodes) parity[v] = degree[v] % 2;
    // Parents precede their children in order, so going backwards settles each node before its
    // parent. The root is left even, as degrees sum to an even number.
    for (std::size_t k = order.size(); k-- > 1;) {
      const int v = order[k];
      if (!parity[v]) continue;
      marked[parentEdge[v]] = true;
      parity[v] ^= 1;
      parity[parent[v]] ^= 1;
    }
    pathSum[c.root] = 0;
    for (std::size_t k = 1; k < order.size(); ++k) {
      const int v = order[k];
      const int e = parentEdge[v];
      // The change in doubled length if the path to the root were flipped. In a star with leaves 1
      // (5 mm, the root), 2 (10 mm) and 3 (1 mm) all edges are marked; leaf 2 has the lowest sum,
      // -15, and after the flip only the 1 mm edge stays doubled.
      pathSum[v] = pathSum[parent[v]] + (marked[e] ? -edgesIn[e].length : edgesIn[e].length);
    }
    int start = c.root;
    for (int v : c.nodes) {
      if (pathSum[v] < pathSum[start]) start = v;
    }
    // Leaves start and root as the only odd nodes; when they are the same node, the walk is
    // closed.
    for (int v = start; v != c.root; v = parent[v]) marked[parentEdge[v]] = !marked[parentEdge[v]];

    std::vector<geometry::WalkEdge> copies;
    for (int e : valid) {
      if (sets.find(edgesIn[e].u) != sets.find(c.root)) continue;
      copies.push_back({edgesIn[e].u, edgesIn[e].v, e});
      if (marked[e]) copies.push_back({edgesIn[e].u, edgesIn[e].v, e});
    }
    for (const geometry::WalkStep& step : walkEuler(n, copies, start)) {
      route.push_back({step.edge, step.from, step.to});
    }
  }
  return route;
}

}  // namespace tsr::fill
