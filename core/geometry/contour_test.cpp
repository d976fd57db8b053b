/*
 * Checks contours, corner smoothing, the ring tests and seam allowances on rectangles and regular
 * polygons whose results can be worked out by hand. Widths and distances are compared within 0.1
 * mm, which leaves room for flattening and simplifying. Refusals are checked by their error text,
 * including the limits on points and pair tests.
 */
#include "geometry/contour.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::rectanglePath;
using testing::rectangleRing;

Path squarePath(double x0, double y0, double x1, double y1) { return *rectanglePath(x0, y0, x1, y1); }

// A 20 mm square with a centred square hole of the given side.
PathRef donut(double hole) {
  // A hole of 6 runs from 7 to 13. The inner ring is reversed below to wind against the outer one.
  const double h0 = 10 - hole / 2;
  const double h1 = 10 + hole / 2;
  Polyline inner = rectangleRing(h0, h0, h1, h1);
  std::reverse(inner.begin(), inner.end());
  return std::make_shared<const Path>(ringsPath({rectangleRing(0, 0, 20, 20), inner}));
}

double boxWidth(const Polyline& ring) {
  Box box;
  for (Point p : ring) extendBox(box, p);
  return box.maxX - box.minX;
}

TEST(ContourSource, KeepsOuterRingsAndOpenLines) {
  Path lines = polylinePath({{0, 0}, {5, 0}});
  const ContourSource source = contourSource({*donut(6), lines});
  ASSERT_EQ(source.rings.size(), 1u);
  // The hole is gone, and simplifying leaves just the four corners.
  EXPECT_EQ(source.rings[0].size(), 4u);
  ASSERT_EQ(source.lines.size(), 1u);
}

TEST(ContourOffset, HolesAreNeverPartOfAContour) {
  const ContourSource source = contourSource({*donut(12)});
  // Growing by 4 mm would still leave a 12 mm hole 4 mm wide, so its absence is not merely the
  // hole closing up.
  const auto rings = contourOffset(source, 4);
  ASSERT_TRUE(rings);
  ASSERT_EQ(rings->size(), 1u);
  // The outline sits 4 mm outside the square.
  EXPECT_NEAR(boxWidth(rings->front()), 28, 0.1);
  const SegmentIndex index({rectangleRing(0, 0, 20, 20)});
  // The width alone would miss a shifted or dented outline, so the points are also measured
  // against the square.
  for (Point p : rings->front()) EXPECT_NEAR(index.distance(p), 4, 0.1);
}

TEST(ContourOffset, NearShapesMergeOnlyWhenTheirOutsetsMeet) {
  const ContourSource source = contourSource({squarePath(0, 0, 10, 10), squarePath(13, 0, 23, 10)});
  struct Case {
    double d;
    std::size_t rings;
  };
  // The squares are 3 mm apart: outsets of 2 + 2 = 4 meet, while 1 + 1 = 2 do not.
  for (Case c : {Case{2, 1}, Case{1, 2}}) {
    SCOPED_TRACE(c.d);
    const auto rings = contourOffset(source, c.d);
    ASSERT_TRUE(rings);
    EXPECT_EQ(rings->size(), c.rings);
  }
}

TEST(ContourOffset, SmoothingClosesNarrowNotches) {
  // A U shape: two 10 mm arms 6 mm apart. Grown by 2 mm the notch is still
  // 2 mm wide; the closing radius of smoothing 10 (2 mm) shuts it.
  const Path u = ringsPath({{{0, 0}, {26, 0}, {26, 20}, {16, 20}, {16, 8}, {10, 8}, {10, 20}, {0, 20}}});
  const ContourSource source = contourSource({u});
  const Polyline open = contourOffset(source, 2, 0)->front();
  const Polyline closed = contourOffset(source, 2, 10)->front();
  // The notch spans x = 10 to 16, so 12 to 14 once grown, and (13, 19) lies midway between the
  // arms.
  EXPECT_FALSE(pointInRing({13, 19}, open));
  EXPECT_TRUE(pointInRing({13, 19}, closed));
  // The grown notch runs from y = 10 to 22 and is 2 mm wide, about 24 mm²; asking for 20 allows
  // for the rounded mouth.
  EXPECT_GT(std::abs(ringArea(closed)), std::abs(ringArea(open)) + 20);
}

TEST(ContourOffset, SmallRingsAreDroppedAndNothingLeftIsNone) {
  EXPECT_FALSE(contourOffset(ContourSource{}, 2));
  const ContourSource tiny = contourSource({squarePath(0, 0, 0.5, 0.5)});
  EXPECT_FALSE(contourOffset(tiny, 0.3));  // about 2.3 mm², under 5
  // The same ring passes with a lower minimum area, so the area test is what dropped it above.
  EXPECT_TRUE(contourOffset(tiny, 0.3, 0, UnionBalance::kOneByOne, 0.5));
  // This call takes no minimum area and falls back on the default of 5.
  EXPECT_FALSE(contourPath(tiny, 0.3, 0));
  EXPECT_FALSE(contourOffset(contourSource({squarePath(0, 0, 10, 10)}), 0));
}

TEST(SmoothCornerPath, HandlesAlongTheChordAndCornersWhereTheLineTurns) {
  // An octagon-like ring: gentle 45° turns stay smooth at 60°, turn to
  // corners at 35°.
  Polyline ring;
  // The side is about 7.65 and the chord over two sides about 14.14, so a third of the side, 2.55,
  // is below half the chord, 7.07, and sets the handle length.
  for (int i = 0; i < 8; ++i) ring.push_back(rotate({10, 0}, i * std::numbers::pi / 4));
  const Subpath smooth = smoothCornerPath(ring, Closure::kClosed, 0.5, 60);
  ASSERT_EQ(smooth.anchors.size(), 8u);
  for (const Anchor& a : smooth.anchors) {
    ASSERT_TRUE(a.hIn && a.hOut);
    // |p − a| / 3 is the shorter bound here.
    EXPECT_NEAR(distance(a.p, *a.hOut), distance(ring[0], ring[1]) / 3, 1e-12);
    // A zero cross product means that both handles lie on one line through the anchor.
    EXPECT_NEAR(cross(subtract(*a.hOut, a.p), subtract(a.p, *a.hIn)), 0, 1e-9);
  }
  for (const Anchor& a : smoothCornerPath(ring, Closure::kClosed, 0.5, 35).anchors) EXPECT_FALSE(a.hIn);
  // No handles at all for a non-positive factor; open ends are corners.
  for (const Anchor& a : smoothCornerPath(ring, Closure::kClosed, 0).anchors) EXPECT_FALSE(a.hOut);
  const Subpath open = smoothCornerPath(ring, Closure::kOpen, 0.5, 60);
  EXPECT_FALSE(open.closed);
  EXPECT_FALSE(open.anchors.front().hOut);
  EXPECT_FALSE(open.anchors.back().hIn);
  EXPECT_TRUE(open.anchors[1].hOut);
}

TEST(RingTests, CrossingsAndNesting) {
  const Polyline outer = rectangleRing(0, 0, 10, 10);
  const Polyline inner = rectangleRing(2, 2, 8, 8);
  const Polyline across = rectangleRing(5, 5, 15, 15);
  const Polyline touching = rectangleRing(10, 0, 20, 10);
  // Edges 0 and 2 cross at (5, 5). They are two apart in a ring of four, so the exception for
  // neighbours does not hide them.
  const Polyline bowtie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  EXPECT_FALSE(ringsSelfIntersect({outer, inner}).value());
  EXPECT_TRUE(ringsSelfIntersect({outer, across}).value());
  EXPECT_TRUE(ringsSelfIntersect({outer, touching}).value());  // touching counts
  EXPECT_TRUE(ringsSelfIntersect({bowtie}).value());
  EXPECT_EQ(ringNestingDepth({outer, inner, rectangleRing(3, 3, 4, 4)}).value(), (std::vector<int>{0, 1, 2}));
}

TEST(RingTests, GiveUpPastThePairBudget) {
  // 1,500 rings: 2.25 million pairs for the nesting count; and a sweep over
  // 2,100 stacked edges whose x ranges all overlap.
  std::vector<Polyline> many(1500, rectangleRing(0, 0, 1, 1));
  // That is 1,500 × 1,499 = 2,248,500 pairs, above the limit of 2,000,000, and the count is
  // refused before any ring is looked at.
  EXPECT_EQ(ringNestingDepth(many).error().message, "limit");
  Polyline comb;
  // The closing edge does cross others, but with equal left ends the sort keeps it last. The 2,099
  // edges before it already make 2,201,851 pairs, so the limit is reached first.
  for (int i = 0; i < 1050; ++i) {
    comb.push_back({0, i * 1.0});
    comb.push_back({100, i * 1.0 + 0.5});
  }
  EXPECT_EQ(ringsSelfIntersect({comb}).error().message, "limit");
}

TEST(AllowanceOutline, GrowsOuterRingsAndShrinksHoles) {
  const PathRef part = donut(12);
  const AllowanceResult seam = allowanceOutline(part, 2);
  ASSERT_FALSE(seam.error) << *seam.error;
  ASSERT_EQ(seam.rings.size(), 2u);
  // Outer ring 20 + 2 × 2 = 24, hole 12 − 2 × 2 = 8; the rings keep the order of the subpaths.
  EXPECT_NEAR(boxWidth(seam.rings[0]), 24, 0.1);
  EXPECT_NEAR(boxWidth(seam.rings[1]), 8, 0.1);
  // The same distance again is the stored answer; 0 the prepared rings.
  EXPECT_EQ(allowanceOutline(part, 2).rings, seam.rings);
  // At distance 0 nothing is grown, and both rings come back as prepared.
  EXPECT_EQ(allowanceOutline(part, 0).rings.size(), 2u);
}

TEST(AllowanceOutline, RefusesWhatCannotKeepItsShape) {
  const PathRef open = std::make_shared<const Path>(polylinePath({{0, 0}, {10, 0}, {10, 10}}));
  const PathRef apart = std::make_shared<const Path>(
      ringsPath({rectangleRing(0, 0, 10, 10), rectangleRing(13, 0, 23, 10)}));
  const PathRef crossing = std::make_shared<const Path>(
      ringsPath({rectangleRing(0, 0, 10, 10), rectangleRing(5, 5, 15, 15)}));
  struct Case {
    const char* name;
    PathRef path;
    double d;
    const char* error;
  };
  // The first hole would be 8 − 2 × 5 wide, which is less than nothing. The two parts stand 3 mm
  // apart and need 2 mm each.
  for (const Case& c : {Case{"hole narrower than twice the distance", donut(8), 5, "invalid"},
                        Case{"allowances of two parts overlap", apart, 2, "invalid"},
                        Case{"an open subpath", open, 2, "invalid"},
                        Case{"beyond 100 mm", donut(12), 120, "invalid"},
                        Case{"not finite", donut(12), NAN, "invalid"},
                        Case{"parts that cross", crossing, 1, "invalid"},
                        Case{"no path", nullptr, 1, "invalid"}}) {
    SCOPED_TRACE(c.name);
    const AllowanceResult result = allowanceOutline(c.path, c.d);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, c.error);
    // A refusal carries no rings, not even those finished before the failure.
    EXPECT_TRUE(result.rings.empty());
  }
  // Far too many points to prepare: a ring of 30,000 corners.
  Polyline dense;
  // The corners are about 0.01 mm apart, far more than the distance at which repeats are removed,
  // so they count in full against the limit of 20,000.
  for (int i = 0; i < 30'000; ++i) dense.push_back(rotate({50, 0}, i * 2 * std::numbers::pi / 30'000));
  EXPECT_EQ(allowanceOutline(std::make_shared<const Path>(ringsPath({dense})), 1).error, "limit");
  // Counted before anything else is judged: a sliver first is still "limit".
  const Polyline sliver = {{0, 0}, {1, 0}, {1, 1e-5}};
  // The sliver's area is 0.000005 mm², below the 0.001 minimum, so on its own it would be
  // "invalid".
  EXPECT_EQ(allowanceOutline(std::make_shared<const Path>(ringsPath({sliver, dense})), 1).error, "limit");
}

}  // namespace
}  // namespace tsr::geometry
