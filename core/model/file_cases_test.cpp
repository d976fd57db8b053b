// The shared case table of the file, shape, generator and symmetry
// operations. The same file runs through the WebAssembly facade in the
// interface's tests (ui/engine/files-parity.test.ts). An argument
// {"fixture": name} stands for the text of that project fixture. Answers
// compare as JSON text: both builds compute with the same functions.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/case_table.h"

namespace tsr::model {
namespace {

using namespace tsr::testing;

Json resolveFixtures(const Json& value) {
  if (value.is_object() && value.size() == 1 && value.contains("fixture")) {
    return Json(readTestData("projects/" + value["fixture"].get<std::string>()));
  }
  if (!value.is_array()) return value;
  Json out = Json::array();
  for (const Json& item : value) out.push_back(resolveFixtures(item));
  return out;
}

TEST(FileCases, EveryCaseGivesItsAnswer) {
  Json table = readCaseTable("file_cases.json");
  Json& cases = table["cases"];
  ASSERT_GT(cases.size(), 100u);
  // TSR_UPDATE_FILE_CASES=1 rewrites the answers of the succeeding cases from
  // this build, after a deliberate change of what they answer.
  const bool update = std::getenv("TSR_UPDATE_FILE_CASES") != nullptr;
  for (Json& c : cases) {
    SCOPED_TRACE(c["name"].get<std::string>());
    Result<Json> result = runOperation(c["fn"].get<std::string>(), resolveFixtures(c["args"]));
    if (update && !c.contains("error") && !result.isError()) c["expect"] = result.value();
    expectCaseAnswer(c, result);
  }
  if (update) {
    std::ofstream out(std::string(TSR_CORE_TEST_DATA) + "/file_cases.json");
    out << caseTableText(table);
  }
}

}  // namespace
}  // namespace tsr::model
