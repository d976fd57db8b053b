// The arrangement operations through the facade's argument readers.
#include <gtest/gtest.h>

#include "tests/case_table.h"

namespace tsr::wasm {
namespace {

using tsr::testing::runOperation;

// The corners run from (x, y) around the square, and null handles on each anchor leave the edges
// straight. square(10, -5, 1) reaches from (10, -5) to (11, -4).
Json square(double x, double y, double size) {
  Json anchors = Json::array();
  for (auto [px, py] : {std::pair{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}) {
    anchors.push_back({{"p", {{"x", px}, {"y", py}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return {{"subpaths", Json::array({{{"closed", true}, {"anchors", anchors}}})}};
}

TEST(ArrangementOperations, TheBoxesOfManyPathsInOneCall) {
  const Json empty = {{"subpaths", Json::array()}};
  // The outer array is the argument list; the inner one is its single argument, the list of paths.
  const Result<Json> boxes = runOperation("pathBoxes", Json::array({Json::array({square(0, 0, 2), empty, square(10, -5, 1)})}));
  ASSERT_FALSE(boxes.isError()) << boxes.error().message;
  // The path without subpaths answers null in its own place, so box k still belongs to path k.
  EXPECT_EQ(toJsonText(boxes.value()),
            R"([{"minX":0,"minY":0,"maxX":2,"maxY":2},null,{"minX":10,"minY":-5,"maxX":11,"maxY":-4}])");
  EXPECT_EQ(runOperation("pathBoxes", Json::array({"paths"})).error().message, "paths must be a list of paths");
}

TEST(ArrangementOperations, OutsideInputFailsWithAClearMessage) {
  // Two cases pass an empty unit list with a bad edge or axis: the word is checked even when there
  // is nothing to move. The first unit has a minX, so the message names minY, the next bound
  // missing.
  struct Case {
    const char* fn;
    Json args;
    const char* message;
  } cases[] = {
      {"alignOffsets", Json::array({Json::array({Json{{"minX", 0}}}), "left"}), "units must have a finite minY"},
      {"alignOffsets", Json::array({Json::array(), "diagonal"}), "edge must be left, centerH, right, top, middle or bottom"},
      {"distributeOffsets", Json::array({Json::array(), "x"}), "axis must be h or v"},
      {"gridDuplicateLayout", Json::array({Json{{"minX", 0}, {"minY", 0}, {"maxX", 1}, {"maxY", 1}}, Json{{"count", 2}}, Json()}),
       "the request must have a finite spacingMm"},
  };
  for (const Case& c : cases) {
    const Result<Json> result = runOperation(c.fn, c.args);
    ASSERT_TRUE(result.isError()) << c.fn;
    EXPECT_EQ(result.error().message, c.message);
  }
  // Counts that are no numbers give no layout rather than a failure.
  const Json bounds{{"minX", 0}, {"minY", 0}, {"maxX", 1}, {"maxY", 1}};
  // The count is the text "2", not a number, and the answer is a successful null.
  EXPECT_TRUE(runOperation("linearLayout", Json::array({bounds, Json{{"countX", "2"}}, 0})).value().is_null());
}

}  // namespace
}  // namespace tsr::wasm
