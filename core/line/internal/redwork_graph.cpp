/*
 * Turns cut pieces into a graph whose nodes are merged points and whose edges are the sections
 * between neighbouring cuts. buildGraph sorts the cuts of a piece, looks up or creates the two
 * nodes of each section, and then derives adjacency, starts and corners from the finished lists.
 * withGapConnectors works on such a graph: it picks a nearest target for loose ends, accepts the
 * shortest links first, and sends old edges and new connectors through cutPieces and buildGraph
 * again. Node and edge indexes therefore hold only within one returned graph.
 */
#include "line/internal/redwork_graph.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <unordered_map>

#include "common/js_math.h"
#include "geometry/box_tree.h"
#include "geometry/graph.h"
#include "geometry/segment_index.h"

namespace tsr::line::internal {

using geometry::Point;
using geometry::Polyline;

namespace {

// Node merging through a hash grid of 1e-7 cells: a point joins a node in
// its own or one of the eight neighbouring cells.
class NodeGrid {
 public:
  // Keeps a reference to the caller's node list, so that list must outlive the grid and grow only
  // through findOrAdd.
  explicit NodeGrid(Polyline& nodes) : m_nodes(nodes) {}

  // A cell is as wide as the merging distance, so a matching point lies at most one cell away on
  // either axis. The first match is returned, which need not be the nearest one.
  std::optional<int> find(Point p) const {
    const auto [cx, cy] = cellOf(p);
    for (long long dx = -1; dx <= 1; ++dx) {
      for (long long dy = -1; dy <= 1; ++dy) {
        const auto found = m_cells.find(key(cx + dx, cy + dy));
        if (found == m_cells.end()) continue;
        for (int node : found->second) {
          // The distance still has to be checked: points in neighbouring cells can be almost two
          // cells apart, and a shared key can list far-away nodes.
          if (distance(m_nodes[node], p) <= kSamePointMm) return node;
        }
      }
    }
    return std::nullopt;
  }

  // A node keeps the position of the point that created it; later points that join it do not move
  // it.
  int findOrAdd(Point p) {
    if (const auto node = find(p)) return *node;
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.push_back(p);
    const auto [cx, cy] = cellOf(p);
    m_cells[key(cx, cy)].push_back(index);
    return index;
  }

 private:
  // Cells are clamped so that coordinates far beyond any hoop still convert
  // to an integer instead of overflowing.
  static long long cell(double v) {
    // Floor rather than truncation keeps the cells around zero equally wide: 2.5e-7 falls in cell
    // 2 and -0.5e-7 in cell -1.
    return static_cast<long long>(std::clamp(std::floor(v / kSamePointMm), -1e15, 1e15));
  }
  static std::pair<long long, long long> cellOf(Point p) { return {cell(p.x), cell(p.y)}; }
  // Unsigned arithmetic: far cells wrap around instead of overflowing; a
  // shared key only puts two cells' nodes in one list.
  static unsigned long long key(long long x, long long y) {
    return static_cast<unsigned long long>(x) * 2000000000000003ULL + static_cast<unsigned long long>(y);
  }

  Polyline& m_nodes;
  std::unordered_map<unsigned long long, std::vector<int>> m_cells;
};

Point cutPoint(const Piece& piece, const PieceCut& cut) {
  // The exact point wins over the fraction because a point on a curve can be up to 0.01 mm off the
  // chord, far too much for nodes to merge.
  if (cut.point) return *cut.point;
  if (cut.fraction <= 0) return piece.a;
  if (cut.fraction >= 1) return piece.b;
  return lerp(piece.a, piece.b, cut.fraction);
}

std::vector<int> nodesAt(const NodeGrid& grid, const Polyline& points) {
  std::vector<int> out;
  for (Point p : points) {
    const auto node = grid.find(p);
    if (node && std::find(out.begin(), out.end(), *node) == out.end()) out.push_back(*node);
  }
  return out;
}

int otherEnd(const GraphEdge& e, int node) { return e.a == node ? e.b : e.a; }

// Needs a node with exactly two edges. The headings into and out of the node are compared by their
// dot product: straight on gives 1, a right angle 0, and anything below cos 30° (about 0.866) is a
// corner.
bool turnsSharply(const RedworkGraphData& g, int node) {
  const std::vector<int>& adj = g.adjacent[node];
  const Point here = g.nodes[node];
  const Point in = normalize(subtract(here, g.nodes[otherEnd(g.edges[adj[0]], node)]));
  const Point out = normalize(subtract(g.nodes[otherEnd(g.edges[adj[1]], node)], here));
  return dot(in, out) < jsCos(kRedworkCornerDeg * std::numbers::pi / 180);
}

struct GapCandidate {
  double dist;
  int node;
  int edge;
  Point target;
  std::optional<int> targetEnd;  // the loose end the connector reaches, if any
};

bool isLooseEnd(const RedworkGraphData& g, int node) { return g.adjacent[node].size() == 1; }

// Finds the closest point a connector from this node could reach. Other groups offer the nearest
// point on their edges, the node's own group only its loose ends, so a line can close on itself
// but is not tied to its own middle.
std::optional<GapCandidate> nearestTarget(const RedworkGraphData& g, const geometry::BoxTree& tree,
                                          geometry::DisjointSets& groups, int node, double gap) {
  const Point p = g.nodes[node];
  // The small allowance keeps a gap of exactly the limit from being lost to rounding.
  const double reach = gap + kSamePointMm;
  std::optional<GapCandidate> best;
  auto consider = [&](int edge, Point q, std::optional<int> end) {
    const double d = distance(p, q);
    if (!(d > kSamePointMm && d <= reach)) return;
    // Equal distances go to the lower edge index, so the result does not depend on the order in
    // which the tree visits edges.
    if (best && (d > best->dist || (d == best->dist && edge > best->edge))) return;
    best = GapCandidate{d, node, edge, q, end};
  };
  tree.visitOverlapping(geometry::growBox({p.x, p.y, p.x, p.y}, reach), [&](int edge) {
    const GraphEdge& e = g.edges[edge];
    if (e.a == node || e.b == node) return;
    if (groups.find(e.a) == groups.find(node)) {
      for (int end : {e.a, e.b}) {
        if (isLooseEnd(g, end)) consider(edge, g.nodes[end], end);
      }
      return;
    }
    const Point a = g.nodes[e.a], b = g.nodes[e.b];
    const Point ab = subtract(b, a);
    const double lenSq = dot(ab, ab);
    // Position of the perpendicular foot, clamped to the edge. For p (0, 0.5) and an edge from
    // (-1, 0) to (3, 0), t is 4/16 = 0.25 and the target (0, 0).
    const double t = lenSq > 0 ? std::clamp(dot(subtract(p, a), ab) / lenSq, 0.0, 1.0) : 0.0;
    const Point q = t <= 0 ? a : t >= 1 ? b : lerp(a, b, t);
    std::optional<int> end;
    if (t <= 0 && isLooseEnd(g, e.a)) end = e.a;
    if (t >= 1 && isLooseEnd(g, e.b)) end = e.b;
    consider(edge, q, end);
  });
  return best;
}

}  // namespace

RedworkGraphData buildGraph(const std::vector<Piece>& pieces, const Polyline& starts,
                            const Polyline& cornerAnchors) {
  RedworkGraphData g;
  NodeGrid grid(g.nodes);
  std::map<std::pair<int, int>, int> edgeOf;
  for (const Piece& piece : pieces) {
    std::vector<PieceCut> cuts = piece.cuts;
    // Added cuts stand behind the initial 0 and 1, so they must be sorted before neighbours can
    // form sections.
    std::stable_sort(cuts.begin(), cuts.end(),
                     [](const PieceCut& x, const PieceCut& y) { return x.fraction < y.fraction; });
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      const Point from = cutPoint(piece, cuts[k]);
      const Point to = cutPoint(piece, cuts[k + 1]);
      // Skipped before findOrAdd, so that a repeated cut does not create a node without edges.
      if (distance(from, to) == 0) continue;
      const int a = grid.findOrAdd(from);
      const int b = grid.findOrAdd(to);
      if (a == b) continue;
      // Ordering the pair makes both directions of travel share one edge: 5 to 2 and 2 to 5 have
      // the same key.
      const auto key = std::minmax(a, b);
      const auto known = edgeOf.find(key);
      if (known != edgeOf.end()) {
        // One drawn line along the same node pair is enough to make the edge a drawn one.
        g.edges[known->second].connector = g.edges[known->second].connector && piece.connector;
        continue;
      }
      edgeOf.emplace(key, static_cast<int>(g.edges.size()));
      g.edges.push_back({a, b, piece.connector});
    }
  }
  g.adjacent.assign(g.nodes.size(), {});
  for (std::size_t e = 0; e < g.edges.size(); ++e) {
    g.adjacent[g.edges[e].a].push_back(static_cast<int>(e));
    g.adjacent[g.edges[e].b].push_back(static_cast<int>(e));
  }
  g.starts = nodesAt(grid, starts);
  g.corners = nodesAt(grid, cornerAnchors);
  for (std::size_t n = 0; n < g.nodes.size(); ++n) {
    const int node = static_cast<int>(n);
    if (g.adjacent[n].size() == 2 && turnsSharply(g, node) &&
        std::find(g.corners.begin(), g.corners.end(), node) == g.corners.end()) {
      g.corners.push_back(node);
    }
  }
  return g;
}

RedworkGraphData withGapConnectors(RedworkGraphData g, double gap, const Polyline& starts,
                                   const Polyline& cornerAnchors) {
  if (!(gap > 0)) return g;
  geometry::DisjointSets groups(static_cast<int>(g.nodes.size()));
  for (const GraphEdge& e : g.edges) groups.unite(e.a, e.b);
  std::vector<geometry::Box> boxes;
  for (const GraphEdge& e : g.edges) boxes.push_back(segmentBox(g.nodes[e.a], g.nodes[e.b]));
  const geometry::BoxTree tree = geometry::BoxTree::build(boxes, 12);
  std::vector<GapCandidate> candidates;
  for (std::size_t n = 0; n < g.nodes.size(); ++n) {
    // Candidates are gathered before any link is made, so the loop below must check again whether
    // each is still wanted.
    if (!isLooseEnd(g, static_cast<int>(n))) continue;
    if (auto c = nearestTarget(g, tree, groups, static_cast<int>(n), gap)) candidates.push_back(*c);
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const GapCandidate& x, const GapCandidate& y) {
    if (x.dist != y.dist) return x.dist < y.dist;
    if (x.node != y.node) return x.node < y.node;
    return x.edge < y.edge;
  });
  std::vector<bool> connected(g.nodes.size(), false);
  std::vector<Piece> connectors;
  for (const GapCandidate& c : candidates) {
    if (connected[c.node]) continue;
    // Either end of the edge can stand for its group, since both were united above.
    const int targetNode = g.edges[c.edge].a;
    const bool linksGroups = groups.find(c.node) != groups.find(targetNode);
    const bool reachesFreeEnd = c.targetEnd && !connected[*c.targetEnd];
    // Two facing ends usually nominate each other. Once the first link is accepted both are marked
    // connected, and the mirrored candidate is skipped.
    if (!linksGroups && !reachesFreeEnd) continue;
    connected[c.node] = true;
    if (c.targetEnd) connected[*c.targetEnd] = true;
    groups.unite(c.node, targetNode);
    Piece piece;
    piece.a = g.nodes[c.node];
    piece.b = c.target;
    piece.connector = true;
    connectors.push_back(std::move(piece));
  }
  if (connectors.empty()) return g;
  std::vector<Piece> pieces;
  for (const GraphEdge& e : g.edges) {
    Piece piece;
    piece.a = g.nodes[e.a];
    piece.b = g.nodes[e.b];
    piece.connector = e.connector;
    pieces.push_back(std::move(piece));
  }
  pieces.insert(pieces.end(), connectors.begin(), connectors.end());
  // A connector may end in the middle of an edge, which must be cut there to gain a node. The
  // rebuilt pieces are straight, so the cubic list can be empty.
  cutPieces(pieces, {});
  return buildGraph(pieces, starts, cornerAnchors);
}

}  // namespace tsr::line::internal
