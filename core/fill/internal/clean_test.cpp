#include "fill/internal/clean.h"

#include <gtest/gtest.h>

#include "fill/internal/test_rings.h"

namespace tsr::fill::internal {

using geometry::Polyline;

namespace {

using testing::rect;

// Heights of rows laid 0.4 mm apart as the row engine computes them: the
// step between them is a rounding error short of 0.4 mm.
constexpr double kRowA = 0.6000000000000001;
constexpr double kRowB = 1.0;
constexpr double kRowC = 1.4;

TEST(BoundaryStitchMerge, MergesOnlyStitchesTrulyBelowTheThreshold) {
  const geometry::SegmentIndex square(std::vector<Polyline>{rect(0, 0, 8, 8)});
  struct Case {
    const char* name;
    double turn;  // the height of the second row above the first
    bool merged;
  };
  const std::vector<Case> cases{
      {"a turn of 0.4 mm measured a rounding error short", kRowB - kRowA, false},
      {"a turn of exactly 0.4 mm", 0.4, false},
      {"a turn of 0.39 mm", 0.39, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Polyline run{{1, kRowA}, {5, kRowA}, {8, kRowA}, {8, kRowA + c.turn}, {5, kRowA + c.turn},
                       {1, kRowA + c.turn}};
    const Polyline merged = boundaryStitchMerge(run, square, 4, 0);
    EXPECT_EQ(merged.size(), c.merged ? run.size() - 1 : run.size());
    // Kept or merged, the row ends away from the turn stay on the outline.
    EXPECT_EQ(merged.front(), run.front());
    EXPECT_EQ(merged.back(), run.back());
  }
}

TEST(ClusterCollapse, PointsATurnApartAreNoCluster) {
  const geometry::SegmentIndex square(std::vector<Polyline>{rect(0, 0, 8, 8)});
  // Three needle points down the outline, each a row step from the next.
  const Polyline steps{{5, kRowA}, {8, kRowA}, {8, kRowB}, {8, kRowC}, {5, kRowC}};
  EXPECT_EQ(clusterCollapse(steps, square, 4, 0), steps);
  // Truly closer than 0.4 mm, they collapse to the one nearest the outline.
  const Polyline close{{4, kRowA}, {7.8, kRowA}, {7.95, kRowA + 0.3}, {7.8, kRowA + 0.6}, {4, kRowA + 0.6}};
  EXPECT_EQ(clusterCollapse(close, square, 4, 0), (Polyline{{4, kRowA}, {7.95, kRowA + 0.3}, {4, kRowA + 0.6}}));
}

}  // namespace
}  // namespace tsr::fill::internal
