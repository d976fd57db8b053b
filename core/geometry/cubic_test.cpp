/*
 * Checks evaluation, splitting and flattening against one another. Direct evaluation of the cubic
 * is the reference both for the split halves and for how far the flattened polyline strays from
 * the curve. The remaining cases pin the limits of the recursion: a flat cubic, a loop without a
 * chord, and a depth bound that ends the work when the tolerance cannot.
 */
#include "geometry/cubic.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

// Clamping the projection to 0..1 measures a point beyond an end to that end: (5, 0) against (0,
// 0)–(3, 0) gives 15 / 9, clamped to 1, and so distance 2.
double distanceToSegment(Point p, Point a, Point b) {
  const Point ab = subtract(b, a);
  const double lengthSquared = dot(ab, ab);
  const double t = lengthSquared == 0 ? 0 : std::clamp(dot(subtract(p, a), ab) / lengthSquared, 0.0, 1.0);
  return distance(p, lerp(a, b, t));
}

TEST(CubicPoint, StartsAndEndsOnTheAnchors) {
  const Point p0{1, 2}, p1{5, -3}, p2{-4, 8}, p3{9, 9};
  // Exact comparison works at the ends because the weights there are exactly 1, 0, 0, 0 and 0, 0,
  // 0, 1.
  EXPECT_EQ(cubicPoint(p0, p1, p2, p3, 0), p0);
  EXPECT_EQ(cubicPoint(p0, p1, p2, p3, 1), p3);
  // Bernstein weights at 0.5 are 1/8, 3/8, 3/8, 1/8.
  EXPECT_EQ(cubicPoint(p0, p1, p2, p3, 0.5), (Point{1.625, 3.25}));
}

TEST(SplitCubic, HalvesMeetOnTheCurveAndTraceIt) {
  const Point p0{0, 0}, p1{2, 7}, p2{9, -4}, p3{10, 3};
  for (double t : {0.5, 0.2, 0.9}) {
    const auto [first, second] = splitCubic(p0, p1, p2, p3, t);
    EXPECT_EQ(first[0], p0);
    EXPECT_EQ(second[3], p3);
    EXPECT_EQ(first[3], second[0]);
    const Point onCurve = cubicPoint(p0, p1, p2, p3, t);
    EXPECT_NEAR(first[3].x, onCurve.x, 1e-12);
    EXPECT_NEAR(first[3].y, onCurve.y, 1e-12);
    // A point a quarter into the first half is the curve at t / 4.
    const Point inFirst = cubicPoint(first[0], first[1], first[2], first[3], 0.25);
    const Point direct = cubicPoint(p0, p1, p2, p3, t * 0.25);
    EXPECT_NEAR(inFirst.x, direct.x, 1e-12);
    EXPECT_NEAR(inFirst.y, direct.y, 1e-12);
  }
}

TEST(SubdivideCubic, AppendsOnlyTheEndOfAFlatCubic) {
  std::vector<Point> out;
  // Control points on the chord: flat at any tolerance, even zero.
  subdivideCubic({0, 0}, {1, 1}, {2, 2}, {3, 3}, 0, out);
  EXPECT_EQ(out, (std::vector<Point>{{3, 3}}));
}

TEST(SubdivideCubic, StaysWithinToleranceOfTheCurve) {
  const Point p0{0, 0}, p1{4, -8}, p2{8, 8}, p3{12, 0};
  for (double tolerance : {1.0, 0.1, 0.01}) {
    std::vector<Point> polyline = {p0};
    subdivideCubic(p0, p1, p2, p3, tolerance, polyline);
    EXPECT_EQ(polyline.back(), p3);
    // Counting in integers makes the last parameter exactly 1, so the end of the curve is measured
    // too.
    for (int i = 0; i <= 200; ++i) {
      const Point c = cubicPoint(p0, p1, p2, p3, i / 200.0);
      double nearest = INFINITY;
      for (std::size_t j = 1; j < polyline.size(); ++j) {
        nearest = std::min(nearest, distanceToSegment(c, polyline[j - 1], polyline[j]));
      }
      EXPECT_LE(nearest, tolerance) << "tolerance " << tolerance << " t " << i / 200.0;
    }
  }
}

TEST(SubdivideCubic, ClosedLoopMeasuresFromItsStart) {
  // p0 = p3: there is no chord, so control points are measured from p0.
  std::vector<Point> loose;
  // Both control points lie 0.05 from p0, within 0.1, so the whole loop collapses to its end
  // point.
  subdivideCubic({0, 0}, {0.05, 0}, {0, 0.05}, {0, 0}, 0.1, loose);
  EXPECT_EQ(loose.size(), 1u);
  std::vector<Point> loop;
  subdivideCubic({0, 0}, {5, 0}, {0, 5}, {0, 0}, 0.1, loop);
  EXPECT_GT(loop.size(), 4u);
  EXPECT_EQ(loop.back(), (Point{0, 0}));
}

TEST(SubdivideCubic, DepthBoundCapsTheOutputAt65536Points) {
  std::vector<Point> out;
  // No piece of this curve is flat at zero tolerance, so every branch runs to depth 16 and appends
  // one point.
  subdivideCubic({0, 0}, {0, 100}, {100, 100}, {100, 0}, 0, out);
  EXPECT_EQ(out.size(), 65536u);

  // A NaN tolerance never counts as flat; the bound still ends the work.
  out.clear();
  subdivideCubic({0, 0}, {0, 1}, {1, 1}, {1, 0}, std::nan(""), out);
  EXPECT_EQ(out.size(), 65536u);
}

}  // namespace
}  // namespace tsr::geometry
