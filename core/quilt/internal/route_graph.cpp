/*
 * Turns a quilt network into arcs that can be searched and walked, and keeps the budget that
 * bounds this work. The constructor lists each section at its end nodes; shortestSteps searches
 * those arcs, and walkSections hands the sections to an Euler walk, both giving back route steps.
 * A RouteGraph holds references to the network and the budget, so both must outlive it.
 */
#include "quilt/internal/route_graph.h"

#include <algorithm>

#include "geometry/graph.h"
#include "geometry/polyline.h"
#include "quilt/quilt_error.h"

namespace tsr::quilt {

Result<void> RouteBudget::take(std::size_t count) {
  // Refused before subtracting, so m_left cannot wrap and a failed take leaves it unchanged.
  if (count > m_left) return quiltError(kTooLarge);
  m_left -= count;
  return {};
}

namespace internal {

RouteGraph::RouteGraph(const QuiltNetwork& network, RouteBudget& budget)
    : m_network(network), m_budget(budget), m_arcs(static_cast<std::size_t>(network.nodeCount)) {
  for (std::size_t s = 0; s < network.sections.size(); ++s) {
    const line::RedworkSection& section = network.sections[s];
    const int id = static_cast<int>(s);
    m_lengths.push_back(geometry::polylineLength(section.points));
    m_arcs[section.from].push_back({section.to, id, false});
    // A loop gets one arc, since both its directions join the same node.
    if (section.to != section.from) m_arcs[section.to].push_back({section.from, id, true});
  }
}

Result<std::optional<std::vector<RouteStep>>> RouteGraph::shortestSteps(int from,
                                                                        const std::function<bool(int)>& usable,
                                                                        const std::function<bool(int)>& goal) {
  bool over = false;
  auto arcsOf = [&](int node, auto&& arc) {
    if (!m_budget.take().isError()) {
      for (std::size_t i = 0; i < m_arcs[node].size(); ++i) {
        const Arc& a = m_arcs[node][i];
        if (usable(a.section)) arc(a.to, m_lengths[a.section], static_cast<int>(i));
      }
    } else {
      // The callback cannot return an error, so it offers no arcs and the search's result is
      // discarded afterwards.
      over = true;
    }
  };
  // The edge number is the arc's index at its node, so the walk back can
  // tell the two directions of a section apart.
  const geometry::ShortestPaths tree = geometry::shortestPaths(
      m_network.nodeCount, from, arcsOf, {.isGoal = [&](int node) { return node != from && goal(node); }});
  if (over) return quiltError(kTooLarge);
  if (tree.goal == geometry::kNoNode) return std::optional<std::vector<RouteStep>>{};
  std::vector<RouteStep> steps;
  // Runs from the goal back to the origin, so the steps come out last first.
  for (int node = tree.goal; node != from; node = tree.viaNode[node]) {
    const Arc& a = m_arcs[tree.viaNode[node]][tree.viaEdge[node]];
    steps.push_back(RouteStep{.section = a.section, .reversed = a.reversed});
  }
  std::reverse(steps.begin(), steps.end());
  return std::optional<std::vector<RouteStep>>(std::move(steps));
}

std::vector<RouteStep> walkSections(const RouteGraph& graph, const std::vector<int>& counts, int start) {
  const std::vector<line::RedworkSection>& sections = graph.network().sections;
  std::vector<geometry::WalkEdge> edges;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    // A count of 2 gives two parallel edges, each carrying the section's index.
    for (int k = 0; k < counts[s]; ++k) edges.push_back({sections[s].from, sections[s].to, static_cast<int>(s)});
  }
  std::vector<RouteStep> steps;
  for (const geometry::WalkStep& step : geometry::walkEuler(graph.network().nodeCount, edges, start)) {
    const line::RedworkSection& section = sections[step.edge];
    // A loop has the same node at both ends, so its direction cannot be told from the step and it
    // is walked forward.
    steps.push_back(RouteStep{.section = step.edge, .reversed = section.from != section.to && step.from != section.from});
  }
  return steps;
}

std::vector<RouteStep> reversedSteps(std::vector<RouteStep> steps) {
  std::reverse(steps.begin(), steps.end());
  for (RouteStep& step : steps) step.reversed = !step.reversed;
  return steps;
}

}  // namespace internal
}  // namespace tsr::quilt
