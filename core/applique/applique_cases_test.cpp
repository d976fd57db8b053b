// The shared case table of the appliqué operations. The same file runs
// through the WebAssembly facade in the interface's tests
// (ui/engine/applique-parity.test.ts); answers compare as JSON text, so
// every needle point must agree to the last digit.
//
// TSR_UPDATE_APPLIQUE_CASES=1 rewrites the expected answers from this build.
#include <cstdlib>
#include <fstream>

#include "tests/case_table.h"

namespace tsr::applique {
namespace {

const char* const kTable = "applique_cases.json";

TEST(AppliqueCases, EveryCaseGivesItsAnswer) {
  Json table = testing::readCaseTable(kTable);
  const bool update = std::getenv("TSR_UPDATE_APPLIQUE_CASES") != nullptr;
  for (Json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const Result<Json> result = testing::runOperation(c["fn"].get<std::string>(), c["args"]);
    if (!update) {
      testing::expectCaseAnswer(c, result);
      continue;
    }
    // A case keeps its kind: one that fails must go on failing.
    c.erase("expect");
    EXPECT_EQ(result.isError(), c.contains("error"));
    if (result.isError()) c["error"] = result.error().message;
    else c["expect"] = result.value();
  }
  if (update) {
    std::ofstream(std::string(TSR_CORE_TEST_DATA) + "/" + kTable) << table.dump(1) << "\n";
  }
}

}  // namespace
}  // namespace tsr::applique
