/*
 * Checks the two entry points against small outlines whose answers can be worked out by hand. The
 * helpers build rings and candidate paths; one test feeds in rings alone and looks at the curve or
 * the refusal, the other pairs rings with a candidate and looks at the reported kind. Where
 * several fields of a report are read, an assertion first stops the test if there is none.
 */
#include "fill/guide_from_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tsr::fill {
namespace {

using geometry::Anchor;
using geometry::Path;
using geometry::Point;
using geometry::Polyline;
using geometry::Subpath;

Polyline box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// The start point is not repeated at the end, as i stops at n − 1. The chords cut slightly inside
// the true circle, less so for a larger n.
Polyline disc(double r, int n = 180) {
  Polyline out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

// A bar bent into a quarter ring of centre radius 30 and width 6.
Polyline bentBar() {
  Polyline outer, inner;
  for (int i = 0; i <= 90; ++i) {
    const double a = std::numbers::pi / 2 * i / 90;
    outer.push_back({33 * std::cos(a), 33 * std::sin(a)});
    inner.push_back({27 * std::cos(a), 27 * std::sin(a)});
  }
  // The inner arc is added backwards, so the outline runs out along radius 33 and back along 27
  // without crossing itself.
  outer.insert(outer.end(), inner.rbegin(), inner.rend());
  return outer;
}

Path lineThrough(std::vector<Point> points, bool closed = false) {
  Subpath subpath{closed, {}};
  for (Point p : points) subpath.anchors.push_back(Anchor{.p = p});
  return Path{{subpath}};
}

TEST(GuideCurveFromShape, AnswersACurveForSlenderShapesAndSaysWhyForOthers) {
  const GuideFromShape bar = guideCurveFromShape({box(0, 0, 60, 6)});
  ASSERT_TRUE(bar.path) << bar.reason;
  EXPECT_FALSE(bar.path->subpaths[0].closed);
  EXPECT_GT(bar.lengthMm, 45);
  EXPECT_LT(bar.lengthMm, 61);

  const GuideFromShape bent = guideCurveFromShape({bentBar()});
  ASSERT_TRUE(bent.path) << bent.reason;
  // The centre arc is 30 · π / 2 ≈ 47.1 mm long, so the bound leaves about 12 mm for ends the
  // curve may not reach.
  EXPECT_GT(bent.lengthMm, 35);

  struct Case {
    const char* name;
    std::vector<Polyline> rings;
    const char* reason;
  };
  const Case refused[] = {
      {"no rings", {}, "tooSmall"},
      {"a speck", {box(0, 0, 2, 1)}, "tooSmall"},
      {"a disc, whose skeleton is hardly more than its centre", {disc(20)}, "tooSmall"},
      {"a ring, whose skeleton is one loop", {disc(20), disc(14)}, "round"},
      {"a stubby box", {box(0, 0, 20, 10)}, "round"},
      {"a plus sign", {{{0, 27}, {27, 27}, {27, 0}, {33, 0}, {33, 27}, {60, 27}, {60, 33}, {33, 33}, {33, 60}, {27, 60},
                        {27, 33}, {0, 33}}},
       "branched"},
  };
  for (const Case& c : refused) {
    const GuideFromShape out = guideCurveFromShape(c.rings);
    EXPECT_FALSE(out.path) << c.name;
    EXPECT_EQ(out.reason, c.reason) << c.name;
  }
}

TEST(GuideFitCheck, ReportsShortClosedCorneredAndTightCurves) {
  const std::vector<Polyline> bar{box(-5, -5, 65, 5)};
  EXPECT_FALSE(guideFitCheck({}, lineThrough({{0, 0}, {60, 0}})));
  EXPECT_EQ(guideFitCheck(bar, lineThrough({{0, 0}}))->kind, GuideFitKind::kTooShort);
  EXPECT_EQ(guideFitCheck(bar, lineThrough({{0, 0}, {0.5, 0}}))->kind, GuideFitKind::kTooShort);
  EXPECT_EQ(guideFitCheck(bar, lineThrough({{0, 0}, {30, 0}, {60, 0}}, true))->kind, GuideFitKind::kClosed);

  const std::optional<GuideFitReport> corner = guideFitCheck(bar, lineThrough({{0, 0}, {30, 0}, {60, 6}}));
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->kind, GuideFitKind::kCorner);
  EXPECT_EQ(corner->at, (Point{30, 0}));
  // The turn is atan2(6, 30) ≈ 11.3°, above the 8° of kGuideCornerDeg.
  EXPECT_NEAR(corner->angleDeg, std::atan2(6, 30) * 180 / std::numbers::pi, 1e-9);

  // A straight guide has no bend at all; an arc of radius 30 inside a disc
  // has its bend reported with the room towards and past its centre; round
  // a centre outside the outline nothing is reported.
  EXPECT_FALSE(guideFitCheck(bar, lineThrough({{0, 0}, {30, 0}, {60, 0}})));
  Subpath arc{false, {}};
  // Handles of 0.5523 times the radius make one cubic follow a quarter circle closely, here round
  // the origin.
  arc.anchors.push_back(Anchor{.p = {30, 0}, .hOut = Point{30, 30 * 0.5523}});
  arc.anchors.push_back(Anchor{.p = {0, 30}, .hIn = Point{30 * 0.5523, 30}});
  const std::optional<GuideFitReport> tight = guideFitCheck({disc(40, 720)}, Path{{arc}});
  ASSERT_TRUE(tight);
  EXPECT_EQ(tight->kind, GuideFitKind::kTight);
  // Samples on the flattened chords see a little less than the true radius.
  EXPECT_GT(tight->radiusMm, 15);
  EXPECT_LT(tight->radiusMm, 30.5);
  // From the arc at radius 30 the walk passes the centre and ends at the far side of the disc: 30
  // + 40 = 70 mm.
  EXPECT_GT(tight->reachMm, 60);
  EXPECT_LT(tight->reachMm, 75);
  EXPECT_FALSE(guideFitCheck({bentBar()}, Path{{arc}}));
}

}  // namespace
}  // namespace tsr::fill
