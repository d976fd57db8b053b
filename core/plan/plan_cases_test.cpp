// The shared case table of the planner's facade operations. The same file
// runs through the WebAssembly facade in the interface's tests
// (ui/engine/plan-parity.test.ts): both builds must give the same plans,
// byte for byte, and the same failures.
// TSR_UPDATE_PLAN_CASES=1 rewrites the expected plans from this build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "common/js_json.h"
#include "common/uuid.h"
#include "plan/packed_plan.h"
#include "tests/case_table.h"
#include "wasm/operations.h"
#include "wasm/record_wire.h"

namespace tsr::plan {
namespace {

using namespace tsr::testing;

Json loadCases() { return readCaseTable("plan_cases.json")["cases"]; }

Result<Json> run(const char* name, const Json& args) { return runOperation(name, args); }

TEST(PlanCases, EveryCaseGivesItsPlanOrItsFailure) {
  Json table = readCaseTable("plan_cases.json");
  ASSERT_GE(table["cases"].size(), 10u);
  const bool update = std::getenv("TSR_UPDATE_PLAN_CASES") != nullptr;
  for (Json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    Result<Json> result = run(c["fn"].get<std::string>().c_str(), c["args"]);
    if (update && !c.contains("error")) {
      ASSERT_FALSE(result.isError()) << result.error().message;
      // Through the interface's number form, so whole numbers stay whole.
      c["expect"] = Json::parse(toJsonText(result.value()));
      continue;
    }
    if (c.contains("error")) {
      ASSERT_TRUE(result.isError()) << toJsonText(result.value());
      EXPECT_EQ(result.error().message, c["error"].get<std::string>());
      const Json error = wasm::errorToJson(result.error());
      EXPECT_EQ(toJsonText(error.value("diagnostic", Json())), toJsonText(c["diagnostic"]));
    } else {
      ASSERT_FALSE(result.isError()) << result.error().message;
      EXPECT_EQ(toJsonText(result.value()), toJsonText(c["expect"]));
    }
  }
  if (update) std::ofstream(std::string(TSR_CORE_TEST_DATA) + "/plan_cases.json") << table.dump(1) << "\n";
}

// The attachment an answer's marker names.
template <typename T>
std::vector<T> attachment(const Json& marker, const std::vector<wasm::Buffer>& buffers) {
  EXPECT_TRUE(wasm::isBufferMarker(marker));
  if (!wasm::isBufferMarker(marker) || marker.get_binary().subtype() >= buffers.size()) return {};
  return std::get<std::vector<T>>(buffers[marker.get_binary().subtype()]);
}

// The packed road gives the same plan once unpacked: its commands come in
// the compile's own answer, as two attachments.
TEST(PlanCases, PackedAnswersUnpackToTheSamePlans) {
  for (const Json& c : loadCases()) {
    if (c.contains("error")) continue;
    SCOPED_TRACE(c["name"].get<std::string>());
    SequenceUuidSource uuids;
    wasm::OperationContext context{uuids};
    Result<Json> answer = wasm::findOperation("compileProjectPlanPacked")->run(c["args"], context);
    ASSERT_FALSE(answer.isError()) << answer.error().message;
    const std::vector<wasm::Buffer> buffers = context.buffers.takeAnswer();
    ASSERT_EQ(buffers.size(), 2u);
    PackedPlan packed;
    packed.xy = attachment<double>(answer.value()["xy"], buffers);
    packed.commands = attachment<std::uint8_t>(answer.value()["commands"], buffers);
    packed.meta = answer.value()["meta"];
    packed.owners = ownerRangesFromJson(answer.value()["owners"], packed.commands.size()).value();
    auto plan = unpackStitchPlan(packed).value();
    EXPECT_EQ(toJsonText(stitchPlanToJson(*plan)), toJsonText(c["expect"]["plan"]));
    EXPECT_EQ(toJsonText(ownerRangesToJson(ownerRanges(plan))), toJsonText(c["expect"]["ownerRanges"]));
  }
}

TEST(PlanCases, AFailedPackedCompileAnswersNoAttachments) {
  wasm::RecordTable table;
  const std::string good = toJsonText(Json{{"args", loadCases()[0]["args"]}});
  ASSERT_EQ(table.call("compileProjectPlanPacked", good).buffers.size(), 2u);
  const wasm::CallAnswer failed = table.call("compileProjectPlanPacked", R"({"args":["not a project"]})");
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.buffers.empty());
}

}  // namespace
}  // namespace tsr::plan
