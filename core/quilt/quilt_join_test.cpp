#include "quilt/quilt_join.h"

#include <gtest/gtest.h>

#include "geometry/test_shapes.h"

namespace tsr::quilt {
namespace {

using geometry::Path;
using geometry::Point;
using geometry::Polyline;

TEST(QuiltJoinPath, EntersAnOpenRunAtItsNearerEnd) {
  const Path square = *geometry::testing::rectanglePath(0, 0, 20, 20);
  const Polyline run = {{2, 2}, {10, 2}, {18, 2}};
  // Nearer the end: the run is turned round; the 1 mm connector is sewn in
  // 0.4 mm steps.
  const auto joined = quiltJoinPath(run, {18, 3}, square, 2, 0.4);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->front(), (Point{18, 3}));
  EXPECT_EQ(joined->size(), 3u + 3u);
  EXPECT_EQ((*joined)[3], (Point{18, 2}));
  EXPECT_EQ(joined->back(), (Point{2, 2}));
  // Out of reach, or from outside the shape: no join.
  EXPECT_FALSE(quiltJoinPath(run, {18, 6}, square, 2, 0.4));
  EXPECT_FALSE(quiltJoinPath(run, {21, 2}, square, 5, 0.4));
}

TEST(QuiltJoinPath, EntersAClosedRunAtItsNearestStitchAndSewsItRound) {
  const Path square = *geometry::testing::rectanglePath(0, 0, 20, 20);
  const Polyline ring = {{2, 2}, {18, 2}, {18, 18}, {2, 18}, {2, 2}};
  const auto joined = quiltJoinPath(ring, {10, 1.5}, square, 0.8, 2.5);
  ASSERT_TRUE(joined);
  EXPECT_EQ(*joined, (Polyline{{10, 1.5}, {10, 2}, {18, 2}, {18, 18}, {2, 18}, {2, 2}, {10, 2}}));
}

TEST(QuiltJoinPath, NoConnectorThroughTheOutside) {
  // A U shape: the point in one arm, the run in the other, 3 mm apart
  // across the notch.
  const Path u = geometry::ringsPath({{{0, 0}, {20, 0}, {20, 20}, {12, 20}, {12, 5}, {8, 5}, {8, 20}, {0, 20}}});
  const Polyline run = {{13, 15}, {18, 15}};
  EXPECT_FALSE(quiltJoinPath(run, {7, 15}, u, 10, 1));
  EXPECT_TRUE(quiltJoinPath(run, {14, 16}, u, 10, 1));
}

}  // namespace
}  // namespace tsr::quilt
