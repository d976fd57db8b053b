/*
 * Reads routes back out of a finished shortest-path search, walks the edges of a graph and keeps
 * track of joined nodes. Routes are followed from the node back to the source and then reversed.
 * walkEuler runs on the lists from incidentEdges and marks edges by their position, so ids may
 * repeat. Node numbers index the vectors directly and must lie within the count given.
 */
#include "geometry/graph.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace tsr::geometry {

std::vector<int> ShortestPaths::nodePath(int node) const {
  if (!reached(node)) return {};
  std::vector<int> path{node};
  while (path.back() != source) path.push_back(viaNode[path.back()]);
  std::reverse(path.begin(), path.end());
  return path;
}

std::vector<int> ShortestPaths::edgePath(int node) const {
  if (!reached(node)) return {};
  std::vector<int> path;
  for (int v = node; v != source; v = viaNode[v]) path.push_back(viaEdge[v]);
  std::reverse(path.begin(), path.end());
  return path;
}

std::vector<std::vector<int>> incidentEdges(int nodeCount, const std::vector<WalkEdge>& edges) {
  std::vector<std::vector<int>> incident(static_cast<std::size_t>(std::max(0, nodeCount)));
  for (int c = 0; c < static_cast<int>(edges.size()); ++c) {
    incident[edges[c].u].push_back(c);
    if (edges[c].v != edges[c].u) incident[edges[c].v].push_back(c);
  }
  return incident;
}

std::vector<WalkStep> walkEuler(int nodeCount, const std::vector<WalkEdge>& edges, int start) {
  const std::vector<std::vector<int>> incident = incidentEdges(nodeCount, edges);
  std::vector<bool> used(edges.size(), false);
  std::vector<std::size_t> next(incident.size(), 0);
  std::vector<std::pair<int, int>> stack{{start, kNoEdge}};  // (node, edge that led here)
  std::vector<WalkStep> reversed;
  while (!stack.empty()) {
    const int v = stack.back().first;
    // A cursor per node that only moves forward, so coming back to a node doesn't rescan its
    // walked edges.
    std::size_t& k = next[v];
    while (k < incident[v].size() && used[incident[v][k]]) ++k;
    if (k < incident[v].size()) {
      const int c = incident[v][k];
      used[c] = true;
      stack.push_back({otherEnd(edges[c], v), c});
      continue;
    }
    const auto [node, via] = stack.back();
    stack.pop_back();
    // A step is recorded when its node has no edges left, so the walk comes out backwards with
    // side loops already spliced in.
    if (via != kNoEdge) reversed.push_back({edges[via].id, stack.back().first, node});
  }
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

DisjointSets::DisjointSets(int count) : m_parent(static_cast<std::size_t>(std::max(0, count))) {
  std::iota(m_parent.begin(), m_parent.end(), 0);
}

int DisjointSets::find(int node) {
  while (m_parent[node] != node) {
    // For a chain 3 → 2 → 1 → 0, find(3) points 3 at 1 and goes on from there.
    m_parent[node] = m_parent[m_parent[node]];
    node = m_parent[node];
  }
  return node;
}

bool DisjointSets::unite(int a, int b) {
  a = find(a);
  b = find(b);
  if (a == b) return false;
  m_parent[std::max(a, b)] = std::min(a, b);
  return true;
}

}  // namespace tsr::geometry
