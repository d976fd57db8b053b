// What the quilt routers share: the network's arcs, shortest paths over a
// chosen set of sections, and the growing list of route steps.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "common/result.h"
#include "quilt/quilt_route.h"

namespace tsr::quilt::internal {

struct Arc {
  int to = 0;
  int section = 0;
  bool reversed = false;
};

class RouteGraph {
 public:
  RouteGraph(const QuiltNetwork& network, RouteBudget& budget);

  const QuiltNetwork& network() const { return m_network; }
  const std::vector<Arc>& arcs(int node) const { return m_arcs[node]; }
  double sectionLength(int section) const { return m_lengths[section]; }
  int start(const RouteStep& step) const { return stepStart(m_network.sections[step.section], step); }
  int end(const RouteStep& step) const { return stepEnd(m_network.sections[step.section], step); }
  RouteBudget& budget() { return m_budget; }

  // The steps of the shortest path from `from` over the sections `usable`
  // accepts to the first node `goal` accepts (not `from` itself); none when
  // no such node is reached.
  Result<std::optional<std::vector<RouteStep>>> shortestSteps(int from, const std::function<bool(int)>& usable,
                                                              const std::function<bool(int)>& goal);

 private:
  const QuiltNetwork& m_network;
  RouteBudget& m_budget;
  std::vector<std::vector<Arc>> m_arcs;
  std::vector<double> m_lengths;
};

// Every section walked as often as `counts` says by Hierholzer's walk from
// start; steps leaving a section from its end are reversed.
std::vector<RouteStep> walkSections(const RouteGraph& graph, const std::vector<int>& counts, int start);

// The chain's steps reversed in order and direction.
std::vector<RouteStep> reversedSteps(std::vector<RouteStep> steps);

}  // namespace tsr::quilt::internal
