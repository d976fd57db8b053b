// Small graph helpers of the Euler walks: disjoint sets, Hierholzer's walk
// over a multigraph and Dijkstra's shortest path.
#pragma once
#include <vector>

namespace tsr::fill_internal {

class DisjointSets {
 public:
  explicit DisjointSets(int n);
  int find(int v);
  // False when a and b were already joined.
  bool unite(int a, int b);

 private:
  std::vector<int> m_parent;
};

// One edge copy of a multigraph; id is the caller's edge.
struct WalkEdge {
  int u = 0;
  int v = 0;
  int id = 0;
};

struct WalkStep {
  int edge = 0;  // the caller's id
  int from = 0;
  int to = 0;
};

// Hierholzer's walk from start over every copy reachable from it. With all
// degrees even it returns to start; with start and one other node odd it
// ends there.
std::vector<WalkStep> walkEuler(int nodeCount, const std::vector<WalkEdge>& edges, int start);

// The edge indexes of a shortest path from a to b (Dijkstra over the
// lengths); empty when b is not reachable.
std::vector<int> shortestPath(int nodeCount, const std::vector<WalkEdge>& edges,
                              const std::vector<double>& lengths, int a, int b);

}  // namespace tsr::fill_internal
