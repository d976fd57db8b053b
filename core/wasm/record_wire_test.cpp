#include "wasm/record_wire.h"

#include <gtest/gtest.h>

#include "model/project.h"

namespace tsr::wasm {
namespace {

const std::string kRef("\0r", 2);
const std::string kNew("\0n", 2);
const std::string kValue("\0v", 2);

// Numbers records as the interface does: every object and list down to
// kNumberedDepth gets the next number.
Json numbered(const Json& value, RecordNumber& next, int depth = 0) {
  if (!(value.is_object() || value.is_array()) || depth > kNumberedDepth) return value;
  const RecordNumber number = next++;
  Json content = value.is_array() ? Json::array() : Json::object();
  if (value.is_array()) {
    for (const Json& item : value) content.push_back(numbered(item, next, depth + 1));
  } else {
    for (const auto& [key, item] : value.items()) content[key] = numbered(item, next, depth + 1);
  }
  return Json{{kNew, number}, {kValue, std::move(content)}};
}

Json ref(RecordNumber n) { return Json{{kRef, n}}; }

Json request(const Json& args) { return Json{{"args", args}}; }

Json answerOf(RecordTable& table, const char* op, const Json& args) {
  CallAnswer answer = table.call(op, toJsonText(request(args)));
  EXPECT_TRUE(answer.ok) << answer.error.message;
  return answer.ok ? Json::parse(answer.text) : Json();
}

Json normalisedProject() {
  Json project = model::newProject(model::ProjectDefaults::builtIn());
  project["objects"].push_back(Json::parse(
      R"({"id":"o1","name":"L","path":{"subpaths":[]},"colorId":"th-red",
          "params":{"mode":"none"},"visible":true,"locked":false})"));
  return project;
}

TEST(RecordTable, UnchangedRecordIsAnsweredAsTheSame) {
  RecordTable table;
  RecordNumber next = 1;
  const Json wire = numbered(normalisedProject(), next);
  const Json answer = answerOf(table, "normalizeProject", Json::array({wire}));
  EXPECT_EQ(answer, ref(1));
  // Known now: the same project crosses as its number alone.
  EXPECT_EQ(answerOf(table, "normalizeProject", Json::array({ref(1)})), ref(1));
}

TEST(RecordTable, EditKeepsEveryUntouchedRecord) {
  RecordTable table;
  RecordNumber next = 1;
  const Json first = numbered(normalisedProject(), next);
  ASSERT_EQ(answerOf(table, "normalizeProject", Json::array({first})), ref(1));
  const Json& v = first[kValue];
  // A new project record: the name changed, objects and palette did not.
  Json edited = Json::object();
  for (const auto& [key, item] : v.items()) {
    edited[key] = item.is_object() && item.contains(kNew) ? ref(item[kNew].get<RecordNumber>()) : item;
  }
  edited["designName"] = "Rose";
  const Json answer = answerOf(table, "normalizeProject", Json::array({Json{{kNew, 100}, {kValue, edited}}}));
  EXPECT_EQ(answer, ref(100));

  // The reader trims names: this time core answers a new project that
  // still shares the objects and palette.
  edited["designName"] = "  Tulpe ";
  const Json changed = answerOf(table, "normalizeProject", Json::array({Json{{kNew, 101}, {kValue, edited}}}));
  ASSERT_TRUE(changed.contains(kNew));
  EXPECT_LT(changed[kNew].get<RecordNumber>(), 0);
  EXPECT_EQ(changed[kValue]["designName"], "Tulpe");
  EXPECT_EQ(changed[kValue]["objects"], ref(v["objects"][kNew].get<RecordNumber>()));
  EXPECT_EQ(changed[kValue]["palette"], ref(v["palette"][kNew].get<RecordNumber>()));
  EXPECT_TRUE(table.holds(changed[kNew].get<RecordNumber>()));
}

TEST(RecordTable, FailedCallKeepsNothingItBrought) {
  RecordTable table;
  RecordNumber next = 1;
  Json project = normalisedProject();
  project["objects"].push_back({{"id", 7}});
  const std::size_t before = table.size();
  CallAnswer answer = table.call("normalizeProject", toJsonText(request(Json::array({numbered(project, next)}))));
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error.message, "invalid object 2");
  EXPECT_EQ(table.size(), before);
  EXPECT_FALSE(table.holds(1));
}

TEST(RecordTable, WireFaultsAreErrors) {
  RecordTable table;
  const std::pair<std::string, std::string> cases[] = {
      {toJsonText(request(Json::array({ref(5)}))), "unknown record number 5"},
      {toJsonText(request(Json::array({Json{{kNew, -3}, {kValue, Json::object()}}}))), "invalid new record -3"},
      {R"({"args":[{"\u0000x":1}]})", "unknown marker in record"},
      {R"({"args":{}})", "arguments must be a list"},
      {"not json", ""},
  };
  for (const auto& [text, message] : cases) {
    CallAnswer answer = table.call("withoutTurnStyle", text);
    EXPECT_FALSE(answer.ok) << text;
    EXPECT_EQ(answer.error.stage, "facade");
    if (!message.empty()) {
      EXPECT_EQ(answer.error.message, message);
    }
  }
  EXPECT_EQ(table.call("noSuchOperation", R"({"args":[]})").error.message, "unknown operation");
}

TEST(RecordTable, KeysThatLookLikeMarkersRoundTrip) {
  RecordTable table;
  // The interface escapes a member "\u0000k" as "\u0000\u0000k".
  const Json args = Json::parse(R"([{"mode":"fill","\u0000\u0000k":{"\u0000\u0000r":1}}])");
  const Json answer = answerOf(table, "withoutTurnStyle", args);
  ASSERT_TRUE(answer.contains(kNew));
  const std::string escaped("\0\0k", 3);
  EXPECT_EQ(answer[kValue]["mode"], "fill");
  EXPECT_EQ(toJsonText(answer[kValue][escaped][kValue]), R"({"\u0000\u0000r":1})");
}

TEST(RecordTable, ReleasedRecordsAreForgotten) {
  RecordTable table;
  RecordNumber next = 1;
  ASSERT_EQ(answerOf(table, "normalizeProject", Json::array({numbered(normalisedProject(), next)})), ref(1));
  ASSERT_TRUE(table.holds(1));
  CallAnswer answer = table.call("randomUuid", R"({"args":[],"release":[1,2]})");
  EXPECT_TRUE(answer.ok);
  EXPECT_FALSE(table.holds(1));
  EXPECT_FALSE(table.holds(2));
  EXPECT_TRUE(table.holds(3));
}

TEST(RecordTable, IdsComeFromTheInjectedSource) {
  RecordTable table(std::make_unique<SequenceUuidSource>());
  EXPECT_EQ(answerOf(table, "randomUuid", Json::array()), "00000000-0000-4000-8000-000000000001");
}

}  // namespace
}  // namespace tsr::wasm

namespace tsr::wasm {
namespace {

// One object record standing twice in a new list: both places are the
// record core already holds, and the project that holds them is unchanged.
TEST(RecordTable, SharedRecordAnsweredAsTheSameInEveryPlace) {
  RecordTable table;
  RecordNumber next = 1;
  const Json first = numbered(normalisedProject(), next);
  ASSERT_EQ(answerOf(table, "normalizeProject", Json::array({first})), ref(1));
  const RecordNumber objectNumber = first[kValue]["objects"][kValue][0][kNew].get<RecordNumber>();
  Json again = first[kValue];
  again["objects"] = Json{{kNew, 500}, {kValue, Json::array({ref(objectNumber), ref(objectNumber)})}};
  for (const char* key : {"palette", "hoop"}) again[key] = ref(again[key][kNew].get<RecordNumber>());
  const Json answer = answerOf(table, "normalizeProject", Json::array({Json{{kNew, 501}, {kValue, again}}}));
  EXPECT_EQ(answer, ref(501));
}

}  // namespace
}  // namespace tsr::wasm
