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

namespace tsr {
namespace wasm {
std::optional<PackedPlan> takePackedPlanSlot();
}

namespace {

using namespace testing;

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

// The packed road gives the same plan once unpacked.
TEST(PlanCases, PackedAnswersUnpackToTheSamePlans) {
  for (const Json& c : loadCases()) {
    if (c.contains("error")) continue;
    SCOPED_TRACE(c["name"].get<std::string>());
    Result<Json> answer = run("compileProjectPlanPacked", c["args"]);
    ASSERT_FALSE(answer.isError()) << answer.error().message;
    std::optional<PackedPlan> packed = wasm::takePackedPlanSlot();
    ASSERT_TRUE(packed.has_value());
    EXPECT_FALSE(wasm::takePackedPlanSlot().has_value());
    packed->meta = answer.value()["meta"];
    packed->owners = ownerRangesFromJson(answer.value()["owners"], packed->commands.size()).value();
    EXPECT_EQ(answer.value()["commandCount"], packed->commands.size());
    auto plan = unpackStitchPlan(*packed).value();
    EXPECT_EQ(toJsonText(stitchPlanToJson(*plan)), toJsonText(c["expect"]["plan"]));
    EXPECT_EQ(toJsonText(ownerRangesToJson(ownerRanges(plan))), toJsonText(c["expect"]["ownerRanges"]));
  }
}

TEST(PlanCases, AFailedPackedCompileLeavesNoArrays) {
  ASSERT_FALSE(run("compileProjectPlanPacked", loadCases()[0]["args"]).isError());
  EXPECT_TRUE(run("compileProjectPlanPacked", Json::array({Json("not a project")})).isError());
  EXPECT_FALSE(wasm::takePackedPlanSlot().has_value());
}

}  // namespace
}  // namespace tsr
