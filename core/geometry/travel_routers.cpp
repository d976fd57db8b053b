/*
 * Builds routers: functions that take two points and return a path between them meant to stay
 * within a shape, or nothing. The rings are copied and indexed, and segments are judged by
 * sampling them against that index. Those tests feed two kinds of graph, one over the simplified
 * ring corners and one over a raster skeleton, and shortestPaths searches both. The public routers
 * combine these graphs, with the choice depending on shape width, corner count and whether a path
 * runs along the outline. The returned functions own what they need through captured copies and
 * shared pointers, and some build their graph only at the first query that reaches it.
 */
#include "geometry/travel_routers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "common/js_round.h"
#include "geometry/curve_fit.h"
#include "geometry/graph.h"
#include "geometry/internal/travel_graph.h"
#include "geometry/miter_offset.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "geometry/skeleton.h"

namespace tsr::geometry {
namespace {

constexpr double kSamePointMm = 1e-6;
// About 1/√2, so a diagonal probe offset by this share of d on both axes lies d away from the
// point, as far as the axis probes.
constexpr double kDiagonalShare = 0.7071;
// Both ring limits count grid cells of kSkeletonCellMm around a point, not millimetres. The near
// limit bounds the quick try in attach, the far limit its thorough search.
constexpr int kAttachNearRings = 6;
constexpr int kAttachFarRings = 10;
constexpr double kCoverEndSlackMm = 1.5;
constexpr double kCoverSkeletonPxPerMm = 2;

bool finitePoint(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A point passes when it or any probe around it is inside, so samples on the boundary or just past
// it still count. This lets connectors run along an edge or between two ring corners. The probe
// distance never drops below kInsideToleranceMm, and the diagonals are tried only for a tolerance
// larger than that.
bool insideAround(const SegmentIndex& index, Point p, double tolerance) {
  if (index.contains(p)) return true;
  const double d = std::max(tolerance, kInsideToleranceMm);
  const Point axis[4] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}};
  for (Point o : axis) {
    if (index.contains(add(p, o))) return true;
  }
  if (tolerance > kInsideToleranceMm) {
    const double e = kDiagonalShare * d;
    const Point diagonal[4] = {{e, e}, {-e, e}, {e, -e}, {-e, -e}};
    for (Point o : diagonal) {
      if (index.contains(add(p, o))) return true;
    }
  }
  return false;
}

// The number of parts ab is sampled in; 0 when it cannot be sampled.
long long sampleParts(Point a, Point b) {
  if (!finitePoint(a) || !finitePoint(b)) return 0;
  const double parts = std::max(1.0, std::ceil(distance(a, b) / kInsideSampleMm));
  // Written as a negated comparison so that NaN is refused along with lengths over the limit. The
  // cast below therefore only sees a finite count of at least 1.
  if (!(parts <= static_cast<double>(kMaxInsideSamples))) return 0;
  return static_cast<long long>(parts);
}

// Multiplies before dividing by n. Callers pass i from 1 to n - 1, so the ends themselves are not
// sampled.
Point sampleAt(Point a, Point b, long long i, long long n) {
  return {a.x + (b.x - a.x) * static_cast<double>(i) / static_cast<double>(n),
          a.y + (b.y - a.y) * static_cast<double>(i) / static_cast<double>(n)};
}

}  // namespace

// Tests only the samples strictly between a and b; the ends are the caller's concern. A segment
// short enough to be one part passes without any test, and one that cannot be sampled fails.
bool segmentInsideIndex(Point a, Point b, const SegmentIndex& index, double tolerance) {
  const long long n = sampleParts(a, b);
  if (n == 0) return false;
  // Coarse to fine (every 2^k-th sample, then the ones between): the answer
  // is the same, but a connector that leaves the shape usually shows it at
  // one of the first few samples instead of after a long inside stretch.
  long long stride = 1;
  while (stride * 2 < n) stride *= 2;
  // stride is now the largest power of two below n, or 1. For n = 10 it is 8: this loop tests
  // sample 8, then the halving below tests 4, then 2 and 6, then 1, 3, 5, 7 and 9, so each sample
  // is tested once.
  for (long long i = stride; i < n; i += stride) {
    if (!insideAround(index, sampleAt(a, b, i, n), tolerance)) return false;
  }
  for (; stride > 1; stride /= 2) {
    for (long long i = stride / 2; i < n; i += stride) {
      if (!insideAround(index, sampleAt(a, b, i, n), tolerance)) return false;
    }
  }
  return true;
}

namespace internal {

std::shared_ptr<const SegmentIndex> indexOf(const std::vector<Polyline>& rings) {
  // The rings are copied into shared ownership, so the index does not depend on the caller's
  // vector staying alive.
  return segmentIndexFor(std::make_shared<const std::vector<Polyline>>(rings));
}

}  // namespace internal

bool internal::segmentInside(Point a, Point b, const std::vector<Polyline>& rings, double tolerance) {
  const long long n = sampleParts(a, b);
  if (n == 0) return false;
  // A one-part segment has no sample between its ends, so the answer is known without building an
  // index.
  if (n == 1) return true;
  return segmentInsideIndex(a, b, *indexOf(rings), tolerance);
}

double routeLength(const Polyline& points) {
  double sum = 0;
  for (std::size_t k = 1; k < points.size(); ++k) sum += distance(points[k - 1], points[k]);
  return sum;
}

// Four times area over perimeter gives the side of a square and the diameter of a circle. A 40 by
// 10 rectangle gives 4 * 400 / 100 = 16. Holes take away area but add perimeter, so a shape with
// many holes counts as narrower.
double shapeWidth(const std::vector<Polyline>& rings) {
  const std::vector<bool> holes = ringHoleFlags(rings);
  double area = 0, perimeter = 0;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    if (rings[k].size() < 3) continue;
    const double a = std::fabs(ringArea(rings[k]));
    area += holes[k] ? -a : a;
    for (std::size_t i = 0; i < rings[k].size(); ++i) {
      perimeter += distance(rings[k][i], rings[k][(i + 1) % rings[k].size()]);
    }
  }
  // Shapes with almost no area or perimeter, and NaN sums, report infinite width. The routers
  // below then treat them as wide and give them the coarsest skeleton scale.
  if (!(area > 1) || !(perimeter > 1)) return std::numeric_limits<double>::infinity();
  return 4 * area / perimeter;
}

namespace {

// The outline a path is held against: simplified at 0.8 mm when long, and
// indexed, so that each sample's distance is a tree query.
std::shared_ptr<const SegmentIndex> hugIndex(const Polyline& ring) {
  return internal::indexOf({ring.size() > 180 ? simplifyRing(ring, 0.8) : ring});
}

// Looks for one unbroken stretch of path points near the outline whose summed length reaches
// kHugLengthMm. A single sampled point farther away resets the sum, so short touches do not add
// up.
bool hugsIndexedOutline(const Polyline& path, const SegmentIndex& outline) {
  // Thins long paths: 480 points are read every 10th, while paths below 96 points are read in
  // full. Lengths are then chords between the sampled points.
  const std::size_t step = std::max<std::size_t>(1, path.size() / 48);
  double sum = 0;
  std::optional<Point> previous;
  for (std::size_t k = 0; k < path.size(); k += step) {
    if (outline.distance(path[k]) <= kHugNearMm) {
      if (previous) sum += distance(*previous, path[k]);
      if (sum >= kHugLengthMm) return true;
      previous = path[k];
    } else {
      sum = 0;
      previous.reset();
    }
  }
  return false;
}

}  // namespace

bool hugsOutline(const Polyline& path, const Polyline& ring) {
  if (path.size() < 2 || ring.size() < 3) return false;
  return hugsIndexedOutline(path, *hugIndex(ring));
}

// ---- visibility ---------------------------------------------------------

namespace {

struct Visibility {
  std::shared_ptr<const SegmentIndex> index;
  std::vector<Point> vertices;
  // False when there are no corners or more than kMaxVisibilityVertices. Then sees stays empty and
  // only straight answers are possible.
  bool graph = false;
  std::vector<std::vector<std::pair<int, double>>> sees;  // between vertices

  // The straight segment wins when it is inside, since no detour can be shorter. Callers that have
  // already made this test call detour directly so as not to repeat it.
  std::optional<Polyline> route(Point a, Point b) const {
    if (segmentInsideIndex(a, b, *index, kInsideToleranceMm)) return Polyline{a, b};
    return detour(a, b);
  }

  // The path through the vertices, for a and b that do not see each other.
  std::optional<Polyline> detour(Point a, Point b) const {
    if (!graph) return std::nullopt;
    const int v = static_cast<int>(vertices.size());
    // -1 marks a corner that a does not see. Zero has to stay a valid distance because a may lie
    // exactly on a corner.
    std::vector<double> fromA(v, -1);
    for (int k = 0; k < v; ++k) {
      if (segmentInsideIndex(a, vertices[k], *index, kInsideToleranceMm)) {
        fromA[k] = distance(a, vertices[k]);
      }
    }
    // Whether a vertex sees b is asked only when the search reaches it, so
    // the vertices beyond the shortest path are never tested.
    auto seesB = [&](int k) -> double {
      return segmentInsideIndex(vertices[k], b, *index, kInsideToleranceMm)
                 ? distance(vertices[k], b)
                 : -1;
    };
    // Nodes: 0 is a, 1 is b, 2 + k the vertices.
    auto arcs = [&](int node, auto&& arc) {
      if (node == 0) {
        for (int k = 0; k < v; ++k) {
          if (fromA[k] >= 0) arc(k + 2, fromA[k]);
        }
        return;
      }
      if (node == 1) return;
      const int k = node - 2;
      if (const double d = seesB(k); d >= 0) arc(1, d);
      for (const auto& [other, d] : sees[k]) arc(other + 2, d);
    };
    // Arcs leave a only for corners, never for b, because detour is called once the direct segment
    // has failed. Node 1 has no outgoing arcs and is the search target. An empty node path means b
    // was not reached.
    const std::vector<int> path = shortestPaths(v + 2, 0, arcs, {.target = 1}).nodePath(1);
    if (path.empty()) return std::nullopt;
    Polyline points;
    for (int node : path) points.push_back(node == 0 ? a : node == 1 ? b : vertices[node - 2]);
    return points;
  }
};

// Tests every pair of corners once and stores the result in both directions, so the work grows
// with the square of the corner count. The vertex limit keeps that bounded.
std::shared_ptr<const Visibility> buildVisibility(const std::vector<Polyline>& rings) {
  auto vis = std::make_shared<Visibility>();
  vis->index = internal::indexOf(rings);
  for (const Polyline& ring : rings) {
    if (ring.size() < 3) continue;
    // Corners come from simplified rings to keep the graph small, while the inside tests run
    // against the index of the full rings. Holes contribute corners too, so paths can bend around
    // them.
    for (Point p : simplifyRing(ring, kVisibilitySimplifyMm)) {
      if (finitePoint(p)) vis->vertices.push_back(p);
    }
  }
  const std::size_t v = vis->vertices.size();
  vis->graph = v > 0 && v <= kMaxVisibilityVertices;
  if (vis->graph) {
    vis->sees.resize(v);
    for (std::size_t i = 0; i < v; ++i) {
      for (std::size_t j = i + 1; j < v; ++j) {
        if (!segmentInsideIndex(vis->vertices[i], vis->vertices[j], *vis->index,
                                          kInsideToleranceMm)) {
          continue;
        }
        const double d = distance(vis->vertices[i], vis->vertices[j]);
        vis->sees[i].push_back({static_cast<int>(j), d});
        vis->sees[j].push_back({static_cast<int>(i), d});
      }
    }
  }
  return vis;
}

}  // namespace

TravelRouter visibilityRouter(const std::vector<Polyline>& rings) {
  std::shared_ptr<const Visibility> vis = buildVisibility(rings);
  return [vis](Point a, Point b) { return vis->route(a, b); };
}

// ---- skeleton -------------------------------------------------------------

namespace {

// Packs a cell pair into one map key. Pairs stay distinct as long as j lies within about two
// billion either side of zero, because one step of i moves the key by more than the whole range of
// j.
long long cellKey(long long i, long long j) { return i * 4000000007LL + j; }

// A graph over the skeleton's points, with the nodes also filed in a square grid so that near ones
// are found without scanning them all. A query attaches both ends to nodes, searches between those
// nodes and keeps the result. Edges must not change after construction, or the kept paths would go
// stale.
class SkeletonGraph {
 public:
  SkeletonGraph(const std::vector<Polyline>& rings, double pxPerMm) {
    m_index = internal::indexOf(rings);
    SkeletonOptions options;
    options.pxPerMm = pxPerMm;
    const SkeletonRef branches =
        rasterSkeleton(std::make_shared<const std::vector<Polyline>>(rings), options);
    std::unordered_map<long long, int> lattice;
    // Points that round to the same lattice cell share one node, placed at the first of them. This
    // is what connects branches that end at a common junction, as each branch arrives as its own
    // list of points.
    auto nodeAt = [&](Point p) {
      const long long key = cellKey(static_cast<long long>(jsRound(p.x / kSkeletonNodeMm)),
                                    static_cast<long long>(jsRound(p.y / kSkeletonNodeMm)));
      auto [it, fresh] = lattice.emplace(key, static_cast<int>(m_nodes.size()));
      if (fresh) {
        m_nodes.push_back(p);
        m_edges.emplace_back();
      }
      return it->second;
    };
    for (const SkeletonBranch& branch : *branches) {
      int first = -1, last = -1;
      for (Point p : branch.points) {
        const int node = nodeAt(p);
        if (first < 0) first = node;
        // Neighbouring points often fall on the same node; skipping them avoids edges from a node
        // to itself.
        if (last >= 0 && last != node) link(last, node);
        last = node;
      }
      if (branch.closed && first >= 0 && last != first) link(last, first);
    }
    for (std::size_t k = 0; k < m_nodes.size(); ++k) {
      m_cells[cellKey(cellOf(m_nodes[k].x), cellOf(m_nodes[k].y))].push_back(static_cast<int>(k));
    }
    // Has to come after m_cells is filled, since the search for links between pieces goes through
    // that grid.
    bridgeComponents();
  }

  bool empty() const { return m_nodes.empty(); }

  std::optional<Polyline> route(Point a, Point b) {
    // Non-finite points must be turned away before attach, because cellOf casts the coordinate to
    // an integer.
    if (m_nodes.empty() || !finitePoint(a) || !finitePoint(b)) return std::nullopt;
    const int na = attach(a), nb = attach(b);
    if (na < 0 || nb < 0) return std::nullopt;
    // Both ends reach the skeleton at the same node, so there is nothing to search.
    if (na == nb) return Polyline{a, m_nodes[na], b};
    // The key is directional: a trip from na to nb and the trip back are searched and kept
    // separately. Node pairs without a connection are kept as empty paths, so they are not
    // searched again either.
    const long long key = static_cast<long long>(na) * static_cast<long long>(m_nodes.size()) + nb;
    auto found = m_paths.find(key);
    if (found == m_paths.end()) {
      auto arcs = [&](int v, auto&& arc) {
        for (const auto& [w, d] : m_edges[v]) arc(w, d);
      };
      const int count = static_cast<int>(m_nodes.size());
      found = m_paths.emplace(key, shortestPaths(count, na, arcs, {.target = nb}).nodePath(nb)).first;
    }
    if (found->second.empty()) return std::nullopt;
    Polyline points{a};
    for (int node : found->second) points.push_back(m_nodes[node]);
    points.push_back(b);
    return points;
  }

 private:
  static long long cellOf(double v) { return static_cast<long long>(std::floor(v / kSkeletonCellMm)); }

  void link(int a, int b) {
    const double d = distance(m_nodes[a], m_nodes[b]);
    m_edges[a].push_back({b, d});
    m_edges[b].push_back({a, d});
  }

  bool inside(Point a, Point b) const {
    return segmentInsideIndex(a, b, *m_index, kInsideToleranceMm);
  }

  template <typename Visit>
  void visitRing(long long ci, long long cj, int r, Visit&& visit) const {
    for (long long i = ci - r; i <= ci + r; ++i) {
      for (long long j = cj - r; j <= cj + r; ++j) {
        // Keeps only cells whose larger offset is exactly r: the centre cell for r = 0, the 8
        // around it for r = 1, the next 16 for r = 2. Calling with growing r therefore visits each
        // cell once.
        if (std::max(std::llabs(i - ci), std::llabs(j - cj)) != r) continue;
        auto found = m_cells.find(cellKey(i, j));
        if (found == m_cells.end()) continue;
        for (int node : found->second) visit(node);
      }
    }
  }

  // Separate pieces of the skeleton (a shape pinched below the raster's
  // resolution) are joined wherever a straight inside link of 6 mm does.
  void bridgeComponents() {
    const int n = static_cast<int>(m_nodes.size());
    // Labels each connected piece by a flood fill with an explicit stack, so a long skeleton
    // cannot exhaust the call stack.
    std::vector<int> label(n, -1);
    int pieces = 0;
    for (int s = 0; s < n; ++s) {
      if (label[s] >= 0) continue;
      std::vector<int> stack{s};
      label[s] = pieces;
      while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        for (const auto& [w, d] : m_edges[v]) {
          if (label[w] < 0) {
            label[w] = pieces;
            stack.push_back(w);
          }
        }
      }
      ++pieces;
    }
    if (pieces < 2) return;
    // Two points within the bridge length lie at most this many cells apart on either axis, so no
    // possible partner is missed.
    const int reach = static_cast<int>(std::ceil(kSkeletonBridgeMm / kSkeletonCellMm));
    for (int v = 0; v < n; ++v) {
      const long long ci = cellOf(m_nodes[v].x), cj = cellOf(m_nodes[v].y);
      for (int r = 0; r <= reach; ++r) {
        visitRing(ci, cj, r, [&](int w) {
          // w <= v takes each pair once. The labels are not updated as links are added, so two
          // pieces may get several bridges, which leaves the path search a choice of crossings.
          if (w <= v || label[w] == label[v]) return;
          if (distance(m_nodes[v], m_nodes[w]) > kSkeletonBridgeMm) return;
          if (inside(m_nodes[v], m_nodes[w])) link(v, w);
        });
      }
    }
  }

  // Finds the node where a point joins the skeleton, or -1. The quick pass takes the closest node
  // in the first occupied ring if the segment to it stays inside. If that fails, the second pass
  // looks for the nearest node that can be reached inside, up to kSkeletonAttachMm away.
  int attach(Point p) const {
    const long long ci = cellOf(p.x), cj = cellOf(p.y);
    for (int r = 0; r <= kAttachNearRings; ++r) {
      int best = -1;
      double bestD = 0;
      visitRing(ci, cj, r, [&](int node) {
        const double d = distance(p, m_nodes[node]);
        if (best < 0 || d < bestD || (d == bestD && node < best)) {
          best = node;
          bestD = d;
        }
      });
      if (best < 0) continue;
      if (inside(p, m_nodes[best])) return best;
      break;
    }
    int best = -1;
    double bestD = kSkeletonAttachMm;
    for (int r = 0; r <= kAttachFarRings; ++r) {
      // Nodes in ring r are at least (r - 1) cells away, so once that passes the best distance by
      // a full cell, farther rings cannot improve on it.
      if (best >= 0 && (r - 1) * kSkeletonCellMm > bestD + kSkeletonCellMm) break;
      std::vector<std::pair<double, int>> ring;
      visitRing(ci, cj, r, [&](int node) {
        const double d = distance(p, m_nodes[node]);
        if (d <= bestD) ring.push_back({d, node});
      });
      // Sorted by distance, then node index, so the costly inside test runs on the nearest
      // candidates first and the first success ends the ring. Equal distances resolve the same way
      // each time.
      std::sort(ring.begin(), ring.end());
      for (const auto& [d, node] : ring) {
        if (best >= 0 && !(d < bestD)) break;
        if (inside(p, m_nodes[node])) {
          best = node;
          bestD = d;
          break;
        }
      }
    }
    return best;
  }

  std::shared_ptr<const SegmentIndex> m_index;
  std::vector<Point> m_nodes;
  std::vector<std::vector<std::pair<int, double>>> m_edges;
  std::unordered_map<long long, std::vector<int>> m_cells;
  std::unordered_map<long long, std::vector<int>> m_paths;
};

// A router built on its first query and kept.
template <typename Build>
TravelRouter lazyRouter(Build build) {
  // Held by shared pointer because a TravelRouter may be copied: all copies then use the one
  // router that the first query builds.
  struct State {
    Build build;
    std::optional<TravelRouter> router;
  };
  auto state = std::make_shared<State>(State{std::move(build), std::nullopt});
  return [state](Point a, Point b) -> std::optional<Polyline> {
    if (!state->router) state->router = state->build();
    return (*state->router)(a, b);
  };
}

// Narrower shapes get more pixels per millimetre, as a coarse raster could lose thin parts. A
// width of 3 gives 8, 10 gives 4 and 16 gives 2.
double skeletonScaleFor(double width) {
  if (width < 4) return 8;
  if (width < 12) return 4;
  return 2;
}

}  // namespace

TravelRouter skeletonRouter(const std::vector<Polyline>& rings, double pxPerMm) {
  auto graph = std::make_shared<SkeletonGraph>(rings, pxPerMm);
  if (graph->empty()) return [](Point, Point) -> std::optional<Polyline> { return std::nullopt; };
  return [graph](Point a, Point b) { return graph->route(a, b); };
}

TravelRouter insideRouter(const std::vector<Polyline>& rings) {
  std::shared_ptr<const Visibility> vis = buildVisibility(rings);
  const double width = shapeWidth(rings);
  // In a wide shape with few enough corners the corner graph alone decides, and the skeleton is
  // never built. Otherwise both are asked and the shorter path is returned, with ties going to the
  // corner graph. Past the vertex limit detour finds nothing, so the skeleton answers alone.
  const bool visibilityOnly = vis->vertices.size() <= kMaxVisibilityVertices && width >= kWideShapeMm;
  TravelRouter skeleton =
      lazyRouter([rings, width] { return skeletonRouter(rings, skeletonScaleFor(width)); });
  return [vis, visibilityOnly, skeleton](Point a, Point b) -> std::optional<Polyline> {
    if (segmentInsideIndex(a, b, *vis->index, kInsideToleranceMm)) return Polyline{a, b};
    std::optional<Polyline> v = vis->detour(a, b);
    if (visibilityOnly) return v;
    std::optional<Polyline> s = skeleton(a, b);
    if (v && s) return routeLength(*s) < routeLength(*v) ? s : v;
    return v ? v : s;
  };
}

// Prefers travel through the middle of the shape over travel along its outline. After the straight
// segment it tries a skeleton path of reasonable length, then a shorter or only usable path under
// the cover, then any usable skeleton path, then the corner graph. Each later choice is reached
// only when the earlier ones fail.
TravelRouter innerTravelRouter(const std::vector<Polyline>& rings,
                               const std::vector<RingPolygon>& coverPolygons) {
  const double width = shapeWidth(rings);
  const bool wide = width >= kWideShapeMm;
  Polyline outline;
  // Starts below zero so that even a ring without area can become the outline.
  double largest = -1;
  for (const Polyline& ring : rings) {
    const double a = std::fabs(ringArea(ring));
    if (a > largest) {
      largest = a;
      outline = ring;
    }
  }
  auto index = internal::indexOf(rings);
  // The outline is simplified and indexed once for all queries.
  auto hugged = std::make_shared<std::shared_ptr<const SegmentIndex>>();
  auto shows = [wide, outline, hugged](const Polyline& path) {
    // Only wide shapes count as showing travel at the edge. In a narrow one every path runs near
    // the outline, so the test would reject them all.
    if (!wide || path.size() < 2 || outline.size() < 3) return false;
    if (!*hugged) *hugged = hugIndex(outline);
    return hugsIndexedOutline(path, **hugged);
  };
  TravelRouter skeleton =
      lazyRouter([rings, width] { return skeletonRouter(rings, skeletonScaleFor(width)); });
  TravelRouter visibility = lazyRouter([rings] { return visibilityRouter(rings); });
  std::optional<TravelRouter> cover;
  if (!coverPolygons.empty()) {
    cover = lazyRouter([coverPolygons] { return coverRouter(coverPolygons); });
  }
  return [=](Point a, Point b) -> std::optional<Polyline> {
    if (segmentInsideIndex(a, b, *index, kInsideToleranceMm)) return Polyline{a, b};
    const std::optional<Polyline> h = skeleton(a, b);
    const bool usable = h && !shows(*h);
    // Ends 10 mm apart accept a skeleton path up to 30 mm; ends 25 mm apart accept 1.6 * 25 = 40
    // mm. A longer path is not discarded, it only has to compete with the cover first.
    if (usable && routeLength(*h) <= std::max(30.0, 1.6 * distance(a, b))) return h;
    if (cover) {
      std::optional<Polyline> c = (*cover)(a, b);
      if (c && (!usable || routeLength(*c) < routeLength(*h)) && !shows(*c)) return c;
    }
    if (usable) return h;
    std::optional<Polyline> v = visibility(a, b);
    if (v && !shows(*v)) return v;
    // Last resort: a skeleton path that follows the outline is still better than no path. Without
    // one, the empty result tells the caller there is no route.
    return h;
  };
}

// ---- cover regions --------------------------------------------------------

namespace {

struct CoverPolygon {
  std::vector<Polyline> rings;
  std::shared_ptr<const SegmentIndex> index;
  Box box;
  TravelRouter skeleton;
};

bool insideSome(const std::vector<CoverPolygon>& polygons, Point p) {
  for (const CoverPolygon& polygon : polygons) {
    if (polygon.index->contains(p)) return true;
  }
  return false;
}

// Projects p onto each edge, including the one closing the ring, and keeps the closest foot point.
// Nothing is returned when all edges are farther than kCoverSnapMm.
std::optional<Point> nearestBoundaryPoint(const CoverPolygon& polygon, Point p) {
  std::optional<Point> best;
  double bestD = kCoverSnapMm;
  for (const Polyline& ring : polygon.rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point a = ring[i], b = ring[(i + 1) % ring.size()];
      const Point ab = subtract(b, a);
      const double len2 = dot(ab, ab);
      // Repeated points make an edge of zero length; t = 0 then uses the point itself instead of
      // dividing by zero.
      const double t = len2 > 0 ? std::clamp(dot(subtract(p, a), ab) / len2, 0.0, 1.0) : 0.0;
      const Point q = add(a, scale(ab, t));
      const double d = distance(p, q);
      if (d <= bestD) {
        bestD = d;
        best = q;
      }
    }
  }
  return best;
}

// The point moved into the polygon: itself when inside, else just inside
// the nearest stretch of its boundary within 14 mm.
std::optional<Point> snapInto(const CoverPolygon& polygon, Point p) {
  if (polygon.index->contains(p)) return p;
  const std::optional<Point> q = nearestBoundaryPoint(polygon, p);
  if (!q) return std::nullopt;
  const Point direction = normalize(subtract(*q, p));
  // Moves on past the boundary first, then back, at growing depths. For p = (0, -2) below an edge
  // on y = 0, the first candidate is (0, 0.35). The contains test decides, so a spot too thin for
  // one depth may still pass at another.
  for (double step : {0.35, 0.7, 1.1}) {
    for (double sign : {1.0, -1.0}) {
      const Point candidate = add(*q, scale(direction, sign * step));
      if (polygon.index->contains(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

// Every 0.4 mm along the path inside some polygon, except near its ends
// where the path leaves and rejoins the travel's own points.
bool pathCovered(const std::vector<CoverPolygon>& polygons, const Polyline& path) {
  const double total = routeLength(path);
  double at = 0;
  for (std::size_t k = 1; k < path.size(); ++k) {
    const double len = distance(path[k - 1], path[k]);
    if (!std::isfinite(len)) return false;
    // A 1 mm segment gives count 2 and samples at 0, 0.4 and 0.8 mm; its end is tested as sample 0
    // of the next segment.
    const long long count = static_cast<long long>(std::floor(len / kInsideSampleMm));
    if (count > kMaxInsideSamples) return false;
    for (long long i = 0; i <= count; ++i) {
      const double along = at + i * kInsideSampleMm;
      // Measured along the whole path, not per segment. A path of 3 mm or less lies entirely
      // within the two slack zones, so it passes without a point being tested.
      if (along <= kCoverEndSlackMm || along >= total - kCoverEndSlackMm) continue;
      const double t = len > 0 ? (i * kInsideSampleMm) / len : 0;
      if (!insideSome(polygons, lerp(path[k - 1], path[k], t))) return false;
    }
    at += len;
  }
  return true;
}

// Drops a point that repeats the previous one. When a travel end already lies in the polygon,
// snapInto returns it unchanged and it would otherwise appear twice.
void appendDistinct(Polyline& out, Point p) {
  if (out.empty() || distance(out.back(), p) > kSamePointMm) out.push_back(p);
}

}  // namespace

TravelRouter coverRouter(const std::vector<RingPolygon>& input) {
  auto polygons = std::make_shared<std::vector<CoverPolygon>>();
  for (const RingPolygon& polygon : input) {
    CoverPolygon cover;
    for (const Polyline& ring : polygon) {
      if (ring.size() < 3) continue;
      Polyline simple = simplifyRing(ring, kCoverSimplifyMm);
      if (simple.size() < 3) continue;
      for (Point p : simple) extendBox(cover.box, p);
      cover.rings.push_back(std::move(simple));
    }
    if (cover.rings.empty()) continue;
    cover.index = internal::indexOf(cover.rings);
    // The rings are copied into the builder because cover is moved away just below. The raster
    // work is done only for polygons that a query snaps both ends into.
    cover.skeleton = lazyRouter([rings = cover.rings] {
      return skeletonRouter(rings, kCoverSkeletonPxPerMm);
    });
    polygons->push_back(std::move(cover));
  }
  return [polygons](Point a, Point b) -> std::optional<Polyline> {
    if (polygons->empty()) return std::nullopt;
    const long long n = sampleParts(a, b);
    if (n == 0) return std::nullopt;
    bool straight = true;
    // The polygons are tested together, so a straight travel may pass from one to another where
    // they touch or overlap. There is no tolerance here: each sample has to be inside.
    for (long long i = 1; i < n && straight; ++i) straight = insideSome(*polygons, sampleAt(a, b, i, n));
    if (straight) return Polyline{a, b};
    Box query;
    extendBox(query, a);
    extendBox(query, b);
    // Grown by the snap distance, so the box check below skips only polygons too far away for
    // either end to snap into.
    query = {query.minX - kCoverSnapMm, query.minY - kCoverSnapMm, query.maxX + kCoverSnapMm,
             query.maxY + kCoverSnapMm};
    std::optional<Polyline> best;
    double bestLength = 0;
    for (const CoverPolygon& polygon : *polygons) {
      if (!(polygon.box.minX <= query.maxX && polygon.box.maxX >= query.minX &&
            polygon.box.minY <= query.maxY && polygon.box.maxY >= query.minY)) {
        continue;
      }
      const std::optional<Point> sa = snapInto(polygon, a), sb = snapInto(polygon, b);
      if (!sa || !sb) continue;
      const std::optional<Polyline> inner = polygon.skeleton(*sa, *sb);
      if (!inner) continue;
      Polyline path{a};
      for (Point p : *inner) appendDistinct(path, p);
      appendDistinct(path, b);
      // The skeleton comes from one polygon, but coverage is checked against all of them, so the
      // stretches that join a and b to it may run under a neighbour.
      if (!pathCovered(*polygons, path)) continue;
      const double len = routeLength(path);
      if (!best || len < bestLength) {
        best = std::move(path);
        bestLength = len;
      }
    }
    return best;
  };
}

}  // namespace tsr::geometry
