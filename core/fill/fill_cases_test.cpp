// The shared case table of the fill operations. The same file runs through
// the WebAssembly facade in the interface's tests (ui/engine/fill-parity.test.ts).
// Numbers compare exactly unless a case gives a "tolerance".
//
// TSR_UPDATE_FILL_CASES=1 rewrites the expected answers from this build.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/js_json.h"
#include "common/uuid.h"
#include "wasm/operations.h"

namespace tsr::fill {
namespace {

const std::string kCasesPath = std::string(TSR_CORE_TEST_DATA) + "/fill_cases.json";

// An unreadable file leaves the text empty. A failed parse is recorded with EXPECT, since ASSERT
// cannot return from a function with a result, and the empty object then stops the test at its
// check for "cases".
Json loadCases() {
  std::ifstream file(kCasesPath);
  std::stringstream text;
  text << file.rdbuf();
  Result<Json> cases = readJsonText(text.str());
  EXPECT_FALSE(cases.isError()) << (cases.isError() ? cases.error().message : "");
  return cases.isError() ? Json::object() : cases.value();
}

// Same shape and member order; numbers within tolerance.
bool nearlyEqual(const Json& a, const Json& b, double tolerance, std::string& where) {
  // Numbers come before the type check, so an integer 3 matches a floating 3.0. The bound is
  // inclusive, so a tolerance of 0 still accepts equal values.
  if (a.is_number() && b.is_number()) {
    if (std::abs(a.get<double>() - b.get<double>()) <= tolerance) return true;
    where = toJsonText(a) + " vs " + toJsonText(b);
    return false;
  }
  // Equal sizes let the loops below step through both values without a bounds check on b.
  if (a.type() != b.type() || a.size() != b.size()) {
    where = "shape differs";
    return false;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!nearlyEqual(a[i], b[i], tolerance, where)) return false;
    }
    return true;
  }
  if (a.is_object()) {
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !nearlyEqual(ia.value(), ib.value(), tolerance, where)) return false;
    }
    return true;
  }
  if (a != b) where = toJsonText(a) + " vs " + toJsonText(b);
  return a == b;
}

TEST(FillCases, EveryCaseGivesItsAnswer) {
  Json table = loadCases();
  // Without this check, indexing a missing "cases" would insert null, and the loop would pass
  // without running a case.
  ASSERT_TRUE(table.contains("cases"));
  // Only the variable's presence counts, so setting it to 0 also turns updating on.
  const bool update = std::getenv("TSR_UPDATE_FILL_CASES") != nullptr;
  for (Json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const wasm::Operation* op = wasm::findOperation(c["fn"].get<std::string>());
    ASSERT_NE(op, nullptr) << c["fn"];
    // A new source for each case keeps its ids independent of the cases before it.
    SequenceUuidSource uuids;
    wasm::OperationContext context{uuids};
    Result<Json> result = op->run(c["args"], context);
    if (update) {
      // Both go first, because a leftover "error" would take precedence over a new "expect" when
      // comparing.
      c.erase("expect");
      c.erase("error");
      if (result.isError()) c["error"] = result.error().message;
      else c["expect"] = result.value();
      continue;
    }
    if (c.contains("error")) {
      ASSERT_TRUE(result.isError()) << toJsonText(result.value());
      EXPECT_EQ(result.error().message, c["error"].get<std::string>());
    } else {
      ASSERT_FALSE(result.isError()) << result.error().message;
      std::string where;
      EXPECT_TRUE(nearlyEqual(result.value(), c["expect"], c.value("tolerance", 0.0), where)) << where;
    }
  }
  // Written only after the whole loop, so an unknown operation, which ends the test early, leaves
  // the table file untouched.
  if (update) {
    std::ofstream out(kCasesPath);
    out << table.dump(1) << "\n";
  }
}

}  // namespace
}  // namespace tsr::fill
