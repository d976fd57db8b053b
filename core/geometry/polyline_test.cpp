/*
 * Tests the polyline functions on small shapes whose results can be worked out by hand, plus a
 * long line of spikes. Points copied from the input are compared exactly, while computed lengths
 * and directions get a small tolerance. The tests are independent of one another and build their
 * own input; circlePoints and gaps are the shared helpers.
 */
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/js_math.h"

namespace tsr::geometry {
namespace {

// Points run from (radius, 0) towards +y, and the first is not repeated, so a caller that wants a
// closed line has to append it.
Polyline circlePoints(double radius, int count) {
  Polyline points;
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * std::numbers::pi * i / count;
    points.push_back({radius * jsCos(angle), radius * jsSin(angle)});
  }
  return points;
}

std::vector<double> gaps(const Polyline& points) {
  std::vector<double> out;
  for (std::size_t i = 1; i < points.size(); ++i) out.push_back(distance(points[i - 1], points[i]));
  return out;
}

// Further ratios: 10 / 3.4 = 2.94 and 10 / 3.6 = 2.78 both give 3, and 10 / 20 = 0.5 rounds up to
// 1. The line has one point more than it has stitches.
TEST(ResamplePolyline, StitchCountRoundsLengthOverStep) {
  struct Case {
    double step;
    StepRounding rounding;
    std::size_t stitches;
  };
  // 10 / 4 = 2.5 rounds up to 3 either way; 10 / 6 = 1.67 rounds to 2.
  for (const Case& c : {Case{4, StepRounding::kNearest, 3}, Case{4, StepRounding::kUp, 3},
                        Case{6, StepRounding::kNearest, 2}, Case{6, StepRounding::kUp, 2},
                        Case{3.4, StepRounding::kNearest, 3}, Case{3.4, StepRounding::kUp, 3},
                        Case{3.6, StepRounding::kUp, 3}, Case{20, StepRounding::kNearest, 1}}) {
    const Polyline out = resamplePolyline({{0, 0}, {10, 0}}, c.step, Closure::kOpen, c.rounding);
    ASSERT_EQ(out.size(), c.stitches + 1) << c.step;
    for (double gap : gaps(out)) EXPECT_NEAR(gap, 10.0 / c.stitches, 1e-9) << c.step;
    EXPECT_EQ(out.back(), (Point{10, 0}));
  }
}

TEST(ResamplePolyline, ClosedSquareStartsAndEndsOnItsFirstPoint) {
  const Polyline square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const Polyline out = resamplePolyline(square, 1, Closure::kClosed);
  // The outline is 16 long, so step 1 makes 16 stitches and 17 points, the start counted again at
  // the end.
  ASSERT_EQ(out.size(), 17u);
  EXPECT_EQ(out.front(), square[0]);
  EXPECT_NEAR(distance(out.back(), square[0]), 0, 1e-9);
}

TEST(ResamplePolyline, DegenerateInputs) {
  EXPECT_TRUE(resamplePolyline({}, 1).empty());
  // A line without length gives its one point, and so does a step that is zero or negative.
  EXPECT_EQ(resamplePolyline({{1, 1}, {1, 1}}, 1), (Polyline{{1, 1}}));
  EXPECT_EQ(resamplePolyline({{0, 0}, {5, 0}}, 0), (Polyline{{0, 0}}));
  EXPECT_EQ(resamplePolyline({{0, 0}, {5, 0}}, -1), (Polyline{{0, 0}}));
  // A repeated point inside the line must not divide by zero.
  const Polyline out = resamplePolyline({{0, 0}, {2, 0}, {2, 0}, {4, 0}}, 1);
  EXPECT_EQ(out.size(), 5u);
  for (Point p : out) EXPECT_TRUE(std::isfinite(p.x));
}

TEST(DynamicResample, StraightLineSplitsLikeEvenResampling) {
  const Polyline line{{0, 0}, {10, 0}};
  // With just two vertices, dynamicResample takes its branch for overlong segments and calls
  // resamplePolyline with the same step, so the results match exactly. Both give three stitches of
  // 3.33.
  EXPECT_EQ(dynamicResample(line, 3, 0.15), resamplePolyline(line, 3));
  EXPECT_EQ(dynamicResample(line, 3, kNoMaxDeviation), resamplePolyline(line, 3));
}

// A chord of 3 on radius 5 bows out by 5 - sqrt(25 - 2.25) = 0.23, more than the 0.15 allowed, so
// here the deviation and not the step ends the long chords.
TEST(DynamicResample, LongChordsHugTheCircle) {
  const Polyline circle = circlePoints(5, 200);
  Polyline closed = circle;
  closed.push_back(circle[0]);
  const Polyline out = dynamicResample(closed, 3, 0.15);
  ASSERT_GT(out.size(), 2u);
  std::size_t from = 0;
  for (std::size_t k = 1; k < out.size(); ++k) {
    // Finds the input vertex behind each output point by exact comparison. This relies on the
    // output using the input's own vertices, which holds because neighbours on this circle are
    // about 0.16 apart and no segment gets split. Starting after from makes the last point match
    // the closing copy, not the first vertex.
    std::size_t to = from + 1;
    while (!(closed[to] == out[k])) ++to;
    const Point a = closed[from];
    const Point b = closed[to];
    EXPECT_LE(distance(a, b), 3 + 1e-9);
    // Shorter chords are exempt from the deviation limit, 0.8 being the default minChord.
    if (distance(a, b) >= 0.8) {
      for (std::size_t m = from + 1; m < to; ++m) {
        const double off = std::abs(cross(subtract(closed[m], a), subtract(b, a))) / distance(a, b);
        EXPECT_LE(off, 0.15 + 1e-12);
      }
    }
    from = to;
  }
}

TEST(ResampleWithCorners, CornersStayNeedlePoints) {
  const Polyline square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Polyline corners{{10, 0}, {10, 10}};
  // The cuts give sides of 10, 10 and 20 (the last two sides together), so 3 + 3 + 7 stitches. The
  // start is kept without being listed as a corner.
  const Polyline out = resampleWithCorners(square, corners, 3, Closure::kClosed);
  for (Point corner : corners) {
    EXPECT_NE(std::find(out.begin(), out.end(), corner), out.end());
  }
  EXPECT_EQ(out.front(), square[0]);
  EXPECT_EQ(out.back(), square[0]);
  // A corner shared by two pieces must appear once; a second copy would show up as a gap of zero.
  for (std::size_t i = 1; i < out.size(); ++i) EXPECT_GT(distance(out[i - 1], out[i]), 1e-6);
  EXPECT_TRUE(resampleWithCorners({{0, 0}}, corners, 3, Closure::kOpen).empty());
}

TEST(CornerAnchors, TurnsAndNeighbourDistance) {
  auto corner = [](Point p) { return Anchor{.p = p}; };
  const Subpath open{false, {corner({0, 0}), corner({10, 0}), corner({10, 10})}};
  // The ends of an open subpath are skipped, which leaves the right angle in the middle.
  EXPECT_EQ(cornerAnchors(open), (Polyline{{10, 0}}));
  // The neighbour 0.4 mm away disqualifies the right angle.
  const Subpath close{false, {corner({0, 0}), corner({10, 0}), corner({10, 0.4})}};
  EXPECT_TRUE(cornerAnchors(close).empty());
  // Collinear handles through an anchor make it smooth.
  Subpath smooth{false, {corner({0, 0}), corner({10, 0}), corner({20, 10})}};
  // Without handles this anchor would turn by 45 degrees, over the default of 30. The handles at
  // (8, 0) and (12, 0) lie on one line with it, so the turn is 0.
  smooth.anchors[1].hIn = Point{8, 0};
  smooth.anchors[1].hOut = Point{12, 0};
  EXPECT_TRUE(cornerAnchors(smooth).empty());
  const Subpath square{true, {corner({0, 0}), corner({10, 0}), corner({10, 10}), corner({0, 10})}};
  EXPECT_EQ(cornerAnchors(square).size(), 4u);
}

TEST(RunningPoints, SquareKeepsItsCorners) {
  auto corner = [](Point p) { return Anchor{.p = p}; };
  const Subpath square{true, {corner({0, 0}), corner({7, 0}), corner({7, 7}), corner({0, 7})}};
  // Sides of 7 at step 3 get two stitches of 3.5 each. Even spacing round the whole outline would
  // give 28 / 9 = 3.11 and step over the corners.
  const Polyline out = runningPoints(square, 3, 0.1);
  for (const Anchor& anchor : square.anchors) {
    EXPECT_NE(std::find(out.begin(), out.end(), anchor.p), out.end());
  }
}

TEST(BeanStitch, ForwardBackForward) {
  EXPECT_EQ(beanStitch({{0, 0}, {1, 0}, {2, 0}}),
            (Polyline{{0, 0}, {1, 0}, {0, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}}));
  EXPECT_TRUE(beanStitch({}).empty());
}

TEST(RemoveSpikes, DropsShortTurnBacksOnly) {
  // Out to (5.5, 0) and back: a 0.5 mm spike; the ends stay.
  const Polyline spike{{0, 0}, {5, 0}, {5.5, 0.01}, {5, 0.02}, {10, 0.02}};
  const Polyline out = removeSpikes(spike, Closure::kOpen);
  EXPECT_EQ(std::find(out.begin(), out.end(), Point{5.5, 0.01}), out.end());
  EXPECT_EQ(out.front(), spike.front());
  EXPECT_EQ(out.back(), spike.back());
  // The turn at (15, 0.01) is just as sharp, but both sides are about 10 long, so nothing is
  // removed.
  const Polyline longSpike{{0, 0}, {5, 0}, {15, 0.01}, {5, 0.02}};
  EXPECT_EQ(removeSpikes(longSpike, Closure::kOpen), longSpike);
}

TEST(RemoveSpikes, ManySpikesAndTinyRings) {
  // Every third vertex is a spike; all of them go.
  Polyline line;
  // In each group x goes 0, 1.5, 1 and on to 2. The point at 1.5 turns back with a side of 0.5 and
  // is dropped, which leaves 2 * 30000 = 60000 points with x rising throughout.
  for (int i = 0; i < 30000; ++i) {
    line.push_back({i * 2.0, 0});
    line.push_back({i * 2.0 + 1.5, 0.001});
    line.push_back({i * 2.0 + 1, 0.002});
  }
  const Polyline out = removeSpikes(line, Closure::kOpen);
  EXPECT_EQ(out.size(), 60000u);
  for (std::size_t i = 1; i < out.size(); ++i) EXPECT_GT(out[i].x, out[i - 1].x);
  // The middle point goes in the first pass, leaving two. The closing step needs three vertices,
  // so it stops there.
  const Polyline tiny = {{0, 0}, {0.5, 0}, {0, 0.001}};
  EXPECT_EQ(removeSpikes(tiny, Closure::kClosed).size(), 2u);
}

TEST(PointTangents, EndsRepeatsAndWrap) {
  EXPECT_TRUE(pointTangents({}, Closure::kOpen).empty());
  EXPECT_EQ(pointTangents({{3, 3}}, Closure::kOpen)[0].tangent, (Point{1, 0}));
  // The repeated point splits the corner: its first copy has just the arriving direction, its
  // second just the leaving one.
  const auto open = pointTangents({{0, 0}, {1, 0}, {1, 0}, {1, 1}}, Closure::kOpen);
  EXPECT_EQ(open[0].tangent, (Point{1, 0}));
  EXPECT_NEAR(open[1].tangent.x, 1, 1e-12);  // only the incoming direction exists
  EXPECT_EQ(open[3].tangent, (Point{0, 1}));
  const auto closed = pointTangents({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, Closure::kClosed);
  const double s = std::sqrt(0.5);
  // Point 0 averages the closing segment's direction (-s, -s) with the first segment's (1, 0), and
  // the repeated point at index 3 must agree with it.
  EXPECT_NEAR(closed[0].tangent.x, normalize(Point{1 - s, -s}).x, 1e-12);
  EXPECT_NEAR(closed[3].tangent.y, closed[0].tangent.y, 1e-12);
}

TEST(SharpCorners, TurnSignAndThreshold) {
  // The turn at (1, 1) is about 27 degrees, under the default of 45, so the right angle at index 1
  // is the sole corner.
  const auto corners = sharpCorners({{0, 0}, {1, 0}, {1, 1}, {1.5, 2}}, Closure::kOpen);
  ASSERT_EQ(corners.size(), 1u);
  EXPECT_EQ(corners[0].index, 1);
  EXPECT_NEAR(corners[0].turn, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(corners[0].s, 1);
  EXPECT_EQ(sharpCorners({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, Closure::kClosed).size(), 4u);
}

TEST(InsetRingMiter, SquareMovesInwardsWhateverItsOrientation) {
  Polyline square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  // The second pass runs the square in reverse order, and the inset must not change direction with
  // it. The inset corners have coordinates 1 or 3, which is 1 from the centre at 2.
  for (int pass = 0; pass < 2; ++pass) {
    const Polyline inset = insetRingMiter(square, 1);
    for (Point p : inset) {
      EXPECT_NEAR(std::abs(p.x - 2), 1, 1e-12);
      EXPECT_NEAR(std::abs(p.y - 2), 1, 1e-12);
    }
    std::reverse(square.begin(), square.end());
  }
  const Polyline outset = insetRingMiter(square, -1);
  // Moved outwards by 1, the corners lie at -1 and 5, which is 3 from the centre.
  for (Point p : outset) EXPECT_NEAR(std::abs(p.x - 2), 3, 1e-12);
  EXPECT_EQ(insetRingMiter({{0, 0}, {1, 1}}, 1), (Polyline{{0, 0}, {1, 1}}));
}

}  // namespace
}  // namespace tsr::geometry
