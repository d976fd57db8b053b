/*
 * Tests the workflow rules by taking valid parameters, breaking one thing and comparing the error
 * that comes back. The first tests need only the records: the refusal of zip pouches, a table of
 * broken rules, and references between outlines. The last one uses projects whose records are
 * valid but whose geometry cannot be built, and runs each with the geometry skipped and then
 * checked.
 */
#include "plan/ith_workflow.h"

#include <functional>

#include <gtest/gtest.h>

#include "common/calculation_error.h"
#include "model/internal/ith_test_projects.h"
#include "model/ith_expansion.h"
#include "plan/compile.h"

namespace tsr::plan {
namespace {

using namespace model::testing;

// The same refusal is expected from the availability check, from the workflow check and from a
// compile.
TEST(IthAvailability, ZipPouchIsRefusedWhileVisible) {
  Json params = turnFlatParams();
  params["kind"] = "zip-pouch";
  Json project = projectOf({ithObject("z", squarePath(0, 0, 10), params)});
  Result<void> refused = model::ithProjectAvailability(project);
  ASSERT_TRUE(refused.isError());
  EXPECT_EQ(refused.error().message, "ith.error.unavailable");
  EXPECT_EQ(refused.error().stage, "ith-validation");
  EXPECT_EQ(refused.error().diagnostic->objectId, "z");
  EXPECT_EQ(model::ithErrorCode(refused.error()), "unavailable");
  EXPECT_TRUE(ithMotifObjectIds(project).isError());
  // The compile stops at it before any stitch, keeping the rule's stage.
  const auto compiled = compileProjectPlan(project, {}, {});
  ASSERT_TRUE(compiled.isError());
  EXPECT_EQ(compiled.error().message, "ith.error.unavailable");
  EXPECT_EQ(compiled.error().stage, "ith-validation");
  // Hiding the pouch lets the project pass, while asking about the object alone still gives the
  // refusal.
  project["objects"][0]["visible"] = false;
  EXPECT_FALSE(model::ithProjectAvailability(project).isError());
  EXPECT_TRUE(model::ithAvailability(project["objects"][0]).isError());
  EXPECT_FALSE(ithMotifObjectIds(project).isError());
}

// Joins message, stage and message key with spaces, so that one string comparison covers all
// three. A missing stage or key leaves its place empty.
std::string workflowFailure(const Json& project) {
  Result<std::set<std::string>> ids = ithMotifObjectIds(project);
  if (!ids.isError()) return "(passes)";
  const Diagnostic* d = ids.error().diagnostic.get();
  return ids.error().message + " " + (d && d->stage ? *d->stage : "") + " " +
         (d && d->messageKey ? *d->messageKey : "");
}

TEST(IthWorkflow, RuleBreaks) {
  // "a" lies inside the outline, from 1 to 2, and "b" outside it at 20, so only "a" is expected as
  // a motif.
  const Json base = projectOf({ithObject("i", squarePath(0, 0, 10)), fillObject("a", squarePath(1, 1, 1)),
                               fillObject("b", squarePath(20, 20, 1))});
  ASSERT_EQ(ithMotifObjectIds(base).value(), std::set<std::string>{"a"});
  // The edits rely on the order of the fixture's steps: index 1 lays the front, 2 is the fixing, 4
  // lays the back and 5 is the seam. A change to that order would make the cases test other rules.
  const struct {
    const char* name;
    std::function<void(Json& params)> edit;
    const char* expected;
  } cases[] = {
      {"placement after the front is laid",
       [](Json& p) { p["steps"].insert(p["steps"].begin() + 2, Json{{"id", "p2"}, {"kind", "placement"}}); },
       "ith.error.workflow ith-validation ith.error.workflow"},
      {"fixing after the back is laid",
       [](Json& p) { p["steps"].insert(p["steps"].begin() + 5, Json{{"id", "f2"}, {"kind", "fix"}}); },
       "ith.error.workflow ith-validation ith.error.workflow"},
      {"a step after the finish", [](Json& p) { p["steps"].push_back(Json{{"id", "s2"}, {"kind", "seam"}}); },
       "ith.error.workflow ith-validation ith.error.workflow"},
      {"custom action without a note",
       [](Json& p) { p["steps"][1]["messageKey"] = "ith.action.custom"; },
       "ith.error.workflow ith-validation ith.error.workflow"},
      {"seam without openings on a turned item", [](Json& p) { p["steps"][5]["useOpenings"] = false; },
       "ith.error.workflow ith-validation ith.error.workflow"},
      {"no openings", [](Json& p) { p["openings"] = Json::array(); },
       "ith.error.opening ith-validation ith.error.opening"},
      {"front offset beyond the allowance",
       [](Json& p) {
         // 5 is more than 4, so the check fails before a line is built, though its stage is
         // already the front line's.
         p["frontSeamOffsetMm"] = 5;
         p["allowanceMm"] = 4;
       },
       "ith.error.frontOffset ith-front ith.error.frontOffset"},
      {"objects named by a fixing step", [](Json& p) { p["steps"][2]["objectIds"] = {"b"}; },
       "ith.error.references ith-validation ith.error.references"},
      {"prepared parts never attached", [](Json& p) { p["preparedPartIds"] = {"b"}; },
       "ith.error.workflow ith-validation ith.error.workflow"},
      {"a prepared part that is no outline",
       [](Json& p) {
         // "b" exists but is a plain fill. The attach step is added so that the seam rule passes
         // and the failure comes from the check of prepared parts; without it the result would be
         // "workflow", as in the case before.
         p["preparedPartIds"] = {"b"};
         p["steps"].insert(p["steps"].begin() + 4, Json::parse(R"({"id":"att","kind":"action",
             "action":"attach-parts","messageKey":"ith.action.attachParts"})"));
       },
       "ith.error.references ith-validation ith.error.references"},
      {"parameters out of range", [](Json& p) { p["openings"][0]["position"] = 1; },
       "invalid ITH parameters ith-validation compute.invalidParameters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits a fresh copy, so no edit reaches the next case.
    Json project = base;
    c.edit(project["objects"][0]["params"]);
    EXPECT_EQ(workflowFailure(project), c.expected);
  }
}

TEST(IthWorkflow, MotifReferencesAcrossOutlines) {
  // Two outlines apart. Only motif steps name objects, and never an outline;
  // the expansion rewrites motif steps, so the fault shows on another step.
  Json project = projectOf({ithObject("i", squarePath(0, 0, 10)), ithObject("j", squarePath(20, 0, 10)),
                            fillObject("a", squarePath(1, 1, 1))});
  EXPECT_EQ(workflowFailure(project), "(passes)");
  // A finish in the middle also breaks the step order, but references are checked first, so that
  // is the error expected.
  stepOf(project, 1, 3)["kind"] = "finish";
  stepOf(project, 1, 3)["objectIds"] = {"i"};
  EXPECT_EQ(workflowFailure(project), "ith.error.references ith-validation ith.error.references");
  // A hidden outline is checked for its references only.
  project["objects"][1]["visible"] = false;
  EXPECT_EQ(workflowFailure(project), "ith.error.references ith-validation ith.error.references");
  stepOf(project, 1, 3).erase("objectIds");
  // A visible outline of this kind would fail with "opening" here. The hidden one passes, because
  // its check ends after the references.
  project["objects"][1]["params"]["openings"] = Json::array();
  EXPECT_EQ(workflowFailure(project), "(passes)");
}

}  // namespace
}  // namespace tsr::plan

namespace tsr::plan {
namespace {

using namespace model::testing;

// What only the geometry can tell: each project passes the record rules and
// fails once its lines, seam, envelope or attachment are built.
TEST(IthMotifObjectIds, TheGeometryFailsWithTheStageOfItsStep) {
  // The square's outline is 4 x 20 = 80 mm round, far too short for an opening of 200 mm.
  Json longOpening = turnFlatParams();
  longOpening["openings"][0]["lengthMm"] = 200;

  // The edits meet the record rules for an envelope: no openings, a "back-overlap" layer and a
  // seam that ignores openings. That leaves the overlap as the only fault.
  Json envelope = turnFlatParams();
  envelope["kind"] = "envelope";
  envelope["openings"] = Json::array();
  envelope["layers"].push_back(Json{{"id", "back-overlap"}, {"name", "n"}, {"location", "top"}, {"face", "wrong"}});
  // Both back layers must be laid by this step, since the seam that follows needs each declared
  // layer down.
  envelope["steps"][4]["layerIds"] = Json::array({"back", "back-overlap"});
  envelope["steps"][5]["useOpenings"] = false;
  // The square reaches 10 mm either side of the split; 30 mm of overlap need 17.
  envelope["envelope"] = Json{{"start", {{"x", 0}, {"y", 10}}}, {"end", {{"x", 20}, {"y", 10}}}, {"overlapMm", 30},
                              {"hemMm", 5}};

  // A raw-edge tab may go without openings, so the tab itself passes and the host is the one at
  // fault.
  Json tabParams = turnFlatParams();
  tabParams["kind"] = "raw-edge";
  tabParams["openings"] = Json::array();
  Json host = turnFlatParams();
  host["preparedPartIds"] = Json::array({"tab"});
  // The host's square runs from 40 to 80 across and 0 to 40 down. The point (60, 10) lies 10 mm
  // from the nearest edge, so the tab is not caught in the seam.
  host["attachments"] = Json::array({Json{{"partId", "tab"}, {"position", {{"x", 60}, {"y", 10}}}, {"angleDeg", 0}}});
  // Inserted at index 4, ahead of the step that lays the back, because parts may not be attached
  // after it.
  host["steps"].insert(host["steps"].begin() + 4,
                       Json{{"id", "attach"}, {"kind", "action"}, {"action", "attach-parts"}, {"note", "Tab"}});

  struct Case {
    const char* name;
    Json project;
    const char* error;
    const char* stage;
  };
  // In the last case the tab is listed before its host, as a prepared part must be.
  const Case cases[] = {
      {"an opening longer than its ring", projectOf({ithObject("i", squarePath(0, 0, 20), longOpening)}),
       "ith.error.opening", "ith-seam"},
      {"back panels that cannot overlap", projectOf({ithObject("i", squarePath(0, 0, 20), envelope)}),
       "ith.error.envelope", "ith-validation"},
      {"a part attached beside the seam",
       projectOf({ithObject("tab", squarePath(0, 0, 10), tabParams), ithObject("i", squarePath(40, 0, 40), host)}),
       "ith.error.parts", "ith-validation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Passing with the geometry skipped shows that the failure below comes from the geometry and
    // not from a record rule.
    EXPECT_FALSE(ithMotifObjectIds(c.project, IthGeometry::kSkipped).isError());
    Result<std::set<std::string>> checked = ithMotifObjectIds(c.project);
    ASSERT_TRUE(checked.isError());
    EXPECT_EQ(checked.error().message, c.error);
    EXPECT_EQ(checked.error().diagnostic->stage, c.stage);
    // In the attachment case this is the host, not the tab it holds.
    EXPECT_EQ(checked.error().diagnostic->objectId, "i");
  }
}

}  // namespace
}  // namespace tsr::plan
