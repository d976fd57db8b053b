/*
 * Turns a shape's rings into the lines its columns follow. plannerSkeleton() supplies the
 * branches; plannerLines() makes the open ones edges of a graph whose nodes are their ends, links
 * ends that lie close together, and chains the longest of the shortest routes in each connected
 * group into a main line. chainRoute() marks the branches it uses in onMain, which plannerLines()
 * reads afterwards to test only the rest, so the main lines must be built first. lineRungs() works
 * on a single finished line.
 */
#include "satin/internal/planner_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "geometry/graph.h"
#include "geometry/polyline.h"
#include "geometry/skeleton.h"
#include "satin/skeleton_lines.h"

namespace tsr::satin::internal {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kSamePointMm = 0.001;
constexpr double kThinnestRungMm = 0.05;

// Node 2b is the start of open branch b, 2b + 1 its end. Edge b walks
// branch b; edges from the branch count on are the links between ends.
struct BranchGraph {
  std::vector<std::size_t> branches{};  // the open branches, by node pair
  std::vector<std::vector<std::pair<int, double>>> arcs{};  // per node: (edge, cost)
  std::vector<std::pair<int, int>> edges{};                   // per edge: its nodes
  std::vector<double> cost{};
};

Point endPoint(const SkeletonLine& line, int end) { return end == 0 ? line.points.front() : line.points.back(); }

void addEdge(BranchGraph& graph, int u, int v, double cost) {
  const int edge = static_cast<int>(graph.edges.size());
  graph.edges.push_back({u, v});
  graph.cost.push_back(cost);
  graph.arcs[u].push_back({edge, cost});
  if (v != u) graph.arcs[v].push_back({edge, cost});
}

BranchGraph branchGraph(const std::vector<SkeletonLine>& lines, const std::vector<std::size_t>& open,
                        const geometry::SegmentIndex& index) {
  BranchGraph graph;
  graph.branches = open;
  graph.arcs.resize(2 * open.size());
  // Edges are numbered in the order they are added, so all branches must go in before any link;
  // chainRoute() tells the two apart by number alone.
  for (std::size_t b = 0; b < open.size(); ++b) {
    const int u = static_cast<int>(2 * b);
    addEdge(graph, u, u + 1, geometry::polylineLength(lines[open[b]].points));
  }
  for (int u = 0; u < static_cast<int>(graph.arcs.size()); ++u) {
    for (int v = u + 1; v < static_cast<int>(graph.arcs.size()); ++v) {
      if (u / 2 == v / 2) continue;
      const Point p = endPoint(lines[open[u / 2]], u % 2);
      const Point q = endPoint(lines[open[v / 2]], v % 2);
      const double gap = geometry::distance(p, q);
      // The midpoint test keeps two ends that face each other across a gap in the shape from being
      // linked.
      if (gap < kBranchLinkMm && index.contains(geometry::lerp(p, q, 0.5))) addEdge(graph, u, v, gap);
    }
  }
  return graph;
}

void appendPoint(SkeletonLine& line, Point p, double width) {
  // Where two branches meet in a shared end, the second copy is dropped together with its width,
  // so points and widths stay paired.
  if (!line.points.empty() && geometry::distance(line.points.back(), p) < kSamePointMm) return;
  line.points.push_back(p);
  line.widths.push_back(width);
}

// The branches along a route of edges from node `from`, concatenated.
SkeletonLine chainRoute(const std::vector<SkeletonLine>& lines, const BranchGraph& graph, int from,
                        const std::vector<int>& route, std::vector<bool>& onMain) {
  SkeletonLine line;
  int at = from;
  for (int edge : route) {
    const auto [u, v] = graph.edges[edge];
    const int next = at == u ? v : u;
    // A link adds no points of its own; the step to the next branch's first point bridges the gap.
    if (edge < static_cast<int>(graph.branches.size())) {
      const SkeletonLine& branch = lines[graph.branches[edge]];
      onMain[graph.branches[edge]] = true;
      const std::size_t n = branch.points.size();
      for (std::size_t k = 0; k < n; ++k) {
        // An even node is a branch's start, so the points run forward; an odd one is its end, so
        // they run backward. Entering branch 1 at node 3 starts from its last point.
        const std::size_t i = at % 2 == 0 ? k : n - 1 - k;
        appendPoint(line, branch.points[i], branch.widths[i]);
      }
    }
    at = next;
  }
  return line;
}

// Per connected group of nodes the longest of the shortest routes between
// two of its ends, as a line; Dijkstra runs from every end.
std::vector<SkeletonLine> mainLines(const std::vector<SkeletonLine>& lines, const BranchGraph& graph,
                                    std::vector<bool>& onMain) {
  const int count = static_cast<int>(graph.arcs.size());
  geometry::DisjointSets groups(count);
  for (const auto& [u, v] : graph.edges) groups.unite(u, v);
  const auto arcs = [&](int node, auto&& arc) {
    for (const auto& [edge, cost] : graph.arcs[node]) {
      const auto [u, v] = graph.edges[edge];
      arc(u == node ? v : u, cost, edge);
    }
  };
  // Starting at -1 lets even a route of cost 0 count, and leaves -1 at the nodes that do not stand
  // for a group.
  std::vector<double> longest(static_cast<std::size_t>(count), -1);
  std::vector<std::pair<int, std::vector<int>>> best(static_cast<std::size_t>(count));
  for (int source = 0; source < count; ++source) {
    const geometry::ShortestPaths tree = geometry::shortestPaths(count, source, arcs);
    const int group = groups.find(source);
    // Edges run both ways at the same cost, so each pair of ends needs looking at from one side
    // only. The strict comparison below keeps the first of equally long routes.
    for (int target = source + 1; target < count; ++target) {
      if (!tree.reached(target) || !(tree.cost[target] > longest[group])) continue;
      longest[group] = tree.cost[target];
      best[group] = {source, tree.edgePath(target)};
    }
  }
  std::vector<SkeletonLine> main;
  for (int group = 0; group < count; ++group) {
    if (longest[group] < 0) continue;
    SkeletonLine line = chainRoute(lines, graph, best[group].first, best[group].second, onMain);
    if (line.points.size() >= 2) main.push_back(std::move(line));
  }
  return main;
}

// Whether some point of the branch lies more than 0.28 mm beyond every
// main line's half width.
bool sticksOut(const SkeletonLine& branch, const std::vector<SkeletonLine>& main) {
  for (Point p : branch.points) {
    // With no main line at all this stays infinite, so a branch with points always sticks out.
    double beyond = std::numeric_limits<double>::infinity();
    for (const SkeletonLine& line : main) {
      for (std::size_t k = 0; k < line.points.size(); ++k) {
        beyond = std::min(beyond, geometry::distance(p, line.points[k]) - line.widths[k] / 2);
      }
    }
    if (beyond > kSideBranchMm) return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<SkeletonLine>> plannerSkeleton(const std::vector<Polyline>& rings) {
  const geometry::SkeletonRef branches = geometry::rasterSkeleton(
      std::make_shared<const std::vector<Polyline>>(rings), {kPlannerPxPerMm, kPlannerPruneMm});
  if (branches->empty() || branches->size() > kMaxPlannerBranches) return std::nullopt;
  return removeDuplicateLines(resampleLines(joinAtJunctions(*branches)));
}

std::vector<SkeletonLine> plannerLines(const std::vector<SkeletonLine>& branches, const geometry::SegmentIndex& index) {
  std::vector<SkeletonLine> lines;
  std::vector<std::size_t> open;
  for (std::size_t b = 0; b < branches.size(); ++b) {
    // The later steps read widths by point index, so a branch whose two lists differ in length is
    // left out.
    if (branches[b].points.size() < 2 || branches[b].widths.size() != branches[b].points.size()) continue;
    if (branches[b].closure == Closure::kClosed) {
      lines.push_back(branches[b]);
    } else {
      open.push_back(b);
    }
  }
  std::vector<bool> onMain(branches.size(), false);
  const std::vector<SkeletonLine> main = mainLines(branches, branchGraph(branches, open, index), onMain);
  // The closed branches are already in the list; inserting at the front puts the main lines ahead
  // of them.
  lines.insert(lines.begin(), main.begin(), main.end());
  for (std::size_t b : open) {
    if (!onMain[b] && sticksOut(branches[b], main)) lines.push_back(branches[b]);
  }
  return lines;
}

std::vector<Rung> lineRungs(const SkeletonLine& line) {
  const std::size_t n = line.points.size();
  const bool closed = line.closure == Closure::kClosed;
  std::vector<Rung> rungs;
  Point direction{1, 0};
  for (std::size_t i = 0; i < n; ++i) {
    const Point ahead = closed ? line.points[(i + 2) % n] : line.points[std::min(n - 1, i + 2)];
    // Adding 2n before taking 2 away keeps the unsigned index from going below zero even on a ring
    // of one point.
    const Point behind = closed ? line.points[(i + 2 * n - 2) % n] : line.points[i >= 2 ? i - 2 : 0];
    const Point d = geometry::normalize(geometry::subtract(ahead, behind));
    // Where the points before and after coincide there is no direction, so the last good one is
    // kept, or the x axis at the start.
    if (geometry::length(d) > 0) direction = d;
    const Point half = geometry::scale(geometry::perpendicular(direction), std::max(kThinnestRungMm, line.widths[i]) / 2);
    rungs.push_back({geometry::subtract(line.points[i], half), geometry::add(line.points[i], half)});
  }
  return rungs;
}

}  // namespace tsr::satin::internal
