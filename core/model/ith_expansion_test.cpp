/*
 * Runs the in-the-hoop expansion on small projects built from squares and checks three results:
 * the object ids written into the motif steps, the owners map and the ordered list of issues.
 * Later tests look at the footprint an object is judged by and at how objects join into motif
 * units. The last ones follow the same rules through project files, the message table and the
 * operation facade. Tests address objects and steps by index, so the order in which a project is
 * built matters.
 */
#include "model/ith_expansion.h"

#include <fstream>

#include <gtest/gtest.h>

#include "common/calculation_error.h"
#include "model/internal/ith_test_projects.h"
#include "model/ith_messages.h"
#include "model/project_file.h"
#include "wasm/operations.h"

namespace tsr::model {
namespace {

using namespace testing;

// Joins id and key into one text per issue and keeps the order, so a comparison checks the order
// of the issues as well as their content.
std::vector<std::string> issueTexts(const IthExpansion& expansion) {
  std::vector<std::string> out;
  for (const IthIssue& issue : expansion.issues) out.push_back(issue.objectId + " " + issue.messageKey);
  return out;
}

// The default of 3 is the index of the motif step in turnFlatParams. The expansion is const, so
// the lookup adds nothing, and object and step must name entries that exist.
Json motifIds(const IthExpansion& expansion, std::size_t object, std::size_t step = 3) {
  return expansion.project["objects"][object]["params"]["steps"][step]["objectIds"];
}

// The second square lies inside the first, yet nothing is owned: containment counts only against
// an in-the-hoop outline.
TEST(IthExpansion, ProjectWithoutIthObjectsComesBackAsItIs) {
  const Json project = projectOf({fillObject("a", squarePath(0, 0, 5)), fillObject("b", squarePath(1, 1, 2))});
  const IthExpansion expansion = expandIthProject(project);
  EXPECT_EQ(toJsonText(expansion.project), toJsonText(project));
  EXPECT_TRUE(expansion.owners.empty());
  EXPECT_TRUE(expansion.issues.empty());
}

TEST(IthExpansion, MotifsGoToTheirStepInObjectOrder) {
  // a and d form a group, c stands alone, e is outside; the outline has a
  // second motif step that already lists b, so b stays there.
  Json params = turnFlatParams();
  // Inserting at index 4 puts the second motif step right behind the first, which stays at index
  // 3.
  params["steps"].insert(params["steps"].begin() + 4, Json{{"id", "motif2"}, {"kind", "motif"}, {"objectIds", {"b"}}});
  Json a = fillObject("a", squarePath(1, 1, 1));
  Json d = fillObject("d", squarePath(5, 5, 1));
  // a and d are one unit with c between them in the objects list. The expected a, c, d therefore
  // shows that ids are sorted by object and not unit by unit, which would give a, d, c.
  a["groupId"] = d["groupId"] = "g1";
  const Json project = projectOf({ithObject("i", squarePath(0, 0, 20), params), a,
                                  fillObject("b", squarePath(2, 2, 1)), fillObject("c", squarePath(3, 3, 1)), d,
                                  fillObject("e", squarePath(30, 30, 1))});
  const IthExpansion expansion = expandIthProject(project);
  EXPECT_TRUE(expansion.issues.empty());
  EXPECT_EQ(motifIds(expansion, 0, 3), Json({"a", "c", "d"}));
  EXPECT_EQ(motifIds(expansion, 0, 4), Json({"b"}));
  // b is owned by i although it sits in the second motif step. The square of e starts at 30,
  // beyond the edge at 20, so e has no owner and raises no issue.
  EXPECT_EQ(expansion.owners, (std::map<std::string, std::string>{{"a", "i"}, {"b", "i"}, {"c", "i"}, {"d", "i"}}));
  // The same project again is the same answer (and comes from the cache).
  EXPECT_EQ(toJsonText(expandIthProject(project).project), toJsonText(expansion.project));
}

TEST(IthExpansion, OpenOutlineIsFlaggedAndAssignsNothing) {
  // The first subpath is a closed square. The second has two points and is left open, which is
  // enough to flag the whole outline.
  Json project = projectOf({ithObject("i", pathOf({squareSubpath(0, 0, 20), subpathOf({{1, 1}, {5, 1}}, false)})),
                            fillObject("a", squarePath(2, 2, 1))});
  stepOf(project, 0, 3)["objectIds"] = {"a"};  // a stale assignment
  const IthExpansion expansion = expandIthProject(project);
  EXPECT_EQ(issueTexts(expansion), std::vector<std::string>{"i ith.error.closed"});
  // The list is written afresh, so the stale id goes even though the outline cannot take motifs.
  EXPECT_EQ(motifIds(expansion, 0), Json::array());
  EXPECT_TRUE(expansion.owners.empty());
}

TEST(IthExpansion, ALetterAcrossTheEdgeFlagsTheWholeText) {
  Json project = projectOf({ithObject("i", squarePath(0, 0, 10)), fillObject("l1", squarePath(1, 1, 2)),
                            fillObject("l2", squarePath(4, 1, 2)), fillObject("l3", squarePath(9, 1, 2))});
  project["generators"] = Json{{"text", Json{{"kind", "text"}}}};
  // Starts at 1 because object 0 is the outline.
  for (int i = 1; i <= 3; ++i) project["objects"][i]["genId"] = "text";
  const IthExpansion expansion = expandIthProject(project);
  // Only l3 crosses the edge: it spans x from 9 to 11 and the edge is at 10. The shared generator
  // makes the three letters one unit, so all of them are flagged and none is assigned.
  EXPECT_EQ(issueTexts(expansion), (std::vector<std::string>{"l1 ith.error.motifOutside", "l2 ith.error.motifOutside",
                                                              "l3 ith.error.motifOutside"}));
  EXPECT_EQ(motifIds(expansion, 0), Json::array());
  // Without the generator record the letters are separate units.
  project.erase("generators");
  const IthExpansion apart = expandIthProject(project);
  EXPECT_EQ(issueTexts(apart), std::vector<std::string>{"l3 ith.error.motifOutside"});
  EXPECT_EQ(motifIds(apart, 0), Json({"l1", "l2"}));
}

TEST(IthExpansion, OutlinesInsideOneAnotherOverlap) {
  // inner spans 5 to 10 within the 0 to 20 of outer, so both are flagged. apart begins at x = 40
  // and must stay free of issues.
  const Json project = projectOf({ithObject("outer", squarePath(0, 0, 20)), ithObject("inner", squarePath(5, 5, 5)),
                                  ithObject("apart", squarePath(40, 0, 5)), fillObject("a", squarePath(6, 6, 1))});
  const IthExpansion expansion = expandIthProject(project);
  EXPECT_EQ(issueTexts(expansion), (std::vector<std::string>{"outer ith.error.overlap", "inner ith.error.overlap"}));
  // Both outlines hold a, so it has no single owner.
  EXPECT_TRUE(expansion.owners.empty());
}

TEST(IthExpansion, VisibilityDecidesWhichOutlinesAndMembersCount) {
  // A visible and a hidden outline both hold a: the visible one wins.
  Json hidden = ithObject("hidden", squarePath(0, 0, 20));
  hidden["visible"] = false;
  Json ghost = fillObject("ghost", squarePath(50, 50, 1));
  ghost["visible"] = false;
  Json partly = fillObject("partly", squarePath(8, 1, 4));
  partly["groupId"] = "g";
  ghost["groupId"] = "g";  // hidden members are not tested while a visible one is
  const Json project = projectOf({hidden, ithObject("shown", squarePath(0, 0, 10)), fillObject("a", squarePath(1, 1, 1)),
                                  partly, ghost});
  const IthExpansion expansion = expandIthProject(project);
  // Object 1 is the visible outline and object 0 the hidden one, so these two checks show which of
  // them received each unit.
  EXPECT_EQ(motifIds(expansion, 1), Json({"a"}));
  // ghost lies at 50, outside both outlines, but follows partly because the group moves as one
  // unit.
  EXPECT_EQ(motifIds(expansion, 0), Json({"partly", "ghost"}));
  // partly crosses the shown outline only; the hidden one holds it whole.
  EXPECT_EQ(issueTexts(expansion), std::vector<std::string>{"partly ith.error.motifOutside"});
  EXPECT_EQ(expansion.owners.at("partly"), "hidden");
  EXPECT_EQ(expansion.owners.at("ghost"), "hidden");
}

TEST(IthExpansion, OutlineWithoutMotifStepAsksForTheWorkflow) {
  Json params = turnFlatParams();
  // Takes out the motif step, so the outline holds a but has no step to list it in. The issue
  // names the outline, not the motif.
  params["steps"].erase(3);
  const Json project = projectOf({ithObject("i", squarePath(0, 0, 10), params), fillObject("a", squarePath(1, 1, 1))});
  EXPECT_EQ(issueTexts(expandIthProject(project)), std::vector<std::string>{"i ith.error.workflow"});
}

TEST(IthExpansion, MotifBeyondTheBooleanRangeCannotBeChecked) {
  // The square of a runs from 5 to 20005. The result is an issue of its own kind, not a verdict of
  // inside or outside.
  const Json project = projectOf({ithObject("i", squarePath(0, 0, 10)), fillObject("a", squarePath(5, 5, 20000))});
  EXPECT_EQ(issueTexts(expandIthProject(project)), std::vector<std::string>{"a ith.error.motifGeometry"});
  Result<void> first = throwFirstIthIssue(project);
  ASSERT_TRUE(first.isError());
  // The error message is the bare message key, while the object's id and name travel in the
  // diagnostic. Comparing the dumped text also fixes the order of the diagnostic's members.
  EXPECT_EQ(first.error().message, "ith.error.motifGeometry");
  ASSERT_TRUE(first.error().diagnostic);
  EXPECT_EQ(diagnosticToJson(*first.error().diagnostic).dump(),
            R"({"stage":"ith-validation","objectId":"a","objectName":"Object a","messageKey":"ith.error.motifGeometry"})");
}

TEST(IthFootprint, SatinAlongALineIsJudgedByItsWidth) {
  // The line runs 1.5 mm inside the edge; its 4 mm column reaches past it.
  Json satin = objectOf("s", pathOf({subpathOf({{1.5, 2}, {1.5, 8}}, false)}), Json{{"mode", "satin"}, {"widthMm", 4}});
  Json project = projectOf({ithObject("i", squarePath(0, 0, 10)), satin});
  // Half of the 4 mm width lies on each side of the line, so the column reaches x = 1.5 - 2 =
  // -0.5, past the edge at 0.
  EXPECT_EQ(issueTexts(expandIthProject(project)), std::vector<std::string>{"s ith.error.motifOutside"});
  // At 2 mm the column reaches only x = 1.5 - 1 = 0.5 and is fully inside.
  project["objects"][1]["params"]["widthMm"] = 2;
  EXPECT_EQ(motifIds(expandIthProject(project), 0), Json({"s"}));
}

TEST(IthFootprint, ImportedStitchesAreJudgedByTheirFrameOutline) {
  // Subpath 0 is the glyph's stitching; the three frame corners follow and
  // lie far outside, as placement anchors do.
  Json glyph = fillObject("g", pathOf({squareSubpath(2, 2, 2), subpathOf({{50, 50}}, false),
                                       subpathOf({{60, 50}}, false), subpathOf({{50, 60}}, false)}));
  // Subpath 1 is the first of the three corner subpaths. Judged by its whole path, the glyph would
  // reach out to 60 and could not lie inside the square of 10.
  glyph["stitchSource"] = Json{{"frameSubpath", 1}};
  const Json project = projectOf({ithObject("i", squarePath(0, 0, 10)), glyph});
  EXPECT_EQ(motifIds(expandIthProject(project), 0), Json({"g"}));
}

// Every object has the same square, so only ids, groups and generators can explain the units.
TEST(IthMotifUnits, WhatJoinsObjects) {
  Json project = projectOf({ithObject("i", squarePath(0, 0, 10)), fillObject("a", squarePath(0, 0, 1)),
                            fillObject("b", squarePath(0, 0, 1)), fillObject("c", squarePath(0, 0, 1)),
                            fillObject("d", squarePath(0, 0, 1)), fillObject("e", squarePath(0, 0, 1)),
                            fillObject("f", squarePath(0, 0, 1)), fillObject("mark", squarePath(0, 0, 1)),
                            objectOf("off", squarePath(0, 0, 1), Json{{"mode", "none"}})});
  Json& objects = project["objects"];
  objects[0]["groupId"] = "withIth";
  objects[1]["groupId"] = objects[3]["groupId"] = "g";           // a, c: a group
  objects[2]["groupId"] = objects[4]["groupId"] = "withIth";     // b, d: the group of an outline
  objects[5]["genId"] = "a";                                      // e: a's gradient partner
  objects[5]["params"]["gradient"] = Json{{"part", 2}};
  objects[6]["genId"] = "missing";                                // f: no such generator
  objects[7]["registration"] = true;
  // The outline (0), the registration mark (7) and the object with mode none (8) appear in no
  // unit. b and d stay apart because their group contains an outline.
  EXPECT_EQ(ithMotifUnits(project), (std::vector<std::vector<std::size_t>>{{1, 3, 5}, {2}, {4}, {6}}));
}

TEST(IthProjectFile, AMotifIsAssignedWhenWrittenAndRead) {
  // The stored in-the-hoop fixture, with a complete record and the fill
  // moved inside the outline.
  std::ifstream fixture(std::string(TSR_CORE_TEST_DATA) + "/projects/v07-ith.tsr");
  Json file = Json::parse(fixture);
  Json& objects = file["project"]["objects"];
  // The edits below address objects by position, so the test stops here if the fixture's order
  // changes.
  ASSERT_EQ(objects[0]["id"], "i");
  objects[0]["params"] = turnFlatParams();
  objects[1]["path"] = squarePath(1, 1, 2);
  Result<Json> normal = parseProject(toJsonText(file));
  ASSERT_FALSE(normal.isError()) << normal.error().message;
  EXPECT_EQ(normal.value()["objects"][0]["params"]["steps"][3]["objectIds"], Json({"a"}));
  Json unassigned = normal.value();
  // Emptied by hand so that the next check can only pass if writing assigns the motif itself.
  unassigned["objects"][0]["params"]["steps"][3]["objectIds"] = Json::array();
  Result<std::string> text = serializeProject(unassigned);
  ASSERT_FALSE(text.isError()) << text.error().message;
  // Read with the plain JSON parser on purpose: parseProject assigns motifs too and would hide a
  // missing assignment in the written text.
  EXPECT_EQ(Json::parse(text.value())["project"]["objects"][0]["params"]["steps"][3]["objectIds"], Json({"a"}));
  Result<Json> back = parseProject(text.value());
  ASSERT_FALSE(back.isError());
  EXPECT_EQ(back.value(), normal.value());
}

TEST(IthMessages, EveryKeyIsACalculationKeyWithItsText) {
  for (const IthMessage& message : kIthMessages) {
    // Ties the table to the list of calculation keys: a key added to one and not known to the
    // other fails here.
    EXPECT_TRUE(isCalculationMessageKey(message.key)) << message.key;
    EXPECT_EQ(ithMessageText(message.key), message.english);
  }
  EXPECT_EQ(ithMessageText("ith.error.nothing"), std::nullopt);
}

TEST(IthOperations, FacadeAnswers) {
  SequenceUuidSource uuids;
  wasm::OperationContext context{uuids};
  const Json project = projectOf({ithObject("i", squarePath(0, 0, 10)), fillObject("a", squarePath(1, 1, 2)),
                                  fillObject("b", squarePath(9, 1, 2))});
  // An operation takes its arguments as one JSON array, even when there is only a single argument.
  Result<Json> expanded = wasm::findOperation("expandIthProject")->run(Json::array({project}), context);
  ASSERT_FALSE(expanded.isError());
  // b spans x from 9 to 11 across the edge at 10, so it has no owner and appears under the issues
  // instead.
  EXPECT_EQ(expanded.value()["owners"].dump(), R"({"a":"i"})");
  EXPECT_EQ(expanded.value()["issues"].dump(),
            R"([{"objectId":"b","objectName":"Object b","stage":"ith-validation","messageKey":"ith.error.motifOutside"}])");
  EXPECT_EQ(expanded.value()["project"]["objects"][0]["params"]["steps"][3]["objectIds"], Json({"a"}));
  const wasm::Operation* containment = wasm::findOperation("ithContainment");
  Result<Json> where = containment->run(Json::array({squarePath(9, 1, 2), squarePath(0, 0, 10)}), context);
  ASSERT_FALSE(where.isError());
  EXPECT_EQ(where.value(), "partial");
  // A number in place of a path has to give an error, not a containment answer.
  EXPECT_TRUE(containment->run(Json::array({Json(3), squarePath(0, 0, 10)}), context).isError());
}

}  // namespace
}  // namespace tsr::model
