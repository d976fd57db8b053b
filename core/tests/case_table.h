// The shared case tables (tests/data/*_cases.json): each case names a facade
// operation, its arguments and its answer or its English error text. The
// interface's tests run the same tables through the WebAssembly build, so
// both builds must answer alike.
//
//   for (const Json& c : readCaseTable("model_cases.json")["cases"]) {
//     expectCaseAnswer(c, runOperation(c["fn"].get<std::string>(), c["args"]));
//   }
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/js_json.h"
#include "common/uuid.h"
#include "wasm/operations.h"

namespace tsr::testing {

inline std::string readTestData(const std::string& name) {
  std::ifstream file(std::string(TSR_CORE_TEST_DATA) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The whole table ({"cases": [...]}); an unreadable table fails the test and
// answers an empty case list.
inline Json readCaseTable(const std::string& name) {
  Result<Json> table = readJsonText(readTestData(name));
  EXPECT_FALSE(table.isError()) << name << ": " << (table.isError() ? table.error().message : "");
  if (table.isError() || !table.value().contains("cases")) return Json{{"cases", Json::array()}};
  return table.releaseValue();
}

// Each case starts the id counter afresh, as the interface's run does.
inline Result<Json> runOperation(const std::string& fn, const Json& args) {
  const wasm::Operation* op = wasm::findOperation(fn);
  if (!op) {
    ADD_FAILURE() << "the facade has no operation " << fn;
    return Error{.message = "no operation " + fn};
  }
  SequenceUuidSource uuids;
  wasm::OperationContext context{uuids};
  return op->run(args, context);
}

// The case's error text, or its answer as the same JSON text (key order,
// number texts and absent fields all count).
inline void expectCaseAnswer(const Json& c, const Result<Json>& result) {
  if (c.contains("error")) {
    ASSERT_TRUE(result.isError()) << toJsonText(result.value());
    EXPECT_EQ(result.error().message, c["error"].get<std::string>());
  } else {
    ASSERT_FALSE(result.isError()) << result.error().message;
    EXPECT_EQ(toJsonText(result.value()), toJsonText(c["expect"]));
  }
}

// Every case of the table run and checked; with the environment variable
// `updateVariable` set the answers are rewritten from this build instead,
// each case keeping its kind (one that fails must go on failing).
inline void checkOrRewriteCaseTable(const std::string& name, const char* updateVariable) {
  Json table = readCaseTable(name);
  const bool update = std::getenv(updateVariable) != nullptr;
  for (Json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const Result<Json> result = runOperation(c["fn"].get<std::string>(), c["args"]);
    if (!update) {
      expectCaseAnswer(c, result);
      continue;
    }
    c.erase("expect");
    EXPECT_EQ(result.isError(), c.contains("error"));
    if (result.isError()) c["error"] = result.error().message;
    else c["expect"] = result.value();
  }
  if (update) std::ofstream(std::string(TSR_CORE_TEST_DATA) + "/" + name) << table.dump(1) << "\n";
}

// The table as nlohmann's dump(1) lays it out, but with strings written as
// toJsonText writes them: dump() refuses the lone surrogates that core's
// text may hold.
inline void appendCaseTableText(std::string& out, const Json& value, int depth) {
  const std::string inner(depth + 1, ' ');
  if (value.is_object() && !value.empty()) {
    out += "{\n";
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      out += first ? "" : ",\n";
      first = false;
      out += inner;
      appendJsonString(out, key);
      out += ": ";
      appendCaseTableText(out, item, depth + 1);
    }
    out += "\n" + std::string(depth, ' ') + "}";
  } else if (value.is_array() && !value.empty()) {
    out += "[\n";
    for (std::size_t i = 0; i < value.size(); ++i) {
      out += i == 0 ? "" : ",\n";
      out += inner;
      appendCaseTableText(out, value[i], depth + 1);
    }
    out += "\n" + std::string(depth, ' ') + "]";
  } else if (value.is_string()) {
    appendJsonString(out, value.get_ref<const std::string&>());
  } else {
    out += value.dump();
  }
}

inline std::string caseTableText(const Json& table) {
  std::string out;
  appendCaseTableText(out, table, 0);
  return out + "\n";
}

}  // namespace tsr::testing
