// The block edits against the cases the WebAssembly parity test also runs
// (ui/engine/block-edit-parity.test.ts).
#include "machine/block_edits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tsr::machine {
namespace {

using plan::StitchCommand;

// Reads and parses the case file afresh on each call, so no test can alter the data of another. A
// file that cannot be opened gives an empty text, which the parser rejects, rather than a test
// that passes with no cases.
Json cases() {
  std::ifstream in(std::filesystem::path(TSR_CORE_TEST_DATA) / "machine" / "block_edit_cases.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

// Each command is written as a triple of x, y and command name. Input and expected output both go
// through here, so they are compared as the same type.
std::vector<StitchCommand> commandsOf(const Json& list) {
  std::vector<StitchCommand> out;
  for (const Json& c : list) out.push_back({c[0].get<double>(), c[1].get<double>(), *plan::stitchCmdFromName(c[2].get<std::string>())});
  return out;
}

TEST(BlockEdits, JoinsBlocksWithATrimAtEveryJoin) {
  for (const Json& c : cases()["join"]) {
    std::vector<std::vector<StitchCommand>> blocks;
    for (const Json& b : c["blocks"]) blocks.push_back(commandsOf(b));
    // The spans look into the vectors held by blocks, so those are filled completely first and
    // must outlive the call to joinBlocks.
    std::vector<std::span<const StitchCommand>> spans(blocks.begin(), blocks.end());
    EXPECT_EQ(joinBlocks(spans), commandsOf(c["joined"])) << c["name"];
  }
}

TEST(BlockEdits, CutsABlockBeforeEachFirstJump) {
  for (const Json& c : cases()["pieces"]) {
    std::vector<BlockPiece> expected;
    // A pair holds begin and end, with end one past the last command of the piece.
    for (const Json& p : c["pieces"]) expected.push_back({p[0].get<std::size_t>(), p[1].get<std::size_t>()});
    EXPECT_EQ(jumpPieces(commandsOf(c["stitches"])), expected) << c["name"];
  }
}

TEST(BlockEdits, TogglesTheTrimBeforeAJump) {
  for (const Json& c : cases()["trim"]) {
    const std::optional<TrimToggle> toggled = toggleTrimBefore(commandsOf(c["stitches"]), c["at"].get<std::size_t>());
    // A null result in the data means the command at that place cannot be toggled. The case is
    // finished here, since there are no stitches or shift to read.
    if (c["toggled"].is_null()) {
      EXPECT_FALSE(toggled) << c["name"];
      continue;
    }
    ASSERT_TRUE(toggled) << c["name"];
    EXPECT_EQ(toggled->stitches, commandsOf(c["toggled"]["stitches"])) << c["name"];
    EXPECT_EQ(toggled->shift, c["toggled"]["shift"].get<int>()) << c["name"];
  }
}

TEST(BlockEdits, TogglingTwiceGivesBackTheCommands) {
  // The first trim case must have a jump at index 2 and at most one trim before it. Toggling away
  // two trims and toggling again puts back only one, and the shifts −2 and 1 would not cancel.
  const std::vector<StitchCommand> start = commandsOf(cases()["trim"][0]["stitches"]);
  const TrimToggle once = *toggleTrimBefore(start, 2);
  // The first toggle moves the jump, so the second has to look for it at the shifted index.
  const TrimToggle twice = *toggleTrimBefore(once.stitches, 2 + once.shift);
  EXPECT_EQ(twice.stitches, start);
  EXPECT_EQ(once.shift + twice.shift, 0);
}

TEST(BlockEdits, FindsRunsOfVisibleNeighboursOfOneColour) {
  for (const Json& c : cases()["runs"]) {
    // Copied out of the JSON array because sameColorRuns takes a span over contiguous entries.
    const std::vector<Json> colors(c["colors"].begin(), c["colors"].end());
    std::vector<bool> hidden;
    for (const Json& h : c["hidden"]) hidden.push_back(h.get<bool>());
    std::vector<ColorRun> expected;
    for (const Json& r : c["runs"]) expected.push_back({r["first"].get<std::size_t>(), r["count"].get<std::size_t>()});
    EXPECT_EQ(sameColorRuns(colors, hidden), expected) << c["name"];
  }
}

TEST(BlockEdits, SortsByHexTextKeepingTies) {
  for (const Json& c : cases()["sort"]) {
    const std::vector<std::string> hexes = c["hexes"].get<std::vector<std::string>>();
    // The expected order lists original block positions, so equal texts must show up with their
    // positions rising.
    EXPECT_EQ(colorSortOrder(hexes), c["order"].get<std::vector<std::size_t>>()) << c["name"];
  }
}

TEST(BlockEdits, AppliesANewPaletteToTheBlocks) {
  for (const Json& c : cases()["palette"]) {
    const std::vector<Json> colors(c["colors"].begin(), c["colors"].end());
    const Result<BlockPalette> applied = applyBlockPalette(colors, c["oldPalette"], c["newPalette"], c["replacements"]);
    if (c.contains("error")) {
      // A failing case is judged by its message alone, and its result is not read.
      ASSERT_TRUE(applied.isError()) << c["name"];
      EXPECT_EQ(applied.error().message, c["error"].get<std::string>()) << c["name"];
      continue;
    }
    // An assertion, not an expectation: it leaves the test before value() is called on a failure.
    ASSERT_FALSE(applied.isError()) << c["name"] << ": " << applied.error().message;
    EXPECT_EQ(toJsonText(applied.value().palette), toJsonText(c["result"]["palette"])) << c["name"];
    Json got = Json::array();
    // A block that keeps its own colour appears as null in the data, so the list stays as long as
    // the list of blocks.
    for (const std::optional<Json>& color : applied.value().colors) got.push_back(color ? *color : Json(nullptr));
    EXPECT_EQ(toJsonText(got), toJsonText(c["result"]["colors"])) << c["name"];
  }
}

}  // namespace
}  // namespace tsr::machine
