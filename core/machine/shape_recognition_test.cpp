// The measuring steps of shape recognition on small shapes whose answer is
// known; the whole recognition runs over the shared table in
// recognised_shapes_test.cpp.
#include "machine/shape_recognition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/ring.h"

namespace tsr::machine {
namespace {

using geometry::Point;
using geometry::Polyline;

double area(const Polyline& ring) { return std::abs(geometry::ringArea(ring)); }

// A w × h grid of points `step` apart.
Polyline grid(int w, int h, double step) {
  Polyline points;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) points.push_back({i * step, j * step});
  }
  return points;
}

TEST(ShapeRecognition, TheDominantAngleFollowsMostOfTheThread) {
  struct Case {
    const char* name;
    Polyline points;
    double degrees;
  };
  const Case cases[] = {
      {"horizontal rows", {{0, 0}, {10, 0}, {10, 1}, {0, 1}}, 0},
      {"rows down the page", {{0, 0}, {0, 10}, {1, 10}, {1, 0}}, 90},
      {"rows at 120 degrees outweigh a short cross step", {{0, 0}, {-5, 8.660254}, {-4, 8.660254}, {1, 0}}, 120},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(dominantAngle(c.points) * 180 / std::numbers::pi, c.degrees, 0.01) << c.name;
  }
}

TEST(ShapeRecognition, SimplifyingKeepsOnlyCornersBeyondTheTolerance) {
  const Polyline bent{{0, 0}, {1, 0.05}, {2, 0}, {2, 1}, {2, 2}};
  EXPECT_EQ(simplifyPolyline(bent, 0.1), (Polyline{{0, 0}, {2, 0}, {2, 2}}));
  EXPECT_EQ(simplifyPolyline(bent, 0.01), (Polyline{{0, 0}, {1, 0.05}, {2, 0}, {2, 2}}));
  // A ring closed on its first point measures from that point.
  EXPECT_EQ(simplifyPolyline(Polyline{{0, 0}, {3, 0}, {0, 0}}, 1), (Polyline{{0, 0}, {3, 0}, {0, 0}}));
}

TEST(ShapeRecognition, TheHullDropsInnerAndCollinearPoints) {
  EXPECT_EQ(convexHull(grid(3, 3, 1)), (Polyline{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
}

TEST(ShapeRecognition, ASmallDenseShapeTakesItsHullAsOutline) {
  const Polyline points = grid(9, 9, 0.5);  // 4 × 4 mm, under 6 mm across
  const Polyline hull = convexHull(points);
  const double diameter = std::sqrt(32.0);
  EXPECT_EQ(fillBoundary(points, area(hull), diameter), std::vector<Polyline>{hull});
}

TEST(ShapeRecognition, ASpineNeedsPointsPilingUpOnALine) {
  Polyline once;
  for (int i = 0; i < 10; ++i) once.push_back({i * 2.0, 0});
  EXPECT_FALSE(findSpine(once).has_value());
  Polyline thrice = once;
  for (int i = 8; i >= 0; --i) thrice.push_back({i * 2.0, 0.1});
  for (int i = 1; i < 10; ++i) thrice.push_back({i * 2.0, 0});
  const std::optional<Spine> spine = findSpine(thrice);
  ASSERT_TRUE(spine.has_value());
  EXPECT_EQ(spine->spine, once);
  EXPECT_NEAR(spine->multiplier, 2.8, 1e-12);
}

}  // namespace
}  // namespace tsr::machine
