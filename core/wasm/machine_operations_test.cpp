// The stitch document's colour blocks as the facade cuts them from a plan
// read from a machine file, and the plan it joins them back into for export.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/js_json.h"
#include "common/uuid.h"
#include "wasm/buffers.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

// One call's outcome. The JSON in value refers to arrays by marker, and buffers holds the arrays
// in the order the operation attached them, so for a plan buffers[0] is coords and buffers[1] is
// cmds.
struct Answer {
  Result<Json> value;
  std::vector<Buffer> buffers;
};

// Runs one named operation with a fresh SequenceUuidSource, so ids are predictable, and the
// counting starts again with the next call.
Answer run(const std::string& name, const Json& args, std::vector<Buffer> attachments = {}) {
  SequenceUuidSource uuids;
  // Must outlive context, which keeps a pointer to it.
  HeldBuffers held(std::move(attachments));
  OperationContext context{uuids, CallBuffers(&held)};
  Result<Json> value = findOperation(name)->run(args, context);
  // The arrays are taken only after the operation has run, since it attaches them while it builds
  // its answer.
  return {std::move(value), context.buffers.takeAnswer()};
}

Json thread(const std::string& id) { return Json{{"id", id}, {"hex", "#112233"}, {"name", id}}; }

// Two threads and a colour change between them; the plan's own "end" last.
Answer blocksOfTwoColours() {
  // Six commands at two numbers each: the colour change repeats (1, 0) and the end repeats (6, 5),
  // the positions of the stitches before them.
  std::vector<double> coords = {0, 0, 1, 0, 1, 0, 5, 5, 6, 5, 6, 5};
  // Stitch, stitch, colorChange, jump, stitch, end.
  std::vector<std::uint8_t> cmds = {0, 0, 3, 1, 0, 5};
  // Marker 0 means the first attachment and marker 1 the second, so the two buffers must stay in
  // this order.
  return run("planToBlocks", Json::array({bufferMarker(0), bufferMarker(1), Json::array({thread("a"), thread("b")})}),
             {Buffer(std::move(coords)), Buffer(std::move(cmds))});
}

TEST(MachineOperations, APlanIsCutIntoOneBlockPerColour) {
  const Answer cut = blocksOfTwoColours();
  ASSERT_FALSE(cut.value.isError()) << cut.value.error().message;
  const Json& blocks = cut.value.value();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]["color"]["id"], "a");
  // The colour change at index 2 ends up in neither block.
  EXPECT_EQ(toJsonText(blocks[0]["stitches"]), R"([{"x":0,"y":0,"cmd":"stitch"},{"x":1,"y":0,"cmd":"stitch"}])");
  EXPECT_EQ(toJsonText(blocks[1]["stitches"]), R"([{"x":5,"y":5,"cmd":"jump"},{"x":6,"y":5,"cmd":"stitch"}])");
  EXPECT_NE(blocks[0]["id"], blocks[1]["id"]);
}

TEST(MachineOperations, VisibleBlocksJoinIntoOnePlanWithOneEnd) {
  Json blocks = blocksOfTwoColours().value.value();
  const Answer joined = run("blocksToPlan", Json::array({blocks, 600}));
  ASSERT_FALSE(joined.value.isError()) << joined.value.error().message;
  // Blocks hold no colour change and no end, so the join has to put both back to match the plan
  // that was cut.
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(joined.buffers[1]), (std::vector<std::uint8_t>{0, 0, 3, 1, 0, 5}));
  EXPECT_EQ(std::get<std::vector<double>>(joined.buffers[0]), (std::vector<double>{0, 0, 1, 0, 1, 0, 5, 5, 6, 5, 6, 5}));
  EXPECT_EQ(joined.value.value()["threadOrder"].size(), 2u);
  // Codes of 0 stand at indexes 0, 1 and 4; the jump, the colour change and the end do not count.
  EXPECT_EQ(joined.value.value()["stats"]["stitchCount"], 3);

  blocks[0]["hidden"] = true;
  const Answer second = run("blocksToPlan", Json::array({blocks, 600}));
  // With one visible block left there is no colour change, only its jump and stitch and the end.
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(second.buffers[1]), (std::vector<std::uint8_t>{1, 0, 5}));
  EXPECT_EQ(second.value.value()["threadOrder"][0]["id"], "b");
}

TEST(MachineOperations, BlockStartsFollowTheJoinedPlan) {
  Json blocks = blocksOfTwoColours().value.value();
  blocks[0]["hidden"] = true;
  const Answer starts = run("blockPlanStarts", Json::array({blocks}));
  ASSERT_FALSE(starts.value.isError()) << starts.value.error().message;
  // A hidden block answers -1 and takes no room, so the second block starts at 0.
  EXPECT_EQ(starts.value.value(), Json::array({-1, 0}));
  // A missing "hidden" reads as false. The second block then starts at 3, after two stitches and
  // the colour change.
  blocks[0].erase("hidden");
  EXPECT_EQ(run("blockPlanStarts", Json::array({blocks})).value.value(), Json::array({0, 3}));
  EXPECT_EQ(run("blockPlanStarts", Json::array({Json("blocks")})).value.error().message, "invalid stitch blocks: not a list");
}

TEST(MachineOperations, MalformedBlocksAreRefusedByName) {
  // In the last case x and y are sound, so the unknown command name alone causes the refusal.
  struct Case {
    Json blocks;
    const char* message;
  } cases[] = {
      {Json("blocks"), "invalid stitch blocks: not a list"},
      {Json::array({1}), "invalid stitch blocks: block 0 is not a record"},
      {Json::array({Json::object()}), "invalid stitch blocks: block 0 has no stitch list"},
      {Json::array({Json{{"stitches", Json::array({Json{{"x", 1}, {"y", 2}, {"cmd", "hop"}}})}}}),
       "invalid stitch blocks: block 0 has a stitch that is not {x, y, cmd}"},
  };
  for (const Case& c : cases) {
    const Answer answer = run("blocksToPlan", Json::array({c.blocks, 600}));
    ASSERT_TRUE(answer.value.isError()) << c.message;
    EXPECT_EQ(answer.value.error().message, c.message);
  }
}

}  // namespace
}  // namespace tsr::wasm
