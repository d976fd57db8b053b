// The shared case table of the model's validators and helpers. The same
// file runs through the WebAssembly facade in the interface's tests
// (ui/engine/model-parity.test.ts), so both builds must give byte-equal
// JSON and the same error messages.
#include <string>

#include <gtest/gtest.h>

#include "tests/case_table.h"

namespace tsr::model {
namespace {

using namespace tsr::testing;

Json loadCases() { return readCaseTable("model_cases.json")["cases"]; }

TEST(ModelCases, EveryCaseGivesItsAnswer) {
  const Json cases = loadCases();
  ASSERT_GT(cases.size(), 100u);
  for (const Json& c : cases) {
    SCOPED_TRACE(c["name"].get<std::string>());
    expectCaseAnswer(c, runOperation(c["fn"].get<std::string>(), c["args"]));
  }
}

// The reader's output is its own fixed point: normalising a normalised
// record changes nothing, so records can cross again without drifting.
TEST(ModelCases, NormalisedAnswersAreFixedPoints) {
  for (const Json& c : loadCases()) {
    const std::string fn = c["fn"].get<std::string>();
    if (c.contains("error") || !(fn == "validateStitchParams" || fn == "validateIthParams" ||
                                 fn == "validateThreadColor" || fn == "validateDesignObject" ||
                                 fn == "normalizeProject")) {
      continue;
    }
    SCOPED_TRACE(c["name"].get<std::string>());
    Json args = c["args"];
    args[0] = c["expect"];
    Result<Json> again = runOperation(fn, args);
    ASSERT_FALSE(again.isError()) << again.error().message;
    EXPECT_EQ(toJsonText(again.value()), toJsonText(c["expect"]));
  }
}

}  // namespace
}  // namespace tsr::model
