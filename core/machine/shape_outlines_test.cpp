// The outlines of stitch clouds whose region is known: a grid of points
// covering a 10 × 5 mm rectangle.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ring.h"
#include "machine/shape_recognition.h"

namespace tsr::machine {
namespace {

using geometry::Polyline;

Polyline rectangleOfPoints() {
  Polyline points;
  for (int j = 0; j <= 10; ++j) {
    for (int i = 0; i <= 20; ++i) points.push_back({i * 0.5, j * 0.5});
  }
  return points;
}

TEST(ShapeOutlines, TheAlphaShapeOfAGridFollowsItsEdge) {
  const std::vector<Polyline> alpha = alphaShape(rectangleOfPoints(), 1);
  ASSERT_FALSE(alpha.empty());
  EXPECT_NEAR(std::abs(geometry::ringArea(alpha.front())), 50, 0.5);
  // Too small a radius keeps no triangle; fewer than three distinct points make no shape.
  EXPECT_TRUE(alphaShape(rectangleOfPoints(), 0.1).empty());
  EXPECT_TRUE(alphaShape(Polyline{{0, 0}, {0.001, 0}, {1, 1}}, 5).empty());
}

TEST(ShapeOutlines, TheGridOutlineTracesTheCoveredRegion) {
  const std::vector<Polyline> traced = gridOutline(rectangleOfPoints());
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NEAR(std::abs(geometry::ringArea(traced.front())), 50, 6);
  EXPECT_TRUE(gridOutline(Polyline{}).empty());
}

}  // namespace
}  // namespace tsr::machine
