/*
 * Nodes and edges are plain indexes into vectors, and nothing checks their range, so callers must
 * pass node numbers below nodeCount. Both graph searches first list the edges at each node, then
 * work on edge indexes, which keeps parallel edges apart. The walk translates these into the
 * caller's ids, while the path returns the indexes themselves.
 */
#include "fill/internal/euler_graph.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>

namespace tsr::fill_internal {

DisjointSets::DisjointSets(int n) : m_parent(static_cast<std::size_t>(std::max(0, n))) {
  std::iota(m_parent.begin(), m_parent.end(), 0);
}

int DisjointSets::find(int v) {
  while (m_parent[v] != v) {
    // Pointing v at its grandparent halves the path on the way up, so later lookups get shorter.
    m_parent[v] = m_parent[m_parent[v]];
    v = m_parent[v];
  }
  return v;
}

bool DisjointSets::unite(int a, int b) {
  a = find(a);
  b = find(b);
  if (a == b) return false;
  // The smaller root wins, so a set is represented by its smallest member: joining 4 with 2 and
  // then with 7 gives 2 for all three.
  m_parent[std::max(a, b)] = std::min(a, b);
  return true;
}

std::vector<WalkStep> walkEuler(int nodeCount, const std::vector<WalkEdge>& edges, int start) {
  std::vector<std::vector<int>> adjacency(static_cast<std::size_t>(nodeCount));
  for (int c = 0; c < static_cast<int>(edges.size()); ++c) {
    adjacency[edges[c].u].push_back(c);
    if (edges[c].v != edges[c].u) adjacency[edges[c].v].push_back(c);
  }
  std::vector<bool> used(edges.size(), false);
  // Each node remembers how far its list has been scanned, so used edges are not scanned again on
  // a return.
  std::vector<std::size_t> next(static_cast<std::size_t>(nodeCount), 0);
  std::vector<std::pair<int, int>> stack{{start, -1}};  // (node, copy that led here)
  std::vector<WalkStep> reversed;
  while (!stack.empty()) {
    const int v = stack.back().first;
    std::size_t& k = next[v];
    while (k < adjacency[v].size() && used[adjacency[v][k]]) ++k;
    if (k < adjacency[v].size()) {
      const int c = adjacency[v][k];
      used[c] = true;
      const int w = edges[c].u == v ? edges[c].v : edges[c].u;
      stack.push_back({w, c});
      continue;
    }
    const auto [node, via] = stack.back();
    stack.pop_back();
    // Edges are recorded on the way back, which splices detours in. With edges 0-1, 1-0, 1-2, 2-1
    // from node 0, the pops give the fourth, third, second-last found: 1-0, 2-1, 1-2, 0-1,
    // reversed into one closed walk.
    if (via >= 0) reversed.push_back({edges[via].id, stack.back().first, node});
  }
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

std::vector<int> shortestPath(int nodeCount, const std::vector<WalkEdge>& edges,
                              const std::vector<double>& lengths, int a, int b) {
  std::vector<std::vector<int>> adjacency(static_cast<std::size_t>(nodeCount));
  for (int c = 0; c < static_cast<int>(edges.size()); ++c) {
    adjacency[edges[c].u].push_back(c);
    adjacency[edges[c].v].push_back(c);
  }
  std::vector<double> best(static_cast<std::size_t>(nodeCount), std::numeric_limits<double>::infinity());
  std::vector<int> via(static_cast<std::size_t>(nodeCount), -1);
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  best[a] = 0;
  queue.push({0, a});
  while (!queue.empty()) {
    const auto [d, v] = queue.top();
    queue.pop();
    // Improved nodes are queued again, so an outdated entry is dropped here. Lengths must not be
    // negative, or stopping at b could miss a shorter path.
    if (d > best[v]) continue;
    if (v == b) break;
    for (int c : adjacency[v]) {
      const int w = edges[c].u == v ? edges[c].v : edges[c].u;
      const double nd = d + lengths[c];
      if (nd < best[w]) {
        best[w] = nd;
        via[w] = c;
        queue.push({nd, w});
      }
    }
  }
  std::vector<int> path;
  if (a != b && via[b] < 0) return path;
  for (int v = b; v != a;) {
    const int c = via[v];
    path.push_back(c);
    v = edges[c].u == v ? edges[c].v : edges[c].u;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace tsr::fill_internal
