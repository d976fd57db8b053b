/*
 * Draws synthetic strokes and checks where they close, whether the seam counts as a corner, and
 * what the smoothed path keeps of them. handCircle gives strokes that stop short of, reach or
 * overrun their start; squareStroke gives one that starts on a corner. The early tests call
 * detectClose directly, the later ones run the whole smoothing.
 */
#include "geometry/freehand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tsr::geometry {
namespace {

// A hand-drawn circle of radius r about the origin: from angle 0 through
// `turns` of a full turn, in samples of about 0.3 mm, its radius wobbling a
// little as a hand's does.
Polyline handCircle(double r, double turns, double endGapMm = 0) {
  Polyline out;
  // The gap is an arc length in mm, so dividing by r makes it an angle: 1 mm on a 15 mm circle is
  // 1/15 radian.
  const double sweep = 2 * std::numbers::pi * turns - endGapMm / r;
  const int count = static_cast<int>(sweep * r / 0.3);
  for (int i = 0; i <= count; ++i) {
    const double a = sweep * i / count;
    // Seven whole waves fit one turn, so the radius after a full turn matches the one at the
    // start.
    const double wobble = r * (1 + 0.01 * std::sin(7 * a));
    out.push_back({wobble * std::cos(a), wobble * std::sin(a)});
  }
  return out;
}

// A 20 mm square drawn from its top left corner, ending 0.5 mm before it.
Polyline squareStroke() {
  Polyline square;
  for (int i = 0; i <= 40; ++i) square.push_back({i * 0.5, 0});
  for (int i = 1; i <= 40; ++i) square.push_back({20, i * 0.5});
  for (int i = 1; i <= 40; ++i) square.push_back({20 - i * 0.5, 20});
  for (int i = 1; i <= 39; ++i) square.push_back({0, 20 - i * 0.5});
  return square;
}

const FreehandOptions kDefault{0.1, true};

TEST(DetectClose, CasesOfEndingNearTheStart) {
  struct Case {
    const char* name;
    Polyline points;
    bool autoClose;
    bool closed;
  };
  // These circles have a diagonal of about 42 mm, so the ends may be some 2.5 mm apart: 1 mm
  // closes, 6 mm doesn't.
  const Case cases[] = {
      {"a circle ending 1 mm before its start closes", handCircle(15, 1, 1), true, true},
      {"the same circle without auto-close stays open", handCircle(15, 1, 1), false, false},
      {"a half circle stays open", handCircle(15, 0.5), true, false},
      {"an arc ending 6 mm from its start stays open", handCircle(15, 1, 6), true, false},
      {"two points stay open", {{0, 0}, {5, 0}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detectClose(c.points, c.autoClose, 47.5).closed, c.closed);
  }
}

TEST(DetectClose, CutsAnOvershootAtTheFirstPassNearTheStart) {
  const Polyline stroke = handCircle(15, 1.05);  // about 5 mm past its start
  const CloseTest ring = detectClose(stroke, true, 47.5);
  ASSERT_TRUE(ring.closed);
  EXPECT_TRUE(ring.smoothSeam);
  // The extra 0.05 of a turn is about 4.8% of the samples, so a cut near the first pass leaves
  // fewer than 97%.
  EXPECT_LT(ring.points.size(), stroke.size() * 0.97);
  EXPECT_LT(distance(ring.points.back(), ring.points.front()), 1.0);
}

TEST(DetectClose, FindsTheCornerOfAClosedSquare) {
  const Polyline square = squareStroke();
  const CloseTest ring = detectClose(square, true, 47.5);
  ASSERT_TRUE(ring.closed);
  EXPECT_FALSE(ring.smoothSeam);
}

TEST(SmoothFreehand, NothingFromAStrokeSpanningLessThanOneAndAHalfMillimetres) {
  // Three points suffice, but the diagonal is hypot(1, 0.9) = 1.35 mm; the last stroke below spans
  // 2.24 mm.
  EXPECT_FALSE(smoothFreehandPoints({{0, 0}, {0.5, 0.5}, {1, 0.9}}, kDefault));
  EXPECT_FALSE(smoothFreehandPoints({{0, 0}, {10, 0}}, kDefault));
  EXPECT_TRUE(smoothFreehandPoints({{0, 0}, {1, 1}, {2, 0.5}}, kDefault));
}

TEST(SmoothFreehand, AHandCircleBecomesAFewSmoothAnchorsNearTheCircle) {
  const std::optional<Subpath> path = smoothFreehand(handCircle(15, 1, 1), kDefault);
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->closed);
  EXPECT_GE(path->anchors.size(), 2u);
  EXPECT_LE(path->anchors.size(), 16u);
  // The wobble of 0.15 mm and the fit tolerance of 0.285 mm at this smoothing add up to 0.435.
  for (const Anchor& a : path->anchors) EXPECT_NEAR(length(a.p), 15, 0.5);
}

TEST(SmoothFreehand, AnOpenStrokeKeepsItsEndsAndAClosedSquareItsCorner) {
  Polyline wave;
  for (int i = 0; i <= 100; ++i) wave.push_back({i * 0.3, 2 * std::sin(i * 0.1)});
  const std::optional<Subpath> open = smoothFreehand(wave, kDefault);
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->closed);
  EXPECT_EQ(open->anchors.front().p, wave.front());
  EXPECT_EQ(open->anchors.back().p, wave.back());

  const Polyline square = squareStroke();
  const std::optional<Subpath> closed = smoothFreehand(square, kDefault);
  ASSERT_TRUE(closed);
  EXPECT_TRUE(closed->closed);
  // An exact match, because averaging restores the first point of a ring that isn't wrapped.
  EXPECT_EQ(closed->anchors.front().p, square.front());
  EXPECT_FALSE(closed->anchors.front().smooth);
}

}  // namespace
}  // namespace tsr::geometry
