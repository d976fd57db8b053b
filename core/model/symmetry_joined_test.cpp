/*
 * Checks joined symmetry links, where an object and its mirror images on an axis become components
 * held together by one link record. Fixture tests build a project from simple discs, most of them
 * through joined(), then edit copies of the resulting JSON. The edited copy goes either through
 * serializeProject and parseProject, to test what a file may contain, or with the untouched
 * project through propagateSymmetry, to test how an edit travels back. Further tests cover the
 * preview objects and the inputs that creation refuses. Failures are compared by their exact
 * message text.
 */
#include <gtest/gtest.h>

#include "common/uuid.h"
#include "geometry/path_json.h"
#include "model/design_object.h"
#include "model/internal/symmetry_test_project.h"
#include "model/project.h"
#include "model/project_file.h"
#include "model/shape.h"
#include "model/symmetry_registry.h"

namespace tsr::model {
namespace {

// x and y are the centre of the disc, so the box starts half a size before them: disc("a", 10, 10,
// 4) spans 8 to 12 on both axes.
Json disc(const std::string& id, double x, double y, double size) {
  Json object = {{"id", id},
                 {"name", "Kreis " + id},
                 {"path", pathToJson(buildShape("ellipse", ShapeBox{x - size / 2, y - size / 2, size, size}, Json()))},
                 {"colorId", "c1"},
                 {"params", {{"mode", "fill"}, {"angleDeg", 30}, {"spacingMm", 0.4}, {"maxStitchLenMm", 4},
                             {"pullCompMm", 0.2}, {"underlay", "none"}}}};
  return object;
}

Json projectOf(Json objects, int count) { return testing::projectWithAxis(count, std::move(objects)); }

// A success yields a fixed text, so a call that should have failed shows up as a readable mismatch
// instead of reading an error that is not there.
std::string errorOf(const Result<Json>& r) { return r.isError() ? r.error().message : "(no error)"; }

class JoinedLinks : public ::testing::Test {
 protected:
  SequenceUuidSource uuids;
  // Joins object "a" on axis "ax". A failed creation is recorded with EXPECT and yields a null
  // Json, so the calling test still runs on.
  Json joined(Json objects, int count, int sector) {
    Result<Json> out = createJoinedSymmetry(projectOf(std::move(objects), count), "ax", {"a"}, sector, uuids);
    EXPECT_FALSE(out.isError()) << out.error().message;
    return out.isError() ? Json() : out.value();
  }
};

TEST_F(JoinedLinks, ADiscOnTheCentreBecomesOneComponent) {
  const Json project = joined(Json::array({disc("a", 0, 0, 20), disc("b", 40, 40, 4)}), 3, 0);
  // With count 3 the disc on the centre has six images that all overlap, so they merge into one
  // component listing variants 0 to 5; the unlinked disc "b" stays as the second object.
  ASSERT_EQ(project["objects"].size(), 2u);
  const Json& component = project["objects"][0];
  EXPECT_EQ(component["id"], "a");  // the source's place and id carry on
  EXPECT_EQ(component["symmetry"]["variants"], Json::array({0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(component["symmetry"]["componentKey"], "0.1.2.3.4.5#0");
  EXPECT_FALSE(component.contains("stitchPlacement"));
  const Json& link = project["symmetryLinks"].begin().value();
  EXPECT_EQ(link["joined"]["componentIds"], Json({{"0.1.2.3.4.5#0", "a"}}));

  // Written as version 16 and read back as it was.
  Result<std::string> text = serializeProject(project);
  ASSERT_FALSE(text.isError()) << text.error().message;
  EXPECT_EQ(Json::parse(text.value())["version"], 16);
  Result<Json> again = parseProject(text.value());
  ASSERT_FALSE(again.isError()) << again.error().message;
  EXPECT_TRUE(registryEqual(again.value(), project));
  Json older = Json::parse(text.value());
  // The same document is altered step by step from here. Each step must undo the previous fault,
  // or the earlier error would hide the one being tested.
  older["version"] = 15;
  EXPECT_EQ(errorOf(parseProject(older.dump())), "joined symmetry requires project version 16");
  older["version"] = 16;
  older["project"]["symmetryLinks"][link["id"].get<std::string>()]["joined"]["componentIds"] = {{"a#1", "a"}};
  EXPECT_EQ(errorOf(parseProject(older.dump())), "invalid joined symmetry identity");

  // The identities are put right again first, so that parsing gets as far as comparing the
  // geometry.
  older["project"]["symmetryLinks"][link["id"].get<std::string>()]["joined"]["componentIds"] = link["joined"]["componentIds"];
  older["project"]["objects"][0]["path"]["subpaths"][0]["anchors"][0]["p"]["x"] = 3;
  EXPECT_EQ(errorOf(parseProject(older.dump())), "inconsistent joined symmetry geometry");

  // A member as another boolean engine leaves it: the ring starts at another
  // anchor and every point lies a few microns off. It opens as rebuilt.
  Json shifted = Json::parse(text.value());
  Json& anchors = shifted["project"]["objects"][0]["path"]["subpaths"][0]["anchors"];
  ASSERT_GE(anchors.size(), 3u);
  Json rotated = Json::array();
  // The modulo moves every anchor one place forward and wraps the first to the end: four anchors
  // come out as 1, 2, 3, 0.
  for (std::size_t i = 1; i <= anchors.size(); ++i) rotated.push_back(anchors[i % anchors.size()]);
  for (Json& anchor : rotated) {
    for (const char* key : {"p", "hIn", "hOut"}) {
      if (anchor.contains(key)) anchor[key]["x"] = anchor[key]["x"].get<double>() + 0.003;
    }
  }
  anchors = rotated;
  Result<Json> reopened = parseProject(shifted.dump());
  ASSERT_FALSE(reopened.isError()) << reopened.error().message;
  EXPECT_TRUE(registryEqual(reopened.value(), project, 1e-6));
  // Drift beyond the tolerance is no engine's doing.
  for (Json& anchor : anchors) anchor["p"]["x"] = anchor["p"]["x"].get<double>() + 0.05;
  // The reference still points into the shifted project, so 0.05 is added on top of the 0.003
  // already there.
  EXPECT_EQ(errorOf(parseProject(shifted.dump())), "inconsistent joined symmetry geometry");

  // Rebuilding an unchanged link changes nothing.
  EXPECT_EQ(rebuildJoinedLink(project, link, uuids).value(), project);
}

TEST_F(JoinedLinks, EditsOfComponentsReachTheSource) {
  // The disc spans 8 to 12 and stays clear of both mirror lines, so its four images for count 2
  // never touch and become four components.
  const Json project = joined(Json::array({disc("a", 10, 10, 4)}), 2, 0);
  ASSERT_EQ(project["objects"].size(), 4u);
  const std::string linkId = project["symmetryLinks"].begin().key();

  // Recolouring one component recolours all.
  Json recoloured = project;
  recoloured["objects"][1]["colorId"] = "c2";
  Result<Json> out = propagateSymmetry(project, recoloured, uuids);
  ASSERT_FALSE(out.isError()) << out.error().message;
  for (const Json& o : out.value()["objects"]) EXPECT_EQ(o["colorId"], "c2");
  EXPECT_EQ(out.value()["symmetryLinks"][linkId]["joined"]["source"]["colorId"], "c2");

  Json twoColours = recoloured;
  // Component 1 now has the new colour under the old name, while component 3 has a new name in the
  // old colour. The two ask for different sources, which is a conflict.
  twoColours["objects"][2]["colorId"] = "c1";
  twoColours["objects"][3]["name"] = "anders";
  EXPECT_EQ(errorOf(propagateSymmetry(project, twoColours, uuids)), "symmetry.conflict");

  // Moving one component alone cannot be carried back.
  Json movedOne = project;
  for (Json& anchor : movedOne["objects"][1]["path"]["subpaths"][0]["anchors"]) {
    anchor["p"]["x"] = anchor["p"]["x"].get<double>() + 1;
  }
  EXPECT_EQ(errorOf(propagateSymmetry(project, movedOne, uuids)), "symmetry.joined.wholeOnly");

  // Moving every component together moves the axis and the source with them.
  Json movedAll = project;
  for (Json& o : movedAll["objects"]) {
    for (Json& anchor : o["path"]["subpaths"][0]["anchors"]) {
      anchor["p"]["x"] = anchor["p"]["x"].get<double>() + 5;
      // The handles are absolute points like the anchors, so they have to shift by the same 5 for
      // the outline to move without changing shape.
      for (const char* h : {"hIn", "hOut"}) {
        if (anchor[h].is_object()) anchor[h]["x"] = anchor[h]["x"].get<double>() + 5;
      }
    }
  }
  Result<Json> whole = propagateSymmetry(project, movedAll, uuids);
  ASSERT_FALSE(whole.isError()) << whole.error().message;
  EXPECT_EQ(whole.value()["symmetryAxes"]["ax"]["center"], Json({{"x", 5}, {"y", 0}}));
  const Json& movedSource = whole.value()["symmetryLinks"][linkId]["joined"]["source"];
  EXPECT_NEAR(movedSource["path"]["subpaths"][0]["anchors"][0]["p"]["x"].get<double>(), 15, 1e-9);
  EXPECT_EQ(whole.value()["objects"].size(), 4u);

  // Deleting a component dissolves the link with all its components.
  Json deleted = project;
  // Here 2 is an array index: the third of the four components goes, and the other three are
  // expected to go with it.
  deleted["objects"].erase(2);
  Result<Json> gone = propagateSymmetry(project, deleted, uuids);
  ASSERT_FALSE(gone.isError()) << gone.error().message;
  EXPECT_TRUE(gone.value()["objects"].empty());
  EXPECT_FALSE(gone.value().contains("symmetryLinks"));
}

TEST_F(JoinedLinks, ACountChangeFindsTheSectorAgain) {
  const Json project = joined(Json::array({disc("a", 10, 3, 2)}), 3, 0);
  // The edit touches only the axis. Count 4 calls for eight images instead of six, so the
  // components are rebuilt and the disc must still be found in sector 0.
  Json four = editSymmetryAxis(project, "ax", {{"count", 4}}).value();
  Result<Json> out = propagateSymmetry(project, four, uuids);
  ASSERT_FALSE(out.isError()) << out.error().message;
  const Json& joinedRecord = out.value()["symmetryLinks"].begin().value()["joined"];
  EXPECT_EQ(joinedRecord["axisCount"], 4);
  EXPECT_EQ(joinedRecord["sector"], 0);
  EXPECT_EQ(out.value()["objects"].size(), 8u);
}

TEST(JoinedPreview, OneCopyPerComponentWithTheGradientPartner) {
  Json object = disc("a", 10, 10, 4);
  object["params"]["gradient"] = {{"colorId", "c2"}, {"position", 0.5}, {"width", 0.2}};
  // The input is already a link member, so the check below shows that preview objects do not take
  // over its symmetry record.
  object["symmetry"] = {{"linkId", "l"}, {"sourceId", "a"}, {"variant", 0}};
  const geometry::SymmetryAxis axis{.center = {0, 0}, .angleDeg = 0, .count = 2};
  Result<Json> preview = joinedPreviewObjects(validateDesignObject(object, 0).value(), axis, 0);
  ASSERT_FALSE(preview.isError()) << preview.error().message;
  // Count 2 gives four components, and each is followed by its gradient partner, which makes eight
  // objects in pairs.
  ASSERT_EQ(preview.value().size(), 8u);
  EXPECT_EQ(preview.value()[0]["id"], "joined-preview-0");
  EXPECT_FALSE(preview.value()[0].contains("symmetry"));
  EXPECT_EQ(preview.value()[1]["id"], "joined-preview-0~verlauf2");
  EXPECT_EQ(preview.value()[1]["colorId"], "c2");
  EXPECT_EQ(preview.value()[1]["params"]["gradient"]["part"], 2);
}

TEST_F(JoinedLinks, Refusals) {
  Json manual = disc("a", 10, 10, 4);
  manual["params"] = {{"mode", "manual"}};
  EXPECT_EQ(errorOf(createJoinedSymmetry(projectOf(Json::array({manual}), 2), "ax", {"a"}, 0, uuids)),
            "symmetry.joined.unsupported");
  EXPECT_EQ(errorOf(createJoinedSymmetry(projectOf(Json::array({disc("a", 10, 10, 4)}), 2), "zz", {"a"}, 0, uuids)),
            "symmetry.missingAxis");
  // Drawn entirely outside its sector: nothing usable, the project stays.
  EXPECT_EQ(errorOf(createJoinedSymmetry(projectOf(Json::array({disc("a", -10, -10, 4)}), 2), "ax", {"a"}, 0, uuids)),
            "symmetry.joined.empty");
}

}  // namespace
}  // namespace tsr::model
