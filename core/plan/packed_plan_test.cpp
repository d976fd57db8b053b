/*
 * Packs a small compiled plan and checks that unpacking restores it, that the command codes keep
 * their numbers, and that damaged copies are refused with an error.
 */
#include "plan/packed_plan.h"

#include <gtest/gtest.h>

#include "plan/compile.h"
#include "plan/internal/test_designs.h"

namespace tsr::plan {
namespace {

std::shared_ptr<const StitchPlan> samplePlan() {
  // A stop, a colour change and a 20 mm gap between the lines give the plan more to carry than
  // plain stitches.
  Json a = testing::runningLine("a", "red", {{0, 0}, {10, 0}});
  a["stopAfter"] = true;
  Json design = testing::project(Json::array({a, testing::runningLine("b", "blue", {{30, 0}, {40, 5}})}));
  return compileProjectPlan(design, CompileOptions{.tieStitches = true}, {}).value();
}

TEST(PackedPlan, UnpackingGivesBackTheSamePlan) {
  const auto plan = samplePlan();
  const PackedPlan packed = packStitchPlan(plan);
  EXPECT_EQ(packed.commands.size(), plan->stitches.size());
  EXPECT_FALSE(packed.meta.contains("stitches"));
  const auto back = unpackStitchPlan(packed).value();
  EXPECT_EQ(back->stitches, plan->stitches);
  EXPECT_EQ(toJsonText(stitchPlanToJson(*back)), toJsonText(stitchPlanToJson(*plan)));
  EXPECT_EQ(ownerRanges(back), ownerRanges(plan));
  // Without this the comparison above would also pass if both owner tables were empty.
  EXPECT_FALSE(ownerRanges(back).empty());
}

TEST(PackedPlan, CommandCodesDifferFromTheStitchDocument) {
  EXPECT_EQ(packedCommandCode(StitchCmd::kColorChange), 3);
  EXPECT_EQ(packedCommandCode(StitchCmd::kStop), 4);
  EXPECT_EQ(packedCommandCode(StitchCmd::kEnd), 5);
  EXPECT_FALSE(commandOfPackedCode(6));
}

TEST(PackedPlan, MalformedInputFailsInsteadOfBuildingAPlan) {
  const PackedPlan good = packStitchPlan(samplePlan());
  PackedPlan shortXy = good;
  // Drops the last y, so the coordinates no longer pair up with the commands.
  shortXy.xy.pop_back();
  PackedPlan badCode = good;
  badCode.commands[0] = 9;
  PackedPlan badOwner = good;
  // The range ends one past the last command, which the end check refuses.
  badOwner.owners.push_back(OwnerRange{0, static_cast<int>(good.commands.size()) + 1, "a"});
  PackedPlan badMeta = good;
  badMeta.meta.erase("stats");
  for (const PackedPlan* packed : {&shortXy, &badCode, &badOwner, &badMeta}) {
    auto plan = unpackStitchPlan(*packed);
    ASSERT_TRUE(plan.isError());
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(plan.error().message.rfind("invalid packed plan", 0), 0u) << plan.error().message;
  }
}

}  // namespace
}  // namespace tsr::plan
