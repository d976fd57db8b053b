/*
 * Checks routes by replaying them over networks built from real patterns in a 40 × 30 mm
 * rectangle. The Euler route tests share expectWalk, which follows the steps and counts the sewing
 * passes. The fallback test counts for itself and makes no claim about whether travel comes after
 * sewing.
 */
#include "quilt/quilt_route.h"

#include <gtest/gtest.h>

#include <map>

#include "geometry/test_shapes.h"

namespace tsr::quilt {
namespace {

using geometry::Path;
using geometry::PathRef;
using geometry::testing::rectanglePath;

// The static list keeps each geometry alive until the program ends, because the caller receives a
// reference into it. Only the first network is returned, and at() throws if there is none.
const QuiltNetwork& networkOf(const PathRef& path, const char* pattern, double size) {
  static std::vector<QuiltGeometryRef> kept;
  kept.push_back(quiltNetwork(path, model::QuiltParams{.pattern = pattern, .sizeMm = size}).value());
  return kept.back()->networks.at(0);
}

// The steps join end to start, and each section is sewn (not travel) as
// often as `sewn` says; travel only over a section sewn before.
void expectWalk(const QuiltNetwork& network, const std::vector<RouteStep>& steps, int sewn) {
  // A fatal failure leaves only this helper, not the test that called it.
  ASSERT_FALSE(steps.empty());
  std::map<int, int> counts;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const line::RedworkSection& section = network.sections[steps[i].section];
    if (i > 0) {
      EXPECT_EQ(stepStart(section, steps[i]), stepEnd(network.sections[steps[i - 1].section], steps[i - 1]))
          << "step " << i;
    }
    // The map gives 0 for a section not seen yet, so travel over an unsewn section fails here.
    // Travel does not add to the count.
    if (steps[i].travel) EXPECT_GT(counts[steps[i].section], 0) << "travel before sewing, step " << i;
    else ++counts[steps[i].section];
  }
  EXPECT_TRUE(steps.front().entryBoundary);
  for (std::size_t s = 0; s < network.sections.size(); ++s) EXPECT_EQ(counts[static_cast<int>(s)], sewn) << s;
}

// The route must be present for each case, so none of these patterns may be left to the fallback.
// Each case gets a new budget, since routing uses it up.
TEST(QuiltEulerRoute, EveryPatternSewnAsOneWalk) {
  struct Case {
    const char* pattern;
    double size;
    Doubling doubling;
    int sewn;
  };
  const PathRef square = rectanglePath(0, 0, 40, 30);
  for (Case c : {Case{"lines", 5, Doubling::kOnce, 1}, Case{"lines", 5, Doubling::kTwice, 2},
                 Case{"diamonds", 8, Doubling::kOnce, 1}, Case{"honeycomb", 8, Doubling::kOnce, 1},
                 Case{"circles", 10, Doubling::kOnce, 1}, Case{"waves", 6, Doubling::kTwice, 2},
                 Case{"stars2", 12, Doubling::kOnce, 1}, Case{"triangles2", 9, Doubling::kOnce, 1}}) {
    SCOPED_TRACE(std::string(c.pattern) + (c.doubling == Doubling::kTwice ? " double" : ""));
    const QuiltNetwork& network = networkOf(square, c.pattern, c.size);
    RouteBudget budget;
    const auto steps = quiltEulerRoute(network, c.doubling, Pinned::kNo, budget).value();
    ASSERT_TRUE(steps);
    expectWalk(network, *steps, c.sewn);
    if (c.doubling == Doubling::kTwice) {
      for (const RouteStep& step : *steps) EXPECT_FALSE(step.travel);
    }
  }
}

// Pinned::kYes asks for a closed walk, so the last step must end at the node where the first one
// starts.
TEST(QuiltEulerRoute, LinesAreSewnWholeAndPinnedRoutesComeBack) {
  const QuiltNetwork& network = networkOf(rectanglePath(0, 0, 40, 30), "lines", 5);
  RouteBudget budget;
  const std::vector<RouteStep> steps = *quiltEulerRoute(network, Doubling::kOnce, Pinned::kYes, budget).value();
  expectWalk(network, steps, 1);
  EXPECT_EQ(stepEnd(network.sections[steps.back().section], steps.back()),
            stepStart(network.sections[steps.front().section], steps.front()));
  // Each pattern line is one section sewn in one go: the travel between
  // lines runs along the outline, which it sews on the way.
  int travel = 0;
  // A bool adds 0 or 1, so this counts travel steps. The limit is loose: fewer travel steps than
  // there are sections.
  for (const RouteStep& step : steps) travel += step.travel;
  EXPECT_LT(travel, static_cast<int>(network.sections.size()));
}

// A pattern line that ends on the outline makes a node where three sections meet, so there are odd
// nodes to pair. Pinned, the walk must close; unpinned, the longest added path is dropped and the
// walk must end at a different node.
TEST(QuiltFallbackRoute, PairsOddNodesWithTravel) {
  for (Pinned pinned : {Pinned::kNo, Pinned::kYes}) {
    const QuiltNetwork& network = networkOf(rectanglePath(0, 0, 40, 30), "lines", 5);
    RouteBudget budget;
    const std::vector<RouteStep> steps = quiltFallbackRoute(network, Doubling::kOnce, pinned, budget).value();
    std::map<int, int> sewn;
    // Travel adds 0 but still creates the entry, so a section that is only travelled over shows as
    // 0 and fails the check for 1.
    for (const RouteStep& step : steps) sewn[step.section] += !step.travel;
    for (std::size_t s = 0; s < network.sections.size(); ++s) EXPECT_EQ(sewn[static_cast<int>(s)], 1);
    const bool back = stepEnd(network.sections[steps.back().section], steps.back()) ==
                      stepStart(network.sections[steps.front().section], steps.front());
    EXPECT_EQ(back, pinned == Pinned::kYes);
  }
}

// The two routers report nothing to sew differently: the Euler route gives no value, the fallback
// an empty list. Neither treats it as an error.
TEST(QuiltRoutes, AnEmptyNetworkHasNoSteps) {
  const QuiltNetwork empty;
  RouteBudget budget;
  EXPECT_FALSE(quiltEulerRoute(empty, Doubling::kOnce, Pinned::kYes, budget).value());
  EXPECT_TRUE(quiltFallbackRoute(empty, Doubling::kTwice, Pinned::kNo, budget).value().empty());
}

}  // namespace
}  // namespace tsr::quilt
