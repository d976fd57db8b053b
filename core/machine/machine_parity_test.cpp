// The cases that ui/engine/machine-parity.test.ts runs through the
// WebAssembly facade: one plan written by every writer, and fixture files
// opened into plans, compared with the golden files in
// core/tests/data/machine/. TSR_UPDATE_GOLDEN=1 writes the golden files anew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "machine/exp.h"
#include "machine/plan_json.h"
#include "machine/stitch_file.h"

namespace tsr::machine {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TSR_CORE_TEST_DATA) / "machine";

// A file that cannot be opened reads as empty bytes, not as an error, so callers that care have to
// check that it exists.
Bytes readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
  // An output stream does not create missing folders, and some golden files lie in a subfolder.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The golden file's bytes, or writes them when asked to.
void expectGolden(const fs::path& golden, const Bytes& actual) {
  // Any value of the variable counts, since only its presence is tested. The comparison below
  // still runs and then reads back what was just written.
  if (std::getenv("TSR_UPDATE_GOLDEN")) writeBytes(golden, actual);
  // A failed assertion leaves only this helper, so the calling test goes on to its next golden
  // file.
  ASSERT_TRUE(fs::exists(golden)) << golden;
  // Comparing inside EXPECT_TRUE keeps a mismatch to one line instead of printing both files byte
  // by byte.
  EXPECT_TRUE(readBytes(golden) == actual) << golden << " differs";
}

Json cases() {
  const Bytes text = readBytes(kData / "parity_cases.json");
  return readJsonText(std::string(text.begin(), text.end())).value();
}

TEST(MachineParity, EveryWriterGivesTheGoldenFile) {
  const Json all = cases();
  const MachinePlanInput input = machinePlanFromJson(all["plan"]).value();
  const std::string name = all["designName"].get<std::string>();
  for (std::string_view format : kMachineFormats) {
    // Taking the value needs every format to accept the plan, so the plan and flags in the cases
    // file must suit all of them.
    const Bytes file = machineFileBytes(format, input.plan, name, input.flags).value();
    expectGolden(kData / ("parity." + std::string(format)), file);
  }
  expectGolden(kData / "parity.inf", writeInfSidecar(input.plan));
}

TEST(MachineParity, OpenedFixturesGiveTheGoldenPlan) {
  const fs::path fixtures = TSR_FIXTURES;
  const Json all = cases();
  // Without this an empty list would let the test pass with no file opened.
  ASSERT_FALSE(all["opened"].empty());
  for (const Json& entry : all["opened"]) {
    const std::string name = entry.get<std::string>();
    std::optional<Bytes> inf;
    fs::path infPath = fixtures / name;
    infPath.replace_extension(".inf");
    // The sidecar is optional: it has the design's name with the extension .inf, and the reader
    // gets an empty optional when there is none.
    if (fs::exists(infPath)) inf = readBytes(infPath);
    const plan::StitchPlan plan = openStitchFile(name, readBytes(fixtures / name), inf).value();
    const std::string text = toJsonText(stitchPlanToJson(plan));
    // The full file name is kept before .json, so designs that differ only in their format do not
    // share a golden file. The text is compared byte for byte, so a change in number formatting or
    // key order also counts as a difference.
    expectGolden(kData / "opened" / (name + ".json"), Bytes(text.begin(), text.end()));
  }
}

TEST(MachinePlanJson, ReadsThePlanAndRefusesMalformedOnes) {
  const Json plan = Json::parse(R"({"stitches":[{"x":1,"y":-2.5,"cmd":"jump"},{"x":0,"y":0,"cmd":"end"}],
                                   "threadOrder":[{"id":"a","hex":"#ff0000"}],"requiresExplicitJumps":true})");
  const MachinePlanInput input = machinePlanFromJson(plan).value();
  EXPECT_EQ(input.plan.stitches,
            (std::vector<plan::StitchCommand>{{1, -2.5, plan::StitchCmd::kJump}, {0, 0, plan::StitchCmd::kEnd}}));
  EXPECT_EQ(input.plan.threadOrder.size(), 1u);
  EXPECT_TRUE(input.flags.requiresExplicitJumps);
  // The packed form holds the same plan as flat x, y pairs and one numeric code per command, here
  // 1 for a jump and 5 for the end. Both forms must give equal plans.
  const MachinePlanInput packed =
      machinePlanFromPacked({1, -2.5, 0, 0}, {1, 5}, plan["threadOrder"], true).value();
  EXPECT_EQ(packed.plan.stitches, input.plan.stitches);
  EXPECT_EQ(packed.plan.threadOrder, input.plan.threadOrder);
  EXPECT_TRUE(packed.flags.requiresExplicitJumps);
  EXPECT_EQ(machinePlanFromPacked({1, 2}, {6}, Json::array(), false).error().message,
            "invalid stitch plan: command 0 has an unknown cmd");
  EXPECT_EQ(machinePlanFromPacked({1}, {0}, Json::array(), false).error().message,
            "invalid stitch plan: two coordinates per command expected");
  // JSON has no way to write NaN, so the finite check is tried through the packed form; the JSON
  // case below leaves out y instead.
  EXPECT_EQ(machinePlanFromPacked({1, std::nan("")}, {0}, Json::array(), false).error().message,
            "invalid stitch plan: command 0 needs finite x and y");
  struct Case {
    const char* json;
    const char* message;
  };
  // Each input breaks one rule and must give the message for that rule. The last one has an empty
  // stitch list, which is accepted, so the complaint is about the thread entry.
  for (const Case& c : {Case{"[]", "invalid stitch plan: not an object"},
                        Case{"{}", "invalid stitch plan: stitches must be a list"},
                        Case{R"({"stitches":[{"x":1,"cmd":"stitch"}]})", "invalid stitch plan: command 0 needs finite x and y"},
                        Case{R"({"stitches":[{"x":1,"y":1,"cmd":"hop"}]})", "invalid stitch plan: command 0 has an unknown cmd"},
                        Case{R"({"stitches":[],"threadOrder":[1]})", "invalid stitch plan: every threadOrder entry must be an object"}}) {
    const Result<MachinePlanInput> refused = machinePlanFromJson(Json::parse(c.json));
    // Stops here if the plan was accepted, because there would be no error to read the message
    // from.
    ASSERT_TRUE(refused.isError()) << c.json;
    EXPECT_EQ(refused.error().message, c.message);
  }
}

}  // namespace
}  // namespace tsr::machine
