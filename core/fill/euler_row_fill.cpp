// The Euler row fill of skeleton_fill.h: rows and outline pieces as one
// graph, walked once per component.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "fill/edge_contour.h"
#include "fill/internal/work_frame.h"
#include "fill/skeleton_fill.h"
#include "geometry/graph.h"
#include "geometry/miter_offset.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;
using geometry::WalkEdge;

namespace {

// Nearest points of nodes to rings are searched pairwise; beyond this many
// pairs the shape is refused.
constexpr double kMaxAttachPairs = 2e8;

enum class EdgeKind { kRow, kOutline, kTravel };

struct FillEdge {
  EdgeKind kind = EdgeKind::kRow;
  int u = 0;
  int v = 0;
  Polyline points{};  // from u to v
  int row = 0;        // row index of a row edge
};

struct Attachment {
  int ring = -1;
  double arc = 0;
};

Point pulledInside(const Polyline& line, std::size_t k, const std::vector<Polyline>& rings) {
  const Point before = line[k == 0 ? 0 : k - 1];
  const Point after = line[std::min(line.size() - 1, k + 1)];
  const Point normal = perpendicular(normalize(subtract(after, before)));
  if (normal.x == 0 && normal.y == 0) return line[k];
  for (double side : {1.0, -1.0}) {
    const Point p = add(line[k], scale(normal, side * kEulerOutlinePullMm));
    if (pointInRings(p, rings)) return p;
  }
  return line[k];
}

Polyline pulledLine(const Polyline& line, const std::vector<Polyline>& rings) {
  Polyline out;
  out.reserve(line.size());
  for (std::size_t k = 0; k < line.size(); ++k) out.push_back(pulledInside(line, k, rings));
  return out;
}

// The piece of a closed ring between two arc positions, going forwards.
Polyline ringPiece(const Polyline& ring, const std::vector<double>& arcs, double total, double from,
                   double to) {
  if (to <= from) to += total;
  auto pointAt = [&](double at) {
    double a = std::fmod(at, total);
    const std::size_t k = static_cast<std::size_t>(
        std::upper_bound(arcs.begin(), arcs.end(), a) - arcs.begin()) - 1;
    const Point p = ring[k], q = ring[(k + 1) % ring.size()];
    const double len = distance(p, q);
    return len > 0 ? lerp(p, q, (a - arcs[k]) / len) : p;
  };
  Polyline out{pointAt(from)};
  // Ring vertices strictly between the two positions, over at most one lap.
  for (int lap = 0; lap < 2; ++lap) {
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const double at = arcs[k] + lap * total;
      if (at > from + 1e-9 && at < to - 1e-9) out.push_back(ring[k]);
    }
  }
  out.push_back(pointAt(to));
  return out;
}

// The outline straightened into inside chords of at most step.
Polyline insideChords(const Polyline& line, double step, const geometry::SegmentIndex& index) {
  if (line.size() < 2) return line;
  Polyline out{line.front()};
  std::size_t at = 0;
  while (at + 1 < line.size()) {
    std::size_t reach = at + 1;
    for (std::size_t k = at + 2; k < line.size(); ++k) {
      if (distance(line[at], line[k]) > step) break;
      if (!segmentInside(line[at], line[k], index)) break;
      reach = k;
    }
    const Polyline inner = connectorPoints(line[at], line[reach], step);
    out.insert(out.end(), inner.begin(), inner.end());
    out.push_back(line[reach]);
    at = reach;
  }
  return out;
}

void appendPiece(Polyline& run, const Polyline& piece) {
  for (Point p : piece) {
    if (run.empty() || distance(run.back(), p) > 1e-9) run.push_back(p);
  }
}

// The frame's row segments widened by the pull compensation; none past
// kEulerMaxRowSegments, which leaves the shape without this fill.
Result<std::vector<RowSegment>> pulledSegments(const internal::WorkFrame& frame, double spacing, double pullMm,
                                               double pullPct) {
  std::vector<RowSegment> segments;
  const std::vector<std::vector<RowSegment>> rows = TSR_TRY(rowSegments(frame.rings, frame.box, spacing));
  for (const std::vector<RowSegment>& row : rows) {
    for (RowSegment seg : row) {
      const double z = pullMm + (seg.x1 - seg.x0) * pullPct / 200;
      seg.x0 -= z;
      seg.x1 += z;
      segments.push_back(seg);
      if (segments.size() > kEulerMaxRowSegments) return std::vector<RowSegment>{};
    }
  }
  return segments;
}

// Row ends and outline pieces between them: the graph the walk covers.
struct FillGraph {
  std::vector<Point> nodes;
  std::vector<FillEdge> edges;
};

// One node per row end, row ends within the node grid being one.
FillGraph rowGraph(const std::vector<RowSegment>& segments) {
  FillGraph graph;
  std::map<std::pair<long long, long long>, int> nodeAt;
  auto nodeFor = [&](Point p) {
    const std::pair<long long, long long> key{std::llround(p.x / kEulerNodeGridMm),
                                              std::llround(p.y / kEulerNodeGridMm)};
    auto [it, added] = nodeAt.emplace(key, static_cast<int>(graph.nodes.size()));
    if (added) graph.nodes.push_back(p);
    return it->second;
  };
  for (const RowSegment& seg : segments) {
    const Point a{seg.x0, seg.y}, b{seg.x1, seg.y};
    graph.edges.push_back({EdgeKind::kRow, nodeFor(a), nodeFor(b), {a, b}, seg.row});
  }
  return graph;
}

// The arc position of every ring vertex, and each ring's length.
struct RingArcs {
  std::vector<std::vector<double>> at;
  std::vector<double> totals;
};

RingArcs ringArcs(const std::vector<Polyline>& work) {
  RingArcs arcs{std::vector<std::vector<double>>(work.size()), std::vector<double>(work.size(), 0)};
  for (std::size_t r = 0; r < work.size(); ++r) {
    for (std::size_t k = 0; k < work[r].size(); ++k) {
      arcs.at[r].push_back(arcs.totals[r]);
      arcs.totals[r] += distance(work[r][k], work[r][(k + 1) % work[r].size()]);
    }
  }
  return arcs;
}

// The node's nearest point on the outline, the earlier ring and edge on ties.
Attachment nearestOnOutline(Point node, const std::vector<Polyline>& work, const RingArcs& arcs) {
  Attachment best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t r = 0; r < work.size(); ++r) {
    const Polyline& ring = work[r];
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const Point a = ring[k], b = ring[(k + 1) % ring.size()];
      const Point ab = subtract(b, a);
      const double len2 = dot(ab, ab);
      const double t = len2 > 0 ? std::clamp(dot(subtract(node, a), ab) / len2, 0.0, 1.0) : 0;
      const double d = distance(node, lerp(a, b, t));
      if (d < bestDistance) {
        bestDistance = d;
        best = {static_cast<int>(r), arcs.at[r][k] + t * std::sqrt(len2)};
      }
    }
  }
  return best;
}

// Each ring cut at the nodes attached to it into outline pieces; every
// other piece, on the side of the shorter total, gets a travel edge beside
// it pulled inside the shape.
void addOutlineEdges(FillGraph& graph, const std::vector<Polyline>& work, const RingArcs& arcs) {
  std::vector<std::vector<std::pair<double, int>>> attached(work.size());
  for (int v = 0; v < static_cast<int>(graph.nodes.size()); ++v) {
    const Attachment best = nearestOnOutline(graph.nodes[v], work, arcs);
    if (best.ring >= 0) attached[best.ring].push_back({best.arc, v});
  }
  for (std::size_t r = 0; r < work.size(); ++r) {
    std::vector<std::pair<double, int>>& list = attached[r];
    if (list.size() < 2 || !(arcs.totals[r] > 0)) continue;
    std::sort(list.begin(), list.end());
    std::vector<FillEdge> pieces;
    double lengths[2] = {0, 0};
    for (std::size_t k = 0; k < list.size(); ++k) {
      const auto [fromArc, u] = list[k];
      const auto [toArc, v] = list[(k + 1) % list.size()];
      FillEdge piece{EdgeKind::kOutline, u, v, ringPiece(work[r], arcs.at[r], arcs.totals[r], fromArc, toArc), 0};
      lengths[k % 2] += polylineLength(piece.points);
      pieces.push_back(std::move(piece));
    }
    const std::size_t travelParity = lengths[0] <= lengths[1] ? 0 : 1;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (k % 2 == travelParity) {
        Polyline travel = pulledLine(pieces[k].points, work);
        travel.front() = pieces[k].points.front();
        travel.back() = pieces[k].points.back();
        graph.edges.push_back({EdgeKind::kTravel, pieces[k].u, pieces[k].v, std::move(travel), 0});
      }
    }
    for (FillEdge& piece : pieces) graph.edges.push_back(std::move(piece));
  }
}

// The graph's edges as the walk takes them, its components and degrees.
struct FillWalk {
  std::vector<WalkEdge> edges;
  geometry::DisjointSets sets;
  std::vector<int> degree;
};

// Components, then the odd nodes of each paired in order of index with
// the shortest path between them doubled.
FillWalk doubledWalk(const FillGraph& graph) {
  const int n = static_cast<int>(graph.nodes.size());
  FillWalk walk{{}, geometry::DisjointSets(n), std::vector<int>(n, 0)};
  std::vector<double> lengths;
  for (int e = 0; e < static_cast<int>(graph.edges.size()); ++e) {
    walk.edges.push_back({graph.edges[e].u, graph.edges[e].v, e});
    lengths.push_back(polylineLength(graph.edges[e].points));
  }
  for (const WalkEdge& e : walk.edges) {
    walk.sets.unite(e.u, e.v);
    walk.degree[e.u]++;
    walk.degree[e.v]++;
  }
  std::map<int, std::vector<int>> oddByComponent;
  for (int v = 0; v < n; ++v) {
    if (walk.degree[v] % 2) oddByComponent[walk.sets.find(v)].push_back(v);
  }
  const std::vector<WalkEdge> base = walk.edges;
  const std::vector<std::vector<int>> incident = incidentEdges(n, base);
  auto links = [&](int v, auto&& arc) {
    for (int c : incident[v]) arc(otherEnd(base[c], v), lengths[c], c);
  };
  for (const auto& [component, odd] : oddByComponent) {
    for (std::size_t k = 0; k + 1 < odd.size(); k += 2) {
      for (int c : geometry::shortestPaths(n, odd[k], links, {.target = odd[k + 1]}).edgePath(odd[k + 1])) {
        walk.edges.push_back(base[c]);
      }
    }
  }
  return walk;
}

// An edge's stitches from u to v: a row split into stitches, an outline or
// travel piece straightened into inside chords and, when long enough,
// pulled inside.
Polyline edgeStitches(const FillEdge& edge, const EulerRowFillParams& params, double L,
                      const std::vector<Polyline>& work, const geometry::SegmentIndex& workIndex) {
  Polyline piece;
  if (edge.kind == EdgeKind::kRow) {
    const Point a = edge.points.front(), b = edge.points.back();
    for (double x : splitRowStitches(a.x, b.x, L, params.offset.at(edge.row, L), params.offset.jitterOf(edge.row))) {
      piece.push_back({x, a.y});
    }
    return piece;
  }
  piece = insideChords(edge.points, L, workIndex);
  if (piece.size() >= 3 && polylineLength(piece) >= kEulerSmoothMinMm) {
    Polyline pulled = pulledLine(piece, work);
    pulled.front() = piece.front();
    pulled.back() = piece.back();
    piece = std::move(pulled);
  }
  return piece;
}

// One run per component, walked from its first node of any degree.
std::vector<Polyline> walkedRuns(const FillGraph& graph, FillWalk& walk, const EulerRowFillParams& params, double L,
                                 const std::vector<Polyline>& work, const geometry::SegmentIndex& workIndex) {
  const int n = static_cast<int>(graph.nodes.size());
  std::vector<Polyline> runs;
  std::vector<bool> started(n, false);
  for (int v = 0; v < n; ++v) {
    if (started[walk.sets.find(v)] || walk.degree[v] == 0) continue;
    started[walk.sets.find(v)] = true;
    std::vector<WalkEdge> component;
    for (const WalkEdge& e : walk.edges) {
      if (walk.sets.find(e.u) == walk.sets.find(v)) component.push_back(e);
    }
    Polyline run;
    for (const geometry::WalkStep& step : walkEuler(n, component, v)) {
      const FillEdge& edge = graph.edges[step.edge];
      Polyline piece = edgeStitches(edge, params, L, work, workIndex);
      if (step.from != edge.u) std::reverse(piece.begin(), piece.end());
      appendPiece(run, piece);
    }
    if (run.size() >= 2) runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace

Result<std::vector<Polyline>> eulerRowFill(const std::vector<Polyline>& ringsIn,
                                           const EulerRowFillParams& params) {
  const std::vector<Polyline> clean = cleanFillRings(ringsIn);
  if (clean.empty()) return std::vector<Polyline>{};
  const double s = atLeast(params.spacing, kMinSpacingMm);
  const double L = atLeast(params.stitchLength, kMinStitchLenMm);
  const double pullMm = atLeast(params.pullCompMm, 0.0);
  const double pullPct = atLeast(params.pullCompPct, 0.0);
  const std::optional<internal::WorkFrame> frame =
      internal::workFrame(clean, params.angleDeg, internal::FramePolicy::kGivenRings);
  if (!frame) return std::vector<Polyline>{};
  const std::vector<Polyline>& work = frame->rings;

  const std::vector<RowSegment> segments = TSR_TRY(pulledSegments(*frame, s, pullMm, pullPct));
  if (segments.empty()) return std::vector<Polyline>{};
  const geometry::SegmentIndex workIndex(work);
  FillGraph graph = rowGraph(segments);
  std::size_t ringPoints = 0;
  for (const Polyline& ring : work) ringPoints += ring.size();
  if (static_cast<double>(ringPoints) * graph.nodes.size() > kMaxAttachPairs) {
    return fillLimitError("Euler row fill outline has too many points");
  }
  addOutlineEdges(graph, work, ringArcs(work));

  FillWalk walk = doubledWalk(graph);
  std::vector<Polyline> runs = walkedRuns(graph, walk, params, L, work, workIndex);
  if (runs.size() == 1 && params.outline) edgeContourRun(runs, work, ringHoleFlags(work), L);
  for (Polyline& run : runs) {
    run = thinnedRun(run, workIndex, L);
    for (Point& p : run) p = frame->toDesign(p);
  }
  return runs;
}

}  // namespace tsr::fill
