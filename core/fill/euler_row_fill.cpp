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
  const geometry::Box& workBox = frame->box;

  std::vector<RowSegment> segments;
  const std::vector<std::vector<RowSegment>> rows = TSR_TRY(rowSegments(work, workBox, s));
  for (const std::vector<RowSegment>& row : rows) {
    for (RowSegment seg : row) {
      const double z = pullMm + (seg.x1 - seg.x0) * pullPct / 200;
      seg.x0 -= z;
      seg.x1 += z;
      segments.push_back(seg);
      if (segments.size() > kEulerMaxRowSegments) return std::vector<Polyline>{};
    }
  }
  if (segments.empty()) return std::vector<Polyline>{};
  const geometry::SegmentIndex workIndex(work);

  std::vector<Point> nodes;
  std::map<std::pair<long long, long long>, int> nodeAt;
  auto nodeFor = [&](Point p) {
    const std::pair<long long, long long> key{std::llround(p.x / kEulerNodeGridMm),
                                              std::llround(p.y / kEulerNodeGridMm)};
    auto [it, added] = nodeAt.emplace(key, static_cast<int>(nodes.size()));
    if (added) nodes.push_back(p);
    return it->second;
  };
  std::vector<FillEdge> edges;
  for (const RowSegment& seg : segments) {
    const Point a{seg.x0, seg.y}, b{seg.x1, seg.y};
    edges.push_back({EdgeKind::kRow, nodeFor(a), nodeFor(b), {a, b}, seg.row});
  }

  std::size_t ringPoints = 0;
  for (const Polyline& ring : work) ringPoints += ring.size();
  if (static_cast<double>(ringPoints) * nodes.size() > kMaxAttachPairs) {
    return fillLimitError("Euler row fill outline has too many points");
  }
  std::vector<std::vector<double>> arcs(work.size());
  std::vector<double> totals(work.size(), 0);
  for (std::size_t r = 0; r < work.size(); ++r) {
    for (std::size_t k = 0; k < work[r].size(); ++k) {
      arcs[r].push_back(totals[r]);
      totals[r] += distance(work[r][k], work[r][(k + 1) % work[r].size()]);
    }
  }
  std::vector<std::vector<std::pair<double, int>>> attached(work.size());
  for (int v = 0; v < static_cast<int>(nodes.size()); ++v) {
    Attachment best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t r = 0; r < work.size(); ++r) {
      const Polyline& ring = work[r];
      for (std::size_t k = 0; k < ring.size(); ++k) {
        const Point a = ring[k], b = ring[(k + 1) % ring.size()];
        const Point ab = subtract(b, a);
        const double len2 = dot(ab, ab);
        const double t = len2 > 0 ? std::clamp(dot(subtract(nodes[v], a), ab) / len2, 0.0, 1.0) : 0;
        const double d = distance(nodes[v], lerp(a, b, t));
        if (d < bestDistance) {
          bestDistance = d;
          best = {static_cast<int>(r), arcs[r][k] + t * std::sqrt(len2)};
        }
      }
    }
    if (best.ring >= 0) attached[best.ring].push_back({best.arc, v});
  }
  for (std::size_t r = 0; r < work.size(); ++r) {
    std::vector<std::pair<double, int>>& list = attached[r];
    if (list.size() < 2 || !(totals[r] > 0)) continue;
    std::sort(list.begin(), list.end());
    std::vector<FillEdge> pieces;
    double lengths[2] = {0, 0};
    for (std::size_t k = 0; k < list.size(); ++k) {
      const auto [fromArc, u] = list[k];
      const auto [toArc, v] = list[(k + 1) % list.size()];
      FillEdge piece{EdgeKind::kOutline, u, v, ringPiece(work[r], arcs[r], totals[r], fromArc, toArc), 0};
      lengths[k % 2] += polylineLength(piece.points);
      pieces.push_back(std::move(piece));
    }
    const std::size_t travelParity = lengths[0] <= lengths[1] ? 0 : 1;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (k % 2 == travelParity) {
        Polyline travel = pulledLine(pieces[k].points, work);
        travel.front() = pieces[k].points.front();
        travel.back() = pieces[k].points.back();
        edges.push_back({EdgeKind::kTravel, pieces[k].u, pieces[k].v, std::move(travel), 0});
      }
    }
    for (FillEdge& piece : pieces) edges.push_back(std::move(piece));
  }

  // Components, then the odd nodes of each paired in order of index with
  // the shortest path between them doubled.
  const int n = static_cast<int>(nodes.size());
  std::vector<WalkEdge> walk;
  std::vector<double> lengths;
  for (int e = 0; e < static_cast<int>(edges.size()); ++e) {
    walk.push_back({edges[e].u, edges[e].v, e});
    lengths.push_back(polylineLength(edges[e].points));
  }
  geometry::DisjointSets sets(n);
  std::vector<int> degree(n, 0);
  for (const WalkEdge& e : walk) {
    sets.unite(e.u, e.v);
    degree[e.u]++;
    degree[e.v]++;
  }
  std::map<int, std::vector<int>> oddByComponent;
  for (int v = 0; v < n; ++v) {
    if (degree[v] % 2) oddByComponent[sets.find(v)].push_back(v);
  }
  const std::vector<WalkEdge> base = walk;
  const std::vector<std::vector<int>> incident = incidentEdges(n, base);
  auto links = [&](int v, auto&& arc) {
    for (int c : incident[v]) arc(otherEnd(base[c], v), lengths[c], c);
  };
  for (const auto& [component, odd] : oddByComponent) {
    for (std::size_t k = 0; k + 1 < odd.size(); k += 2) {
      for (int c : geometry::shortestPaths(n, odd[k], links, {.target = odd[k + 1]}).edgePath(odd[k + 1])) {
        walk.push_back(base[c]);
      }
    }
  }

  std::vector<Polyline> runs;
  std::vector<bool> started(n, false);
  for (int v = 0; v < n; ++v) {
    if (started[sets.find(v)] || degree[v] == 0) continue;
    started[sets.find(v)] = true;
    std::vector<WalkEdge> component;
    for (const WalkEdge& e : walk) {
      if (sets.find(e.u) == sets.find(v)) component.push_back(e);
    }
    Polyline run;
    for (const geometry::WalkStep& step : walkEuler(n, component, v)) {
      const FillEdge& edge = edges[step.edge];
      Polyline piece;
      if (edge.kind == EdgeKind::kRow) {
        const Point a = edge.points.front(), b = edge.points.back();
        for (double x :
             splitRowStitches(a.x, b.x, L, params.offset.at(edge.row, L), params.offset.jitterOf(edge.row))) {
          piece.push_back({x, a.y});
        }
      } else {
        piece = insideChords(edge.points, L, workIndex);
        if (piece.size() >= 3 && polylineLength(piece) >= kEulerSmoothMinMm) {
          Polyline pulled = pulledLine(piece, work);
          pulled.front() = piece.front();
          pulled.back() = piece.back();
          piece = std::move(pulled);
        }
      }
      if (step.from != edge.u) std::reverse(piece.begin(), piece.end());
      appendPiece(run, piece);
    }
    if (run.size() >= 2) runs.push_back(std::move(run));
  }
  if (runs.size() == 1 && params.outline) edgeContourRun(runs, work, ringHoleFlags(work), L);
  for (Polyline& run : runs) {
    run = thinnedRun(run, workIndex, L);
    for (Point& p : run) p = frame->toDesign(p);
  }
  return runs;
}

}  // namespace tsr::fill
