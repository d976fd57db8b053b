// Graph searches over nodes numbered 0 … n − 1: one shortest-path search
// (Dijkstra's, or A* when given a heuristic), one Euler walk (Hierholzer's)
// and one set of disjoint sets. The travel routers, the centre-line and
// row walks and the fills' corridor search all run on these, so a tie
// between two equal paths is broken the same way everywhere.
//
// The search asks for a node's arcs only when it takes the node off its
// queue, so a graph may be implicit (grid cells) or test its arcs lazily
// (a visibility test only for the vertices the search reaches):
//
//   auto arcs = [&](int v, auto&& arc) {
//     for (auto [w, d] : near[v]) arc(w, d);
//   };
//   ShortestPaths tree = shortestPaths(count, source, arcs, {.target = goal});
//   std::vector<int> route = tree.nodePath(goal);  // empty when unreachable
//
// Ties: nodes leave the queue lowest (priority, node number) first, and a
// node takes a new path only when it is strictly cheaper, so of two equal
// paths the one found first stays. (Boost.Graph's Dijkstra orders its queue
// by distance alone, so its equal paths would come out in heap order and
// the routes and walks built on them would change.)
#pragma once
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

namespace tsr::geometry {

inline constexpr int kNoNode = -1;
inline constexpr int kNoEdge = -1;

struct ShortestPathOptions {
  // Stop once the path to this node is final; kNoNode searches on.
  int target = kNoNode;
  // Stop at the first node whose path is final and that this accepts.
  std::function<bool(int node)> isGoal{};
  // A lower bound of the cost from a node to the goal (A*); none: 0.
  std::function<double(int node)> heuristic{};
  // An arc that would make a path cost more than this is not followed.
  double maxCost = std::numeric_limits<double>::infinity();
};

// The paths a search found from its source, one per reached node.
struct ShortestPaths {
  int source = kNoNode;
  // The node the search stopped at (target or goal), else kNoNode.
  int goal = kNoNode;
  std::vector<double> cost;  // per node; +∞ when not reached
  std::vector<int> viaNode;  // the node before it; kNoNode at the source
  std::vector<int> viaEdge;  // the edge number of the arc that reached it

  bool reached(int node) const { return std::isfinite(cost[node]); }
  // source … node, or empty when node was not reached.
  std::vector<int> nodePath(int node) const;
  // The edge numbers from the source to node; empty for the source itself
  // and for a node not reached.
  std::vector<int> edgePath(int node) const;
};

namespace internal {

struct QueueEntry {
  double priority;
  int node;
  double cost;
};

// Lowest priority first, then the lower node number.
struct Later {
  bool operator()(const QueueEntry& a, const QueueEntry& b) const {
    if (b.priority < a.priority) return true;
    if (a.priority < b.priority) return false;
    return b.node < a.node;
  }
};

using Queue = std::priority_queue<QueueEntry, std::vector<QueueEntry>, Later>;

inline double priorityOf(const ShortestPathOptions& options, int node, double cost) {
  return options.heuristic ? cost + options.heuristic(node) : cost;
}

// Handed to the arcs callback: takes each arc leaving the node `from`.
class ArcTaker {
 public:
  ArcTaker(ShortestPaths& tree, Queue& queue, const ShortestPathOptions& options, const QueueEntry& from)
      : m_tree(tree), m_queue(queue), m_options(options), m_from(from) {}

  void operator()(int to, double weight, int edge = kNoEdge) const {
    const double next = m_from.cost + weight;
    if (next > m_options.maxCost || !(next < m_tree.cost[to])) return;
    m_tree.cost[to] = next;
    m_tree.viaNode[to] = m_from.node;
    m_tree.viaEdge[to] = edge;
    m_queue.push({priorityOf(m_options, to, next), to, next});
  }

 private:
  ShortestPaths& m_tree;
  Queue& m_queue;
  const ShortestPathOptions& m_options;
  const QueueEntry& m_from;
};

}  // namespace internal

// Shortest paths from source over count nodes. arcs(node, arc) calls
// arc(neighbour, weight) or arc(neighbour, weight, edge) for each arc
// leaving node; weights are not negative.
template <typename Arcs>
ShortestPaths shortestPaths(int count, int source, Arcs&& arcs, const ShortestPathOptions& options = {}) {
  ShortestPaths tree;
  tree.source = source;
  tree.cost.assign(static_cast<std::size_t>(count), std::numeric_limits<double>::infinity());
  tree.viaNode.assign(static_cast<std::size_t>(count), kNoNode);
  tree.viaEdge.assign(static_cast<std::size_t>(count), kNoEdge);
  internal::Queue queue;
  tree.cost[source] = 0;
  queue.push({internal::priorityOf(options, source, 0), source, 0});
  while (!queue.empty()) {
    const internal::QueueEntry top = queue.top();
    queue.pop();
    if (top.cost > tree.cost[top.node]) continue;  // superseded by a cheaper path
    if (top.node == options.target || (options.isGoal && options.isGoal(top.node))) {
      tree.goal = top.node;
      break;
    }
    arcs(top.node, internal::ArcTaker(tree, queue, options, top));
  }
  return tree;
}

// An edge between nodes u and v (a loop when equal); id is the caller's.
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

inline int otherEnd(const WalkEdge& edge, int node) { return edge.u == node ? edge.v : edge.u; }

// Per node the indexes of the edges touching it, in edge order; a loop is
// listed once.
std::vector<std::vector<int>> incidentEdges(int nodeCount, const std::vector<WalkEdge>& edges);

// Hierholzer's walk from start over every edge reachable from it (each
// list entry once; list an edge twice to walk it twice), always leaving a
// node by its first unwalked edge in edge order. With all degrees even it
// returns to start; with start and one other node odd it ends there.
std::vector<WalkStep> walkEuler(int nodeCount, const std::vector<WalkEdge>& edges, int start);

// Disjoint sets with path halving. Joining two sets makes the smaller of
// their roots the root, so a set's root is its lowest member.
class DisjointSets {
 public:
  explicit DisjointSets(int count);
  int find(int node);
  // False when a and b were already in one set.
  bool unite(int a, int b);

 private:
  std::vector<int> m_parent;
};

}  // namespace tsr::geometry
