#include "geometry/graph.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

struct Arc {
  int to;
  double weight;
};
using Lists = std::vector<std::vector<Arc>>;

// Arcs numbered in list order over all nodes, so edge paths name them.
ShortestPaths search(const Lists& lists, int source, ShortestPathOptions options = {}) {
  std::vector<int> first(lists.size(), 0);
  for (std::size_t v = 1; v < lists.size(); ++v) first[v] = first[v - 1] + static_cast<int>(lists[v - 1].size());
  return shortestPaths(
      static_cast<int>(lists.size()), source,
      [&](int v, auto&& arc) {
        for (std::size_t k = 0; k < lists[v].size(); ++k) {
          arc(lists[v][k].to, lists[v][k].weight, first[v] + static_cast<int>(k));
        }
      },
      options);
}

TEST(ShortestPaths, EqualPathsKeepTheOneFoundFirst) {
  struct Case {
    const char* name;
    Lists lists;
    std::vector<int> nodes;  // from 0 to 3
    std::vector<int> edges;
  } cases[] = {
      // Node 1 leaves the queue before node 2 at the same cost, so the
      // path through it reaches 3 first, whatever order 0 lists them in.
      {"through the lower node", {{{1, 1}, {2, 1}}, {{3, 1}}, {{3, 1}}, {}}, {0, 1, 3}, {0, 2}},
      {"arcs listed the other way", {{{2, 1}, {1, 1}}, {{3, 1}}, {{3, 1}}, {}}, {0, 1, 3}, {1, 2}},
      // Two parallel arcs of one weight: the first listed stays.
      {"parallel arcs", {{{3, 2}, {3, 2}}, {}, {}, {}}, {0, 3}, {0}},
      // A cheaper path found later replaces one already found.
      {"cheaper later", {{{3, 5}, {1, 1}}, {{3, 1}}, {}, {}}, {0, 1, 3}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShortestPaths tree = search(c.lists, 0, {.target = 3});
    EXPECT_EQ(tree.nodePath(3), c.nodes);
    EXPECT_EQ(tree.edgePath(3), c.edges);
    EXPECT_EQ(tree.goal, 3);
  }
}

TEST(ShortestPaths, DisconnectedPartsAreNotReached) {
  // 0 – 1 and 2 – 3 apart.
  const Lists lists{{{1, 1}}, {{0, 1}}, {{3, 1}}, {{2, 1}}};
  const ShortestPaths tree = search(lists, 0, {.target = 3});
  EXPECT_EQ(tree.goal, kNoNode);
  EXPECT_FALSE(tree.reached(3));
  EXPECT_TRUE(std::isinf(tree.cost[2]));
  EXPECT_TRUE(tree.nodePath(3).empty());
  EXPECT_TRUE(tree.edgePath(3).empty());
  EXPECT_EQ(tree.nodePath(0), std::vector<int>{0});
  EXPECT_TRUE(tree.edgePath(0).empty());
  EXPECT_EQ(tree.nodePath(1), (std::vector<int>{0, 1}));
}

TEST(ShortestPaths, StopsAtTheNearestGoalNotTheLowestNumbered) {
  // Goals 1 (4 away) and 2 (3 away through 3).
  const Lists lists{{{1, 4}, {3, 1}}, {}, {}, {{2, 2}}};
  const ShortestPaths tree =
      search(lists, 0, {.isGoal = [](int v) { return v == 1 || v == 2; }});
  EXPECT_EQ(tree.goal, 2);
  EXPECT_EQ(tree.nodePath(2), (std::vector<int>{0, 3, 2}));
  // The search stopped there: node 1 has a path, but not a final one.
  EXPECT_DOUBLE_EQ(tree.cost[1], 4);
}

TEST(ShortestPaths, ArcsBeyondTheCostLimitAreNotFollowed) {
  const Lists lists{{{1, 2}}, {{2, 2}}, {}};
  EXPECT_FALSE(search(lists, 0, {.target = 2, .maxCost = 3.9}).reached(2));
  EXPECT_TRUE(search(lists, 0, {.target = 2, .maxCost = 4}).reached(2));
}

// A* over a grid with a wall finds a path as cheap as Dijkstra's.
TEST(ShortestPaths, AStarOnAGridCostsWhatDijkstraDoes) {
  constexpr int w = 12, h = 9;
  auto blocked = [](int i, int j) { return i == 6 && j > 0; };
  auto arcs = [&](int v, auto&& arc) {
    const int i = v % w, j = v / w;
    for (int dj = -1; dj <= 1; ++dj) {
      for (int di = -1; di <= 1; ++di) {
        const int ni = i + di, nj = j + dj;
        if ((di == 0 && dj == 0) || ni < 0 || nj < 0 || ni >= w || nj >= h || blocked(ni, nj)) continue;
        arc(nj * w + ni, di && dj ? std::sqrt(2.0) : 1.0);
      }
    }
  };
  const int from = 4 * w + 1, to = 4 * w + 10;
  const ShortestPaths plain = shortestPaths(w * h, from, arcs, {.target = to});
  const ShortestPaths guided = shortestPaths(
      w * h, from, arcs, {.target = to, .heuristic = [&](int v) {
        return std::hypot(v % w - to % w, v / w - to / w);
      }});
  ASSERT_TRUE(plain.reached(to));
  EXPECT_NEAR(guided.cost[to], plain.cost[to], 1e-12);
  for (int v : guided.nodePath(to)) EXPECT_FALSE(blocked(v % w, v / w));
  // The heuristic leads the search: it settles fewer nodes.
  const auto settled = [](const ShortestPaths& t) {
    return std::count_if(t.cost.begin(), t.cost.end(), [](double c) { return std::isfinite(c); });
  };
  EXPECT_LT(settled(guided), settled(plain));
}

// A path 0–1–2–3 with a triangle 1–4–5 hanging at 1 and a loop at 4: only
// 0 and 3 are odd, so a walk from 0 uses every edge once and ends at 3.
TEST(EulerWalk, WalksEveryEdgeOnceBetweenTheOddNodes) {
  const std::vector<WalkEdge> edges{{0, 1, 10}, {1, 2, 11}, {2, 3, 12}, {1, 4, 13},
                                    {4, 5, 14}, {5, 1, 15}, {4, 4, 16}};
  const std::vector<WalkStep> walk = walkEuler(6, edges, 0);
  ASSERT_EQ(walk.size(), edges.size());
  EXPECT_EQ(walk.front().from, 0);
  EXPECT_EQ(walk.back().to, 3);
  std::vector<int> ids;
  for (std::size_t k = 0; k < walk.size(); ++k) {
    if (k > 0) {
      EXPECT_EQ(walk[k].from, walk[k - 1].to);
    }
    ids.push_back(walk[k].edge);
  }
  // The first pass runs 0–1–2–3 by the first edges in edge order; the
  // triangle is spliced in where that pass left node 1, the loop where the
  // triangle first reached 4.
  EXPECT_EQ(ids, (std::vector<int>{10, 13, 16, 14, 15, 11, 12}));
}

TEST(EulerWalk, ListsAnEdgeTwiceToWalkItTwice) {
  // A spur 0–1 walked out and back from 0.
  const std::vector<WalkStep> walk = walkEuler(2, {{0, 1, 7}, {0, 1, 7}}, 0);
  ASSERT_EQ(walk.size(), 2u);
  EXPECT_EQ(walk[0].from, 0);
  EXPECT_EQ(walk[0].to, 1);
  EXPECT_EQ(walk[1].to, 0);
  EXPECT_TRUE(walkEuler(3, {{1, 2, 0}}, 0).empty());  // nothing reachable from 0
}

TEST(DisjointSets, ALongChainFindsItsLowestMember) {
  constexpr int n = 200000;
  DisjointSets sets(n);
  // Joined from the top down, each join hangs the chain so far under the
  // next lower node: a chain n deep before any find shortens it.
  for (int k = n - 2; k >= 0; --k) EXPECT_TRUE(sets.unite(k, k + 1));
  EXPECT_EQ(sets.find(n - 1), 0);
  for (int k = 0; k < n; k += 997) EXPECT_EQ(sets.find(k), 0);
  EXPECT_FALSE(sets.unite(n - 1, 3));
}

TEST(DisjointSets, TheRootOfASetIsItsLowestMember) {
  DisjointSets sets(6);
  EXPECT_TRUE(sets.unite(5, 3));
  EXPECT_TRUE(sets.unite(4, 5));
  EXPECT_EQ(sets.find(4), 3);
  EXPECT_TRUE(sets.unite(4, 1));
  for (int v : {1, 3, 4, 5}) EXPECT_EQ(sets.find(v), 1);
  EXPECT_EQ(sets.find(0), 0);
  EXPECT_EQ(sets.find(2), 2);
}

}  // namespace
}  // namespace tsr::geometry
