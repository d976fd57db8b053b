// The live-stroke operations at the crossing: what a stroke's answer holds,
// and the malformed arguments they refuse rather than stitch.
#include <gtest/gtest.h>

#include "plan/internal/test_designs.h"
#include "tests/case_table.h"

namespace tsr::wasm {
namespace {

// Exercises the live-stroke operations through testing::runOperation, passing each one its name
// and a JSON array of arguments in positional order, then checking either the answer or the fault
// in the returned Result. Straight strokes come from line(), which steps 0.5 mm along x, so
// line(41) is 20 mm long and line(3) is 1 mm. The tests cover the length of the flat answers, the
// free-end flags against a small design, and the exact message and stage of refusals.
Json line(int count) {
  Json points = Json::array();
  for (int i = 0; i < count; ++i) points.push_back({{"x", i * 0.5}, {"y", 0}});
  return points;
}

TEST(StrokeOperations, AnswerOneFlatRunAlongTheStroke) {
  const Result<Json> running = testing::runOperation("runningLine", Json::array({line(41), 2.5, 0}));
  ASSERT_FALSE(running.isError());
  // 20 mm at 2.5 mm: 9 needle points, flat.
  EXPECT_EQ(running.value().size(), 18u);
  // With no caps, 20 mm at 0.5 mm spacing makes 40 steps and 41 points, which cross as 82 numbers.
  const Result<Json> zigzag = testing::runOperation("quickZigzag", Json::array({line(41), {{"widthMm", 3}, {"spacingMm", 0.5}, {"cap", "none"}}}));
  ASSERT_FALSE(zigzag.isError());
  EXPECT_EQ(zigzag.value().size(), 82u);
  // Only the cap differs from the call above, so any growth past 82 comes from the caps; the test
  // fixes no exact count for them.
  const Result<Json> capped = testing::runOperation("quickZigzag", Json::array({line(41), {{"widthMm", 3}, {"spacingMm", 0.5}, {"cap", "auto"}}}));
  EXPECT_GT(capped.value().size(), 82u);
}

TEST(StrokeOperations, AStrokeEndOnAnotherLineIsNotFree) {
  // The design's line lies on y = 0 from x = -5 to 5. The first end is 0.5 mm from it, inside the
  // 1.5 mm half width, while the last is 20 mm away.
  const Json design = plan::testing::project(Json::array({plan::testing::runningLine("l", "red", {{-5, 0}, {5, 0}})}));
  const Json first{{"x", 0}, {"y", 0.5}};
  const Json last{{"x", 0}, {"y", 20}};
  const Result<Json> ends = testing::runOperation("strokeFreeEnds", Json::array({design, first, last, 1.5, 1.5}));
  ASSERT_FALSE(ends.isError());
  EXPECT_EQ(ends.value(), (Json{{"start", false}, {"end", true}}));
}

TEST(StrokeOperations, MalformedArgumentsFailAtTheFacade) {
  const Json options{{"widthMm", 3}, {"spacingMm", 0.4}};
  struct Case {
    const char* fn;
    Json args;
    const char* message;
  };
  // Each row breaks one argument and keeps the others well formed, so the expected message can
  // come from just one check. Leaving out spacingMm reads as null, which the number reader
  // refuses.
  const Case cases[] = {
      {"runningLine", Json::array({"points", 2.5, 0}), "points must be a list of {x, y} records"},
      {"runningLine", Json::array({Json::array({{{"x", 0}}}), 2.5, 0}), "a stroke point must be a record {x, y}"},
      {"runningLine", Json::array({Json::array({{{"x", 0}, {"y", 1e9}}}), 2.5, 0}), "stroke coordinates out of range"},
      {"runningLine", Json::array({line(3), 0, 0}), "stitchLenMm must be above 0"},
      {"quickZigzag", Json::array({line(3), 5}), "zigzag options must be a record"},
      {"quickZigzag", Json::array({line(3), {{"widthMm", 9}, {"spacingMm", 0.4}}}), "widthMm must be within 0 … 8"},
      {"quickZigzag", Json::array({line(3), {{"widthMm", 3}}}), "spacingMm must be a finite number"},
      {"quickZigzag", Json::array({line(3), {{"widthMm", 3}, {"spacingMm", 0.4}, {"cap", 1}}}), "cap must be a text"},
      {"quickZigzag",
       Json::array({line(3), {{"widthMm", 3}, {"spacingMm", 0.4}, {"widthProfile", Json::array({{{"position", 0}, {"widthMm", 2}}})}}}),
       "widthProfile is not a valid width profile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const Result<Json> answer = testing::runOperation(c.fn, c.args);
    // The assertion must come before error() is read, and it ends the test at the first row that
    // is accepted.
    ASSERT_TRUE(answer.isError());
    EXPECT_EQ(answer.error().message, c.message);
    EXPECT_EQ(answer.error().stage, "facade");
  }
  // The same short stroke with complete options passes, and cap and widthProfile may be left out.
  EXPECT_FALSE(testing::runOperation("quickZigzag", Json::array({line(3), options})).isError());
}

}  // namespace
}  // namespace tsr::wasm
