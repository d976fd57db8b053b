// In-the-hoop objects in a whole design: their steps in order, their motifs
// where the motif step stands, and the stops between.
#include <gtest/gtest.h>

#include "common/calculation_error.h"
#include "model/internal/ith_test_projects.h"
#include "plan/compile.h"

namespace tsr::plan {
namespace {

using namespace model::testing;

std::vector<std::string> stopKeys(const StitchPlan& plan) {
  std::vector<std::string> out;
  for (const StopHint& hint : plan.stopHints) out.push_back(hint.messageKey);
  return out;
}

// The owner of every stitch, with repeats of one owner collapsed.
std::vector<std::string> ownerOrder(const std::shared_ptr<const StitchPlan>& plan) {
  std::vector<std::string> out;
  for (const OwnerRange& range : ownerRanges(plan)) {
    if (out.empty() || out.back() != range.objectId) out.push_back(range.objectId);
  }
  return out;
}

Json design(Json ith, Json motif) {
  Json project = projectOf({std::move(ith), std::move(motif)});
  project["palette"] = Json::array({Json{{"id", "c1"}, {"hex", "#112233"}, {"name", "one"}},
                                    Json{{"id", "c2"}, {"hex", "#445566"}, {"name", "two"}}});
  return project;
}

Json runningMotif() {
  Json motif = objectOf("m", pathOf({subpathOf({{10, 10}, {20, 10}}, false)}), Json{{"mode", "running"}});
  motif["colorId"] = "c2";
  return motif;
}

TEST(IthCompile, StepsStitchInOrderWithTheFrontTrimmedBeforeTheMotif) {
  const auto plan = compileProjectPlan(design(ithObject("i", squarePath(0, 0, 40)), runningMotif()), {}, {});
  ASSERT_FALSE(plan.isError()) << plan.error().message;
  EXPECT_EQ(stopKeys(*plan.value()),
            (std::vector<std::string>{"ith.action.front", "ith.action.trimFront", "ith.action.back"}));
  EXPECT_EQ(ownerOrder(plan.value()), (std::vector<std::string>{"i", "m", "i"}));
  // The motif is sewn in its own thread, between fixing and the seam.
  EXPECT_EQ(plan.value()->stats.colorChanges, 2);
  const StopHint& trim = plan.value()->stopHints[1];
  EXPECT_EQ(trim.params->at("ithStepId"), "motif");
  EXPECT_EQ(trim.params->at("overlap"), 20);
  EXPECT_EQ(plan.value()->stopHints[0].params->at("hemFold"), 5);
}

TEST(IthCompile, AnExplicitTrimFrontActionTakesThePlaceOfTheAutomaticOne) {
  Json params = turnFlatParams();
  params["steps"].insert(params["steps"].begin() + 3,
                         Json{{"id", "trim"}, {"kind", "action"}, {"messageKey", "ith.action.trimFront"}});
  const auto plan = compileProjectPlan(design(ithObject("i", squarePath(0, 0, 40), params), runningMotif()), {}, {});
  ASSERT_FALSE(plan.isError()) << plan.error().message;
  EXPECT_EQ(stopKeys(*plan.value()),
            (std::vector<std::string>{"ith.action.front", "ith.action.trimFront", "ith.action.back"}));
  EXPECT_FALSE(plan.value()->stopHints[1].params->contains("ithStepId"));
}

TEST(IthCompile, EveryStepRunIsTrimmedAndTheSeamTiedWithoutTheTieSetting) {
  Json params = turnFlatParams();
  params["passes"] = 1;
  const auto plan = compileProjectPlan(design(ithObject("i", squarePath(0, 0, 40), params), runningMotif()), {}, {});
  ASSERT_FALSE(plan.isError()) << plan.error().message;
  const std::vector<StitchCommand>& commands = plan.value()->stitches;
  // A trim between placement and fixing (the operator lays the front
  // fabric there), and one at each change to and from the motif's thread.
  EXPECT_EQ(plan.value()->stats.trimCount, 3);
  // The seam begins with a tie-in: start, a stitch along, start again.
  const auto seamJump = std::find_if(commands.rbegin(), commands.rend(),
                                     [](const StitchCommand& c) { return c.cmd == StitchCmd::kJump; });
  const auto first = seamJump.base();
  ASSERT_GE(commands.end() - first, 3);
  EXPECT_EQ(first[0].x, first[2].x);
  EXPECT_EQ(first[0].y, first[2].y);
  EXPECT_NE(first[0].x, first[1].x);
}

TEST(IthCompile, AStepThatCannotBeSewnNamesTheObjectAndItsStage) {
  Json params = turnFlatParams();
  params["allowanceMm"] = 0;
  params["frontSeamOffsetMm"] = 0;
  params["openings"][0]["ring"] = 3;
  const auto plan = compileProjectPlan(design(ithObject("i", squarePath(0, 0, 40), params), runningMotif()), {}, {});
  ASSERT_TRUE(plan.isError());
  EXPECT_EQ(plan.error().message, "ith.error.opening");
  ASSERT_TRUE(plan.error().diagnostic);
  EXPECT_EQ(plan.error().diagnostic->stage, "ith-seam");
  EXPECT_EQ(plan.error().diagnostic->objectId, "i");
}

}  // namespace
}  // namespace tsr::plan
