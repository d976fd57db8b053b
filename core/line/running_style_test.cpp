/*
 * Checks the running styles on short straight lines along the x axis, where the tangent is (1, 0)
 * and the distance from the line is simply |y|. Expected points can therefore be worked out by
 * hand from width and pitch.
 */
#include "line/running_style.h"

#include <gtest/gtest.h>

#include "geometry/polyline.h"

namespace tsr::line {

using geometry::Point;
using geometry::Polyline;

namespace {

Polyline straight(double lengthMm, double step) {
  Polyline out;
  // The small allowance keeps the end point when repeated adding of step overshoots by a rounding
  // error.
  for (double x = 0; x <= lengthMm + 1e-9; x += step) out.push_back({x, 0});
  return out;
}

TEST(RunningStyle, BeanSewsEveryStitchThreeTimes) {
  const Polyline p{{0, 0}, {1, 0}, {2, 0}};
  // Each stitch goes forward, back and forward again, so 3 points become 3 · 2 + 1 = 7.
  EXPECT_EQ(runningStyle(p, {.style = RunningStyle::kBean}, geometry::Closure::kOpen),
            (Polyline{{0, 0}, {1, 0}, {0, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}}));
}

TEST(RunningStyle, HandWobbleIsRepeatableAndOffAtStrengthZero) {
  const Polyline line = straight(10, 1);
  EXPECT_EQ(handStyle(line, 0), line);
  const Polyline once = handStyle(line, 0.5);
  EXPECT_EQ(once, handStyle(line, 0.5));
  EXPECT_NE(once, line);
  EXPECT_EQ(once.front(), line.front());
  EXPECT_EQ(once.back(), line.back());
}

TEST(RunningStyle, OpenRopeStartsThinAndReachesFullWidth) {
  const double width = 2, pitch = 0.5;
  const Polyline rope = ropeStyle(straight(10, 0.5), width, pitch, geometry::Closure::kOpen);
  // Station 0 has no side point; from station a = 4 on every side point
  // lies a full width off the line.
  EXPECT_EQ(rope[0], (Point{0, 0}));
  EXPECT_EQ(rope[1], (Point{0.5, 0}));
  double widest = 0;
  for (Point p : rope) widest = std::max(widest, std::fabs(p.y));
  EXPECT_DOUBLE_EQ(widest, width);
  // rope[2] is the side point of station 1: a quarter of the ramp, so 0.5 from the line.
  EXPECT_LT(std::fabs(rope[2].y), width);
}

TEST(RunningStyle, WideStylesFallBackToThePlainPointsWhenTooShort) {
  const Polyline shortLine{{0, 0}, {2, 0}};  // 3 chain stations at pitch 1
  // The first two lines give too few stations for their style, while the third is long enough but
  // has width zero.
  EXPECT_EQ(chainStyle(shortLine, 0.6, 1, geometry::Closure::kOpen), shortLine);
  EXPECT_EQ(ropeStyle(Polyline{{0, 0}, {0.5, 0}}, 2, 0.35, geometry::Closure::kOpen), (Polyline{{0, 0}, {0.5, 0}}));
  EXPECT_EQ(crossStyle(straight(5, 1), 0, 3, geometry::Closure::kOpen), straight(5, 1));
}

TEST(RunningStyle, OpenCrossPutsAnXOnEveryStation) {
  const Polyline x = crossStyle(Polyline{{0, 0}, {1, 0}}, 1, 1, geometry::Closure::kOpen);
  // Stations 0 and 1: A, B of each, then D, C of each in reverse.
  ASSERT_EQ(x.size(), 8u);
  EXPECT_EQ(x[0], (Point{-0.5, -0.5}));
  EXPECT_EQ(x[1], (Point{0.5, 0.5}));
  EXPECT_EQ(x[4], (Point{1.5, -0.5}));
  // With pitch equal to width, corner C of station 1 falls on corner B of station 0.
  EXPECT_EQ(x[5], (Point{0.5, 0.5}));
}

TEST(RunningStyle, ChainEndsPastTheLineOnAnOpenRun) {
  // Seven stations are the fewest a chain accepts. The lead-in of 1 and the tail of 0.6 both come
  // from the pitch, and the width being 0.6 too is a coincidence.
  const Polyline chain = chainStyle(straight(6, 1), 0.6, 1, geometry::Closure::kOpen);
  EXPECT_EQ(chain.front(), (Point{-1, 0}));
  EXPECT_EQ(chain[chain.size() - 2], (Point{6, 0}));
  EXPECT_NEAR(chain.back().x, 6.6, 1e-12);
}

}  // namespace
}  // namespace tsr::line
