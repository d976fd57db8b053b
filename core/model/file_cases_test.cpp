// The shared case table of the file, shape, generator and symmetry
// operations. The same file runs through the WebAssembly facade in the
// interface's tests (ui/engine/files-parity.test.ts). An argument
// {"fixture": name} stands for the text of that project fixture. Cases with
// a "tolerance" compare numbers within it (trigonometry may differ in the
// last bits between the two C libraries); all others compare JSON text.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/js_json.h"
#include "common/uuid.h"
#include "wasm/operations.h"

namespace tsr {
namespace {

std::string readData(const std::string& name) {
  std::ifstream file(std::string(TSR_CORE_TEST_DATA) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

Json resolveFixtures(const Json& value) {
  if (value.is_object() && value.size() == 1 && value.contains("fixture")) {
    return Json(readData("projects/" + value["fixture"].get<std::string>()));
  }
  if (!value.is_array()) return value;
  Json out = Json::array();
  for (const Json& item : value) out.push_back(resolveFixtures(item));
  return out;
}

bool nearlyEqual(const Json& a, const Json& b, double tol) {
  if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) <= tol;
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    auto i = a.begin();
    auto j = b.begin();
    for (; i != a.end(); ++i, ++j) {
      if (i.key() != j.key() || !nearlyEqual(*i, *j, tol)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
      if (!nearlyEqual(a[k], b[k], tol)) return false;
    }
    return true;
  }
  return a == b;
}

TEST(FileCases, EveryCaseGivesItsAnswer) {
  Result<Json> table = readJsonText(readData("file_cases.json"));
  ASSERT_FALSE(table.isError()) << table.error().message;
  Json& cases = table.value()["cases"];
  ASSERT_GT(cases.size(), 100u);
  // TSR_UPDATE_FILE_CASES=1 rewrites the answers of the succeeding cases from
  // this build, after a deliberate change of what they answer.
  const bool update = std::getenv("TSR_UPDATE_FILE_CASES") != nullptr;
  for (Json& c : cases) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const wasm::Operation* op = wasm::findOperation(c["fn"].get<std::string>());
    ASSERT_NE(op, nullptr) << c["fn"];
    SequenceUuidSource uuids;
    wasm::OperationContext context{uuids};
    Result<Json> result = op->run(resolveFixtures(c["args"]), context);
    if (update && !c.contains("error") && !result.isError()) c["expect"] = result.value();
    if (c.contains("error")) {
      ASSERT_TRUE(result.isError()) << toJsonText(result.value());
      EXPECT_EQ(result.error().message, c["error"].get<std::string>());
    } else if (c.contains("tolerance")) {
      ASSERT_FALSE(result.isError()) << result.error().message;
      EXPECT_TRUE(nearlyEqual(result.value(), c["expect"], c["tolerance"].get<double>()))
          << toJsonText(result.value());
    } else {
      ASSERT_FALSE(result.isError()) << result.error().message;
      EXPECT_EQ(toJsonText(result.value()), toJsonText(c["expect"]));
    }
  }
  if (update) {
    std::ofstream out(std::string(TSR_CORE_TEST_DATA) + "/file_cases.json");
    out << table.value().dump(1) << "\n";
  }
}

}  // namespace
}  // namespace tsr
