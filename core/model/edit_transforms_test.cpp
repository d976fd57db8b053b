/*
 * Exercises edit maps from their JSON text through mapped objects to the shape specs that follow
 * them. Most cases start from one of two fixtures, a plain fill square or a rectangle spec, and
 * compare exact numbers, so the coordinates and pivots are chosen to be exact in binary. The
 * helpers record a failure and return a fallback value, which lets a test run on after a bad read.
 */
#include "model/edit_transforms.h"

#include <gtest/gtest.h>

#include "common/uuid.h"
#include "geometry/path_json.h"
#include "model/shape.h"
#include "model/stitch_params.h"

namespace tsr::model {
namespace {

// Uses EXPECT because gtest's ASSERT macros only work in functions returning void. The fallback, a
// default EditMap, is a move by zero.
EditMap mapOf(const char* text) {
  Result<EditMap> map = editMapFromJson(Json::parse(text));
  EXPECT_FALSE(map.isError()) << text;
  return map.isError() ? EditMap{} : map.value();
}

// A square with one curved side, so that handles are mapped too.
Json square() {
  // The guide curve and the angle line both start at (1, 2), so they can be checked against each
  // other after a map. The quilt entry shows whether other modes were touched, and with neither
  // symmetry nor stitchPlacement the square counts as a plain object.
  return Json::parse(R"({"id": "a", "name": "a", "path": {"subpaths": [{"closed": true, "anchors": [
      {"p": {"x": 1, "y": 2}, "hIn": null, "hOut": {"x": 2.5, "y": 1.5}, "smooth": false},
      {"p": {"x": 4, "y": 2}, "hIn": {"x": 3.5, "y": 1.5}, "hOut": null, "smooth": false},
      {"p": {"x": 4, "y": 5}, "hIn": null, "hOut": null, "smooth": false},
      {"p": {"x": 1, "y": 5}, "hIn": null, "hOut": null, "smooth": false}]}]},
    "colorId": "red", "params": {"mode": "fill", "angleDeg": 45, "guidePathId": "g",
      "guideCurve": [{"x": 1, "y": 2}, {"x": 4, "y": 5}],
      "fillAngleLines": [{"start": {"x": 1, "y": 2}, "end": {"x": 4, "y": 2}}]},
    "visible": true, "locked": false,
    "paramsByMode": {"quilt": {"mode": "quilt", "angleDeg": 10}}})");
}

// On failure the object is handed back unmapped.
Json mapped(const Json& object, const EditMap& map) {
  Result<Json> out = mapObjectForEdit(object, map);
  EXPECT_FALSE(out.isError()) << out.error().message;
  return out.isError() ? object : out.value();
}

TEST(EditTransforms, QuarterTurnsAndMirrorsComeBackExactly) {
  // The pivot is the centre of the square's four corners. Offsets from it are multiples of a half,
  // so no turn rounds.
  const EditMap quarter = mapOf(R"({"kind": "rotate", "degrees": 90, "pivot": {"x": 2.5, "y": 3.5}})");
  Json object = square();
  // The last turn adds 90 to 270 and wraps to 0, not 360.
  const double angles[] = {90, 180, 270, 0};
  for (double angle : angles) {
    object = mapped(object, quarter);
    EXPECT_EQ(object["rotationDeg"], angle);
  }
  // Path and guide curve are compared singly because the whole object now has a rotationDeg that
  // the fresh square lacks.
  EXPECT_EQ(object["path"], square()["path"]);
  EXPECT_EQ(object["params"]["guideCurve"], square()["params"]["guideCurve"]);
  // rotationDeg stands before paramsByMode, where the validator puts it.
  EXPECT_EQ(std::prev(object.end()).key(), "paramsByMode");

  for (const char* axis : {"horizontal", "vertical"}) {
    const EditMap mirror = mapOf((std::string(R"({"kind": "mirror", "pivot": {"x": 0.25, "y": -7}, "axis": ")") + axis + "\"}").c_str());
    // Whole objects can be compared here, since a mirror adds no member to a plain object and its
    // angle goes from 45 to 135 and back.
    EXPECT_EQ(mapped(mapped(square(), mirror), mirror), square()) << axis;
  }
}

TEST(EditTransforms, AnglesTurnAsEachMapSays) {
  // The turn by -90 is read as 270: the fill angle is 45 - 270 = -225, which wraps to 135, and the
  // guide point (1, 2) goes to (2, -1). A null point skips that check for the 30 degree turn,
  // whose coordinates are not round.
  struct Case {
    const char* map;
    double fill;
    Json firstGuidePoint;
  } cases[] = {
      {R"({"kind": "rotate", "degrees": 30, "pivot": {"x": 0, "y": 0}})", 15, nullptr},
      {R"({"kind": "rotate", "degrees": -90, "pivot": {"x": 0, "y": 0}})", 135, Json{{"x", 2}, {"y", -1}}},
      {R"({"kind": "mirror", "axis": "vertical", "pivot": {"x": 0, "y": 0}})", 135, Json{{"x", 1}, {"y", -2}}},
      {R"({"kind": "scale", "sx": 2, "sy": 3, "pivot": {"x": 1, "y": 2}})", 45, Json{{"x", 1}, {"y", 2}}},
      {R"({"kind": "translate", "dx": 1, "dy": -1})", 45, Json{{"x", 2}, {"y", 1}}},
  };
  for (const Case& c : cases) {
    const Json out = mapped(square(), mapOf(c.map));
    EXPECT_EQ(out["params"]["angleDeg"], c.fill) << c.map;
    EXPECT_EQ(out["params"]["guidePathId"], "g") << c.map;
    if (!c.firstGuidePoint.is_null()) EXPECT_EQ(out["params"]["guideCurve"][0], c.firstGuidePoint) << c.map;
    // Also covers the 30 degree turn, where no expected point is listed.
    EXPECT_EQ(out["params"]["fillAngleLines"][0]["start"], out["params"]["guideCurve"][0]) << c.map;
    // A plain object keeps its other modes and gets no placement.
    EXPECT_EQ(out["paramsByMode"], square()["paramsByMode"]) << c.map;
    EXPECT_FALSE(out.contains("stitchPlacement")) << c.map;
  }
}

TEST(EditTransforms, SymmetricObjectsCarryTheirOtherModesAndPlacement) {
  Json object = square();
  // The symmetry member alone is enough to have the other modes mapped and a placement added,
  // starting from the identity.
  object["symmetry"] = Json{{"linkId", "l"}, {"sourceId", "a"}, {"variant", 0}};
  const Json turned = mapped(object, mapOf(R"({"kind": "rotate", "degrees": 30, "pivot": {"x": 0, "y": 0}})"));
  // A quilt angle grows with the turn, 10 + 30, where the fill angle would shrink.
  EXPECT_EQ(turned["paramsByMode"]["quilt"]["angleDeg"], 40);
  ASSERT_TRUE(turned.contains("stitchPlacement"));
  // The square opens with id, name, path, colorId and params; the placement has to follow these
  // five rather than go to the end.
  EXPECT_EQ(std::next(turned.begin(), 5).key(), "stitchPlacement");
  // A scale is no rigid map: the placement stays as it was.
  const Json scaled = mapped(turned, mapOf(R"({"kind": "scale", "sx": 2, "sy": 2, "pivot": {"x": 0, "y": 0}})"));
  EXPECT_EQ(scaled["stitchPlacement"], turned["stitchPlacement"]);
}

TEST(EditTransforms, SimilaritiesAreTold) {
  // The unit vectors map to lengths 2 and 1, so there is no single scale to report.
  EXPECT_FALSE(editMapSimilarity(mapOf(R"({"kind": "scale", "sx": 2, "sy": 1, "pivot": {"x": 0, "y": 0}})")));
  const auto mirror = editMapSimilarity(mapOf(R"({"kind": "mirror", "axis": "vertical", "pivot": {"x": 5, "y": 0}})"));
  ASSERT_TRUE(mirror);
  EXPECT_TRUE(mirror->reflects);
  // Two negative factors amount to a half turn with growth: both lengths are 1.5 and the
  // determinant is 2.25, positive, so nothing is reflected.
  const auto grown = editMapSimilarity(mapOf(R"({"kind": "scale", "sx": -1.5, "sy": -1.5, "pivot": {"x": 5, "y": 0}})"));
  ASSERT_TRUE(grown);
  EXPECT_EQ(grown->scale, 1.5);
  EXPECT_FALSE(grown->reflects);
}

// Each map breaks one rule of the reader. The shear also lacks a pivot, which pins down that the
// kind is checked first.
TEST(EditTransforms, MapsThatDoNotReadAreRefusedByName) {
  struct Case {
    const char* map;
    const char* message;
  } cases[] = {
      {R"({"kind": "shear"})", "invalid edit map: kind must be translate, rotate, scale or mirror"},
      {R"({"kind": "translate", "dx": 1})", "invalid edit map: dy must be a finite number"},
      {R"({"kind": "rotate", "degrees": 1})", "invalid edit map: pivot must be {x, y} with finite numbers"},
      {R"({"kind": "mirror", "pivot": {"x": 0, "y": 0}, "axis": "diagonal"})",
       "invalid edit map: axis must be horizontal or vertical"},
  };
  for (const Case& c : cases) {
    Result<EditMap> map = editMapFromJson(Json::parse(c.map));
    ASSERT_TRUE(map.isError()) << c.map;
    EXPECT_EQ(map.error().message, c.message);
  }
}

// The sides differ, so swapped width and height would show. The stitch angle is set by hand to
// keep the expected angles independent of the defaults.
Json rectSpec() {
  Json spec = Json::parse(R"({"kind": "shape", "shape": "rect", "box": {"x": 0, "y": 0, "w": 10, "h": 4},
    "params": {}, "colorId": "red", "stitch": null, "name": "Box"})");
  spec["stitch"] = *defaultStitchParams("fill");
  spec["stitch"]["angleDeg"] = 45;
  return spec;
}

// The shape's object as the builder makes it, then moved by the map.
Json movedShape(const Json& spec, const EditMap& map) {
  SequenceUuidSource uuids;
  Result<Json> object = shapeObject(spec, "gen", nullptr, uuids);
  EXPECT_FALSE(object.isError()) << object.error().message;
  return object.isError() ? Json() : mapped(object.value(), map);
}

TEST(EditTransforms, ShapeGeneratorsFollowTheirObject) {
  // The rectangle has no placement, so these edits go to its box. The factor -1 comes as a scale,
  // not as a mirror, and therefore dissolves the generator instead of giving it a placement.
  struct Case {
    const char* map;
    Json box;  // null: the generator is dissolved
  } cases[] = {
      {R"({"kind": "translate", "dx": 2, "dy": 3})", Json{{"x", 2}, {"y", 3}, {"w", 10}, {"h", 4}}},
      {R"({"kind": "scale", "sx": 2, "sy": 0.5, "pivot": {"x": 0, "y": 0}})", Json{{"x", 0}, {"y", 0}, {"w", 20}, {"h", 2}}},
      {R"({"kind": "scale", "sx": -1, "sy": 1, "pivot": {"x": 0, "y": 0}})", nullptr},
      {R"({"kind": "rotate", "degrees": 90, "pivot": {"x": 0, "y": 0}})", Json{{"x", -7}, {"y", 3}, {"w", 10}, {"h", 4}}},
  };
  for (const Case& c : cases) {
    const EditMap map = mapOf(c.map);
    const std::optional<Json> spec = shapeSpecAfterEdit(rectSpec(), movedShape(rectSpec(), map), map);
    if (c.box.is_null()) {
      EXPECT_FALSE(spec) << c.map;
      continue;
    }
    ASSERT_TRUE(spec) << c.map;
    EXPECT_EQ((*spec)["box"], c.box) << c.map;
  }
  // A turned rectangle refuses an unequal scale.
  const EditMap turn = mapOf(R"({"kind": "rotate", "degrees": 90, "pivot": {"x": 0, "y": 0}})");
  const Json turned = *shapeSpecAfterEdit(rectSpec(), movedShape(rectSpec(), turn), turn);
  EXPECT_EQ(turned["rotationDeg"], 90);
  const EditMap stretch = mapOf(R"({"kind": "scale", "sx": 2, "sy": 1, "pivot": {"x": 0, "y": 0}})");
  // The rectangle stands at 90, which is no multiple of 180, and the factors 2 and 1 differ.
  EXPECT_FALSE(shapeSpecAfterEdit(turned, movedShape(turned, stretch), stretch));
}

TEST(EditTransforms, AMirroredShapeIsPlacedAndItsStitchReadBack) {
  const EditMap mirror = mapOf(R"({"kind": "mirror", "axis": "horizontal", "pivot": {"x": 0, "y": 0}})");
  const Json moved = movedShape(rectSpec(), mirror);
  const std::optional<Json> spec = shapeSpecAfterEdit(rectSpec(), moved, mirror);
  ASSERT_TRUE(spec);
  EXPECT_EQ((*spec)["placement"], Json::parse("[-1, 0, 0, 1, 0, 0]"));
  // The object's rows, mirrored to 135°, read back through the placement as the shape's own 45°.
  EXPECT_EQ((*spec)["stitch"]["angleDeg"], 45);
  // The path built from the new spec has to equal the moved object's path, which is what keeps
  // generator and object in step.
  EXPECT_EQ(pathToJson(shapePath(*spec)), moved["path"]);
  // A placed shape takes any later map into its placement.
  const EditMap move = mapOf(R"({"kind": "translate", "dx": 5, "dy": 0})");
  const std::optional<Json> again = shapeSpecAfterEdit(*spec, mapped(moved, move), move);
  ASSERT_TRUE(again);
  // The move acts after the mirror, so the offset is 5; composed the other way round it would be
  // -5.
  EXPECT_EQ((*again)["placement"], Json::parse("[-1, 0, 0, 1, 5, 0]"));
  // The box keeps its numbers because the placement took up both edits.
  EXPECT_EQ((*again)["box"], rectSpec()["box"]);
}

}  // namespace
}  // namespace tsr::model
