/*
 * Checks the two edits that move the start of an object's stitching: reversing its path and
 * starting it at a chosen anchor. Objects are built from plain points, so the expected order of
 * anchors can be read off their coordinates. Parameters tied to positions on the path must follow
 * the edit, both in params and in the copy under paramsByMode. The edited object then goes to the
 * shape generator's spec, which has to record the same start.
 */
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
  // The piece between the first two anchors has a handle at both ends. Reversed, it runs from
  // anchor 1 to anchor 2, so the old hOut of anchor 0 must turn up as hIn of anchor 2.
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
  // Positions become 1 - p and the list turns round with them: widths 1, 3, 2 at 0, 0.25, 1 become
  // 2, 3, 1 at 0, 0.75, 1.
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
  // The new start (10, 10) is stored with the placement's shift of (5, -5) taken off: 10 - 5 = 5
  // and 10 + 5 = 15.
  EXPECT_EQ(once["pathStart"], (Json{{"sub", 0}, {"near", {{"x", 5}, {"y", 15}}}}));
  // A second reversal removes the member instead of storing false.
  EXPECT_FALSE(reversedShapeSpec(once, reversed).contains("pathReversed"));
}

namespace {
// The x values are distinct across the fixtures below, so these lists show order, direction and
// cuts at once.
std::vector<std::vector<double>> firstXs(const Json& object) {
  std::vector<std::vector<double>> out;
  for (const Json& subpath : object["path"]["subpaths"]) {
    std::vector<double> xs;
    for (const Json& anchor : subpath["anchors"]) xs.push_back(anchor["p"]["x"].get<double>());
    out.push_back(xs);
  }
  return out;
}
}  // namespace

TEST(StartObjectAt, StartsEachKindOfSubpathWhereTheRulesSay) {
  const Json closed = subpathOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true);
  const Json open = subpathOf({{10, 0}, {11, 0}, {12, 0}}, false);
  const Json fill = Json{{"mode", "fill"}};
  const Json redwork = Json{{"mode", "running"}, {"route", "redwork"}};
  struct Case {
    const char* name;
    Json params;
    int sub;
    int anchor;
    std::vector<std::vector<double>> xs;
  };
  // Fill keeps the order of the subpaths, while redwork moves the chosen one to the front. Cutting
  // the open redwork line at 11 repeats that anchor, so both halves, {11, 12} and {11, 10}, start
  // there.
  const std::vector<Case> cases = {
      {"closed turned", fill, 0, 2, {{2, 3, 0, 1}, {10, 11, 12}}},
      {"open at its last anchor reversed", fill, 1, 2, {{0, 1, 2, 3}, {12, 11, 10}}},
      {"open at an inner anchor unchanged", fill, 1, 1, {{0, 1, 2, 3}, {10, 11, 12}}},
      {"redwork open line at its last anchor, reversed and first", redwork, 1, 2, {{12, 11, 10}, {0, 1, 2, 3}}},
      {"redwork open cut in two", redwork, 1, 1, {{11, 12}, {11, 10}, {0, 1, 2, 3}}},
      {"redwork turned and first", redwork, 0, 1, {{1, 2, 3, 0}, {10, 11, 12}}},
  };
  for (const Case& c : cases) {
    const Json object = objectOf("o", pathOf({closed, open}), c.params);
    const Json out = startObjectAt(object, c.sub, c.anchor).value();
    EXPECT_EQ(firstXs(out), c.xs) << c.name;
    EXPECT_EQ(out["startLocked"], true) << c.name;
  }
  const Json object = objectOf("o", pathOf({closed}), fill);
  EXPECT_TRUE(startObjectAt(object, 1, 0).isError());
  // The subpath has four anchors, so index 4 is the first one out of range.
  EXPECT_TRUE(startObjectAt(object, 0, 4).isError());
}

TEST(StartObjectAt, CoverGapsKeepTheirAnchorsAndTheShapeRecordsItsStart) {
  Json params = Json::parse(R"({"mode":"applique","coverGaps":[{"sub":0,"from":3,"to":1},{"sub":1,"from":0,"to":2}]})");
  Json object = objectOf("a", pathOf({subpathOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)}), params);
  object["paramsByMode"] = Json{{"applique", params}};
  const Json out = startObjectAt(object, 0, 2).value();
  for (const Json& p : {out["params"], out["paramsByMode"]["applique"]}) {
    // With the start moved to anchor 2 of 4, index 3 becomes 3 - 2 = 1 and index 1 becomes 1 - 2 +
    // 4 = 3. The gap on subpath 1 keeps its indices.
    EXPECT_EQ(p["coverGaps"][0], (Json{{"sub", 0}, {"from", 1}, {"to", 3}}));
    EXPECT_EQ(p["coverGaps"][1], (Json{{"sub", 1}, {"from", 0}, {"to", 2}}));
  }
  const Json spec = Json{{"kind", "shape"}, {"placement", {1, 0, 0, 1, 5, -5}}};
  EXPECT_EQ(startedShapeSpec(spec, out, 0)["pathStart"], (Json{{"sub", 0}, {"near", {{"x", 5}, {"y", 15}}}}));
}

}  // namespace
}  // namespace tsr::model
