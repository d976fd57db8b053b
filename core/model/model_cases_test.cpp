// The shared case table of the model's validators and helpers. The same
// file runs through the WebAssembly facade in the interface's tests
// (ui/engine/model-parity.test.ts), so both builds must give byte-equal
// JSON and the same error messages.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/js_json.h"
#include "common/uuid.h"
#include "wasm/operations.h"

namespace tsr {
namespace {

Json loadCases() {
  std::ifstream file(std::string(TSR_CORE_TEST_DATA) + "/model_cases.json");
  std::stringstream text;
  text << file.rdbuf();
  Result<Json> cases = readJsonText(text.str());
  EXPECT_FALSE(cases.isError()) << (cases.isError() ? cases.error().message : "");
  return cases.isError() ? Json::object() : cases.value()["cases"];
}

TEST(ModelCases, EveryCaseGivesItsAnswer) {
  const Json cases = loadCases();
  ASSERT_GT(cases.size(), 100u);
  for (const Json& c : cases) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const wasm::Operation* op = wasm::findOperation(c["fn"].get<std::string>());
    ASSERT_NE(op, nullptr) << c["fn"];
    SequenceUuidSource uuids;
    wasm::OperationContext context{uuids};
    Result<Json> result = op->run(c["args"], context);
    if (c.contains("error")) {
      ASSERT_TRUE(result.isError()) << toJsonText(result.value());
      EXPECT_EQ(result.error().message, c["error"].get<std::string>());
    } else {
      ASSERT_FALSE(result.isError()) << result.error().message;
      EXPECT_EQ(toJsonText(result.value()), toJsonText(c["expect"]));
    }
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
    SequenceUuidSource uuids;
    wasm::OperationContext context{uuids};
    Result<Json> again = wasm::findOperation(fn)->run(args, context);
    ASSERT_FALSE(again.isError()) << again.error().message;
    EXPECT_EQ(toJsonText(again.value()), toJsonText(c["expect"]));
  }
}

}  // namespace
}  // namespace tsr
