/*
 * Checks simplifying, thinning and fitting on small shapes with results that can be worked out by
 * hand, and on a circle and random noise where only bounds can be asserted. Closeness is measured
 * by sampling the fitted cubics densely. The path tests then look at the anchors: where they fall,
 * which are smooth, and which handles they carry.
 */
#include "geometry/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "common/js_math.h"
#include "geometry/segment_index.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::sampledCircle;

// The largest distance from a point to its nearest curve sample. Samples lie on the curve, so this
// can overstate the true distance but not understate it, beyond rounding. It doesn't notice a
// curve that bulges away between points.
double maxDistanceToPoints(const std::vector<CubicPoints>& cubics, const Polyline& points) {
  double worst = 0;
  for (Point p : points) {
    double best = INFINITY;
    for (const CubicPoints& c : cubics) {
      for (int k = 0; k <= 200; ++k) {
        best = std::min(best, distance(p, cubicPoint(c[0], c[1], c[2], c[3], k / 200.0)));
      }
    }
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(SimplifyPolyline, DropsPointsWithinTolerance) {
  EXPECT_EQ(simplifyPolyline({{0, 0}, {1, 0.01}, {2, -0.01}, {3, 0}}, 0.05),
            (Polyline{{0, 0}, {3, 0}}));
  // The middle point stands 1 off the chord, more than 0.5, so it stays.
  EXPECT_EQ(simplifyPolyline({{0, 0}, {1, 1}, {2, 0}}, 0.5), (Polyline{{0, 0}, {1, 1}, {2, 0}}));
  // Coinciding ends: distances to the first point.
  EXPECT_EQ(simplifyPolyline({{0, 0}, {1, 0}, {0, 0}}, 0.5), (Polyline{{0, 0}, {1, 0}, {0, 0}}));
  // The first span measures from (0, 0) and keeps (10, 10), the farthest point. The next keeps
  // (10, 0), and (5, 0) then lies on the chord and goes.
  EXPECT_EQ(simplifyRing({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.1),
            (Polyline{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  // Three points are returned as they are, even at a tolerance larger than the ring.
  EXPECT_EQ(simplifyRing({{0, 0}, {1, 0}, {1, 1}}, 5), (Polyline{{0, 0}, {1, 0}, {1, 1}}));
}

TEST(RemoveNearDuplicates, DropsClosePointsAndSpikesButKeepsARing) {
  // A run of three points 0.03 apart (0.06 from first to last) goes down to
  // its first point: each is compared with its own predecessor.
  const Polyline run = {{0, 0}, {10, 0}, {10.03, 0}, {10.06, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(removeNearDuplicates(run, 0.05), (Polyline{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  // The last point is the first point's predecessor.
  const Polyline closing = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.01}};
  EXPECT_EQ(removeNearDuplicates(closing, 0.05), (Polyline{{10, 0}, {10, 10}, {0, 10}, {0, 0.01}}));
  // The neighbours of (5, 20) are 0.01 apart, so it goes as a tip. That puts them side by side,
  // and the second pass drops (5.01, 10), leaving five points.
  const Polyline spike = {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {5.01, 10}, {0, 10}};
  const Polyline unspiked = removeNearDuplicates(spike, 0.05);
  EXPECT_EQ(std::find(unspiked.begin(), unspiked.end(), Point{5, 20}), unspiked.end());
  EXPECT_GE(unspiked.size(), 4u);
  // A ring whose points all lie within d of each other would vanish: it
  // stays as it is.
  const Polyline dense = sampledCircle({0, 0}, 1, 400);
  EXPECT_EQ(removeNearDuplicates(dense, 0.05), dense);
  const Polyline tiny = {{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0.01}};
  EXPECT_EQ(removeNearDuplicates(tiny, 0.05), tiny);
  EXPECT_TRUE(removeNearDuplicates({}, 0.05).empty());
}

TEST(FitCubics, LinesArcsAndDegenerateInput) {
  EXPECT_TRUE(fitCubics({}, 0.1).empty());
  // The repeated point is dropped, and a single point makes no cubic.
  EXPECT_TRUE(fitCubics({{1, 1}, {1, 1}}, 0.1).empty());
  const auto straight = fitCubics({{0, 0}, {3, 0}}, 0.1);
  ASSERT_EQ(straight.size(), 1u);
  EXPECT_EQ(straight[0][1], (Point{1, 0}));
  EXPECT_EQ(straight[0][2], (Point{2, 0}));
  Polyline quarter;
  // 31 points, 3 degrees apart, on a quarter circle of radius 10.
  for (int i = 0; i <= 30; ++i) {
    const double a = std::numbers::pi / 2 * i / 30;
    quarter.push_back({10 * jsCos(a), 10 * jsSin(a)});
  }
  const auto arc = fitCubics(quarter, 0.05);
  EXPECT_LE(arc.size(), 2u);
  EXPECT_LT(maxDistanceToPoints(arc, quarter), 0.05);
  // Collinear points and a line that doubles back.
  const auto back = fitCubics({{0, 0}, {1, 0}, {2, 0}, {1, 0}, {0, 0}}, 0.01);
  EXPECT_FALSE(back.empty());
  EXPECT_LT(maxDistanceToPoints(back, {{2, 0}}), 0.05);
}

TEST(FitCubics, NoiseStopsAtTheCubicLimit) {
  std::mt19937 random(7);
  // The standard doesn't fix the numbers a distribution draws, even from a fixed seed, so the
  // checks below cover only the count, the ends and the joins.
  std::uniform_real_distribution<double> jitter(-1, 1);
  Polyline noise;
  for (int i = 0; i < 20000; ++i) noise.push_back({i * 0.01, jitter(random)});
  // The tolerance is raised to 1e-4, still far below jitter of up to 1, so the cubic limit has to
  // stop the splitting.
  const auto cubics = fitCubics(noise, 1e-6);
  EXPECT_LE(cubics.size(), kMaxFitCubics);
  EXPECT_EQ(cubics.front()[0], noise.front());
  EXPECT_EQ(cubics.back()[3], noise.back());
  // Neighbouring cubics take their shared end from the same input point, so the join is exact.
  for (std::size_t i = 1; i < cubics.size(); ++i) EXPECT_EQ(cubics[i][0], cubics[i - 1][3]);
}

TEST(FitSmoothPath, ClosedCircleSplitsInQuarters) {
  const Polyline circle = sampledCircle({0, 0}, 10, 64);
  const Subpath subpath = fitSmoothPath(circle, Closure::kClosed);
  EXPECT_TRUE(subpath.closed);
  ASSERT_GE(subpath.anchors.size(), 4u);
  // A 64-point circle turns by under 6 degrees per point, far from the 42 of a corner, so it is
  // cut at the quarter indices. Cubics start on input points, which allows the exact match.
  for (int k : {0, 16, 32, 48}) {
    const auto found = std::find_if(subpath.anchors.begin(), subpath.anchors.end(),
                                    [&](const Anchor& a) { return a.p == circle[k]; });
    EXPECT_NE(found, subpath.anchors.end()) << k;
  }
  for (const Anchor& anchor : subpath.anchors) {
    EXPECT_TRUE(anchor.smooth);
    EXPECT_TRUE(anchor.hIn && anchor.hOut);
  }
  const Subpath fixed = fitSmoothPath(circle, Closure::kClosed, 0.25, 42, CutTangents::kFixed);
  // With fixed tangents the handles at the cuts are collinear.
  for (const Anchor& anchor : fixed.anchors) {
    // The cross product of the incoming and outgoing handle vectors is zero when they lie on one
    // line.
    EXPECT_NEAR(cross(subtract(*anchor.hOut, anchor.p), subtract(anchor.p, *anchor.hIn)), 0, 1e-6);
  }
}

TEST(FitSmoothPath, CornersAndOpenLines) {
  const Polyline square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Each turn is 90 degrees, above 42, so every point is a corner and every side becomes one
  // straight cubic.
  const Subpath closed = fitSmoothPath(square, Closure::kClosed);
  ASSERT_EQ(closed.anchors.size(), 4u);
  for (const Anchor& anchor : closed.anchors) EXPECT_FALSE(anchor.smooth);
  // The line bends by about 2 degrees at (5, 0.1) and about 91 at (10, 0), so only the latter is a
  // corner.
  const Subpath open = fitSmoothPath({{0, 0}, {5, 0.1}, {10, 0}, {10, 10}}, Closure::kOpen);
  EXPECT_FALSE(open.closed);
  EXPECT_EQ(open.anchors.front().p, (Point{0, 0}));
  EXPECT_FALSE(open.anchors.front().hIn);
  EXPECT_EQ(open.anchors.back().p, (Point{10, 10}));
  EXPECT_FALSE(open.anchors.back().hOut);
  // Under three points there is nothing to fit, and the points become plain anchors.
  const Subpath two = fitSmoothPath({{0, 0}, {1, 1}}, Closure::kOpen);
  EXPECT_EQ(two.anchors.size(), 2u);
}

}  // namespace
}  // namespace tsr::geometry
