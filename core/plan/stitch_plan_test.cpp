/*
 * Pins down the plan helpers: which plan value an owner table belongs to, where runs are cut, what
 * an unknown colour yields and how a plan reads as JSON. The JSON checks compare whole texts, so
 * field order and left-out fields count too.
 */
#include "plan/stitch_plan.h"

#include <gtest/gtest.h>

namespace tsr::plan {
namespace {

TEST(OwnerRanges, BoundToThePlanValueNotItsCopies) {
  auto plan = std::make_shared<const StitchPlan>(StitchPlan{
      .stitches = {{0, 0, StitchCmd::kStitch}, {1, 0, StitchCmd::kStitch}, {1, 0, StitchCmd::kTrim},
                   {5, 0, StitchCmd::kStitch}, {5, 0, StitchCmd::kEnd}}});
  EXPECT_TRUE(ownerRanges(plan).empty());
  // The ends are exclusive: {0, 2} covers stitches 0 and 1, {3, 4} only stitch 3. The trim and the
  // end command have no owner.
  attachOwnerRanges(plan, {{0, 2, "a"}, {3, 4, "a"}});
  EXPECT_EQ(ownerRanges(plan), (std::vector<OwnerRange>{{0, 2, "a"}, {3, 4, "a"}}));
  // Equal content at a new address, which must not find the table of the original.
  auto copy = std::make_shared<const StitchPlan>(*plan);
  EXPECT_TRUE(ownerRanges(copy).empty());
}

TEST(StitchRunsOf, CutAtEveryOtherCommand) {
  const std::vector<StitchCommand> commands = {
      {0, 0, StitchCmd::kStitch}, {1, 0, StitchCmd::kStitch}, {1, 0, StitchCmd::kTrim},
      {3, 0, StitchCmd::kJump},   {3, 0, StitchCmd::kStitch}, {4, 0, StitchCmd::kStitch}};
  const auto runs = stitchRunsOf(commands);
  // Trim and jump are neighbours, so an empty run between them would make this three.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].size(), 2u);
  EXPECT_EQ(runs[1][0].x, 3);
}

TEST(ThreadEntryFor, MissingColourIsBlackUnderItsId) {
  const Json palette = Json::parse(R"([{"id":"c1","name":"Rot","hex":"#ff0000"}])");
  EXPECT_EQ(threadEntryFor("c1", palette)["hex"], "#ff0000");
  EXPECT_EQ(toJsonText(threadEntryFor("zz", palette)), R"({"id":"zz","name":"zz","hex":"#000000"})");
}

TEST(StitchPlanJson, EmptyPlanHasZeroStatsAndNoNotices) {
  EXPECT_EQ(toJsonText(stitchPlanToJson(StitchPlan{})),
            R"({"stitches":[],"threadOrder":[],"stopHints":[],"stats":{"stitchCount":0,)"
            R"("jumpCount":0,"trimCount":0,"colorChanges":0,"stops":0,"minX":0,"minY":0,"maxX":0,)"
            R"("maxY":0,"threadMm":0,"estMinutes":0}})");
  EXPECT_EQ(stitchCmdFromName("colorChange"), StitchCmd::kColorChange);
  EXPECT_FALSE(stitchCmdFromName("cut").has_value());
}

}  // namespace
}  // namespace tsr::plan
