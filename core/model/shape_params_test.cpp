/*
 * Checks the shape parameter table, the grips that edit it and a string hash. The parameter tests
 * read keys, ranges, values and labels straight from the table. The grip tests tie two directions
 * together: shapeHandles turns values into positions, shapeParamFromHandle turns a pointer back
 * into a value, and one must undo the other. The record tests repeat that through a rotation and a
 * placement. Most tests share one box that is neither square nor at the origin, so a mixed-up axis
 * or a forgotten offset changes the result.
 */
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "common/js_string.h"
#include "model/shape_params.h"

namespace tsr::model {

using geometry::Point;

namespace {

// Left, top, width and height: the centre is at (10, -5), with half sizes 20 and 15.
const ShapeBox kBox{-10, -20, 40, 30};

// Joins the keys with commas in the order shapeParams returns them, so one string comparison
// covers both the set and the order. No parameters give an empty string.
std::string keysOf(std::string_view shape, const ShapeBox& box = kBox) {
  std::string out;
  for (const ShapeParam& p : shapeParams(shape, box)) out += (out.empty() ? "" : ",") + std::string(p.key);
  return out;
}

// The result refers into `params`. A temporary list passed here lives until the end of the full
// expression, which is long enough for a field read inside an EXPECT but not for keeping the
// reference.
const ShapeParam& paramOf(const std::vector<ShapeParam>& params, std::string_view key) {
  for (const ShapeParam& p : params) {
    if (p.key == key) return p;
  }
  static const ShapeParam none{};
  // Marks the test as failed without stopping it. The static entry gives the caller a valid
  // reference to go on with.
  ADD_FAILURE() << "no parameter " << key;
  return none;
}

TEST(ShapeParams, EachShapeListsItsParametersInTableOrder) {
  // The empty rows cover known shapes without parameters as well as a name that does not exist;
  // both must give an empty list.
  const struct {
    const char* shape;
    const char* keys;
  } cases[] = {
      {"rect", ""},          {"ellipse", ""},         {"cloud", ""},
      {"roundRect", "radius"}, {"pie", "sweep"},     {"trapezoid", "leftAngle,rightAngle"},
      {"polygon", "points"}, {"star", "points,inner"}, {"donut", "inner"},
      {"moon", "phase"},     {"heart", "notch"},      {"cross", "thickness"},
      {"arrow", "thickness,inner"}, {"drop", "curve,tipPosition,bend"}, {"bubble", "thickness"},
      {"flower", "points,inner"}, {"no such shape", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(keysOf(c.shape), c.keys) << c.shape;
}

TEST(ShapeParams, RangesFollowTheShapeAndItsBox) {
  // A shared key may have its own default and range per shape.
  EXPECT_EQ(paramOf(shapeParams("star", kBox), "inner").fallback, 0.45);
  EXPECT_EQ(paramOf(shapeParams("flower", kBox), "inner").fallback, 0.42);
  EXPECT_EQ(paramOf(shapeParams("donut", kBox), "inner").fallback, 0.55);
  EXPECT_EQ(paramOf(shapeParams("cross", kBox), "thickness").max, 0.9);
  EXPECT_EQ(paramOf(shapeParams("bubble", kBox), "thickness").max, 0.5);
  EXPECT_EQ(paramOf(shapeParams("star", kBox), "points").unit, ShapeParamUnit::Count);
  EXPECT_EQ(paramOf(shapeParams("pie", kBox), "sweep").unit, ShapeParamUnit::Degrees);
  // A tall narrow trapezoid cannot lean far: atan2(20, 4.9) is 76.2 degrees.
  const auto tall = shapeParams("trapezoid", {0, 0, 10, 20});
  EXPECT_EQ(paramOf(tall, "leftAngle").min, 77);
  EXPECT_EQ(paramOf(tall, "rightAngle").min, 77);
  // Here atan2(1, 0.735) is about 53.7 degrees, and the bound is the next whole degree.
  EXPECT_EQ(paramOf(shapeParams("trapezoid", {0, 0, 1.5, 1}), "leftAngle").min, 54);
}

TEST(ShapeParams, ValuesAreStoredOrDefaultAndClamped) {
  // Each row takes one path: the default, rounding, either end of the range, a value of the wrong
  // type, or parameters that are null instead of an object.
  const struct {
    const char* shape;
    const char* key;
    Json params;
    double value;
  } cases[] = {
      {"star", "points", Json::object(), 5},
      {"star", "points", Json{{"points", 2.6}}, 3},
      {"star", "points", Json{{"points", 30}}, 24},
      {"star", "points", Json{{"points", 6.5}}, 7},  // halves round up
      {"star", "inner", Json{{"inner", 0.3}}, 0.3},
      {"star", "inner", Json{{"inner", 2}}, 0.95},
      {"star", "inner", Json{{"inner", "0.3"}}, 0.45},  // not a number: the default
      {"bubble", "thickness", Json{{"thickness", 0.8}}, 0.5},
      {"trapezoid", "leftAngle", Json{{"leftAngle", 10}}, 54},
      {"drop", "bend", Json{{"bend", -3}}, -1},
      {"pie", "sweep", nullptr, 270},
  };
  for (const auto& c : cases) {
    // The trapezoid gets the box whose smallest angle is 54, so the stored 10 must come back as 54
    // and not as the table's 10 or 1.
    const ShapeBox box = std::string(c.shape) == "trapezoid" ? ShapeBox{0, 0, 1.5, 1} : kBox;
    EXPECT_EQ(shapeParamValue(c.shape, box, c.params, c.key), c.value) << c.shape << " " << c.key << " " << c.params;
  }
  // NaN is unequal to itself, so EXPECT_EQ could not check it. The shape "rect" has no row at all,
  // while "star" has a row without this key.
  EXPECT_TRUE(std::isnan(shapeParamValue("rect", kBox, Json::object(), "radius")));
  EXPECT_TRUE(std::isnan(shapeParamValue("star", kBox, Json::object(), "radius")));
}

TEST(ShapeParams, LabelsNameTheInnerGripOfDonutAndArrowApart) {
  EXPECT_EQ(shapeParamLabel("donut", "inner"), "shape.hole");
  EXPECT_EQ(shapeParamLabel("arrow", "inner"), "shape.head");
  EXPECT_EQ(shapeParamLabel("star", "inner"), "shape.inner");
  EXPECT_EQ(shapeParamLabel("arrow", "thickness"), "shape.thickness");
}

// Every grip read back where it sits gives the value it shows: the grip's
// position and the pointer's reading are inverse to each other.
TEST(ShapeHandles, AGripReadWhereItSitsGivesItsOwnValue) {
  // The keys are listed in grip order, which can differ from table order: the drop's tipPosition
  // comes before its curve. Star and flower list no "points", as that parameter has no grip.
  const struct {
    const char* shape;
    Json params;
    const char* keys;
  } cases[] = {
      {"roundRect", Json{{"radius", 0.3}}, "radius"},
      {"star", Json{{"points", 7}, {"inner", 0.6}}, "inner"},
      {"flower", Json::object(), "inner"},
      {"donut", Json{{"inner", 0.3}}, "inner"},
      {"heart", Json{{"notch", 0.4}}, "notch"},
      {"drop", Json{{"curve", 0.7}, {"tipPosition", 0.2}, {"bend", -0.5}}, "tipPosition,curve,bend"},
      {"pie", Json{{"sweep", 200}}, "sweep"},
      {"trapezoid", Json{{"leftAngle", 60}, {"rightAngle", 80}}, "leftAngle,rightAngle"},
      {"moon", Json{{"phase", 0.7}}, "phase"},
      {"cross", Json{{"thickness", 0.5}}, "thickness"},
      {"arrow", Json{{"thickness", 0.6}, {"inner", 0.3}}, "thickness,inner"},
      {"bubble", Json{{"thickness", 0.4}}, "thickness"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    std::string keys;
    for (const ShapeGrip& g : shapeHandles(c.shape, kBox, c.params)) {
      keys += (keys.empty() ? "" : ",") + g.key;
      const double shown = shapeParamValue(c.shape, kBox, c.params, g.key);
      // The shown value is also passed as the previous one, so an angle such as the pie's 200
      // degrees is read in the turn it was drawn in.
      const std::optional<double> read = shapeParamFromHandle(c.shape, kBox, g.key, g.p, shown);
      // Stops here when there is no reading, since the next line dereferences it.
      ASSERT_TRUE(read.has_value()) << g.key;
      EXPECT_NEAR(*read, shown, 1e-9) << g.key;
    }
    // Also catches a shape that returns no grips, for which the loop above would check nothing.
    EXPECT_EQ(keys, c.keys);
  }
  // The polygon belongs here although it has a parameter: its "points" cannot be dragged.
  for (const char* plain : {"rect", "ellipse", "polygon", "cloud", "triangle", "diamond"}) {
    EXPECT_TRUE(shapeHandles(plain, kBox, Json::object()).empty()) << plain;
  }
}

TEST(ShapeHandles, GripsSitWhereTheShapeShowsTheirParameter) {
  const ShapeBox box{0, 0, 20, 10};
  const auto star = shapeHandles("star", box, Json::object());
  ASSERT_EQ(star.size(), 1u);
  // The first valley of a five-point star, at -90 + 36 degrees.
  const double a = (-90.0 + 36.0) * std::numbers::pi / 180;
  // The box has its centre at (10, 5) and half sizes 10 and 5, so the inner share of 0.45 scales
  // each axis by its own half size. Valleys lie half a step of 72 degrees from the tip at the top.
  EXPECT_NEAR(star[0].p.x, 10 + 0.45 * 10 * std::cos(a), 1e-9);
  EXPECT_NEAR(star[0].p.y, 5 + 0.45 * 5 * std::sin(a), 1e-9);
  EXPECT_EQ(star[0].axis, GripAxis::Radial);
  const auto heart = shapeHandles("heart", box, Json::object());
  EXPECT_EQ(heart[0].p.x, 10);
  // The default notch of 0.24 times the box height of 10, measured from the top edge.
  EXPECT_NEAR(heart[0].p.y, 2.4, 1e-12);
  EXPECT_EQ(heart[0].axis, GripAxis::Y);
  // The drop's grips each carry the track they run along.
  for (const ShapeGrip& g : shapeHandles("drop", box, Json::object())) EXPECT_TRUE(g.guide.has_value()) << g.key;
  EXPECT_FALSE(heart[0].guide.has_value());
}

TEST(ShapeHandles, ThePieSweepKeepsItsTurnAcrossTheTop) {
  const ShapeBox box{-10, -10, 20, 20};
  // 10 degrees clockwise from the top.
  const Point past{10 * std::sin(10 * std::numbers::pi / 180), -10 * std::cos(10 * std::numbers::pi / 180)};
  // The same pointer can mean 10 or 370 degrees, and the reading nearer the previous value wins.
  // From 350 that is 370, so dragging past the top stops at the maximum instead of jumping to a
  // sliver; from 120 it is 10.
  EXPECT_NEAR(*shapeParamFromHandle("pie", box, "sweep", past, 350), 359, 1e-9);  // 370, clamped
  EXPECT_NEAR(*shapeParamFromHandle("pie", box, "sweep", past, 120), 10, 1e-9);
  // 90 degrees, to the right of the centre.
  EXPECT_NEAR(*shapeParamFromHandle("pie", box, "sweep", {10, 0}, 100), 90, 1e-9);
}

TEST(ShapeHandles, ReadingsAreClampedAndNeverNaN) {
  // Pointers far outside the box must end exactly on a limit, so these comparisons need no
  // tolerance.
  EXPECT_EQ(*shapeParamFromHandle("star", kBox, "inner", {500, 500}, 0.45), 0.95);
  EXPECT_EQ(*shapeParamFromHandle("heart", kBox, "notch", {0, -500}, 0.24), 0);
  // A trapezoid's angle stays within what its box allows.
  EXPECT_EQ(*shapeParamFromHandle("trapezoid", {0, 0, 10, 20}, "leftAngle", {100, 0}, 80), 77);
  EXPECT_EQ(*shapeParamFromHandle("bubble", kBox, "thickness", {0, -500}, 0.2), 0.5);
  // A flat box gives no reading; the previous value stays.
  EXPECT_EQ(*shapeParamFromHandle("cross", {0, 0, 0, 10}, "thickness", {3, 0}, 0.4), 0.4);
  // An empty result differs from a clamped one: "points" is a star parameter without a grip, and
  // "rect" has no parameters.
  EXPECT_FALSE(shapeParamFromHandle("star", kBox, "points", {0, 0}, 5).has_value());
  EXPECT_FALSE(shapeParamFromHandle("rect", kBox, "radius", {0, 0}, 0).has_value());
}

// A record without rotation or placement, so its grips start out in the box's own frame. The
// square box, centred on (10, 10), keeps a quarter turn easy to work out by hand.
Json starSpec() {
  return Json{{"kind", "shape"},         {"shape", "star"},
              {"box", {{"x", 0}, {"y", 0}, {"w", 20}, {"h", 20}}},
              {"params", {{"inner", 0.5}}}, {"colorId", "c"},
              {"name", "Star"}};
}

TEST(ShapeHandles, ARecordsGripsFollowItsRotationAndPlacement) {
  Json spec = starSpec();
  const Point plain = shapeSpecHandles(spec)[0].p;
  spec["rotationDeg"] = 90;
  // The six numbers are a matrix that doubles both axes and then moves by (100, 50).
  spec["placement"] = Json::array({2, 0, 0, 2, 100, 50});
  const Point placed = shapeSpecHandles(spec)[0].p;
  // A quarter turn about (10, 10), then doubled and moved.
  const Point turned{10 - (plain.y - 10), 10 + (plain.x - 10)};
  EXPECT_NEAR(placed.x, 2 * turned.x + 100, 1e-9);
  EXPECT_NEAR(placed.y, 2 * turned.y + 50, 1e-9);
  EXPECT_NEAR(*shapeSpecParamFromHandle(spec, "inner", placed), 0.5, 1e-9);
  // Pulled twice as far out in design space, the valley doubles its radius.
  const Point centre{2 * 10 + 100, 2 * 10 + 50};
  // The pointer lies 1.5 times as far from the centre as the grip, so 0.5 must read as 0.75, which
  // is still below the limit of 0.95.
  const Point further{centre.x + 1.5 * (placed.x - centre.x), centre.y + 1.5 * (placed.y - centre.y)};
  EXPECT_NEAR(*shapeSpecParamFromHandle(spec, "inner", further), 0.75, 1e-9);
  // A matrix of zero scale has no inverse, so the pointer cannot be taken back into the box and
  // there is no value to give.
  spec["placement"] = Json::array({0, 0, 0, 0, 1, 1});
  EXPECT_FALSE(shapeSpecParamFromHandle(spec, "inner", placed).has_value());
}

TEST(Fnv1aUtf16, HashesTheCodeUnitsJavaScriptSees) {
  // The texts are UTF-8, where ü takes two bytes and the emoji four. The hash must see one unit
  // and two units instead, or it would differ from one computed over a JavaScript string.
  const struct {
    const char* text;
    std::uint32_t hash;
  } cases[] = {
      {"", 2166136261u},
      {"a", 3826002220u},
      {"\xc3\xbc", 2030796987u},           // ü is one unit, not two bytes
      {"a\xf0\x9f\x98\x80", 479120377u},   // the emoji is a surrogate pair
      {"3f1c0a2e-5b6d-4e7f-8a9b-0c1d2e3f4a5b", 1701812607u},
  };
  for (const auto& c : cases) EXPECT_EQ(fnv1aUtf16(c.text), c.hash) << c.text;
}

}  // namespace
}  // namespace tsr::model
