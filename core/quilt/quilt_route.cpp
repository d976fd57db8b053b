/*
 * Turns a quilt network into an ordered list of steps that sews its sections in one walk.
 * quiltFallbackRoute builds an Euler walk directly: it repeats sections as travel until the node
 * degrees allow one, then follows it. quiltEulerRoute picks among the walks that favour whole
 * pattern lines, and uses the fallback's walk as the plan when lines share sections. Both draw on
 * the caller's budget, so work done by one leaves less for the other.
 */
#include "quilt/quilt_route.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/graph.h"
#include "quilt/internal/route_graph.h"
#include "quilt/internal/route_walks.h"
#include "quilt/quilt_error.h"

namespace tsr::quilt {

using internal::RouteGraph;

namespace {

// One shortest path added between two odd nodes. Its edges lie next to each other in the lists, so
// the path can be cut out again as a single range.
struct AddedPath {
  int from = 0;
  std::size_t first = 0;  // its edges in the walk's list
  std::size_t count = 0;
  double length = 0;
};

}  // namespace

Result<std::vector<RouteStep>> quiltFallbackRoute(const QuiltNetwork& network, Doubling doubling, Pinned pinned,
                                                  RouteBudget& budget) {
  if (network.sections.empty()) return std::vector<RouteStep>{};
  RouteGraph graph(network, budget);
  const std::vector<line::RedworkSection>& sections = network.sections;
  // Two copies of each section make every degree even, so kTwice needs no pairing and no travel.
  const int copies = doubling == Doubling::kTwice ? 2 : 1;
  // Every edge's id is its place in these lists.
  std::vector<geometry::WalkEdge> edges;
  std::vector<int> edgeSection;
  std::vector<bool> travel;
  auto addEdge = [&](int s, bool isTravel) {
    edges.push_back({sections[s].from, sections[s].to, static_cast<int>(edges.size())});
    edgeSection.push_back(s);
    travel.push_back(isTravel);
  };
  for (std::size_t s = 0; s < sections.size(); ++s) {
    for (int k = 0; k < copies; ++k) addEdge(static_cast<int>(s), false);
  }
  std::vector<AddedPath> added;
  if (doubling == Doubling::kOnce) {
    std::vector<int> degree(static_cast<std::size_t>(network.nodeCount), 0);
    for (const line::RedworkSection& section : sections) {
      // A loop would add two to its node, which leaves odd or even unchanged.
      if (section.from == section.to) continue;
      ++degree[section.from];
      ++degree[section.to];
    }
    std::vector<bool> odd(degree.size());
    for (std::size_t n = 0; n < degree.size(); ++n) odd[n] = degree[n] % 2 == 1;
    // The network is one connected drawing, so every odd node finds a
    // partner: odd nodes come in pairs.
    for (int u = 0; u < network.nodeCount; ++u) {
      if (!odd[u]) continue;
      // Greedy pairing: each odd node, in index order, takes the nearest one still unpaired. The
      // added path gives both ends one more edge and each node passed on the way two more, so only
      // the ends change between odd and even.
      auto path = TSR_TRY(graph.shortestSteps(u, [](int) { return true; }, [&](int n) { return odd[n]; }));
      if (!path || path->empty()) continue;
      AddedPath record{.from = u, .first = edges.size(), .count = path->size()};
      for (const RouteStep& step : *path) {
        addEdge(step.section, true);
        record.length += graph.sectionLength(step.section);
      }
      odd[u] = false;
      odd[graph.end(path->back())] = false;
      added.push_back(record);
    }
  }
  int start = sections.empty() ? 0 : sections.front().from;
  // An open route may leave one path out. Of added paths 4, 9 and 5 mm long, the 9 mm one goes;
  // its two ends are odd again, so the walk must start at one of them and finishes at the other. A
  // pinned route keeps them all and so closes.
  if (pinned == Pinned::kNo && !added.empty()) {
    std::size_t longest = 0;
    for (std::size_t i = 1; i < added.size(); ++i) {
      if (added[i].length > added[longest].length) longest = i;
    }
    const AddedPath& drop = added[longest];
    const auto first = static_cast<std::ptrdiff_t>(drop.first);
    const auto last = static_cast<std::ptrdiff_t>(drop.first + drop.count);
    edges.erase(edges.begin() + first, edges.begin() + last);
    edgeSection.erase(edgeSection.begin() + first, edgeSection.begin() + last);
    travel.erase(travel.begin() + first, travel.begin() + last);
    // Erasing moved the later edges down. Without new ids, step.edge would look up the wrong
    // section and travel flag below.
    for (std::size_t e = 0; e < edges.size(); ++e) edges[e].id = static_cast<int>(e);
    start = drop.from;
  }
  TSR_TRY(budget.take(edges.size()));
  std::vector<RouteStep> steps;
  for (const geometry::WalkStep& step : geometry::walkEuler(network.nodeCount, edges, start)) {
    const int s = edgeSection[step.edge];
    const line::RedworkSection& section = sections[s];
    // A closed section has the same node at both ends, so the nodes cannot tell its direction; it
    // is walked as stored.
    steps.push_back(RouteStep{.section = s,
                              .reversed = section.from != section.to && step.from != section.from,
                              .travel = travel[step.edge]});
  }
  return steps;
}

namespace {

bool outOfBudget(const Error& error) { return quiltErrorCode(error) == kTooLarge; }

}  // namespace

Result<std::optional<std::vector<RouteStep>>> quiltEulerRoute(const QuiltNetwork& network, Doubling doubling,
                                                              Pinned pinned, RouteBudget& budget) {
  using Steps = std::vector<RouteStep>;
  // An empty optional is a success that tells the caller to use the fallback route; it is not an
  // error.
  if (network.chains.empty() || network.sections.empty()) return std::optional<Steps>{};
  RouteGraph graph(network, budget);
  // Preferring whole pattern lines is worth its searches only while they
  // fit the budget: past it a fine pattern is still sewn, by the plain
  // walk it would otherwise have started from.
  if (doubling == Doubling::kOnce && internal::sharedByPatternLines(network)) {
    // If the budget ends while the plan is made, the error goes to the caller; only the ordering
    // search that follows may run out and still give a route.
    Steps plan = TSR_TRY(quiltFallbackRoute(network, doubling, pinned, budget));
    if (plan.empty()) return std::optional<Steps>{};
    Result<std::optional<Steps>> ordered = internal::quotaRoute(graph, &plan);
    // The plan is already a full walk, so it is answered in place of the unfinished ordering. It
    // must therefore still be intact after quotaRoute has used it.
    if (ordered.isError() && outOfBudget(ordered.error())) return std::optional<Steps>(std::move(plan));
    return ordered;
  }
  Result<std::optional<Steps>> route = doubling == Doubling::kTwice ? internal::quotaRoute(graph, nullptr)
                                                                     : internal::plainRoute(graph, pinned);
  // There is no plan to fall back on here, so running out of budget answers none. Other errors are
  // passed on.
  if (route.isError() && outOfBudget(route.error())) return std::optional<Steps>{};
  return route;
}

}  // namespace tsr::quilt
