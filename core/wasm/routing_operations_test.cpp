// The shared case table of the skeleton, routing and order operations. The
// same file runs through the WebAssembly facade in the interface's tests
// (ui/engine/routing-parity.test.ts), so both builds must give byte-equal
// JSON and the same error messages.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/case_table.h"
#include "wasm/buffers.h"

namespace tsr::wasm {
namespace {

using namespace tsr::testing;

Json loadCases() { return readCaseTable("routing_cases.json")["cases"]; }

Result<Json> run(const std::string& fn, const Json& args) { return runOperation(fn, args); }

TEST(RoutingCases, EveryCaseGivesItsAnswer) {
  const Json cases = loadCases();
  ASSERT_GT(cases.size(), 20u);
  for (const Json& c : cases) {
    SCOPED_TRACE(c["name"].get<std::string>());
    expectCaseAnswer(c, runOperation(c["fn"].get<std::string>(), c["args"]));
  }
}

// The table's answers mean what their names say, so a regenerated table
// cannot quietly bless a wrong result.
TEST(RoutingCases, KeyAnswersHoldTheirMeaning) {
  for (const Json& c : loadCases()) {
    const std::string name = c["name"].get<std::string>();
    SCOPED_TRACE(name);
    if (name == "a 4 mm strip gives one branch about 4 mm wide") {
      ASSERT_EQ(c["expect"].size(), 1u);
      const Json& widths = c["expect"][0]["widths"];
      EXPECT_NEAR(widths[widths.size() / 2].get<double>(), 4, 0.3);
    } else if (name == "a plus gives four arms") {
      EXPECT_EQ(c["expect"].size(), 4u);
    } else if (name == "a T travels its shortest arm twice in one route") {
      EXPECT_EQ(c["expect"].size(), 1u);
    } else if (name == "safe travel keeps off the outline") {
      EXPECT_TRUE(c["expect"].is_null());
    } else if (name == "islands ordered by their run ends") {
      EXPECT_EQ(toJsonText(c["expect"]), "[1,0]");
    } else if (name == "a ring with a hole holding a third ring splits in two") {
      EXPECT_EQ(c["expect"].size(), 2u);
    }
  }
}

TEST(RoutingOperations, OutsideInputFailsWithAClearMessage) {
  struct Case {
    const char* fn;
    Json args;
    const char* message;
  } cases[] = {
      {"rasterSkeleton", Json::array({"rings"}), "rings must be a list of point lists"},
      {"travelRoute", Json::array({"inside", Json::array(), Json::object(), Json::object()}),
       "from: every point must be {x, y} with numbers"},
      {"searchRunOrder", Json::array({Json::array({1})}),
       "costs must be a square table of [trims, distance]"},
      {"orderRunsAndSeams", Json::array({Json::array({Json::object({{"points", 3}})})}),
       "run points must be a list of points"},
  };
  for (const Case& c : cases) {
    Result<Json> result = run(c.fn, c.args);
    ASSERT_TRUE(result.isError()) << c.fn;
    EXPECT_EQ(result.error().message, c.message);
  }
  // Too many items for one order search.
  Json big = Json::array();
  big.get_ref<Json::array_t&>().resize(2002, Json::array());
  Result<Json> tooMany = run("searchRunOrder", Json::array({big}));
  ASSERT_TRUE(tooMany.isError());
  EXPECT_EQ(tooMany.error().message, "too many items to order: at most 2000");
  Json items = Json::array();
  items.get_ref<Json::array_t&>().resize(2001, Json::object());
  Result<Json> tooManyItems = run("searchItemOrder", Json::array({items, Json::object()}));
  ASSERT_TRUE(tooManyItems.isError());
  EXPECT_EQ(tooManyItems.error().message, "too many items to order: at most 2000");
}

// A long order's table crosses packed; it must order exactly as the JSON
// table does, and a packed table of the wrong length is refused.
TEST(RoutingOperations, PackedCostTableOrdersAsTheJsonTable) {
  constexpr std::size_t kSize = 7;  // the start and six items
  Json table = Json::array();
  std::vector<double> cells;
  for (std::size_t from = 0; from < kSize; ++from) {
    Json row = Json::array();
    for (std::size_t to = 0; to < kSize; ++to) {
      const double trims = (from * 3 + to) % 4 == 0 ? 1 : 0;
      const double distance = static_cast<double>((from * 7 + to * 13) % 11) + 0.5;
      row.push_back(Json::array({trims, distance}));
      cells.push_back(trims);
      cells.push_back(distance);
    }
    table.push_back(row);
  }
  const Result<Json> fromJson = run("searchRunOrder", Json::array({table}));
  ASSERT_FALSE(fromJson.isError()) << fromJson.error().message;

  auto packed = [&](std::size_t size, std::vector<double> data) {
    SequenceUuidSource uuids;
    HeldBuffers buffers({Buffer(std::move(data))});
    OperationContext context{uuids, CallBuffers(&buffers)};
    const Json request = Json::array({Json{{"size", size}, {"cells", bufferMarker(0)}}});
    return findOperation("searchRunOrder")->run(request, context);
  };
  const Result<Json> fromCells = packed(kSize, cells);
  ASSERT_FALSE(fromCells.isError()) << fromCells.error().message;
  EXPECT_EQ(toJsonText(fromCells.value()), toJsonText(fromJson.value()));

  const Result<Json> short_ = packed(kSize + 1, cells);
  ASSERT_TRUE(short_.isError());
  EXPECT_EQ(short_.error().message, "costs must be a square table of [trims, distance]");
  cells[3] = std::nan("");
  const Result<Json> notFinite = packed(kSize, cells);
  ASSERT_TRUE(notFinite.isError());
  EXPECT_EQ(notFinite.error().message, "a cost must be [trims, distance]");
}

// The table a caller used to build before searchRunOrder: travelCost from
// each item's end to each item's start, row and column 0 for the start and
// the end (free where the options give no point), as the facade answers it.
Json travelCostTable(const Json& items, const Json& options) {
  const Json marks = Json{{"trimAfter", options.value("previousTrimAfter", Json())}};
  Json table = Json::array();
  for (int from = -1; from < static_cast<int>(items.size()); ++from) {
    Json row = Json::array();
    for (int to = -1; to < static_cast<int>(items.size()); ++to) {
      const Json a = from < 0 ? options.value("startNear", Json()) : items[from]["end"];
      const Json b = to < 0 ? options.value("endNear", Json()) : items[to]["start"];
      if (a.is_null() || b.is_null()) {
        row.push_back(Json::array({0, 0}));
        continue;
      }
      const Json args = Json::array({a, b, options, from < 0 ? marks : items[from], to < 0 ? Json() : items[to]});
      const Result<Json> cost = run("travelCost", args);
      EXPECT_FALSE(cost.isError()) << cost.error().message;
      row.push_back(cost.isError() ? Json() : cost.value());
    }
    table.push_back(std::move(row));
  }
  return table;
}

// searchItemOrder builds that table itself; it must give the same order.
TEST(RoutingCases, ItemOrdersMatchTheOrderOfTheirTravelCostTable) {
  int compared = 0;
  for (const Json& c : loadCases()) {
    if (c["fn"] != "searchItemOrder" || c.contains("error")) continue;
    SCOPED_TRACE(c["name"].get<std::string>());
    const Json& options = c["args"][1];
    const Result<Json> fromTable = run(
        "searchRunOrder", Json::array({travelCostTable(c["args"][0], options), options.value("lockFirst", false)}));
    ASSERT_FALSE(fromTable.isError()) << fromTable.error().message;
    EXPECT_EQ(toJsonText(c["expect"]), toJsonText(fromTable.value()));
    ++compared;
  }
  EXPECT_GE(compared, 4);
}

// Every operation answers missing, empty and wrongly typed arguments with
// a value or an error, never a crash.
TEST(RoutingOperations, EveryOperationSurvivesEmptyAndMistypedArguments) {
  const Json point = Json{{"x", 0}, {"y", 0}};
  const std::vector<Json> argumentLists{
      Json::array(),
      Json::array({Json(), Json(), Json(), Json(), Json()}),
      Json::array({Json::array(), Json::array(), Json::array(), Json::array(), Json::array()}),
      Json::array({"x", 1, true, Json::object(), -1}),
      Json::array({"inside", Json::array({Json::array({point, point, point})}), point, point, Json()}),
  };
  for (const Operation& op : routingOperations()) {
    for (const Json& args : argumentLists) {
      Result<Json> result = run(std::string(op.name), args);
      if (result.isError()) {
        EXPECT_FALSE(result.error().message.empty()) << op.name;
      }
    }
  }
}

}  // namespace
}  // namespace tsr::wasm
