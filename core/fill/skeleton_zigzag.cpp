// The skeleton zigzag of skeleton_fill.h: zigzag rows in the wide parts of
// a branching shape, walks along the narrow parts, all in one route.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "fill/skeleton_fill.h"
#include "fill/internal/work_frame.h"
#include "geometry/graph.h"
#include "geometry/polyline.h"
#include "geometry/skeleton.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

// A skeleton branch with one width per point; both lists are indexed together, so they must stay
// equally long.
struct Branch {
  Polyline points;
  std::vector<double> widths;
  bool closed = false;
};

// A point on a branch with the branch's index, its distance along that branch and the width
// interpolated there. wideRows uses it to decide which branch a row belongs to.
struct Sample {
  Point p;
  int branch = 0;
  double arc = 0;
  double width = 0;
};

// One stitched row in design coordinates. arc is that of the sample nearest the row's middle, and
// row is the index from the row engine; branchPieces sorts by both.
struct ZigzagRow {
  Polyline stitches;
  double arc = 0;
  int row = 0;
};

// Running length up to each point, starting at 0, so entry k belongs to point k.
std::vector<double> arcLengths(const Polyline& points) {
  std::vector<double> arc{0};
  for (std::size_t k = 1; k < points.size(); ++k) arc.push_back(arc.back() + distance(points[k - 1], points[k]));
  return arc;
}

// The branch split at the given arc positions, widths interpolated.
std::vector<Branch> splitBranch(const Branch& branch, std::vector<double> cuts) {
  const std::vector<double> arc = arcLengths(branch.points);
  std::sort(cuts.begin(), cuts.end());
  std::vector<double> unique;
  for (double c : cuts) {
    if (c <= 0 || c >= arc.back()) continue;
    if (unique.empty() || c - unique.back() > 1e-6) unique.push_back(c);
  }
  // A closed branch comes back whole even when it has cuts.
  if (unique.empty() || branch.closed) return {branch};
  std::vector<Branch> out(1);
  std::size_t cut = 0;
  for (std::size_t k = 0; k < branch.points.size(); ++k) {
    // A loop, since several cuts can fall in one segment. With points at arc 0 and 10, widths 6
    // and 10 and a cut at 4, t is 0.4: both pieces get the same cut point, with width 7.6.
    while (cut < unique.size() && k > 0 && unique[cut] <= arc[k]) {
      const double span = arc[k] - arc[k - 1];
      const double t = span > 0 ? (unique[cut] - arc[k - 1]) / span : 0;
      const Point p = lerp(branch.points[k - 1], branch.points[k], t);
      const double w = branch.widths[k - 1] + (branch.widths[k] - branch.widths[k - 1]) * t;
      out.back().points.push_back(p);
      out.back().widths.push_back(w);
      out.push_back({{p}, {w}, false});
      ++cut;
    }
    out.back().points.push_back(branch.points[k]);
    out.back().widths.push_back(branch.widths[k]);
  }
  std::erase_if(out, [](const Branch& b) { return b.points.size() < 2; });
  return out;
}

// Nearest point on a polyline: (distance, arc).
std::pair<double, double> nearestOn(const Polyline& points, const std::vector<double>& arc, Point q) {
  double best = std::numeric_limits<double>::infinity(), at = 0;
  for (std::size_t k = 1; k < points.size(); ++k) {
    const Point a = points[k - 1], ab = subtract(points[k], a);
    const double len2 = dot(ab, ab);
    const double t = len2 > 0 ? std::clamp(dot(subtract(q, a), ab) / len2, 0.0, 1.0) : 0;
    const double d = distance(q, lerp(a, points[k], t));
    if (d < best) best = d, at = arc[k - 1] + t * (arc[k] - arc[k - 1]);
  }
  return {best, at};
}

// The point at a distance along the polyline, found by binary search in arc, which must come from
// arcLengths of the same points. Positions past either end give that end point.
Point pointAtArc(const Polyline& points, const std::vector<double>& arc, double at) {
  const auto it = std::lower_bound(arc.begin(), arc.end(), at);
  if (it == arc.begin()) return points.front();
  if (it == arc.end()) return points.back();
  const std::size_t k = static_cast<std::size_t>(it - arc.begin());
  const double span = arc[k] - arc[k - 1];
  return lerp(points[k - 1], points[k], span > 0 ? (at - arc[k - 1]) / span : 0);
}

// Cuts a branch where another branch's loose end meets its middle. branchGraph makes nodes from
// branch ends only, so without the cut such a junction would have no node to join at.
std::vector<Branch> tJunctionCuts(std::vector<Branch> branches, const geometry::SegmentIndex& rings) {
  std::vector<std::vector<double>> arcs;
  for (const Branch& b : branches) arcs.push_back(arcLengths(b.points));
  std::vector<std::vector<double>> cuts(branches.size());
  for (std::size_t b = 0; b < branches.size(); ++b) {
    if (branches[b].closed) continue;
    for (Point end : {branches[b].points.front(), branches[b].points.back()}) {
      bool joined = false;
      for (std::size_t o = 0; o < branches.size() && !joined; ++o) {
        for (Point other : {branches[o].points.front(), branches[o].points.back()}) {
          // Skips the end itself. The branch's other end does count as a partner unless both ends
          // are the same point.
          if (o == b && other == end) continue;
          if (distance(other, end) <= kSkeletonJunctionMm) joined = true;
        }
      }
      if (joined) continue;
      double best = std::numeric_limits<double>::infinity(), bestArc = 0;
      std::size_t bestBranch = branches.size();
      for (std::size_t o = 0; o < branches.size(); ++o) {
        if (o == b) continue;
        const auto [d, arc] = nearestOn(branches[o].points, arcs[o], end);
        // A hit this near a branch's end would cut off a piece so short that its two ends could
        // merge into one node.
        if (arc <= kSkeletonJunctionMm || arc >= arcs[o].back() - kSkeletonJunctionMm) continue;
        if (d < best) best = d, bestArc = arc, bestBranch = o;
      }
      if (bestBranch == branches.size() || !(best < kSkeletonJunctionMm)) continue;
      const Point at = pointAtArc(branches[bestBranch].points, arcs[bestBranch], bestArc);
      // A branch close by but across the outline is no junction.
      if (!segmentInside(end, at, rings, 0)) continue;
      // Cuts are only collected here and applied after the loop, because arcs and branch indexes
      // refer to the uncut branches.
      cuts[bestBranch].push_back(bestArc);
    }
  }
  std::vector<Branch> out;
  for (std::size_t b = 0; b < branches.size(); ++b) {
    for (Branch& piece : splitBranch(branches[b], cuts[b])) out.push_back(std::move(piece));
  }
  return out;
}

// Finds the nearest sample through a hash of square cells kSkeletonSampleGridMm wide. It keeps a
// reference to the samples, so their vector must outlive the grid and must not change.
class SampleGrid {
 public:
  explicit SampleGrid(const std::vector<Sample>& samples) : m_samples(samples) {
    for (int k = 0; k < static_cast<int>(samples.size()); ++k) {
      const auto cell = cellOf(samples[k].p);
      m_cells[key(cell)].push_back(k);
      m_lo = {std::min(m_lo.first, cell.first), std::min(m_lo.second, cell.second)};
      m_hi = {std::max(m_hi.first, cell.first), std::max(m_hi.second, cell.second)};
    }
  }
  // Searches square rings of cells outward from the cell of q and returns the index of the nearest
  // sample, or -1 when there are none.
  int nearest(Point q) const {
    const auto [cx, cy] = cellOf(q);
    int best = -1;
    double bestD = std::numeric_limits<double>::infinity();
    // Must come before the limit: without samples m_lo and m_hi still hold their extreme start
    // values, and the subtractions could overflow.
    if (m_cells.empty()) return -1;
    // Beyond this ring of cells no sample lies.
    const long long limit = std::max({m_hi.first - cx, cx - m_lo.first, m_hi.second - cy, cy - m_lo.second, 0LL});
    for (long long r = 0; r <= limit; ++r) {
      // Cells in ring r lie at least r - 1 cell widths away. With a sample found at 2 mm, ring 1
      // is still searched, as it may hold a nearer one, but ring 2 begins at 3 mm or more and ends
      // the search.
      if (best >= 0 && (r - 1) * kSkeletonSampleGridMm > bestD) break;
      for (long long dx = -r; dx <= r; ++dx) {
        for (long long dy = -r; dy <= r; ++dy) {
          if (std::max(std::llabs(dx), std::llabs(dy)) != r) continue;
          const auto found = m_cells.find(key({cx + dx, cy + dy}));
          if (found == m_cells.end()) continue;
          for (int k : found->second) {
            if (const double d = distance(q, m_samples[k].p); d < bestD) bestD = d, best = k;
          }
        }
      }
    }
    return best;
  }

 private:
  static std::pair<long long, long long> cellOf(Point p) {
    return {static_cast<long long>(std::floor(p.x / kSkeletonSampleGridMm)),
            static_cast<long long>(std::floor(p.y / kSkeletonSampleGridMm))};
  }
  // Two cells share a key only when their y indexes differ by at least 2,000,003. Even then the
  // search just measures more samples, since it compares real distances.
  static long long key(std::pair<long long, long long> c) { return c.first * 2'000'003LL + c.second; }
  struct PairHash {
    std::size_t operator()(long long v) const { return std::hash<long long>()(v); }
  };
  const std::vector<Sample>& m_samples;
  std::unordered_map<long long, std::vector<int>, PairHash> m_cells;
  std::pair<long long, long long> m_lo{std::numeric_limits<long long>::max(), std::numeric_limits<long long>::max()};
  std::pair<long long, long long> m_hi{std::numeric_limits<long long>::min(), std::numeric_limits<long long>::min()};
};

// Narrow stretches of a branch as resampled walks.
std::vector<std::pair<double, Polyline>> narrowWalks(const Branch& branch, const std::vector<double>& arc,
                                                     double L) {
  std::vector<std::pair<double, Polyline>> walks;
  const std::size_t n = branch.points.size();
  std::size_t k = 0;
  while (k < n) {
    if (branch.widths[k] >= kSkeletonNarrowMm) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end + 1 < n && branch.widths[end + 1] < kSkeletonNarrowMm) ++end;
    // One point is taken from the wide part on each side, where there is one, so the walk reaches
    // into it. The walk's sort key is the arc of that first point.
    const std::size_t from = k > 0 ? k - 1 : 0;
    const std::size_t to = std::min(n - 1, end + 1);
    Polyline stretch(branch.points.begin() + from, branch.points.begin() + to + 1);
    if (polylineLength(stretch) >= kSkeletonShortestWalkMm) {
      walks.push_back({arc[from], resamplePolyline(stretch, L, geometry::Closure::kOpen, geometry::StepRounding::kUp)});
    }
    k = end + 1;
  }
  return walks;
}

// The skeleton's branches that carry a width at every point; the
// skeleton is traced here when the caller holds none.
std::vector<Branch> skeletonBranches(const std::vector<Polyline>& rings, const geometry::SkeletonRef& held) {
  geometry::SkeletonRef skeleton = held;
  if (!skeleton) {
    geometry::SkeletonOptions options;
    options.pxPerMm = kSkeletonPlanningPxPerMm;
    skeleton = std::make_shared<const std::vector<geometry::SkeletonBranch>>(computeRasterSkeleton(rings, options));
  }
  std::vector<Branch> branches;
  for (const geometry::SkeletonBranch& b : *skeleton) {
    if (b.points.size() >= 2 && b.widths.size() == b.points.size()) branches.push_back({b.points, b.widths, b.closed});
  }
  return branches;
}

// Points along every branch at most kSkeletonSamplingMm apart, with their
// arc position and the width there.
struct BranchSamples {
  std::vector<std::vector<double>> arcs;  // per branch, of each of its points
  std::vector<Sample> samples;
};

BranchSamples branchSamples(const std::vector<Branch>& branches) {
  BranchSamples out;
  for (int b = 0; b < static_cast<int>(branches.size()); ++b) {
    out.arcs.push_back(arcLengths(branches[b].points));
    const std::vector<double>& arc = out.arcs.back();
    const Polyline& pts = branches[b].points;
    const std::vector<double>& widths = branches[b].widths;
    for (std::size_t k = 1; k < pts.size(); ++k) {
      const int n = std::max(1, static_cast<int>(std::ceil(distance(pts[k - 1], pts[k]) / kSkeletonSamplingMm)));
      // Later segments skip i = 0, which would repeat the last sample of the segment before. A
      // first segment of 1 mm takes 3 steps and gives 4 samples; a later one gives 3.
      for (int i = k == 1 ? 0 : 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        out.samples.push_back({lerp(pts[k - 1], pts[k], t), b, arc[k - 1] + t * (arc[k] - arc[k - 1]),
                               widths[k - 1] + (widths[k] - widths[k - 1]) * t});
      }
    }
  }
  return out;
}

using RowsByBranch = std::vector<std::vector<ZigzagRow>>;

// Zigzag rows of the wide parts, each given to the branch of the sample
// nearest its middle; none at all when the outline is too complex for the
// row engine (the planner's plain rows then meet the same limit and report
// it), no rows when the inset rings make no frame.
std::optional<RowsByBranch> wideRows(const std::vector<Polyline>& insetRings, const SkeletonZigzagParams& params,
                                     double s, double L, const BranchSamples& sampled, const SampleGrid& grid,
                                     std::size_t branchCount) {
  RowsByBranch rowsOf(branchCount);
  const std::optional<internal::WorkFrame> frame =
      internal::workFrame(insetRings, params.angleDeg, internal::FramePolicy::kGivenRings);
  if (!frame) return rowsOf;
  Result<std::vector<std::vector<RowSegment>>> rows = rowSegments(frame->rings, frame->box, s);
  if (rows.isError()) return std::nullopt;
  for (const std::vector<RowSegment>& row : rows.value()) {
    for (const RowSegment& seg : row) {
      if (seg.x1 - seg.x0 < kSkeletonNarrowMm) continue;
      const int k = grid.nearest(frame->toDesign({(seg.x0 + seg.x1) / 2, seg.y}));
      // A long row can also run along a narrow part, so the width at the sample decides as well;
      // that part gets a walk instead.
      if (k < 0 || sampled.samples[k].width < kSkeletonNarrowMm) continue;
      ZigzagRow zig{{}, sampled.samples[k].arc, seg.row};
      for (double x : splitRowStitches(seg.x0, seg.x1, L, 0)) zig.stitches.push_back(frame->toDesign({x, seg.y}));
      rowsOf[sampled.samples[k].branch].push_back(std::move(zig));
    }
  }
  return rowsOf;
}

// Branch ends as nodes (ends within kSkeletonJunctionMm being one), one
// edge per branch first, then the connectors.
struct BranchGraph {
  std::vector<Point> nodes;
  std::vector<GraphEdge> edges;
  // Edge i below this count is branch i; skeletonZigzag relies on it to look up branches by edge
  // index.
  std::size_t branchEdges = 0;
};

// Each round joins the two components with the shortest inside connector
// of at most kSkeletonConnectorMm, until no such connector is left.
void bridgeComponents(BranchGraph& graph, const geometry::SegmentIndex& index) {
  const std::vector<Point>& nodes = graph.nodes;
  for (;;) {
    geometry::DisjointSets sets(static_cast<int>(nodes.size()));
    for (const GraphEdge& e : graph.edges) sets.unite(e.u, e.v);
    double best = std::numeric_limits<double>::infinity();
    int bu = -1, bv = -1;
    for (int u = 0; u < static_cast<int>(nodes.size()); ++u) {
      for (int v = u + 1; v < static_cast<int>(nodes.size()); ++v) {
        const double d = distance(nodes[u], nodes[v]);
        // The cheap tests come first, so the outline is only checked for a pair that would beat
        // the best so far.
        if (sets.find(u) == sets.find(v) || d > kSkeletonConnectorMm || !(d < best)) continue;
        if (!segmentInside(nodes[u], nodes[v], index)) continue;
        best = d, bu = u, bv = v;
      }
    }
    if (bu < 0) break;  // each round joins two components, so this ends
    graph.edges.push_back({bu, bv, best});
  }
}

// Turns branches into graph edges and then links the components that lie apart, since eulerRoute
// gives every component a route of its own.
BranchGraph branchGraph(const std::vector<Branch>& branches, const geometry::SegmentIndex& index) {
  BranchGraph graph;
  auto nodeFor = [&](Point p) {
    // The first node within reach wins and keeps its position, so the node a later end gets
    // depends on the order of the branches.
    for (int v = 0; v < static_cast<int>(graph.nodes.size()); ++v) {
      if (distance(graph.nodes[v], p) <= kSkeletonJunctionMm) return v;
    }
    graph.nodes.push_back(p);
    return static_cast<int>(graph.nodes.size()) - 1;
  };
  for (const Branch& b : branches) {
    const int u = nodeFor(b.points.front());
    // A closed branch becomes a loop at one node; it adds two to that node's degree and so never
    // forces an edge to be doubled.
    const int v = b.closed ? u : nodeFor(b.points.back());
    graph.edges.push_back(
        {u, v, polylineLength(b.points, b.closed ? geometry::Closure::kClosed : geometry::Closure::kOpen)});
  }
  // Taken before bridging, which appends connectors behind the branch edges.
  graph.branchEdges = graph.edges.size();
  bridgeComponents(graph, index);
  return graph;
}

// The number of the nearest multiple of kSkeletonArcBucketMm: arcs from 3 mm up to but not
// including 5 mm share bucket 2.
double arcBucket(double arc) { return std::floor(arc / kSkeletonArcBucketMm + 0.5); }

// A branch's narrow walks and zigzag rows in order along it, the rows of
// one arc bucket together at the bucket's smallest arc; reversed when the
// route enters the branch at its last point.
std::vector<Polyline> branchPieces(const Branch& branch, const std::vector<double>& arc, std::vector<ZigzagRow>& rows,
                                   Point entry, double L) {
  std::vector<std::pair<double, Polyline>> items = narrowWalks(branch, arc, L);
  // The arcs of neighbouring rows can come in either order, as each is taken from the nearest
  // sample. Sorting by bucket first and row second keeps rows of one bucket in row order.
  std::stable_sort(rows.begin(), rows.end(), [](const ZigzagRow& a, const ZigzagRow& b) {
    const double ka = arcBucket(a.arc), kb = arcBucket(b.arc);
    return ka != kb ? ka < kb : a.row < b.row;
  });
  for (std::size_t g = 0; g < rows.size();) {
    const double bucket = arcBucket(rows[g].arc);
    std::size_t h = g;
    double smallest = rows[g].arc;
    while (h < rows.size() && arcBucket(rows[h].arc) == bucket) {
      smallest = std::min(smallest, rows[h].arc);
      ++h;
    }
    // The whole bucket gets one key, so the stable sort below keeps its row order. Rows at 3.2,
    // 3.0 and 4.1 mm are all filed under 3.0.
    for (std::size_t r = g; r < h; ++r) items.push_back({smallest, rows[r].stitches});
    g = h;
  }
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // entry is the position of the node the route comes from. Both the order of the pieces and the
  // points within them are reversed, so the branch as a whole runs backwards.
  if (distance(branch.points.front(), entry) > distance(branch.points.back(), entry)) {
    std::reverse(items.begin(), items.end());
    for (auto& item : items) std::reverse(item.second.begin(), item.second.end());
  }
  std::vector<Polyline> pieces;
  for (auto& item : items) pieces.push_back(std::move(item.second));
  return pieces;
}

// The pieces chained in order, each joined to the last by an inside
// connector when it starts (or, reversed, ends) within 2 L of it; a new run
// where not.
std::vector<Polyline> joinedRuns(std::vector<Polyline> pieces, const geometry::SegmentIndex& index, double L) {
  std::vector<Polyline> runs;
  Polyline current;
  for (Polyline& piece : pieces) {
    if (piece.size() < 2) continue;
    if (current.empty()) {
      current = std::move(piece);
      continue;
    }
    const Point at = current.back();
    // Starting each piece at its nearer end makes neighbouring rows alternate in direction, which
    // gives the zigzag.
    if (distance(piece.back(), at) < distance(piece.front(), at)) std::reverse(piece.begin(), piece.end());
    const double gap = distance(at, piece.front());
    if (gap <= 2 * L && segmentInside(at, piece.front(), index)) {
      const Polyline connector = connectorPoints(at, piece.front(), L);
      current.insert(current.end(), connector.begin(), connector.end());
      // When the ends coincide the first point is left out, so that it is not stitched twice.
      current.insert(current.end(), piece.begin() + (gap <= 1e-9 ? 1 : 0), piece.end());
    } else {
      runs.push_back(std::move(current));
      current = std::move(piece);
    }
  }
  if (current.size() >= 2) runs.push_back(std::move(current));
  return runs;
}

}  // namespace

// Samples, rows and graph edges all address branches by index, so the branches must be cut before
// any of these is built and keep their order afterwards. The route decides the order of the
// branches, branchPieces the order within one, and joinedRuns what becomes a single run.
std::optional<std::vector<Polyline>> skeletonZigzag(const std::vector<Polyline>& ringsIn,
                                                    const std::vector<Polyline>& insetRings,
                                                    const SkeletonZigzagParams& params) {
  const std::vector<Polyline> rings = cleanFillRings(ringsIn);
  if (rings.empty()) return std::nullopt;
  const double L = atLeast(params.stitchLength, kMinStitchLenMm);
  const double s = atLeast(params.spacing, kMinSpacingMm);
  std::vector<Branch> branches = skeletonBranches(rings, params.skeleton);
  // Counted before the cuts, so the pieces they make do not help a shape past this limit.
  if (branches.size() < 3) return std::nullopt;
  const geometry::SegmentIndex index(rings);
  branches = tJunctionCuts(std::move(branches), index);
  const BranchSamples sampled = branchSamples(branches);
  const SampleGrid grid(sampled.samples);
  std::optional<RowsByBranch> rowsOf = wideRows(insetRings, params, s, L, sampled, grid, branches.size());
  if (!rowsOf) return std::nullopt;

  const BranchGraph graph = branchGraph(branches, index);
  std::vector<bool> visited(graph.branchEdges, false);
  std::vector<Polyline> pieces;
  for (const RouteStep& step : eulerRoute(graph.nodes, graph.edges, params.endNear)) {
    // The route also crosses connectors and repeats some branches. Only the first pass over a
    // branch lays its pieces, in the direction of that pass; connectors lay nothing here. The
    // order of the two tests matters, as visited has no entries for connectors.
    if (step.edge >= static_cast<int>(graph.branchEdges) || visited[step.edge]) continue;
    visited[step.edge] = true;
    for (Polyline& piece :
         branchPieces(branches[step.edge], sampled.arcs[step.edge], (*rowsOf)[step.edge], graph.nodes[step.from], L)) {
      pieces.push_back(std::move(piece));
    }
  }
  std::vector<Polyline> runs = joinedRuns(std::move(pieces), index, L);
  if (runs.empty()) return std::nullopt;
  return runs;
}

}  // namespace tsr::fill
