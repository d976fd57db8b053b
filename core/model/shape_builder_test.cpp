/*
 * Checks the code that turns a shape name, a box and JSON parameters into closed paths, and the
 * code that finds the transform between two paths. The tests compare anchor counts, single anchors
 * or whole paths with values worked out by hand. One test runs eighteen shapes with default
 * parameters, and the others take single shapes to look at limits, direction, bending, placement
 * and what a replaced record keeps. They share no state, only two helpers that count anchors and
 * measure the direction of an outline.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "common/js_math.h"
#include "common/uuid.h"
#include "geometry/path.h"
#include "model/shape.h"

namespace tsr::model {

using geometry::Affine;
using geometry::Path;
using geometry::Point;
using geometry::Subpath;

namespace {

std::size_t anchorCount(const Path& path) {
  std::size_t n = 0;
  for (const Subpath& s : path.subpaths) n += s.anchors.size();
  return n;
}

// Twice the signed area of the anchor polygon of a subpath: positive is
// clockwise on screen (y down).
double turning(const Subpath& s) {
  // Shoelace sum over the anchors, with the last one wrapping round to the first; handles are
  // ignored. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, twice its area.
  double sum = 0;
  for (std::size_t i = 0; i < s.anchors.size(); ++i) {
    const Point a = s.anchors[i].p, b = s.anchors[(i + 1) % s.anchors.size()].p;
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

TEST(ShapeBuilder, EveryShapeIsOneClosedOutlineInsideItsBox) {
  // Counts are totals over all subpaths with default parameters, so the donut's 8 covers its outer
  // ring and its hole, and the star's 10 is a tip and a valley for each of five points.
  const struct {
    const char* shape;
    std::size_t anchors;
  } cases[] = {
      {"rect", 4},     {"roundRect", 8}, {"ellipse", 4}, {"diamond", 4}, {"pie", 5},    {"trapezoid", 4},
      {"triangle", 3}, {"polygon", 6},   {"star", 10},   {"donut", 8},   {"moon", 4},   {"heart", 6},
      {"cross", 12},   {"arrow", 7},     {"drop", 6},    {"cloud", 64},  {"bubble", 6}, {"flower", 12},
  };
  // The offset origin and unequal sides matter: a shape that ignored the origin or swapped width
  // and height would leave the box.
  const ShapeBox box{10, 20, 30, 40};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    const Path path = buildShape(c.shape, box, Json::object());
    EXPECT_EQ(anchorCount(path), c.anchors);
    ASSERT_FALSE(path.subpaths.empty());
    for (const Subpath& s : path.subpaths) {
      EXPECT_TRUE(s.closed);
      EXPECT_GT(turning(s), 0) << "runs clockwise on screen";
    }
    const geometry::Box bounds = pathBox(path, 0.01);
    // The slack of 1e-9 only absorbs rounding where a shape touches the edge of its box.
    EXPECT_GE(bounds.minX, box.x - 1e-9);
    EXPECT_GE(bounds.minY, box.y - 1e-9);
    EXPECT_LE(bounds.maxX, box.x + box.w + 1e-9);
    EXPECT_LE(bounds.maxY, box.y + box.h + 1e-9);
  }
}

TEST(ShapeBuilder, ParametersAreRoundedClampedAndDefaulted) {
  const ShapeBox box{0, 0, 10, 10};
  // 2.6 rounds to 3 points, and each point brings two anchors.
  EXPECT_EQ(anchorCount(buildShape("star", box, Json{{"points", 2.6}})), 6u);
  // 30 is cut to 24 points, hence 48 anchors.
  EXPECT_EQ(anchorCount(buildShape("star", box, Json{{"points", 30}})), 48u);
  // Text is not a number, so the default of six corners applies.
  EXPECT_EQ(anchorCount(buildShape("polygon", box, Json{{"points", "nine"}})), 6u);
  // A radius of 0.004 on a 2 mm box is 0.008 mm: a plain rect.
  EXPECT_EQ(anchorCount(buildShape("roundRect", ShapeBox{0, 0, 2, 2}, Json{{"radius", 0.004}})), 4u);
  // Sweep 270: centre, the top, and three quarter arcs.
  const Path pie = buildShape("pie", box, Json::object());
  // Must stop here on a mismatch, because the lines below index up to anchor 4.
  ASSERT_EQ(pie.subpaths[0].anchors.size(), 5u);
  EXPECT_EQ(pie.subpaths[0].anchors[0].p, (Point{5, 5}));
  EXPECT_FALSE(pie.subpaths[0].anchors[0].hIn || pie.subpaths[0].anchors[0].hOut);
  // The last anchor joins the arc to the straight edge back to the centre, so it is a corner;
  // anchor 3 lies within the arc and is smooth.
  EXPECT_FALSE(pie.subpaths[0].anchors[4].smooth);
  EXPECT_TRUE(pie.subpaths[0].anchors[3].smooth);
  // The last anchor of a 270 degree slice is at 180 degrees: the left.
  EXPECT_NEAR(pie.subpaths[0].anchors[4].p.x, 0, 1e-12);
  EXPECT_NEAR(pie.subpaths[0].anchors[4].p.y, 5, 1e-12);
}

TEST(ShapeBuilder, TrapezoidAnglesRespectTheBoxBound) {
  // The expected values match a side that runs inwards by 0.49 of the width, rounded up to whole
  // degrees: atan(20 / 4.9) is 76.2, which gives 77.
  EXPECT_EQ(trapezoidAngleBound(10, 20), 77);
  EXPECT_EQ(trapezoidAngleBound(1.5, 1), 54);
  // An empty box gets the same bound as a square one: atan(1 / 0.49) is 63.9.
  EXPECT_EQ(trapezoidAngleBound(0, 0), 64);
  // An angle of 10 would run far past the middle of the box, so it is raised to 77 and both paths
  // come out equal.
  const Path raised = buildShape("trapezoid", ShapeBox{0, 0, 10, 20}, Json{{"leftAngle", 10}});
  const Path bound = buildShape("trapezoid", ShapeBox{0, 0, 10, 20}, Json{{"leftAngle", 77}});
  EXPECT_EQ(raised, bound);
  // At 77 degrees the side runs in by 20 / tan(77), about 4.62, which stays under 4.9.
  EXPECT_LT(raised.subpaths[0].anchors[0].p.x, 0.49 * 10);
}

// With both rings in the same direction a nonzero fill would cover the hole; an even-odd fill
// leaves it open.
TEST(ShapeBuilder, DonutHoleRunsTheSameWay) {
  const Path donut = buildShape("donut", ShapeBox{0, 0, 10, 10}, Json{{"inner", 0.5}});
  ASSERT_EQ(donut.subpaths.size(), 2u);
  EXPECT_GT(turning(donut.subpaths[0]), 0);
  EXPECT_GT(turning(donut.subpaths[1]), 0);
  EXPECT_EQ(donut.subpaths[1].anchors[0].p, (Point{5, 2.5}));
}

TEST(ShapeBuilder, DropBendLeavesTheLowerThird) {
  const ShapeBox box{0, 0, 20, 30};
  const Path straight = buildShape("drop", box, Json::object());
  EXPECT_EQ(buildShape("drop", box, Json{{"bend", 0}}), straight);
  const Path bent = buildShape("drop", box, Json{{"bend", 1}});
  // Bending splits the curves into several pieces, which adds anchors.
  EXPECT_GT(anchorCount(bent), anchorCount(straight));
  // Every point of the outline below two thirds of the height is where it was.
  const auto before = flattenPath(straight, 0.01);
  const auto after = flattenPath(bent, 0.01);
  // Finds the smallest x among points clearly below the bent zone, here y above 20.5 in a box 30
  // high.
  auto lowestLeft = [&](const std::vector<geometry::FlatPolyline>& lines) {
    double x = 1e9;
    for (Point p : lines[0].points) {
      if (p.y > 2 * box.h / 3 + 0.5) x = std::min(x, p.x);
    }
    return x;
  };
  EXPECT_NEAR(lowestLeft(after), lowestLeft(before), 0.01);
  // The tip sits at the top centre in both.
  EXPECT_EQ(bent.subpaths[0].anchors[0].p, (Point{10, 0}));
}

TEST(ShapeBuilder, ShapePathAppliesRotationDirectionStartAndPlacement) {
  const Json spec = {{"kind", "shape"}, {"shape", "rect"}, {"box", {{"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}}},
                     {"params", Json::object()}};
  const Path plain = shapePath(spec);
  Json turned = spec;
  turned["rotationDeg"] = 90;
  // A quarter turn about the centre (5, 5) takes (0, 0) to (10, 0); turning the other way would
  // give x = 0.
  EXPECT_NEAR(shapePath(turned).subpaths[0].anchors[0].p.x, 10, 1e-12);
  Json reversed = spec;
  reversed["pathReversed"] = true;
  EXPECT_EQ(shapePath(reversed).subpaths[0].anchors[0].p, (Point{0, 10}));
  Json restarted = spec;
  // The start moves to the anchor nearest the given point, so (9, 9) selects the corner (10, 10).
  restarted["pathStart"] = {{"sub", 0}, {"near", {{"x", 9}, {"y", 9}}}};
  EXPECT_EQ(shapePath(restarted).subpaths[0].anchors[0].p, (Point{10, 10}));
  Json placed = spec;
  placed["placement"] = Json::array({1, 0, 0, 1, 5, 0});
  EXPECT_EQ(shapePath(placed), translatePath(plain, 5, 0));
}

TEST(ShapeBuilder, ShapeObjectKeepsWhatItReplaces) {
  SequenceUuidSource uuids;
  const Json spec = {{"kind", "shape"}, {"shape", "ellipse"}, {"box", {{"x", 0}, {"y", 0}, {"w", 4}, {"h", 4}}},
                     {"params", Json::object()}, {"colorId", "c1"},
                     {"stitch", {{"mode", "running"}, {"stitchLenMm", 2.5}}}, {"name", "Kreis"}};
  auto fresh = shapeObject(spec, "g1", nullptr, uuids);
  ASSERT_FALSE(fresh.isError()) << fresh.error().message;
  EXPECT_EQ(fresh.value()["name"], "Kreis");
  EXPECT_EQ(fresh.value()["genId"], "g1");
  EXPECT_EQ(fresh.value()["visible"], true);
  // Stands for a record edited after it was created: building again must keep its id, name,
  // visibility and group, although the spec still says Kreis.
  Json existing = fresh.value();
  existing["name"] = "Mein Kreis";
  existing["visible"] = false;
  existing["groupId"] = "grp";
  auto again = shapeObject(spec, "g1", &existing, uuids);
  ASSERT_FALSE(again.isError());
  EXPECT_EQ(again.value()["id"], existing["id"]);
  EXPECT_EQ(again.value()["name"], "Mein Kreis");
  EXPECT_EQ(again.value()["visible"], false);
  EXPECT_EQ(again.value()["groupId"], "grp");
}

TEST(PathTransform, FindsTheRigidMapOrNone) {
  const Path square = buildShape("roundRect", ShapeBox{0, 0, 10, 10}, Json::object());
  auto moved = pathTransform(square, translatePath(square, 5, 0));
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, (Affine{1, 0, 0, 1, 5, 0}));
  const Point c{5, 5};
  const Path turned = mapPath(square, [&](Point p) { return rotate(p, jsAcos(-1) / 2, c); });
  auto rotation = pathTransform(square, turned);
  ASSERT_TRUE(rotation);
  // This maps (x, y) to (10 - y, x), so (0, 0) lands on (10, 0).
  EXPECT_EQ(*rotation, (Affine{0, 1, -1, 0, 10, 0}));
  Path extra = square;
  extra.subpaths[0].anchors.push_back(geometry::Anchor{.p = {1, 1}});
  EXPECT_FALSE(pathTransform(square, extra));
  // Same structure, but one point moved on its own: no single transform.
  Path bent = square;
  bent.subpaths[0].anchors[3].p.x += 0.5;
  EXPECT_FALSE(pathTransform(square, bent));
  // All points on one line: the similarity of the line.
  const Path line = geometry::polylinePath({{0, 0}, {1, 0}, {3, 0}});
  auto scaled = pathTransform(line, geometry::polylinePath({{0, 0}, {0, 2}, {0, 6}}));
  ASSERT_TRUE(scaled);
  // Length doubles and the line turns a quarter, so (1, 0) goes to (0, 2). Points on one line do
  // not fix the direction across it; the expected map scales that by 2 as well, without mirroring.
  EXPECT_EQ(*scaled, (Affine{0, 2, -2, 0, 0, 0}));
}

}  // namespace
}  // namespace tsr::model
