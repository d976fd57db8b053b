#include "model/object_edits.h"

#include <gtest/gtest.h>

#include "model/internal/ith_test_projects.h"

namespace tsr::model {
namespace {

using testing::anchorAt;
using testing::objectOf;
using testing::pathOf;
using testing::subpathOf;

TEST(ReverseObject, RunsTheOtherWayWithItsHandlesAndProfilesMirrored) {
  Json path = pathOf({subpathOf({{0, 0}, {10, 0}, {10, 5}}, false)});
  path["subpaths"][0]["anchors"][0]["hOut"] = Json{{"x", 3}, {"y", 1}};
  path["subpaths"][0]["anchors"][1]["hIn"] = Json{{"x", 7}, {"y", 1}};
  Json params = Json::parse(R"({"mode":"satin","widthMm":2,"spacingMm":0.4,"underlay":"none",
    "widthProfile":[{"position":0,"widthMm":1},{"position":0.25,"widthMm":3},{"position":1,"widthMm":2}]})");
  Json object = objectOf("s", path, params);
  object["paramsByMode"] = Json{{"satin", params}};
  const Json out = reverseObject(object).value();
  const Json& anchors = out["path"]["subpaths"][0]["anchors"];
  EXPECT_EQ(anchors[0]["p"], anchorAt(10, 5)["p"]);
  EXPECT_EQ(anchors[1]["hOut"], (Json{{"x", 7}, {"y", 1}}));
  EXPECT_EQ(anchors[2]["hIn"], (Json{{"x", 3}, {"y", 1}}));
  EXPECT_TRUE(anchors[2]["hOut"].is_null());
  EXPECT_EQ(out["startLocked"], true);
  for (const Json& p : {out["params"], out["paramsByMode"]["satin"]}) {
    EXPECT_EQ(p["widthProfile"][0]["widthMm"], 2);
    EXPECT_EQ(p["widthProfile"][1]["position"], 0.75);
  }
  // Twice round is the path it was.
  EXPECT_EQ(reverseObject(out).value()["path"], object["path"]);
}

TEST(ReverseObject, ShapeGeneratorRecordsTheNewStartInItsOwnFrame) {
  Json object = objectOf("s", pathOf({subpathOf({{0, 0}, {10, 0}, {10, 10}}, true)}), Json{{"mode", "fill"}});
  const Json reversed = reverseObject(object).value();
  Json spec = Json{{"kind", "shape"}, {"placement", {1, 0, 0, 1, 5, -5}}};
  const Json once = reversedShapeSpec(spec, reversed);
  EXPECT_EQ(once["pathReversed"], true);
  EXPECT_EQ(once["pathStart"], (Json{{"sub", 0}, {"near", {{"x", 5}, {"y", 15}}}}));
  EXPECT_FALSE(reversedShapeSpec(once, reversed).contains("pathReversed"));
}

}  // namespace
}  // namespace tsr::model
