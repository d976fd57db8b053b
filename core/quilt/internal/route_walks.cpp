/*
 * Finds the order in which a quilt network's sections are sewn as one connected walk. quotaRoute
 * spends a fixed number of passes per section, sewing closed pattern chains while the rest stays
 * walkable and ending with an Euler walk. plainRoute sews chain after chain, crossing between them
 * over sewn or outline sections, and can return to its start. Both add their steps in batches to a
 * RouteBuilder, which knows the current node and the sections already sewn, so each batch has to
 * begin where the last one ended. The graph's budget bounds both, and running out of it ends the
 * route with an error.
 */
#include "quilt/internal/route_walks.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <set>

namespace tsr::quilt::internal {

using geometry::Point;

namespace {

using Steps = std::vector<RouteStep>;

// The route as it grows, with what it has sewn so far.
class RouteBuilder {
 public:
  RouteBuilder(RouteGraph& graph, int start, Doubling doubling)
      : m_graph(graph), m_visited(graph.network().sections.size(), false), m_current(start), m_start(start),
        m_doubling(doubling) {}

  // The caller passes a batch that begins at current(). An empty one changes nothing, and the
  // budget is charged before the route is touched, so a refused batch leaves it as it was.
  Result<void> append(Steps batch) {
    if (batch.empty()) return {};
    TSR_TRY(m_graph.budget().take(batch.size()));
    batch.front().entryBoundary = true;
    for (RouteStep& step : batch) {
      // Decided before the section is marked, so a repeat within the same batch is travel too:
      // under kOnce, sections 1, 2, 2, 1 give sewn, sewn, travel, travel. Under kTwice no step is
      // travel.
      step.travel = m_doubling == Doubling::kOnce && m_visited[step.section];
      if (!m_visited[step.section]) {
        m_visited[step.section] = true;
        if (m_onVisit) m_onVisit(step.section);
      }
      m_steps.push_back(step);
    }
    m_current = m_graph.end(m_steps.back());
    return {};
  }

  // Called once per section, at its first pass, so it has to be set before the first append.
  void onVisit(std::function<void(int)> visit) { m_onVisit = std::move(visit); }
  bool visited(int section) const { return m_visited[section]; }
  bool allVisited() const { return std::all_of(m_visited.begin(), m_visited.end(), [](bool v) { return v; }); }
  int current() const { return m_current; }
  int start() const { return m_start; }
  Steps release() { return std::move(m_steps); }

 private:
  RouteGraph& m_graph;
  std::vector<bool> m_visited;
  Steps m_steps;
  int m_current;
  int m_start;
  Doubling m_doubling;
  std::function<void(int)> m_onVisit;
};

// Per node the chains whose steps start or whose last step ends there.
std::vector<std::vector<int>> chainsByNode(const RouteGraph& graph) {
  const QuiltNetwork& network = graph.network();
  std::vector<std::vector<int>> byNode(static_cast<std::size_t>(network.nodeCount));
  for (std::size_t c = 0; c < network.chains.size(); ++c) {
    // The set lists a chain once per node even if it passes there twice. Chains are added in index
    // order, which is the order the walks try them in. A chain needs at least one step.
    std::set<int> nodes;
    for (const RouteStep& step : network.chains[c].steps) nodes.insert(graph.start(step));
    nodes.insert(graph.end(network.chains[c].steps.back()));
    for (int node : nodes) byNode[node].push_back(static_cast<int>(c));
  }
  return byNode;
}

Point stepStartPoint(const QuiltNetwork& network, const RouteStep& step) {
  const geometry::Polyline& points = network.sections[step.section].points;
  return step.reversed ? points.back() : points.front();
}

// The start of the chain, of the most wanted kind, whose section starts lie
// nearest (on average) the middle of the network.
int startNode(const RouteGraph& graph) {
  const QuiltNetwork& network = graph.network();
  geometry::Box box;
  for (const line::RedworkSection& section : network.sections) {
    for (Point p : section.points) extendBox(box, p);
  }
  const Point centre{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
  // Lower is more wanted: closed pattern lines, then open ones, then outlines.
  auto kind = [](const Chain& c) { return c.boundary ? 2 : c.closed ? 0 : 1; };
  int bestKind = 3;
  for (const Chain& chain : network.chains) bestKind = std::min(bestKind, kind(chain));
  const Chain* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const Chain& chain : network.chains) {
    if (kind(chain) != bestKind) continue;
    Point sum{0, 0};
    for (const RouteStep& step : chain.steps) sum = add(sum, stepStartPoint(network, step));
    // Steps starting at the corners (0,0), (10,0), (10,10) and (0,10) average to (5,5), so a ring
    // around the middle scores well although none of its points lies there.
    const double d = distance(scale(sum, 1.0 / static_cast<double>(chain.steps.size())), centre);
    // The strict comparison keeps the earlier chain on a tie. The network must have a chain, as
    // best is dereferenced below.
    if (d < bestDistance) {
      bestDistance = d;
      best = &chain;
    }
  }
  return graph.start(best->steps.front());
}

// Where the chain's steps start at the node, or none.
std::optional<std::size_t> stepFrom(const RouteGraph& graph, const Chain& chain, int node) {
  for (std::size_t k = 0; k < chain.steps.size(); ++k) {
    if (graph.start(chain.steps[k]) == node) return k;
  }
  return std::nullopt;
}

// With k = 2, steps A B C D become C D A B. That stays connected only for a closed chain, where D
// ends at the start of A.
Steps rotated(const Steps& steps, std::size_t k) {
  Steps out(steps.begin() + static_cast<std::ptrdiff_t>(k), steps.end());
  out.insert(out.end(), steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(k));
  return out;
}

// The chain walked from the node: a ring from there round, an open line
// from the end it starts at, or from inside it to one end, back, and on to
// the other end.
std::optional<Steps> orientedFrom(const RouteGraph& graph, const Chain& chain, int node) {
  const Steps& steps = chain.steps;
  if (chain.closed) {
    const auto k = stepFrom(graph, chain, node);
    if (!k) return std::nullopt;
    return rotated(steps, *k);
  }
  if (graph.start(steps.front()) == node) return steps;
  if (graph.end(steps.back()) == node) return reversedSteps(steps);
  const auto k = stepFrom(graph, chain, node);
  if (!k) return std::nullopt;
  // Entered inside an open line A B C D at C, the walk is C D, back over D C, then B A reversed:
  // the tail is passed twice and the head once.
  Steps tail(steps.begin() + static_cast<std::ptrdiff_t>(*k), steps.end());
  Steps out = tail;
  for (const RouteStep& step : reversedSteps(tail)) out.push_back(step);
  for (const RouteStep& step : reversedSteps(Steps(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(*k)))) {
    out.push_back(step);
  }
  return out;
}

// Holds for each section the passes still to be made. A chain or connecting path is taken only if
// the remaining passes can still be reached from its end, so that the closing Euler walk can use
// them up.
class QuotaWalk {
 public:
  // Without a plan each section gets two passes, which makes the degree of each node even, as a
  // closed Euler walk needs. With one, the quota is how often the plan uses the section, and later
  // passes are marked as travel. A plan must have at least one step and outlive the walk.
  QuotaWalk(RouteGraph& graph, const Steps* plan)
      : m_graph(graph), m_plan(plan), m_quota(graph.network().sections.size(), plan ? 0 : 2),
        m_byNode(chainsByNode(graph)),
        m_route(graph, plan ? graph.start(plan->front()) : startNode(graph),
                plan ? Doubling::kOnce : Doubling::kTwice) {
    if (plan) {
      for (const RouteStep& step : *plan) ++m_quota[step.section];
    }
  }

  Result<std::optional<Steps>> run() {
    // Nodes that gave no batch since the last chain was sewn. Leaving them out as goals keeps the
    // walk from shuttling between them; a sewn chain changes the quotas, so they may be tried
    // again.
    std::set<int> tried;
    for (;;) {
      TSR_TRY(m_graph.budget().take());
      std::optional<Steps> batch = TSR_TRY(chainBatch(m_route.current()));
      if (batch) {
        TSR_TRY(take(std::move(*batch)));
        tried.clear();
        continue;
      }
      tried.insert(m_route.current());
      auto path = TSR_TRY(m_graph.shortestSteps(
          m_route.current(), [&](int s) { return m_quota[s] > 0; },
          [&](int n) { return !tried.contains(n) && offersChain(n); }));
      // With no way on, or only one that would strand other sections, the chain phase ends and the
      // Euler walk takes over.
      if (!path || !TSR_TRY(feasible(*path))) break;
      TSR_TRY(take(std::move(*path)));
    }
    const Steps rest = walkSections(m_graph, m_quota, m_route.current());
    const std::size_t left = std::accumulate(m_quota.begin(), m_quota.end(), std::size_t{0});
    // A shorter walk means some passes could not be reached from the current node; an error is
    // returned rather than a route that leaves them out.
    if (rest.size() != left) return Error{.message = "Incomplete quilt Euler route", .stage = "quilt"};
    TSR_TRY(m_route.append(rest));
    return std::optional<Steps>(m_route.release());
  }

 private:
  bool wanted(const Chain& chain) const {
    return chain.closed && !chain.boundary &&
           std::any_of(chain.steps.begin(), chain.steps.end(),
                       [&](const RouteStep& s) { return !m_route.visited(s.section); });
  }

  // Looks only at whether an unsewn ring starts a step here, not at whether it is feasible, so a
  // node reached this way can still give no batch and land in tried.
  bool offersChain(int node) const {
    return std::any_of(m_byNode[node].begin(), m_byNode[node].end(), [&](int c) {
      const Chain& chain = m_graph.network().chains[c];
      return wanted(chain) && stepFrom(m_graph, chain, node);
    });
  }

  std::size_t unvisited(const Chain& chain) const {
    return static_cast<std::size_t>(std::count_if(chain.steps.begin(), chain.steps.end(),
                                                  [&](const RouteStep& s) { return !m_route.visited(s.section); }));
  }

  // No section over its quota, and every section with quota left still
  // reachable from the batch's end over such sections.
  Result<bool> feasible(const Steps& batch) {
    TSR_TRY(m_graph.budget().take(m_quota.size()));
    // Works on a copy, so a rejected batch costs no quota; a section used twice in the batch is
    // deducted twice.
    std::vector<int> quota = m_quota;
    for (const RouteStep& step : batch) {
      if (--quota[step.section] < 0) return false;
    }
    std::vector<bool> reached(static_cast<std::size_t>(m_graph.network().nodeCount), false);
    std::vector<int> stack{m_graph.end(batch.back())};
    reached[stack.back()] = true;
    while (!stack.empty()) {
      const int node = stack.back();
      stack.pop_back();
      for (const Arc& arc : m_graph.arcs(node)) {
        if (quota[arc.section] > 0 && !reached[arc.to]) {
          reached[arc.to] = true;
          stack.push_back(arc.to);
        }
      }
    }
    const auto& sections = m_graph.network().sections;
    for (std::size_t s = 0; s < sections.size(); ++s) {
      // Testing one end is enough, since a section with quota left links its two ends and both are
      // reached or neither.
      if (quota[s] > 0 && !reached[sections[s].from]) return false;
    }
    return true;
  }

  // The steps up to the first one already sewn or out of quota.
  Steps cut(const Steps& steps) const {
    Steps out;
    for (const RouteStep& step : steps) {
      if (m_route.visited(step.section) || m_quota[step.section] <= 0) break;
      out.push_back(step);
    }
    return out;
  }

  // Drops steps from the end until the rest is feasible, so the first hit is the longest. Each try
  // is charged to the budget, and an empty result means no prefix fits.
  Result<Steps> longestFeasiblePrefix(Steps steps) {
    while (!steps.empty() && !TSR_TRY(feasible(steps))) steps.pop_back();
    return steps;
  }

  // Without a plan a ring is taken whole and forward or not at all. With a plan, quotas may not
  // allow a full round, so the longest feasible part in either direction is taken, trying rings
  // with the most unsewn sections first.
  Result<std::optional<Steps>> chainBatch(int node) {
    std::vector<int> candidates;
    for (int c : m_byNode[node]) {
      if (wanted(m_graph.network().chains[c])) candidates.push_back(c);
    }
    if (m_plan) {
      std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) {
        return unvisited(m_graph.network().chains[a]) > unvisited(m_graph.network().chains[b]);
      });
    }
    for (int c : candidates) {
      const Chain& chain = m_graph.network().chains[c];
      const auto k = stepFrom(m_graph, chain, node);
      if (!k) continue;
      const Steps ring = rotated(chain.steps, *k);
      if (!m_plan) {
        if (TSR_TRY(feasible(ring))) return std::optional<Steps>(ring);
        continue;
      }
      Steps forward = TSR_TRY(longestFeasiblePrefix(cut(ring)));
      // The ring ends where it begins, so its reverse also starts at the node: A B C becomes C B
      // A, each reversed. Equal lengths go to the forward part.
      Steps backward = TSR_TRY(longestFeasiblePrefix(cut(reversedSteps(ring))));
      Steps& longer = backward.size() > forward.size() ? backward : forward;
      if (!longer.empty()) return std::optional<Steps>(std::move(longer));
    }
    return std::optional<Steps>{};
  }

  // Expects a batch that feasible() has accepted, which keeps the quotas from going below zero.
  Result<void> take(Steps batch) {
    for (const RouteStep& step : batch) --m_quota[step.section];
    return m_route.append(std::move(batch));
  }

  RouteGraph& m_graph;
  const Steps* m_plan;
  std::vector<int> m_quota;
  std::vector<std::vector<int>> m_byNode;
  RouteBuilder m_route;
};

// Sews whole chains one after another, with counts of unsewn steps telling which still have work
// and when the outlines may follow.
class PlainWalk {
 public:
  explicit PlainWalk(RouteGraph& graph)
      : m_graph(graph), m_byNode(chainsByNode(graph)), m_route(graph, startNode(graph), Doubling::kOnce) {
    const QuiltNetwork& network = graph.network();
    m_sectionChains.resize(network.sections.size());
    m_onBoundary.assign(network.sections.size(), false);
    for (std::size_t c = 0; c < network.chains.size(); ++c) {
      const Chain& chain = network.chains[c];
      m_left.push_back(static_cast<int>(chain.steps.size()));
      for (const RouteStep& step : chain.steps) {
        m_sectionChains[step.section].push_back(static_cast<int>(c));
        if (chain.boundary) m_onBoundary[step.section] = true;
      }
      // Counted per chain: a section shared by two pattern chains adds two here, and its first
      // pass takes both off again.
      if (!chain.boundary) m_patternLeft += m_left.back();
    }
    // Keeps the counts current while a batch is appended, also for sections first sewn by a
    // connecting path. The callback captures this, so the object must stay in place.
    m_route.onVisit([this](int s) {
      for (int c : m_sectionChains[s]) {
        --m_left[c];
        if (!m_graph.network().chains[c].boundary) --m_patternLeft;
      }
    });
  }

  Result<std::optional<Steps>> run(Pinned pinned) {
    for (;;) {
      TSR_TRY(m_graph.budget().take());
      if (const std::optional<int> c = chainAt(m_route.current())) {
        const auto batch = orientedFrom(m_graph, m_graph.network().chains[*c], m_route.current());
        // chainAt has already checked that the chain can be walked from here, so batch holds a
        // value. The chain has unsewn steps, so each round makes progress and the loop ends.
        TSR_TRY(m_route.append(*batch));
        continue;
      }
      auto path = TSR_TRY(m_graph.shortestSteps(
          m_route.current(), [&](int s) { return m_route.visited(s) || m_onBoundary[s]; },
          [&](int n) { return chainAt(n).has_value(); }));
      if (!path) break;
      TSR_TRY(m_route.append(std::move(*path)));
    }
    if (!m_route.allVisited()) {
      // Sections the loop could not get to: the whole network is walked twice from here, two
      // passes giving even degrees. Those sewn before come out as travel.
      TSR_TRY(m_route.append(walkSections(m_graph, std::vector<int>(m_sectionChains.size(), 2),
                                          m_route.current())));
    }
    if (pinned == Pinned::kYes && m_route.current() != m_route.start()) {
      const int start = m_route.start();
      // Here the way back may use any section, since by now all the sewing is done.
      auto back = TSR_TRY(m_graph.shortestSteps(
          m_route.current(), [](int) { return true; }, [&](int n) { return n == start; }));
      if (!back) return Error{.message = "Disconnected quilt return", .stage = "quilt"};
      TSR_TRY(m_route.append(std::move(*back)));
    }
    return std::optional<Steps>(m_route.release());
  }

 private:
  // The first chain at the node with steps left that can be walked from
  // it; pattern lines while any remain, then outline rings.
  std::optional<int> chainAt(int node) const {
    for (int c : m_byNode[node]) {
      const Chain& chain = m_graph.network().chains[c];
      // Outlines wait until the last pattern step is sewn; a partly sewn chain still counts, as
      // long as one step is left.
      if (m_left[c] <= 0 || (chain.boundary && m_patternLeft > 0)) continue;
      if (orientedFrom(m_graph, chain, node)) return c;
    }
    return std::nullopt;
  }

  RouteGraph& m_graph;
  std::vector<std::vector<int>> m_byNode;
  RouteBuilder m_route;
  std::vector<int> m_left;  // per chain its steps not yet sewn
  int m_patternLeft = 0;    // over the chains of pattern lines
  // Per section its chains, one entry per step, so a chain using a section twice is counted down
  // twice.
  std::vector<std::vector<int>> m_sectionChains;
  std::vector<bool> m_onBoundary;
};

}  // namespace

// True once a section turns up a second time among pattern chains, even within a single chain.
// Outlines are skipped, so a section shared by one pattern line and an outline does not count.
bool sharedByPatternLines(const QuiltNetwork& network) {
  std::vector<int> count(network.sections.size(), 0);
  for (const Chain& chain : network.chains) {
    if (chain.boundary) continue;
    for (const RouteStep& step : chain.steps) {
      if (++count[step.section] > 1) return true;
    }
  }
  return false;
}

// A null plan asks for two passes over each section, a given one for the plan's own number of
// passes.
Result<std::optional<Steps>> quotaRoute(RouteGraph& graph, const Steps* plan) { return QuotaWalk(graph, plan).run(); }

Result<std::optional<Steps>> plainRoute(RouteGraph& graph, Pinned pinned) { return PlainWalk(graph).run(pinned); }

}  // namespace tsr::quilt::internal
