// Stitch-font letters: placement by pose, the threads they sew with, their
// literal runs in a plan and the colour-part ordering of lettering.
#include <gtest/gtest.h>

#include "common/calculation_error.h"
#include "lettering/glyph_color_parts.h"
#include "lettering/glyph_placement.h"
#include "plan/compile.h"
#include "plan/internal/test_designs.h"

namespace tsr::plan {
namespace {

using testing::cmd;
using testing::glyphObject;
using testing::project;
using lettering::GlyphPartOrder;
using lettering::kMaxColorOrderLetters;
using lettering::orderGlyphColorParts;
using model::ObjectView;
using model::ObjectViewRef;

// The lettering functions over a record's view, as the planner calls them.
Result<std::vector<StitchCommand>> glyphCommands(const Json& object) {
  // The borrowed handle is a temporary that lives until the end of the full expression, so the
  // view outlasts the call.
  return lettering::glyphCommands(*ObjectView::borrow(object));
}
std::vector<std::string> glyphThreadIds(const Json& object) {
  return lettering::glyphThreadIds(*ObjectView::borrow(object));
}
bool isColorOrderEligible(const Json& object) { return lettering::isColorOrderEligible(*ObjectView::borrow(object)); }
Result<std::vector<lettering::GlyphColorPart>> glyphColorParts(const Json& object) {
  return lettering::glyphColorParts(*ObjectView::borrow(object));
}

// The hex values differ in letter case on purpose of comparison: a later test repeats the first
// colour in lower case and expects a match.
const Json kRedBlue = Json::array({Json{{"hex", "#FF0000"}}, Json{{"hex", "#0000ff"}}});

// A two-colour letter: a red stroke, a colour change, a blue stroke.
Json twoColourLetter(const std::string& id, double dx, const std::string& group = "word") {
  // The red part runs from (0, 0) to (2, 0) and the blue one from (0, 1) to (2, 1), both shifted
  // by dx. The group is set by default because an ungrouped letter is not eligible for colour
  // ordering.
  return glyphObject(id, "red",
                     Json::array({cmd("stitch", 0, 0), cmd("stitch", 2, 0), cmd("colorChange", 2, 0),
                                  cmd("stitch", 0, 1), cmd("stitch", 2, 1), cmd("end", 2, 1)}),
                     kRedBlue, Json::array({"red", "blue"}), dx, 0, group);
}

// Subpath 0 holds the origin of the letter's pose, 1 the tip of its x axis and 2 the tip of its y
// axis, each as a single anchor.
void setFramePoint(Json& object, int subpath, double x, double y) {
  object["path"]["subpaths"][subpath]["anchors"][0]["p"] = testing::pointJson(x, y);
}

TEST(GlyphCommands, APoseMovesOrMirrorsTheCommands) {
  Json moved = twoColourLetter("g", 5);
  // The origin is (5, 5) with unit axes, so the second stitch at (2, 0) lands on (7, 5). This
  // replaces the pose the helper built from dx.
  moved["path"]["subpaths"] = Json::array({testing::polylineSubpath({{5, 5}}), testing::polylineSubpath({{6, 5}}),
                                           testing::polylineSubpath({{5, 6}})});
  std::vector<StitchCommand> commands = glyphCommands(moved).value();
  ASSERT_EQ(commands.size(), 6u);
  EXPECT_EQ(commands[1], (StitchCommand{7, 5, StitchCmd::kStitch}));
  EXPECT_EQ(commands[2].cmd, StitchCmd::kColorChange);

  Json mirrored = twoColourLetter("g", 0);
  setFramePoint(mirrored, 1, -1, 0);  // u = (−1, 0)
  commands = glyphCommands(mirrored).value();
  EXPECT_EQ(commands[1], (StitchCommand{-2, 0, StitchCmd::kStitch}));
}

// A pose may move or mirror a letter but not resize it: an x axis 1.1 long is refused. A missing
// axis point is a different error, while an object that is no glyph gives an empty list and no
// error.
TEST(GlyphCommands, ABrokenPoseFails) {
  Json scaled = twoColourLetter("g", 0);
  setFramePoint(scaled, 1, 1.1, 0);
  EXPECT_EQ(glyphCommands(scaled).error().message, "fonts.originalSize");
  Json short_ = twoColourLetter("g", 0);
  short_["path"]["subpaths"].erase(2);
  EXPECT_EQ(glyphCommands(short_).error().message, "Stitch font pose missing");
  EXPECT_TRUE(glyphCommands(testing::runningLine("l", "red", {{0, 0}, {1, 0}})).value().empty());
}

TEST(GlyphCommands, AScaledLetterFailsTheCompileWithItsKey) {
  Json scaled = twoColourLetter("g", 0);
  setFramePoint(scaled, 1, 1.1, 0);
  auto plan = compileProjectPlan(project(Json::array({scaled})), {}, {});
  ASSERT_TRUE(plan.isError());
  // The compile does not pass the inner message on as it is: it reports its own key, with the
  // stage and the letter's id.
  EXPECT_EQ(plan.error().diagnostic->messageKey, "fonts.originalSizeError");
  EXPECT_EQ(plan.error().diagnostic->stage, "font");
  EXPECT_EQ(plan.error().diagnostic->objectId, "g");
}

TEST(GlyphThreadIds, ThreadsOfTheFirstColourFollowTheObject) {
  Json letter = glyphObject("g", "green", Json::array({cmd("stitch", 0, 0)}),
                            Json::array({Json{{"hex", "#ff0000"}}, Json{{"hex", "#FF0000"}}, Json{{"hex", "#00f"}}}),
                            Json::array({"red", "red2", "blue"}), 0, 0);
  // The first two threads are the same red in different letter case, so both take the object's
  // green. The third is another colour and keeps its own id.
  EXPECT_EQ(glyphThreadIds(letter), (std::vector<std::string>{"green", "green", "blue"}));
  EXPECT_EQ(glyphThreadIds(testing::runningLine("l", "red", {{0, 0}, {1, 0}})), (std::vector<std::string>{"red"}));
}

TEST(CompileProjectPlan, AGlyphAddsItsOwnColourChangesAndThreads) {
  // A single ungrouped letter still brings its inner colour change into the plan, and its second
  // thread joins the thread order after the first.
  auto plan = compileProjectPlan(project(Json::array({twoColourLetter("g", 0, "")})), {}, {}).value();
  EXPECT_EQ(plan->stats.colorChanges, 1);
  ASSERT_EQ(plan->threadOrder.size(), 2u);
  EXPECT_EQ(plan->threadOrder[1]["id"], "blue");
  EXPECT_EQ(plan->stitches.front().cmd, StitchCmd::kJump);
  EXPECT_EQ(plan->stitches.back().cmd, StitchCmd::kEnd);
}

// Two letters far apart stitch red, red, blue, blue: one change instead
// of three.
TEST(OrderGlyphColorParts, SeparateLettersAreStitchedByColour) {
  // The letters cover x 0 to 2 and 20 to 22, so neither lies over the other and their parts may be
  // regrouped. In letter order the colours run red, blue, red, blue, which is three changes; by
  // colour there is one.
  const Json a = twoColourLetter("a", 0), b = twoColourLetter("b", 20);
  const ObjectViewRef viewA = ObjectView::borrow(a), viewB = ObjectView::borrow(b);
  GlyphPartOrder order = orderGlyphColorParts({viewA.get(), viewB.get()}, {}).value();
  EXPECT_TRUE(order.optimized);
  EXPECT_EQ(order.originalChanges, 3);
  EXPECT_EQ(order.colorChanges, 1);
  ASSERT_EQ(order.parts.size(), 4u);
  EXPECT_EQ(order.parts[0].colorId, "red");
  EXPECT_EQ(order.parts[1].colorId, "red");
  EXPECT_EQ(order.parts[1].object, viewB.get());

  auto plan = compileProjectPlan(project(Json::array({a, b})), {}, {}).value();
  EXPECT_EQ(plan->stats.colorChanges, 1);
  ASSERT_EQ(plan->threadOrder.size(), 2u);
  std::vector<std::string> owners;
  for (const OwnerRange& r : ownerRanges(plan)) owners.push_back(r.objectId);
  // The blue parts start from the pen at the end of b's red part.
  EXPECT_EQ(owners, (std::vector<std::string>{"a", "b", "b", "a"}));
}

TEST(OrderGlyphColorParts, OverlappingLettersKeepTheirOrder) {
  // Here a covers x 0 to 2 and b covers 1 to 3. Sewing b's red before a's blue could change which
  // thread lies on top, so the order and its three changes stay.
  const Json a = twoColourLetter("a", 0), b = twoColourLetter("b", 1);
  const ObjectViewRef viewA = ObjectView::borrow(a), viewB = ObjectView::borrow(b);
  GlyphPartOrder order = orderGlyphColorParts({viewA.get(), viewB.get()}, {}).value();
  EXPECT_FALSE(order.optimized);
  EXPECT_EQ(order.colorChanges, 3);
  auto plan = compileProjectPlan(project(Json::array({a, b})), {}, {}).value();
  EXPECT_EQ(plan->stats.colorChanges, 3);
}

TEST(OrderGlyphColorParts, ARunBeyondTheLetterBoundFails) {
  const Json a = twoColourLetter("a", 0);
  const ObjectViewRef viewA = ObjectView::borrow(a);
  // Repeating one view is enough to pass the limit by one, since the check counts entries and not
  // distinct letters.
  const std::vector<const ObjectView*> letters(kMaxColorOrderLetters + 1, viewA.get());
  auto order = orderGlyphColorParts(letters, {});
  ASSERT_TRUE(order.isError());
  EXPECT_EQ(order.error().message, "stitch colour order group too long: more than 10000 letters in a row");
}

// Each case alters one property of an eligible letter: no group, a stop among its stitches, or a
// second thread of the same colour as the first. The last differs from the first thread only in
// letter case, so the comparison must ignore case.
TEST(IsColorOrderEligible, StopsAndRepeatedThreadsDisqualify) {
  EXPECT_TRUE(isColorOrderEligible(twoColourLetter("a", 0)));
  EXPECT_FALSE(isColorOrderEligible(twoColourLetter("a", 0, "")));
  Json withStop = twoColourLetter("a", 0);
  withStop["stitchSource"]["glyph"]["stitches"].push_back(cmd("stop", 2, 1));
  EXPECT_FALSE(isColorOrderEligible(withStop));
  Json repeated = twoColourLetter("a", 0);
  repeated["stitchSource"]["glyph"]["threads"][1]["hex"] = "#ff0000";
  EXPECT_FALSE(isColorOrderEligible(repeated));
}

// Two colour changes make three parts, but the letter has only two threads. Splitting it succeeds
// with an empty list, and the error appears only when the project is compiled.
TEST(GlyphColorParts, MorePartsThanThreadsGiveNone) {
  Json letter = twoColourLetter("a", 0);
  letter["stitchSource"]["glyph"]["stitches"] =
      Json::array({cmd("stitch", 0, 0), cmd("colorChange", 0, 0), cmd("stitch", 1, 0), cmd("colorChange", 1, 0),
                   cmd("stitch", 2, 0)});
  EXPECT_TRUE(glyphColorParts(letter).value().empty());
  auto plan = compileProjectPlan(project(Json::array({letter})), {}, {});
  ASSERT_TRUE(plan.isError());
  EXPECT_EQ(plan.error().message, "Stitch font colour sequence missing");
}

}  // namespace
}  // namespace tsr::plan
