// The facade's own memos (a drag's snap targets, the node tool's snap index,
// a design's free-end index) are caches of the engine like any other: a call
// that names the same records again is answered from them, the counters show
// it, and clearing the caches drops them without changing an answer.
#include <gtest/gtest.h>

#include "common/cache_registry.h"
#include "plan/internal/test_designs.h"
#include "wasm/internal/test_wire.h"
#include "wasm/record_wire.h"

namespace tsr::wasm {
namespace {

using testing::known;
using testing::numbered;
using testing::unwired;

Json box(double x, double y, double w, double h) { return {{"minX", x}, {"minY", y}, {"maxX", x + w}, {"maxY", y + h}}; }

Json answerOf(RecordTable& table, const std::string& fn, const Json& args) {
  const CallAnswer answer = table.call(fn, toJsonText(Json{{"args", args}}));
  EXPECT_TRUE(answer.ok) << fn << ": " << answer.error.message;
  return answer.ok ? unwired(Json::parse(answer.text)) : Json();
}

struct MemoCase {
  const char* cache;
  const char* fn;
  Json args;
};

std::vector<MemoCase> memoCases() {
  const Json line = plan::testing::runningLine("l", "red", {{-5, 0}, {5, 0}});
  const Json targets{{"xs", Json::array({{{"axis", "x"}, {"pos", 12}, {"min", 0}, {"max", 5}}})},
                     {"ys", Json::array()},
                     {"spacing", Json::array()}};
  return {
      {"wasm.snapTargets", "snapMove", Json::array({box(0, 0, 10, 5), Json{{"x", 1.5}, {"y", 0}}, targets, 1})},
      {"wasm.nodeSnapIndex", "nodeSnapNearest",
       Json::array({Json::array({line}), Json::array(), Json::array(), Json{{"x", 4.5}, {"y", 0.2}}, 1})},
      {"wasm.freeEnds", "strokeFreeEnds",
       Json::array({plan::testing::project(Json::array({line})), Json{{"x", 0}, {"y", 0.5}}, Json{{"x", 0}, {"y", 20}},
                    1.5, 1.5})},
  };
}

TEST(FacadeMemos, AreCountedAndClearedAmongTheCaches) {
  for (const MemoCase& c : memoCases()) {
    SCOPED_TRACE(c.cache);
    CacheRegistry& registry = CacheRegistry::current();
    registry.clearAll();
    registry.resetCounters();
    RecordTable table;
    RecordNumber next = 1;
    Json first = Json::array(), again = Json::array();
    for (const Json& arg : c.args) first.push_back(numbered(arg, next));
    for (const Json& arg : first) again.push_back(known(arg));

    const Json answer = answerOf(table, c.fn, first);
    EXPECT_EQ(answerOf(table, c.fn, again), answer);
    CacheCounters counted = registry.counters(c.cache);
    EXPECT_EQ(counted.misses, 1u);
    EXPECT_EQ(counted.hits, 1u);
    EXPECT_EQ(counted.entries, 1u);
    EXPECT_GT(counted.weight, 0u);

    answerOf(table, "clearCaches", Json::array());
    counted = registry.counters(c.cache);
    EXPECT_EQ(counted.entries, 0u);
    EXPECT_EQ(counted.weight, 0u);
    EXPECT_EQ(answerOf(table, c.fn, again), answer);
    EXPECT_EQ(registry.counters(c.cache).misses, 2u);
  }
}

}  // namespace
}  // namespace tsr::wasm
