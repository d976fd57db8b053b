// The shared case table of the boolean, offset and curve-fitting
// operations. The interface runs the same file through the WebAssembly
// facade (ui/engine/geometry-parity.test.ts), so both builds must give the
// same answers, number for number (a case may give a "tolerance").
//
// The expected answers come from this build: after a deliberate change,
// run this test once with TSR_WRITE_GEOMETRY_CASES=1 in the environment
// and review the difference of the rewritten file.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/js_json.h"
#include "common/uuid.h"
#include "tests/case_table.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

// Runs each case of the shared table through the operation it names and compares the answer, or
// the error message, with the recorded one. In write mode, successful answers replace the recorded
// ones in the loaded table, and the file is written after the loop. A second test calls operations
// directly with oversized or malformed arguments and checks the text of the refusal. Answers are
// compared by one recursive walk that reports the first place where they part.
constexpr double kDefaultTolerance = 0;

std::string casesFile() { return std::string(TSR_CORE_TEST_DATA) + "/geometry_cases.json"; }

Json loadTable() { return tsr::testing::readCaseTable("geometry_cases.json"); }

// Where two answers first differ, or empty when they agree.
std::string difference(const Json& actual, const Json& expected, double tolerance, const std::string& at) {
  // Numbers are compared before types, so an integer 1 and a floating 1.0 agree although the JSON
  // library stores them as different types.
  if (actual.is_number() && expected.is_number()) {
    const double a = actual.get<double>();
    const double e = expected.get<double>();
    // The allowance is absolute up to a magnitude of 1 and relative above it: with tolerance
    // 0.001, an expected 0.5 may be off by 0.001 and an expected 2000 by 2. Tolerance 0 asks for
    // equality, and NaN fails at any tolerance.
    if (std::abs(a - e) <= tolerance * std::max(1.0, std::abs(e))) return "";
    return at + ": " + toJsonText(actual) + " is not " + toJsonText(expected);
  }
  if (actual.type() != expected.type()) return at + ": " + toJsonText(actual) + " is not " + toJsonText(expected);
  if (actual.is_array()) {
    if (actual.size() != expected.size()) {
      return at + ": " + std::to_string(actual.size()) + " items, not " + std::to_string(expected.size());
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
      std::string found = difference(actual[i], expected[i], tolerance, at + "[" + std::to_string(i) + "]");
      if (!found.empty()) return found;
    }
    return "";
  }
  if (actual.is_object()) {
    // Equal sizes, with every expected key found in the answer, mean the same set of keys, so an
    // extra member cannot go unnoticed.
    if (actual.size() != expected.size()) return at + ": members differ";
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key)) return at + ": no member " + key;
      std::string found = difference(actual[key], value, tolerance, at + "." + key);
      if (!found.empty()) return found;
    }
    return "";
  }
  return actual == expected ? "" : at + ": " + toJsonText(actual) + " is not " + toJsonText(expected);
}

Result<Json> runCase(const Json& c) { return tsr::testing::runOperation(c["fn"].get<std::string>(), c["args"]); }

TEST(GeometryCases, EveryCaseGivesItsAnswer) {
  Json table = loadTable();
  ASSERT_TRUE(table.contains("cases"));
  // The variable counts as set whatever its text, even 0.
  const bool write = std::getenv("TSR_WRITE_GEOMETRY_CASES") != nullptr;
  for (Json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    // A failed ASSERT leaves the test at once, so in write mode it also leaves the file as it was.
    ASSERT_NE(findOperation(c["fn"].get<std::string>()), nullptr) << c["fn"];
    Result<Json> result = runCase(c);
    // Error cases are checked in write mode too and keep their recorded message.
    if (c.contains("error")) {
      ASSERT_TRUE(result.isError()) << toJsonText(result.value());
      EXPECT_EQ(result.error().message, c["error"].get<std::string>());
      continue;
    }
    ASSERT_FALSE(result.isError()) << result.error().message;
    if (write) {
      c["expect"] = result.value();
      continue;
    }
    ASSERT_TRUE(c.contains("expect"));
    const double tolerance = c.contains("tolerance") ? c["tolerance"].get<double>() : kDefaultTolerance;
    EXPECT_EQ(difference(result.value(), c["expect"], tolerance, "answer"), "");
  }
  if (write) {
    std::ofstream out(casesFile());
    out << "{\"cases\": [\n";
    for (std::size_t i = 0; i < table["cases"].size(); ++i) {
      out << (i == 0 ? "" : ",\n") << toJsonText(table["cases"][i]);
    }
    out << "\n]}\n";
  }
}

// Bounds too large for the shared table: each names its limit.
TEST(GeometryOperations, OutsideInputIsBounded) {
  auto run = [](const char* name, Json args) {
    SequenceUuidSource uuids;
    OperationContext context{uuids};
    return findOperation(name)->run(args, context);
  };
  Json points = Json::array();
  // Counting to 200'000 inclusive gives 200'001 points, one above the limit.
  for (int i = 0; i <= 200'000; ++i) points.push_back(Json{{"x", i * 0.01}, {"y", (i % 2) * 0.01}});
  const Result<Json> fit = run("fitSmoothPath", Json::array({points, false}));
  ASSERT_TRUE(fit.isError());
  EXPECT_EQ(fit.error().message, "too many points to fit curves to (at most 200000)");

  Json rings = Json::array();
  for (int i = 0; i < 6000; ++i) {
    Json ring = Json::array();
    // Triangle i spans x from i to i + 0.6, so no two of the 6000 rings touch.
    for (int k = 0; k < 3; ++k) ring.push_back(Json{{"x", i + k * 0.3}, {"y", k == 2 ? 1.0 : 0.0}});
    rings.push_back(ring);
  }
  const Result<Json> holes = run("ringHoleFlags", Json::array({rings}));
  ASSERT_TRUE(holes.isError());
  EXPECT_EQ(holes.error().message, "too many rings to sort into holes");

  const Result<Json> badOp = run("booleanPathOp", Json::array({"union", Json::object()}));
  ASSERT_TRUE(badOp.isError());
  EXPECT_EQ(badOp.error().message, "paths must be a list of paths");
  // The text "1" is refused, not converted to a number.
  const Result<Json> badDistance = run("erodeRegion", Json::array({Json::array(), "1"}));
  ASSERT_TRUE(badDistance.isError());
  EXPECT_EQ(badDistance.error().message, "d must be a number");
}

}  // namespace
}  // namespace tsr::wasm
