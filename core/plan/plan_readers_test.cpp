/*
 * Tests the round trip between a stitch plan and its colour blocks, the block offsets in a joined
 * plan, and the stitches and box of one object. threeBlocks feeds both directions: its plan is cut
 * into blocks, and those are joined again and compared with the same command list. The offsets are
 * checked against the plan that blocksToPlan really builds, so the two functions have to agree.
 */
#include "plan/plan_readers.h"

#include <gtest/gtest.h>

#include "plan/compile.h"
#include "plan/emission.h"
#include "plan/internal/test_designs.h"

namespace tsr::plan {
namespace {

// The commands cut into blocks of 3, 2 and 1. The last block has no jump before its stitch, which
// the joining test relies on, and `threads` below 3 leaves the later blocks without a thread.
StitchPlan threeBlocks(std::size_t threads) {
  StitchPlan plan;
  plan.stitches = {{0, 0, StitchCmd::kJump},        {0, 0, StitchCmd::kStitch}, {1, 0, StitchCmd::kStitch},
                   {1, 0, StitchCmd::kColorChange}, {5, 0, StitchCmd::kJump},   {5, 0, StitchCmd::kStitch},
                   {5, 0, StitchCmd::kColorChange}, {9, 0, StitchCmd::kStitch}, {9, 0, StitchCmd::kEnd}};
  const Json palette = testing::palette();
  for (std::size_t i = 0; i < threads; ++i) plan.threadOrder.push_back(palette[i % 2]);
  return plan;
}

TEST(PlanToBlocks, CutsAtColourChangesWithFallbackThreads) {
  SequenceUuidSource uuids;
  std::vector<PlanBlock> blocks = planToBlocks(threeBlocks(3), uuids);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[1].stitches.size(), 2u);
  EXPECT_NE(blocks[0].id, blocks[1].id);
  // Two threads for three blocks: block 2 finds none and takes the fallback, whose id counts from
  // 0 and whose name counts from 1.
  blocks = planToBlocks(threeBlocks(2), uuids);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[2].color, (Json{{"id", "blk-2"}, {"hex", "#1f9d55"}, {"name", "Faden 3"}}));
}

TEST(BlocksToPlan, JoinsVisibleBlocksWithOneEnd) {
  SequenceUuidSource uuids;
  std::vector<PlanBlock> blocks = planToBlocks(threeBlocks(3), uuids);
  // An "end" held by a block must not be copied as well, since the joined plan closes with a
  // single one.
  blocks[2].stitches.push_back({9, 0, StitchCmd::kEnd});
  const auto plan = blocksToPlan(blocks, 600);
  // The third block starts with a stitch, so a jump leads to it.
  std::vector<StitchCommand> expected = threeBlocks(3).stitches;
  // Two blocks and two colour changes fill indices 0 to 6, so the jump goes in at 7, before the
  // third block's only stitch.
  expected.insert(expected.begin() + 7, StitchCommand{9, 0, StitchCmd::kJump});
  EXPECT_EQ(plan->stitches, expected);
  EXPECT_EQ(plan->threadOrder.size(), 3u);
  EXPECT_EQ(plan->stats.colorChanges, 2);
  EXPECT_EQ(plan->stats.stitchCount, 4);
  // The jump to x = 5 breaks the thread chain: only the first stitch counts.
  EXPECT_DOUBLE_EQ(plan->stats.threadMm, 1 * kThreadFactor);
  blocks[1].hidden = true;
  const auto withoutSecond = blocksToPlan(blocks, 600);
  EXPECT_EQ(withoutSecond->stats.colorChanges, 1);
  EXPECT_EQ(withoutSecond->stitches[4], (StitchCommand{9, 0, StitchCmd::kJump}));
  EXPECT_EQ(withoutSecond->stitches.back(), (StitchCommand{9, 0, StitchCmd::kEnd}));
  EXPECT_TRUE(blocksToPlan({}, 600)->stitches.empty());
}

TEST(BlockPlanStarts, PointAtEachBlocksOwnCommandsInTheJoinedPlan) {
  // Block 0 plain, block 1 hidden, block 2 only an end, block 3 led in by its own
  // jump, block 4 starting with a stitch (so the plan adds a joining jump).
  const auto run = [](double y, bool jumpIn) {
    std::vector<StitchCommand> s;
    if (jumpIn) s.push_back({0, y, StitchCmd::kJump});
    for (int x = 0; x < 3; ++x) s.push_back({static_cast<double>(x), y, StitchCmd::kStitch});
    return s;
  };
  std::vector<PlanBlock> blocks = {{"a", Json::object(), run(0, false)},
                                   {"b", Json::object(), run(1, false), true},
                                   {"c", Json::object(), {{0, 2, StitchCmd::kEnd}}},
                                   {"d", Json::object(), run(3, true)},
                                   {"e", Json::object(), run(4, false)}};
  const std::vector<std::int64_t> starts = blockPlanStarts(blocks);
  // Block 0 fills 0 to 2 and a colour change sits at 3, so block 3 starts at 4 with its own jump.
  // Its 4 commands end at 7, then come the colour change at 8 and the joining jump at 9, which
  // puts block 4 at 10.
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, -1, -1, 4, 10}));
  const auto plan = blocksToPlan(blocks, 600);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (starts[b] < 0) continue;
    for (std::size_t k = 0; k < blocks[b].stitches.size(); ++k) {
      EXPECT_EQ(plan->stitches[static_cast<std::size_t>(starts[b]) + k], blocks[b].stitches[k]) << "block " << b << " offset " << k;
    }
  }
  EXPECT_TRUE(blockPlanStarts({}).empty());
}

TEST(StitchesByOwner, FollowsTheOwnerRanges) {
  const Json design = testing::project(Json::array({testing::runningLine("a", "red", {{0, 0}, {5, 0}}),
                                                    testing::runningLine("b", "red", {{30, 0}, {30, 5}})}));
  const auto plan = compileProjectPlan(design, {}, {}).value();
  const auto byOwner = stitchesByOwner(plan);
  EXPECT_EQ(byOwner.at("a").size(), 3u);
  EXPECT_EQ(byOwner.at("b").size(), 3u);
  const std::optional<geometry::Box> box = ownerBounds(plan, {"b"});
  ASSERT_TRUE(box);
  // Line b runs straight down, so its box has no width; a's stitches at x = 0 to 5 would widen it.
  EXPECT_EQ(*box, (geometry::Box{30, 0, 30, 5}));
  EXPECT_FALSE(ownerBounds(plan, {"nobody"}));
}

}  // namespace
}  // namespace tsr::plan
