/*
 * Turns a drawing into closed routes that pass over its lines in both directions, and turns those
 * routes into stitches. The path is cut into a graph, the graph's edges are chained into sections,
 * and an Euler walk over the sections gives the steps for a connected part. A section's id is its
 * index in the sections vector, and both the walk and the stitching look sections up by it, so
 * that vector must keep its order.
 */
#include "line/redwork.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/cache_registry.h"
#include "geometry/polyline.h"
#include "line/internal/redwork_graph.h"

namespace tsr::line {

using geometry::Polyline;

namespace {

using internal::GraphEdge;
using internal::RedworkGraphData;

constexpr std::size_t kCachedGapsPerPath = 8;

// Infinity gives 0 and not the upper limit. NaN must not reach the cache lookup, where it would
// equal no stored gap.
double clampGap(double gap) {
  if (!std::isfinite(gap)) return 0;
  return std::clamp(gap, 0.0, kRedworkMaxGapMm);
}

int otherEnd(const GraphEdge& e, int node) { return e.a == node ? e.b : e.a; }

// Joins edges into sections by walking from one break node to the next, with m_walked keeping an
// edge out of a second section. An instance serves a single walkAll, which moves the sections out.
class SectionWalker {
 public:
  explicit SectionWalker(const RedworkGraphData& g)
      : m_g(g), m_walked(g.edges.size(), false), m_break(g.nodes.size(), false),
        m_corner(g.nodes.size(), false) {
    for (int s : g.starts) m_break[s] = true;
    for (std::size_t n = 0; n < g.nodes.size(); ++n) {
      const std::vector<int>& adj = g.adjacent[n];
      // A node is passed through when exactly two edges of one kind meet there. A change between
      // drawn line and connector has to end the section, because walk takes the flag from the
      // first edge.
      if (adj.size() != 2 || g.edges[adj[0]].connector != g.edges[adj[1]].connector) m_break[n] = true;
    }
    for (int c : g.corners) m_corner[c] = true;
  }

  std::vector<RedworkSection> walkAll() {
    std::vector<int> order = m_g.starts;
    for (std::size_t n = 0; n < m_g.nodes.size(); ++n) {
      if (m_break[n]) order.push_back(static_cast<int>(n));
    }
    for (int node : order) {
      for (int edge : m_g.adjacent[node]) {
        if (!m_walked[edge]) walk(node, edge);
      }
    }
    // Edges still left lie on rings without a break node, so either end can serve as the start.
    for (std::size_t e = 0; e < m_g.edges.size(); ++e) {
      if (!m_walked[e]) walk(m_g.edges[e].a, static_cast<int>(e));
    }
    return std::move(m_sections);
  }

 private:
  void walk(int from, int edge) {
    RedworkSection section;
    section.id = static_cast<int>(m_sections.size());
    section.from = from;
    section.connector = m_g.edges[edge].connector;
    visit(section, from);
    int node = from;
    while (true) {
      m_walked[edge] = true;
      node = otherEnd(m_g.edges[edge], node);
      visit(section, node);
      // Coming back to the start ends a ring that has no break node. Past this line the node has
      // exactly two edges, which the choice of the next one relies on.
      if (m_break[node] || node == from) break;
      const std::vector<int>& adj = m_g.adjacent[node];
      const int next = adj[0] == edge ? adj[1] : adj[0];
      if (m_walked[next]) break;
      edge = next;
    }
    section.to = node;
    m_sections.push_back(std::move(section));
  }

  void visit(RedworkSection& section, int node) {
    section.points.push_back(m_g.nodes[node]);
    const geometry::Point p = m_g.nodes[node];
    if (m_corner[node] &&
        std::find(section.corners.begin(), section.corners.end(), p) == section.corners.end()) {
      section.corners.push_back(p);
    }
  }

  const RedworkGraphData& m_g;
  std::vector<bool> m_walked;
  std::vector<bool> m_break;
  std::vector<bool> m_corner;
  std::vector<RedworkSection> m_sections;
};

// Each section as two half-edges, 2k forward from `from` and 2k + 1 back
// from `to`; Hierholzer's walk over them from every start candidate.
std::vector<RedworkComponent> doubledEulerRoutes(const RedworkGraphData& g,
                                                 const std::vector<RedworkSection>& sections) {
  // A section adds one way out and one way in at both of its ends, so a node has as many ways in
  // as out and a closed route exists. Section 3 gives half 6 leaving from and half 7 leaving to.
  std::vector<std::vector<int>> leaving(g.nodes.size());
  for (const RedworkSection& s : sections) {
    leaving[s.from].push_back(2 * s.id);
    leaving[s.to].push_back(2 * s.id + 1);
  }
  auto head = [&](int half) {
    const RedworkSection& s = sections[half / 2];
    return half % 2 == 0 ? s.to : s.from;
  };
  std::vector<int> candidates;
  auto addCandidate = [&](int node) {
    if (std::find(candidates.begin(), candidates.end(), node) == candidates.end()) candidates.push_back(node);
  };
  for (int s : g.starts) addCandidate(s);
  for (const RedworkSection& s : sections) addCandidate(s.from);
  std::vector<bool> taken(2 * sections.size(), false);
  std::vector<std::size_t> cursor(g.nodes.size(), 0);
  auto nextFree = [&](int node) -> int {
    std::size_t& c = cursor[node];
    while (c < leaving[node].size() && taken[leaving[node][c]]) ++c;
    return c < leaving[node].size() ? leaving[node][c] : -1;
  };
  std::vector<RedworkComponent> components;
  for (int start : candidates) {
    if (nextFree(start) < 0) continue;
    std::vector<std::pair<int, int>> stack{{start, -1}};
    std::vector<int> circuit;
    while (!stack.empty()) {
      const int half = nextFree(stack.back().first);
      if (half >= 0) {
        taken[half] = true;
        stack.push_back({head(half), half});
        continue;
      }
      // A half is written out once its far node has no way left, so the circuit comes out
      // backwards and is reversed below. One open line takes halves 0, 1 and writes 1, 0. The -1
      // marks the start, which no half led to.
      if (stack.back().second >= 0) circuit.push_back(stack.back().second);
      stack.pop_back();
    }
    std::reverse(circuit.begin(), circuit.end());
    RedworkComponent component;
    component.start = g.nodes[start];
    component.points.push_back(component.start);
    for (int half : circuit) {
      const bool reversed = half % 2 == 1;
      const Polyline& pts = sections[half / 2].points;
      component.steps.push_back({half / 2, reversed});
      if (reversed) component.points.insert(component.points.end(), pts.rbegin() + 1, pts.rend());
      else component.points.insert(component.points.end(), pts.begin() + 1, pts.end());
    }
    components.push_back(std::move(component));
  }
  return components;
}

Polyline sectionStitches(const RedworkSection& s, double stitchLen, double maxDev) {
  const double step = std::max(0.1, stitchLen);
  Polyline stitches;
  if (s.from == s.to) {
    const Polyline loop(s.points.begin(), s.points.end() - 1);
    // A third of the loop caps the step, so a loop shorter than a few stitches keeps some shape: a
    // 3 mm loop at 2.5 mm is sampled at 1 mm.
    const double loopStep = std::min(step, polylineLength(s.points) / 3);
    stitches = resampleWithCorners(loop, s.corners, loopStep, geometry::Closure::kClosed, maxDev);
  } else {
    stitches = resampleWithCorners(s.points, s.corners, step, geometry::Closure::kOpen, maxDev);
  }
  if (stitches.size() < 2) stitches = s.points;
  // The ends are set to the exact node points, since assembling a run drops the first point of the
  // next section and relies on it being equal to the last one.
  stitches.front() = s.points.front();
  stitches.back() = s.points.back();
  return stitches;
}

}  // namespace

RedworkGraph redworkGraph(const geometry::Path& path, double gap) {
  gap = clampGap(gap);
  internal::DrawingPieces drawing = internal::drawingPieces(path);
  internal::cutPieces(drawing.pieces, drawing.cubics);
  RedworkGraphData g = internal::buildGraph(drawing.pieces, drawing.starts, drawing.corners);
  g = internal::withGapConnectors(std::move(g), gap, drawing.starts, drawing.corners);
  RedworkGraph out;
  out.sections = SectionWalker(g).walkAll();
  out.components = doubledEulerRoutes(g, out.sections);
  for (const RedworkComponent& c : out.components) {
    out.routes.push_back(c.points);
    out.starts.push_back(c.start);
  }
  for (const RedworkSection& s : out.sections) {
    const double len = polylineLength(s.points);
    if (s.connector) out.connectors.push_back(s.points);
    else out.sourceLengthMm += len;
    // Connectors count here but not in the source length: lines of 10 and 9.7 mm with a 0.3 mm
    // connector give 19.7 and 40.
    out.routeLengthMm += 2 * len;
  }
  // The cast comes before the subtraction, as an unsigned 0 - 1 would wrap for an empty drawing.
  out.jumpCount = std::max(0, static_cast<int>(out.components.size()) - 1);
  return out;
}

std::shared_ptr<const RedworkGraph> redworkGraph(const geometry::PathRef& path, double gap) {
  if (!path) return std::make_shared<const RedworkGraph>();
  // Clamping before the lookup lets gaps of 1 and 5 share one entry.
  gap = clampGap(gap);
  using Entries = std::vector<std::pair<double, std::shared_ptr<const RedworkGraph>>>;
  static const NamedIdentityCache<geometry::Path, Entries> cache("line.redworkGraph", [](const Entries& entries) {
    std::size_t weight = cacheWeight(entries);
    for (const auto& [gap, graph] : entries) {
      weight += cacheWeight(graph->routes) + cacheWeight(graph->connectors);
    }
    return weight;
  });
  Entries* entries = cache.find(path);
  if (!entries) entries = &cache.emplace(path);
  for (const auto& [cachedGap, graph] : *entries) {
    if (cachedGap == gap) return graph;
  }
  auto graph = std::make_shared<const RedworkGraph>(redworkGraph(*path, gap));
  // The entry stored first is dropped first, even if it was used recently; callers holding its
  // graph keep it alive.
  if (entries->size() >= kCachedGapsPerPath) entries->erase(entries->begin());
  entries->emplace_back(gap, graph);
  return graph;
}

// Both passes over a section reuse one list of points, forwards and then backwards or the reverse,
// so they share their needle points. A 10 mm line at 2.5 mm has five points, and its run has 1 + 4
// + 4 = 9.
std::vector<Polyline> redworkRoute(const RedworkGraph& graph, double stitchLen, double maxDev) {
  std::vector<Polyline> stitches;
  stitches.reserve(graph.sections.size());
  for (const RedworkSection& s : graph.sections) stitches.push_back(sectionStitches(s, stitchLen, maxDev));
  std::vector<Polyline> runs;
  for (const RedworkComponent& c : graph.components) {
    Polyline run{c.start};
    for (const RedworkStep& step : c.steps) {
      const Polyline& pts = stitches[step.section];
      if (step.reversed) run.insert(run.end(), pts.rbegin() + 1, pts.rend());
      else run.insert(run.end(), pts.begin() + 1, pts.end());
    }
    if (run.size() >= 2) runs.push_back(std::move(run));
  }
  return runs;
}

std::vector<Polyline> redworkRoute(const geometry::PathRef& path, double stitchLen, double gap, double maxDev) {
  return redworkRoute(*redworkGraph(path, gap), stitchLen, maxDev);
}

}  // namespace tsr::line
