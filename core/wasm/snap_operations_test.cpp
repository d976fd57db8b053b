// The snapping operations through the facade: targets made by one call
// cross back into the next, and outside input fails with a clear message.
#include <gtest/gtest.h>

#include "tests/case_table.h"

namespace tsr::wasm {
namespace {

using tsr::testing::runOperation;

// Takes a corner and a size, not two corners: box(22, 0, 10, 5) spans x from 22 to 32.
Json box(double x, double y, double w, double h) { return {{"minX", x}, {"minY", y}, {"maxX", x + w}, {"maxY", y + h}}; }

// Three boxes 10 wide start at 0, 22 and 44, which leaves gaps of 12, so the same spacing goes on
// at 54 + 12 = 66. The first answer is passed on unchanged, which holds both operations to one
// shape of targets.
TEST(SnapOperations, TargetsOfOneCallSnapTheMoveOfTheNext) {
  Json items = Json::array();
  for (int i = 0; i < 3; ++i) items.push_back({{"box", box(22.0 * i, 0, 10, 5)}, {"unit", "o:" + std::to_string(i)}});
  const Result<Json> targets = runOperation("snapTargets", Json::array({items, nullptr}));
  ASSERT_FALSE(targets.isError()) << targets.error().message;
  // Three x lines for each of the three boxes.
  EXPECT_EQ(targets.value()["xs"].size(), 9u);
  ASSERT_FALSE(targets.value()["spacing"].empty());
  EXPECT_EQ(targets.value()["spacing"][0]["feature"], "min");

  const Result<Json> move =
      runOperation("snapMove", Json::array({box(0, 30, 10, 8), Json{{"x", 65}, {"y", -30}}, targets.value(), 2}));
  ASSERT_FALSE(move.isError()) << move.error().message;
  // The asked shift of 65 is 1 short of 66, within the tolerance of 2.
  EXPECT_EQ(move.value()["delta"]["x"], 66);
  int labelled = 0;
  for (const Json& g : move.value()["guides"]) labelled += g.contains("spacingMm") ? 1 : 0;
  // The gaps 10 to 22, 32 to 44 and 54 to 66, the last one made by the move itself.
  EXPECT_EQ(labelled, 3);

  const Result<Json> copy =
      runOperation("snapCopyMove", Json::array({box(0, 0, 10, 10), Json{{"x", 10}, {"y", -9}}, Json{{"xs", Json::array()}, {"ys", Json::array()}, {"spacing", Json::array()}}, 2}));
  ASSERT_FALSE(copy.isError()) << copy.error().message;
  // Without targets the shift can still fall on the diagonal: (10 + 9) / 2 = 9.5 turns (10, -9)
  // into (9.5, -9.5), drawn from the box centre (5, 5).
  EXPECT_EQ(toJsonText(copy.value()["guides"]), R"([{"segment":{"a":{"x":5,"y":5},"b":{"x":14.5,"y":-4.5}}}])");
}

TEST(SnapOperations, ScaleAndImageMovesAnswerTheirFactorsAndShifts) {
  const Result<Json> targets = runOperation("snapTargets", Json::array({Json::array({{{"box", box(24, 100, 1, 1)}}}), nullptr}));
  ASSERT_FALSE(targets.isError());
  const Result<Json> scale = runOperation("snapScale", Json::array({box(0, 0, 10, 10), "e", 2.3, 1, targets.value(), 1, "kept"}));
  ASSERT_FALSE(scale.isError()) << scale.error().message;
  // A factor of 2.3 puts the right edge at 23. The line at 24 is exactly the tolerance of 1 away
  // and still catches it: 24 / 10.
  EXPECT_EQ(scale.value()["sx"], 2.4);
  EXPECT_EQ(scale.value()["sy"], 1);
  const Result<Json> image = runOperation("snapImageMove", Json::array({-9.5, -39, 20, 10, 100, 80, 2}));
  ASSERT_FALSE(image.isError());
  // -9.5 - 0.5 = -10 centres an image 20 wide on 0; -39 - 1 = -40 is half of the 80.
  EXPECT_EQ(image.value()["dx"], -0.5);
  EXPECT_EQ(image.value()["dy"], -1);
}

TEST(SnapOperations, OutsideInputFailsWithAClearMessage) {
  // A complete, empty set, so that a case fails on the argument it is about.
  const Json noTargets = Json{{"xs", Json::array()}, {"ys", Json::array()}, {"spacing", Json::array()}};
  struct Case {
    const char* fn;
    Json args;
    const char* message;
  } cases[] = {
      {"snapTargets", Json::array({Json::array({{{"box", {{"minX", 0}}}}}), nullptr}), "an item's box must have a finite minY"},
      {"snapMove", Json::array({box(0, 0, 1, 1), Json{{"x", 1}}, noTargets, 1}), "the delta must have a finite y"},
      {"snapMove", Json::array({box(0, 0, 1, 1), Json{{"x", 1}, {"y", 1}}, Json{{"xs", Json::array({{{"axis", "z"}}})}}, 1}),
       "a target line must have the axis x or y"},
      {"snapMove", Json::array({box(0, 0, 1, 1), Json{{"x", 1}, {"y", 1}}, noTargets, -1}), "the tolerance must not be negative"},
      {"snapScale", Json::array({box(0, 0, 1, 1), "middle", 1, 1, noTargets, 1, "kept"}), "the handle must be nw, n, ne, e, se, s, sw or w"},
      {"snapScale", Json::array({box(0, 0, 1, 1), "n", 1, 1, noTargets, 1, true}), "the aspect must be kept or free"},
      {"equalSpacingRuns", Json::array({Json::array({{{"bounds", box(0, 0, 1, 1)}}})}), "a unit must have a text key"},
  };
  for (const Case& c : cases) {
    const Result<Json> result = runOperation(c.fn, c.args);
    ASSERT_TRUE(result.isError()) << c.fn;
    EXPECT_EQ(result.error().message, c.message) << c.fn;
  }
}

}  // namespace
}  // namespace tsr::wasm
