/*
 * Checks the typed object view against raw JSON records, and the project view that holds such
 * views. Tables of records cover defaults, flags and stages; single records cover the placement,
 * the pattern pose and the path. The path test relies on a counter of path parses to prove that a
 * view reads its path once, or not at all when it is given one. The last test writes a project
 * view back to JSON and expects the text it came from.
 */
#include "model/object_view.h"

#include <gtest/gtest.h>

#include "geometry/path_json.h"
#include "model/project_view.h"

namespace tsr::model {

using geometry::pathJsonReads;

namespace {

// The view shares ownership of the parsed record, so the temporary made here can go out of scope;
// borrow would leave the view dangling.
ObjectViewRef viewOf(const char* text) { return ObjectView::of(std::make_shared<const Json>(Json::parse(text))); }

// Records as the planner meets them: validated, but also raw ones from a
// worker or a test, where members may be missing or of another type.
TEST(ObjectView, MissingAndMistypedMembersReadAsTheDefault) {
  // Two rows are easy to misread. A trimAfter of "auto" gives no value, the same as an absent one,
  // and a stitchSource of null still makes the stage "font" although the mode is satin.
  const struct {
    const char* object;
    const char* id;
    const char* mode;
    bool visible;
    bool stopAfter;
    std::optional<TrimAfter> trimAfter;
    const char* stage;
  } cases[] = {
      {R"({"id":"a","params":{"mode":"fill"},"visible":true,"stopAfter":true,"trimAfter":"trim"})", "a", "fill",
       true, true, TrimAfter::kTrim, "fill"},
      {R"({})", "", "", true, false, std::nullopt, "stitch-plan"},
      {R"({"id":7,"params":"fill","visible":null,"stopAfter":1,"trimAfter":"auto"})", "", "", true, false,
       std::nullopt, "stitch-plan"},
      {R"({"params":{"mode":3},"visible":false,"stopAfter":"true","trimAfter":"jump"})", "", "", false, false,
       TrimAfter::kJump, "stitch-plan"},
      {R"({"params":{"mode":"running","route":"redwork"}})", "", "running", true, false, std::nullopt, "redwork"},
      {R"({"params":{"mode":"running"}})", "", "running", true, false, std::nullopt, "running"},
      {R"({"params":{"mode":"manual"},"stitchSource":{}})", "", "manual", true, false, std::nullopt, "font"},
      {R"({"params":{"mode":"none"}})", "", "none", true, false, std::nullopt, "stitch-plan"},
      {R"({"params":{"mode":"ith"}})", "", "ith", true, false, std::nullopt, "ith-seam"},
      {R"({"params":{"mode":"satin"},"stitchSource":null})", "", "satin", true, false, std::nullopt, "font"},
      {R"([1,2])", "", "", true, false, std::nullopt, "stitch-plan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    const ObjectViewRef view = viewOf(c.object);
    EXPECT_EQ(view->id(), c.id);
    EXPECT_EQ(view->modeName(), c.mode);
    EXPECT_EQ(view->visible(), c.visible);
    EXPECT_EQ(view->flags().stopAfter, c.stopAfter);
    EXPECT_EQ(view->trimAfter(), c.trimAfter);
    EXPECT_EQ(view->stage(), c.stage);
  }
}

// The multi-hoop split keeps a group whole by its id, the empty one too,
// and keeps any record with a stitch source whole, even a broken one.
TEST(ObjectView, GroupIdAndStitchSourceAsStored) {
  // The three results are independent: an empty groupId is a value while a number or null is none,
  // and a stitchSource of null or text counts as present without making the object a glyph.
  const struct {
    const char* object;
    std::optional<std::string> groupId;
    bool hasStitchSource;
    bool isStitchGlyph;
  } cases[] = {
      {R"({"groupId":"g","stitchSource":{}})", "g", true, true},
      {R"({"groupId":"","stitchSource":null})", "", true, false},
      {R"({"groupId":3,"stitchSource":"A"})", std::nullopt, true, false},
      {R"({"groupId":null})", std::nullopt, false, false},
      {R"([1,2])", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    const ObjectViewRef view = viewOf(c.object);
    EXPECT_EQ(view->groupId(), c.groupId);
    EXPECT_EQ(view->hasStitchSource(), c.hasStitchSource);
    EXPECT_EQ(view->isStitchGlyph(), c.isStitchGlyph);
  }
}

TEST(ObjectView, PlacementPoseAndSymmetrySource) {
  // The placement mirrors in x and shifts by 10, so x = 2 goes to -2 + 10 = 8. The shift in x is
  // entry 4 of the six.
  const ObjectViewRef copy = viewOf(R"({"stitchPlacement":[-1,0,0,1,10,0],"symmetry":{"sourceId":"s"},
      "patternPose":{"rigid":true,"angle":0.5,"x":2,"y":3,"part":1,"sourceRevision":"r7","sourceAngleDeg":30},
      "genId":"g1","stitchSource":{"glyph":{}}})");
  // Stops the test when the optional is empty, since the next line dereferences it.
  ASSERT_TRUE(copy->placement().has_value());
  EXPECT_EQ((*copy->placement())[4], 10);
  EXPECT_EQ(copy->symmetrySourceId(), "s");
  ASSERT_TRUE(copy->patternPose().has_value());
  EXPECT_TRUE(copy->patternPose()->rigid);
  EXPECT_EQ(copy->patternPose()->sourceRevision, "r7");
  EXPECT_EQ(copy->patternPose()->sourceAngleDeg, 30);
  EXPECT_EQ(copy->genId(), "g1");
  EXPECT_TRUE(copy->isStitchGlyph());
  // A placement of five numbers, or with text among them, is none.
  EXPECT_FALSE(viewOf(R"({"stitchPlacement":[1,0,0,1,0]})")->placement().has_value());
  // The length is right here, so this row reaches the check of the single entries.
  EXPECT_FALSE(viewOf(R"({"stitchPlacement":[1,0,0,1,0,"0"]})")->placement().has_value());
}

TEST(ObjectView, PathIsReadOnceAndItsBoxHoldsTheHandles) {
  // The handle at (-2, 5) lies outside the box of the two anchors, which spans 0 to 4 in x and 0
  // to 1 in y. Only a box that counts handles gives the minX of -2 and maxY of 5 expected below.
  const Json record = Json::parse(R"({"path":{"subpaths":[{"closed":false,"anchors":[
      {"p":{"x":0,"y":0},"hIn":null,"hOut":{"x":-2,"y":5},"smooth":false},
      {"p":{"x":4,"y":1},"hIn":null,"hOut":null,"smooth":false}]}]}})");
  // The counter also holds the reads of earlier tests, so only its difference is compared.
  const std::uint64_t before = pathJsonReads();
  const ObjectViewRef view = ObjectView::borrow(record);
  EXPECT_EQ(pathJsonReads(), before + 1);
  EXPECT_EQ(view->path()->subpaths[0].anchors[1].p.x, 4);
  EXPECT_EQ(view->controlBox().minX, -2);
  EXPECT_EQ(view->controlBox().maxY, 5);
  // Given the path read before, the view reads none.
  const ObjectViewRef again = ObjectView::borrow(record, view->path());
  EXPECT_EQ(pathJsonReads(), before + 1);
  // Compares the shared pointers, not the contents: the second view must hold the very same path
  // record, since caches are keyed by it.
  EXPECT_EQ(again->path(), view->path());
  // An unreadable path is the empty path.
  EXPECT_TRUE(viewOf(R"({"path":{"subpaths":[{"anchors":7}]}})")->path()->subpaths.empty());
}

TEST(ProjectView, WholeRecordKeepsTheMemberOrder) {
  const Json project = Json::parse(
      R"({"designName":"D","objects":[{"id":"a","params":{"mode":"none"}}],"palette":[{"id":"c"}],"hoop":{}})");
  const ProjectView view = ProjectView::borrow(project);
  ASSERT_EQ(view.objects.size(), 1u);
  EXPECT_EQ(view.objects[0]->id(), "a");
  EXPECT_EQ(view.palette().size(), 1u);
  EXPECT_EQ(view.member("image"), nullptr);
  // Compared as text because the order of members shows there.
  EXPECT_EQ(toJsonText(view.toJson()), toJsonText(project));
  // The temporary project lives until the end of the full expression, which is long enough for the
  // borrowed view.
  EXPECT_TRUE(ProjectView::borrow(Json::object()).palette().empty());
}

}  // namespace
}  // namespace tsr::model
