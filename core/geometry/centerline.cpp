/*
 * Turns a path into lines to sew along. Flattened open subpaths pass straight through, while
 * closed rings are sorted into outlines and holes, and each outline with its holes is reduced to
 * skeleton branches. Open branches become the edges of a graph, in which some edges are doubled
 * until each connected piece can be walked in one go. The walks of all shapes are then joined end
 * to end where they nearly touch, and come last in the result. The graph borrows its point lists
 * from the caller's lines, so those must stay alive and unmoved while it is in use.
 */
#include "geometry/centerline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "geometry/graph.h"
#include "geometry/ring.h"
#include "geometry/skeleton.h"

namespace tsr::geometry {
namespace {

constexpr double kSamePointMm = 1e-6;

// An edge with a == b is a loop. The copies count is how many times the walk passes along the
// edge; pairOddNodes raises it instead of adding edges.
struct GraphEdge {
  int a = 0;
  int b = 0;
  const Polyline* points = nullptr;  // from node a to node b
  double length = 0;
  int copies = 1;
};

struct Graph {
  std::vector<Point> nodes;
  std::vector<GraphEdge> edges;
  std::vector<std::vector<int>> incident;  // per node its edges, in edge order
};

int nodeFor(std::vector<Point>& nodes, Point p, double mergeMm) {
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    if (distance(nodes[k], p) <= mergeMm) return static_cast<int>(k);
  }
  nodes.push_back(p);
  return static_cast<int>(nodes.size()) - 1;
}

Graph buildGraph(const std::vector<Polyline>& lines, double mergeMm) {
  Graph g;
  for (const Polyline& line : lines) {
    if (line.size() < 2) continue;
    GraphEdge e;
    e.a = nodeFor(g.nodes, line.front(), mergeMm);
    e.b = nodeFor(g.nodes, line.back(), mergeMm);
    e.points = &line;
    for (std::size_t k = 1; k < line.size(); ++k) e.length += distance(line[k - 1], line[k]);
    g.edges.push_back(e);
  }
  g.incident.resize(g.nodes.size());
  for (std::size_t k = 0; k < g.edges.size(); ++k) {
    g.incident[g.edges[k].a].push_back(static_cast<int>(k));
    // A loop is listed once at its node; degree() relies on this when it counts the loop as two.
    if (g.edges[k].b != g.edges[k].a) g.incident[g.edges[k].b].push_back(static_cast<int>(k));
  }
  return g;
}

int otherEnd(const GraphEdge& e, int node) { return e.a == node ? e.b : e.a; }

// Node labels of the connected pieces, numbered in order of first node.
std::vector<int> components(const Graph& g) {
  std::vector<int> label(g.nodes.size(), -1);
  int next = 0;
  for (std::size_t start = 0; start < g.nodes.size(); ++start) {
    if (label[start] >= 0) continue;
    std::vector<int> stack{static_cast<int>(start)};
    label[start] = next;
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      for (int e : g.incident[v]) {
        const int w = otherEnd(g.edges[e], v);
        // Labelling a node when it is pushed, not when it is popped, keeps it from being stacked
        // twice.
        if (label[w] < 0) {
          label[w] = next;
          stack.push_back(w);
        }
      }
    }
    ++next;
  }
  return label;
}

ShortestPaths shortestPathsFrom(const Graph& g, int source) {
  auto arcs = [&](int v, auto&& arc) {
    // The edge index goes along with each arc, so that edgePath() gives back indexes into g.edges.
    for (int e : g.incident[v]) arc(otherEnd(g.edges[e], v), g.edges[e].length, e);
  };
  return shortestPaths(static_cast<int>(g.nodes.size()), source, arcs);
}

// Counting every copy, a loop twice.
int degree(const Graph& g, int node) {
  int d = 0;
  for (int e : g.incident[node]) d += g.edges[e].copies * (g.edges[e].a == g.edges[e].b ? 2 : 1);
  return d;
}

// Every edge copy adds two to the sum of degrees, so a piece has an even number of odd nodes.
std::vector<int> oddNodes(const Graph& g, const std::vector<int>& label, int piece) {
  std::vector<int> odd;
  for (std::size_t v = 0; v < g.nodes.size(); ++v) {
    if (label[v] == piece && degree(g, static_cast<int>(v)) % 2 == 1) odd.push_back(static_cast<int>(v));
  }
  return odd;
}

// Doubles the edges of the shortest paths between the closest odd nodes
// until at most two odd nodes remain. Doubling an edge leaves every
// shortest distance as it was, so the distances are computed once.
void pairOddNodes(Graph& g, const std::vector<int>& odd) {
  // A walk over every edge copy exists when a connected piece has no odd nodes or two. In a T with
  // arms of 20, 20 and 28 the junction and three ends are odd; pairing the junction with a 20 arm
  // leaves two, and the walk is 20 + 20 + 20 + 28 = 88 long.
  if (odd.size() <= 2) return;
  std::vector<ShortestPaths> from;
  for (int v : odd) from.push_back(shortestPathsFrom(g, v));
  struct Pair {
    double d;
    int i, j;
  };
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < odd.size(); ++i) {
    for (std::size_t j = i + 1; j < odd.size(); ++j) {
      const double d = from[i].cost[odd[j]];
      // Keeping out infinite and NaN distances also keeps the sort's ordering valid.
      if (std::isfinite(d)) pairs.push_back({d, static_cast<int>(i), static_cast<int>(j)});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.d < b.d; });
  std::vector<bool> paired(odd.size(), false);
  std::size_t left = odd.size();
  for (const Pair& p : pairs) {
    if (left <= 2) break;
    if (paired[p.i] || paired[p.j]) continue;
    paired[p.i] = paired[p.j] = true;
    left -= 2;
    // One more copy of each edge on the path flips the parity of its two ends; nodes in between
    // gain two and keep theirs.
    for (int e : from[p.i].edgePath(odd[p.j])) ++g.edges[e].copies;
  }
}

void appendPoint(Polyline& out, Point p) {
  if (out.empty() || distance(out.back(), p) > kSamePointMm) out.push_back(p);
}

// The walk from start over every edge copy of the piece labelled `piece`.
Polyline eulerWalk(const Graph& g, const std::vector<int>& label, int piece, int start) {
  std::vector<WalkEdge> copies;
  for (std::size_t k = 0; k < g.edges.size(); ++k) {
    const GraphEdge& e = g.edges[k];
    if (label[e.a] != piece) continue;
    // Copies share the index k, which comes back as step.edge and finds the points again.
    for (int c = 0; c < e.copies; ++c) copies.push_back({e.a, e.b, static_cast<int>(k)});
  }
  Polyline points;
  for (const WalkStep& step : walkEuler(static_cast<int>(g.nodes.size()), copies, start)) {
    const GraphEdge& e = g.edges[step.edge];
    const Polyline& line = *e.points;
    // Leaving from node b means sewing the line backwards. Merged ends keep their own positions,
    // so a short hop of up to twice the merge distance can remain between two lines.
    if (e.a == step.from) {
      for (Point p : line) appendPoint(points, p);
    } else {
      for (auto it = line.rbegin(); it != line.rend(); ++it) appendPoint(points, *it);
    }
  }
  return points;
}

}  // namespace

std::vector<Polyline> eulerRoutes(const std::vector<Polyline>& lines, double mergeMm) {
  Graph g = buildGraph(lines, mergeMm);
  const std::vector<int> label = components(g);
  std::vector<Polyline> routes;
  int pieces = 0;
  // Labels run from 0 without gaps, so the highest plus one is the number of pieces.
  for (int l : label) pieces = std::max(pieces, l + 1);
  for (int piece = 0; piece < pieces; ++piece) {
    int firstEdge = -1;
    for (std::size_t e = 0; e < g.edges.size() && firstEdge < 0; ++e) {
      if (label[g.edges[e].a] == piece) firstEdge = static_cast<int>(e);
    }
    if (firstEdge < 0) continue;
    pairOddNodes(g, oddNodes(g, label, piece));
    // Doubling has changed the degrees, so the odd nodes are found afresh. If two remain the walk
    // must start at one of them; if none do, it is a round trip and can start at any node with an
    // edge.
    const std::vector<int> odd = oddNodes(g, label, piece);
    const int start = odd.empty() ? g.edges[firstEdge].a : odd.front();
    Polyline walk = eulerWalk(g, label, piece, start);
    if (walk.size() >= 2) routes.push_back(std::move(walk));
  }
  return routes;
}

namespace {

Box boxOf(const Polyline& points) {
  Box box;
  for (Point p : points) extendBox(box, p);
  return box;
}

double diagonal(const Box& box) {
  const double w = box.maxX - box.minX, h = box.maxY - box.minY;
  return std::sqrt(w * w + h * h);
}

// Larger shapes get a coarser scale, which holds diagonal × scale to at most 384 up to 12 mm and
// 400 up to 25 mm. A NaN diagonal fails both tests and gets 8.
double skeletonScale(double diag) {
  if (diag <= 12) return 32;
  if (diag <= 25) return 16;
  return 8;
}

// a followed by b, the seam point not repeated.
Polyline concatenated(Polyline a, const Polyline& b) {
  for (Point p : b) appendPoint(a, p);
  return a;
}

// Joins routes whose ends come within kCenterlineJoinMm, so that the
// needle sews on instead of jumping between two walks.
bool joinOnce(std::vector<Polyline>& routes) {
  // Makes one join at most and returns, because the erase shifts the indexes both loops are using.
  // Routes must not be empty, which eulerRoutes ensures by dropping walks under two points.
  auto near = [](Point a, Point b) { return distance(a, b) <= kCenterlineJoinMm; };
  for (std::size_t i = 0; i < routes.size(); ++i) {
    for (std::size_t j = 0; j < routes.size(); ++j) {
      if (i == j) continue;
      Polyline& a = routes[i];
      // A copy, since it may be reversed and its original is erased afterwards.
      Polyline b = routes[j];
      Polyline joined;
      if (near(a.back(), b.front())) {
        joined = concatenated(a, b);
      } else if (near(a.back(), b.back())) {
        std::reverse(b.begin(), b.end());
        joined = concatenated(a, b);
      } else if (near(a.front(), b.front())) {
        std::reverse(a.begin(), a.end());
        joined = concatenated(a, b);
      } else if (near(a.front(), b.back())) {
        joined = concatenated(b, a);
      } else {
        continue;
      }
      routes[i] = std::move(joined);
      routes.erase(routes.begin() + static_cast<std::ptrdiff_t>(j));
      return true;
    }
  }
  return false;
}

}  // namespace

Result<std::vector<FlatPolyline>> centerlineRoutes(const Path& path) {
  std::size_t closed = 0;
  for (const Subpath& subpath : path.subpaths) closed += subpath.closed;
  if (closed > kMaxCenterlineRings) {
    return Error{.message = "too many closed shapes for centre lines: at most " +
                            std::to_string(kMaxCenterlineRings),
                 .stage = "centerline"};
  }
  const std::vector<FlatPolyline> flat = flattenPath(path, kCenterlineFlattenTolerance);
  std::vector<FlatPolyline> routes;
  // Points into flat, which must not change from here on.
  std::vector<const Polyline*> rings;
  for (const FlatPolyline& line : flat) {
    if (line.closed) {
      rings.push_back(&line.points);
    } else {
      routes.push_back(line);
    }
  }
  // Boxes first: a ring's point can only lie in rings whose box holds it.
  std::vector<Box> boxes;
  for (const Polyline* ring : rings) boxes.push_back(boxOf(*ring));
  auto inRing = [&](Point p, std::size_t j) {
    const Box& b = boxes[j];
    return p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY &&
           pointInRing(p, *rings[j]);
  };
  std::vector<bool> hole(rings.size(), false);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    // Stopping at the first ring that holds the point matters: another round would overwrite the
    // true with its own result.
    for (std::size_t j = 0; j < rings.size() && !hole[i]; ++j) {
      hole[i] = i != j && inRing(rings[i]->front(), j);
    }
  }
  std::vector<Polyline> walks;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (hole[i]) continue;
    std::vector<Polyline> shape{*rings[i]};
    for (std::size_t h = 0; h < rings.size(); ++h) {
      if (hole[h] && inRing(rings[h]->front(), i)) shape.push_back(*rings[h]);
    }
    const double diag = diagonal(boxOf(*rings[i]));
    // A 1 × 1 square has a diagonal of about 1.41 and counts as a dot. A shape with a hole goes on
    // to the skeleton however small it is.
    if (shape.size() == 1 && diag <= kCenterlineDotMm) {
      routes.push_back({*rings[i], true});
      continue;
    }
    const std::vector<SkeletonBranch> branches =
        computeRasterSkeleton(shape, {skeletonScale(diag), kCenterlinePruneMm});
    // With no skeleton, as for a collinear ring, the outline and its holes are sewn as they are so
    // that the shape isn't lost.
    if (branches.empty()) {
      for (const Polyline& ring : shape) routes.push_back({ring, true});
      continue;
    }
    std::vector<Polyline> open;
    for (const SkeletonBranch& b : branches) {
      // A closed branch, such as the middle line of an annulus, has no ends to walk between or
      // join.
      if (b.closed) {
        routes.push_back({b.points, true});
      } else {
        open.push_back(b.points);
      }
    }
    for (Polyline& walk : eulerRoutes(open, kCenterlineNodeMergeMm)) walks.push_back(std::move(walk));
  }
  // Each join leaves one walk fewer, so the loop ends. Walks of different shapes can be joined
  // too.
  while (joinOnce(walks)) {
  }
  for (Polyline& walk : walks) routes.push_back({std::move(walk), false});
  return routes;
}

}  // namespace tsr::geometry
