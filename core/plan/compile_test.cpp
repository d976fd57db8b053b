/*
 * Compiles small designs into stitch plans and compares the resulting command streams, statistics,
 * thread lists, owner ranges and stop hints with values worked out by hand. Tests take one of two
 * ways in: whole Json designs go through compileProjectPlan, while hand-built colour groups go
 * straight to emitStitchPlan, so the emitter's rules can be tried without planning an object
 * first. Both helpers turn the Result into a plan, and commandText flattens it into one string,
 * which makes the order of jumps, trims, ties and stitches part of the expectation. The last tests
 * call the per-object entry points and the tie geometry directly.
 */
#include "plan/compile.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "common/calculation_error.h"
#include "common/js_number.h"
#include "plan/emission.h"
#include "plan/internal/test_designs.h"

namespace tsr::plan {

using geometry::Point;

namespace {

using testing::project;
using testing::runningLine;

// "J0,0 S0,0 S2.5,0 E10,0": one letter per command and its position.
std::string commandText(const StitchPlan& plan) {
  // Indexed by the numeric value of StitchCmd, so the letters must stand in the order of the
  // enumerators; a new or moved enumerator needs the same change here.
  static const char kLetters[] = {'S', 'J', 'T', 'C', 'P', 'E'};
  std::string out;
  for (const StitchCommand& c : plan.stitches) {
    if (!out.empty()) out += ' ';
    out += kLetters[static_cast<int>(c.cmd)];
    out += formatNumber(c.x) + "," + formatNumber(c.y);
  }
  return out;
}

// A failed compile is recorded as a test failure and answered with an empty plan, so callers can
// dereference the result without a check. EXPECT is used because gtest's ASSERT macros cannot
// return from a function that yields a value. Tests that index into a list still have to assert
// its size first.
std::shared_ptr<const StitchPlan> compile(const Json& design, CompileOptions options = {},
                                          SettingsSnapshot settings = {}) {
  auto plan = compileProjectPlan(design, options, settings);
  EXPECT_FALSE(plan.isError()) << (plan.isError() ? plan.error().message : "");
  return plan.isError() ? std::make_shared<const StitchPlan>() : plan.value();
}

PlanItem runItem(geometry::Polyline points, std::string owner = "a") {
  PlanItem item;
  item.run.points = std::move(points);
  item.ownerId = std::move(owner);
  return item;
}

PlanItem stopItem(std::string key, std::string owner = "a") {
  PlanItem item{.type = PlanItem::Type::kStop};
  // The owner is copied into the stop here and moved into the item on the next line; swapping the
  // two lines would leave the stop with a moved-from string.
  item.stop = PlanStop{std::move(key), std::nullopt, owner};
  item.ownerId = std::move(owner);
  return item;
}

// The project passed along has no objects, so everything the emitter does here comes from the
// groups, the options and the settings. Tests that expect an error, or a name looked up in the
// project, call emitStitchPlan themselves.
std::shared_ptr<const StitchPlan> emit(std::vector<ColorGroup> groups, CompileOptions options = {},
                                       SettingsSnapshot settings = {}) {
  auto plan = emitStitchPlan(groups, project(Json::array()), options, settings);
  EXPECT_FALSE(plan.isError()) << (plan.isError() ? plan.error().message : "");
  return plan.isError() ? std::make_shared<const StitchPlan>() : plan.value();
}

TEST(CompileProjectPlan, OneRunJumpsToItsStartAndCountsItsThread) {
  auto plan = compile(project(Json::array({runningLine("a", "red", {{0, 0}, {10, 0}})})));
  EXPECT_EQ(commandText(*plan), "J0,0 S0,0 S2.5,0 S5,0 S7.5,0 S10,0 E10,0");
  // Ten millimetres are sewn in four steps of 2.5 mm, and the expected thread is 1.4375 times that
  // length. The jump to the start covers no distance.
  EXPECT_DOUBLE_EQ(plan->stats.threadMm, 14.375);
  EXPECT_EQ(plan->stats.stitchCount, 5);
  EXPECT_EQ(plan->stats.jumpCount, 1);
  // The estimate equals the five stitches divided by 600; the jump adds nothing to it.
  EXPECT_DOUBLE_EQ(plan->stats.estMinutes, 5.0 / 600);
  EXPECT_EQ(plan->stats.maxX, 10);
  ASSERT_EQ(plan->threadOrder.size(), 1u);
  EXPECT_EQ(plan->threadOrder[0]["name"], "Red");
  // Owner ranges are half-open command indices. Index 0 is the jump and belongs to nobody, the
  // stitches are 1 to 5, and 6 is the end command.
  EXPECT_EQ(ownerRanges(plan), (std::vector<OwnerRange>{{1, 6, "a"}}));
}

// The zero minutes also show that an empty design does not divide its way to a NaN.
TEST(CompileProjectPlan, EmptyDesignHasNoCommandsAndZeroStats) {
  auto plan = compile(project(Json::array()));
  EXPECT_TRUE(plan->stitches.empty());
  EXPECT_TRUE(plan->threadOrder.empty());
  EXPECT_EQ(plan->stats.threadMm, 0);
  EXPECT_EQ(plan->stats.estMinutes, 0);
  EXPECT_TRUE(ownerRanges(plan).empty());
}

// A gap of exactly the threshold is jumped; anything longer is trimmed,
// and with ties on the trim gets a tie-off before it and a tie-in after.
TEST(CompileProjectPlan, TrimsOnlyGapsLongerThanTheThreshold) {
  struct Case {
    double secondStart;
    bool ties;
    int trims;
    int stitches;
  };
  // The first run ends at x = 10, so starts at 18 and 18.5 leave gaps of 8 and 8.5 mm. Each run
  // has five stitches, ten together. A tie-in and a tie-off add two stitches each: one pair of
  // ties around both runs gives 14, and the trim brings a second pair, which gives 18.
  for (const Case& c : {Case{18, false, 0, 10}, Case{18.5, false, 1, 10}, Case{18, true, 0, 14},
                        Case{18.5, true, 1, 18}}) {
    SCOPED_TRACE(c.secondStart);
    SCOPED_TRACE(c.ties);
    auto plan = compile(project(Json::array({runningLine("a", "red", {{0, 0}, {10, 0}}),
                                             runningLine("b", "red", {{c.secondStart, 0}, {c.secondStart + 10, 0}})})),
                        CompileOptions{.tieStitches = c.ties});
    EXPECT_EQ(plan->stats.trimCount, c.trims);
    // A trim does not replace the travel: the pen still jumps to the second run, so both runs
    // count one jump with or without it.
    EXPECT_EQ(plan->stats.jumpCount, 2);
    EXPECT_EQ(plan->stats.stitchCount, c.stitches);
  }
}

// The gap is 50 mm, far over the 8 mm that would otherwise bring a trim, so only the trimAfter
// value of the first object can hold it back.
TEST(CompileProjectPlan, TrimAfterJumpNeverTrims) {
  Json first = runningLine("a", "red", {{0, 0}, {10, 0}});
  first["trimAfter"] = "jump";
  auto plan = compile(project(Json::array({first, runningLine("b", "red", {{60, 0}, {70, 0}})})));
  EXPECT_EQ(plan->stats.trimCount, 0);
  EXPECT_EQ(commandText(*plan), "J0,0 S0,0 S2.5,0 S5,0 S7.5,0 S10,0 J60,0 S60,0 S62.5,0 S65,0 S67.5,0 S70,0 E70,0");
  // Index 6 is the jump between the objects and falls in neither range; the second object owns its
  // five stitches at 7 to 11.
  EXPECT_EQ(ownerRanges(plan), (std::vector<OwnerRange>{{1, 6, "a"}, {7, 12, "b"}}));
}

// The setting asks for 0.1 mm and the commands show 0.2 mm, so the lower limit wins over the
// setting.
TEST(CompileProjectPlan, TieStitchesAreAtLeastTwoTenthsLong) {
  auto plan = compile(project(Json::array({runningLine("a", "red", {{0, 0}, {10, 0}})})),
                      CompileOptions{.tieStitches = true}, SettingsSnapshot{.tieStitchMm = 0.1});
  EXPECT_EQ(commandText(*plan), "J0,0 S0,0 S0.2,0 S0,0 S2.5,0 S5,0 S7.5,0 S10,0 S9.8,0 S10,0 E10,0");
  // The tie-in goes 0.2 mm forward and back, and the tie-off does the same at the other end. That
  // adds four lengths of 0.2 mm to the 10 mm run, 10.8 mm in all before the factor.
  EXPECT_DOUBLE_EQ(plan->stats.threadMm, (10 + 4 * 0.2) * kThreadFactor);
}

// The 30 mm gap would call for a trim by its length, yet the thread is already cut for the colour
// change, so the second run must not bring another.
TEST(CompileProjectPlan, ColourChangeStartsTheNextThreadWithoutTrim) {
  auto plan = compile(project(Json::array({runningLine("a", "red", {{0, 0}, {10, 0}}),
                                           runningLine("b", "blue", {{40, 0}, {50, 0}})})),
                      CompileOptions{.tieStitches = true});
  EXPECT_EQ(plan->stats.colorChanges, 1);
  EXPECT_EQ(plan->stats.trimCount, 1);  // only the one before the colour change
  ASSERT_EQ(plan->threadOrder.size(), 2u);
  EXPECT_EQ(plan->threadOrder[1]["id"], "blue");
  // tie-off, trim, colour change, jump, tie-in
  EXPECT_NE(commandText(*plan).find("S9.3,0 S10,0 T10,0 C10,0 J40,0 S40,0 S40.7,0 S40,0"), std::string::npos)
      << commandText(*plan);
}

// The object uses a colour id that the test project's palette does not define. The plan must still
// list a thread for it, with the id standing in for the name.
TEST(CompileProjectPlan, MissingPaletteColourIsBlackUnderItsId) {
  auto plan = compile(project(Json::array({runningLine("a", "green", {{0, 0}, {10, 0}})})));
  ASSERT_EQ(plan->threadOrder.size(), 1u);
  EXPECT_EQ(plan->threadOrder[0], (Json{{"id", "green"}, {"name", "green"}, {"hex", "#000000"}}));
}

TEST(CompileProjectPlan, StopAfterIsWrittenAfterATrimBeforeTheEnd) {
  Json line = runningLine("a", "red", {{0, 0}, {10, 0}});
  line["stopAfter"] = true;
  auto plan = compile(project(Json::array({line})));
  // The expected tail is 23 characters long: four commands of five characters and three spaces.
  // The length must follow whenever the text changes.
  EXPECT_EQ(commandText(*plan).substr(commandText(*plan).size() - 23), "S10,0 T10,0 P10,0 E10,0");
  ASSERT_EQ(plan->stopHints.size(), 1u);
  EXPECT_EQ(plan->stopHints[0].messageKey, "object.stopAfterHint");
  // The index points at the stop command itself: the jump is 0, the stitches are 1 to 5, the trim
  // is 6 and the stop is 7.
  EXPECT_EQ(plan->stopHints[0].stitchIndex, 7);
  EXPECT_EQ(*plan->stopHints[0].params, (Json{{"name", "Object a"}}));
}

// The first stop has no stitch before it and vanishes. The three stops between the runs collapse
// into one, and the fabric hint wins on both sides: it replaces the general hint before it and is
// not replaced by the one after it.
TEST(EmitStitchPlan, StopsBeforeAnyStitchAreDroppedAndLaterOnesReplaceTheStopAfterHint) {
  auto plan = emit({ColorGroup{"red",
                               {stopItem("applique.hint.placeFabric"), runItem({{0, 0}, {1, 0}}),
                                stopItem("object.stopAfterHint"), stopItem("applique.hint.placeFabric"),
                                stopItem("object.stopAfterHint"), runItem({{2, 0}, {3, 0}})}}});
  ASSERT_EQ(plan->stopHints.size(), 1u);
  EXPECT_EQ(plan->stopHints[0].messageKey, "applique.hint.placeFabric");
  EXPECT_EQ(plan->stats.stops, 1);
}

// The second run starts where the first ends. S5,0 therefore appears once, with no jump, and the
// ties stand only at the outer ends of the joined line.
TEST(EmitStitchPlan, AContinuingRunRepeatsNoStitch) {
  PlanItem next = runItem({{5, 0}, {10, 0}});
  next.run.continueFromPrevious = true;
  auto plan = emit({ColorGroup{"red", {runItem({{0, 0}, {5, 0}}), next}}}, CompileOptions{.tieStitches = true});
  EXPECT_EQ(commandText(*plan), "J0,0 S0,0 S0.7,0 S0,0 S5,0 S10,0 S9.3,0 S10,0 E10,0");
}

// The second run asks both to continue and to be trimmed, and both requests are void after a
// colour change. The change has already cut the thread, so the run gets its own jump and tie-in at
// 5,0, and the only trim is the one before the change.
TEST(EmitStitchPlan, AfterAColourChangeARunNeitherContinuesNorTrims) {
  PlanItem next = runItem({{5, 0}, {10, 0}}, "b");
  next.run.continueFromPrevious = true;
  next.run.trimBefore = true;
  auto plan = emit({ColorGroup{"red", {runItem({{0, 0}, {5, 0}})}}, ColorGroup{"blue", {next}}},
                   CompileOptions{.tieStitches = true});
  EXPECT_EQ(commandText(*plan),
            "J0,0 S0,0 S0.7,0 S0,0 S5,0 S4.3,0 S5,0 T5,0 C5,0 J5,0 S5,0 S5.7,0 S5,0 S10,0 S9.3,0 S10,0 E10,0");
}

// The pen stands at 11,11, so the nearest vertex is 10,10. The ring is rotated to begin there,
// keeps its direction, and returns to 10,10 at the end instead of repeating the old seam at 0,0.
TEST(EmitStitchPlan, ARingIsEnteredAtTheVertexNearestThePen) {
  PlanItem ring = runItem({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  ring.run.orient = RunOrient::kRing;
  auto plan = emit({ColorGroup{"red", {runItem({{30, 12}, {11, 11}}), ring}}});
  EXPECT_EQ(commandText(*plan), "J30,12 S30,12 S11,11 J10,10 S10,10 S0,10 S0,0 S10,0 S10,10 E10,10");
}

// The pen stops at x = 10. Entered at its end the open run is 2 mm away and needs a jump; the
// fixed run must be entered at x = 20, a gap of 10 mm, and is trimmed.
TEST(EmitStitchPlan, AnOpenRunIsReversedWhenItsEndIsNearer) {
  PlanItem open = runItem({{20, 0}, {12, 0}});
  open.run.orient = RunOrient::kOpen;
  PlanItem fixed = open;
  fixed.run.orient = RunOrient::kFixed;
  EXPECT_EQ(commandText(*emit({ColorGroup{"red", {runItem({{0, 0}, {10, 0}}), open}}})),
            "J0,0 S0,0 S10,0 J12,0 S12,0 S20,0 E20,0");
  EXPECT_EQ(commandText(*emit({ColorGroup{"red", {runItem({{0, 0}, {10, 0}}), fixed}}})),
            "J0,0 S0,0 S10,0 T10,0 J20,0 S20,0 S12,0 E12,0");
}

TEST(EmitStitchPlan, AGlyphThatChangesColourMoreOftenThanItHasThreadsFails) {
  PlanItem glyph;
  glyph.ownerId = "g";
  // One colour change in the literal commands splits the glyph into two threads, but only one id
  // is given, so the emitter has no thread for the second part.
  glyph.run.literalCommands = std::vector<StitchCommand>{
      {0, 0, StitchCmd::kStitch}, {1, 0, StitchCmd::kStitch}, {1, 0, StitchCmd::kColorChange},
      {2, 0, StitchCmd::kStitch}};
  glyph.run.literalThreadIds = {"red"};
  // The object with the glyph's owner id must be in the project, because the diagnostic takes the
  // object's name from there.
  Json objects = Json::array({testing::designObject("g", "red", Json::array(), Json{{"mode", "manual"}})});
  auto plan = emitStitchPlan({ColorGroup{"red", {glyph}}}, project(objects), {}, {});
  ASSERT_TRUE(plan.isError());
  EXPECT_EQ(plan.error().message, "Stitch font colour sequence missing");
  ASSERT_TRUE(plan.error().diagnostic);
  EXPECT_EQ(plan.error().diagnostic->messageKey, "compute.fontColorSequence");
  EXPECT_EQ(plan.error().diagnostic->stage, "stitch-plan");
  EXPECT_EQ(plan.error().diagnostic->objectId, "g");
  EXPECT_EQ(plan.error().diagnostic->objectName, "Object g");
}

// The literal commands hold no jump of their own, so the emitter has to add it. The gap is 10 mm,
// more than a normal run may cross untrimmed, yet the glyph is reached by one jump and no trim.
TEST(EmitStitchPlan, AGlyphFarFromThePenGetsOneJumpThatAddsNoThread) {
  PlanItem glyph;
  glyph.run.literalCommands = std::vector<StitchCommand>{{20, 0, StitchCmd::kStitch}, {22, 0, StitchCmd::kStitch}};
  glyph.run.literalThreadIds = {"red"};
  auto plan = emit({ColorGroup{"red", {runItem({{0, 0}, {10, 0}}), glyph}}});
  EXPECT_EQ(commandText(*plan), "J0,0 S0,0 S10,0 J20,0 S20,0 S22,0 E22,0");
  // Ten millimetres of the run and two of the glyph are sewn; the 10 mm of travel between them
  // stay out of the sum.
  EXPECT_DOUBLE_EQ(plan->stats.threadMm, 12 * kThreadFactor);
}

// Two stops are expected whatever the cover stitch is: the fabric has to be laid and cut back even
// when nothing is sewn over its edge.
TEST(CompileProjectPlan, AnAppliqueStopsToLayAndToTrimItsFabric) {
  for (const char* cover : {"satin", "running", "none"}) {
    SCOPED_TRACE(cover);
    Json applique = testing::designObject("ap", "red",
                                          Json::array({testing::polylineSubpath({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true)}),
                                          Json{{"mode", "applique"}, {"coverStitch", cover}});
    auto plan = compileProjectPlan(project(Json::array({applique})), {}, {});
    // Without a plan the lines below would read a value that is not there, so this check ends the
    // test.
    ASSERT_FALSE(plan.isError()) << plan.error().message;
    const std::vector<StopHint>& stops = plan.value()->stopHints;
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].messageKey, "applique.hint.placeFabric");
    EXPECT_EQ(stops[1].messageKey, "applique.hint.trimFabric");
    EXPECT_EQ(stops[0].objectId, "ap");
    // Placement before the first stop, tack between them, the cover (if
    // any) after the second.
    const std::vector<StitchCommand>& commands = plan.value()->stitches;
    // Counts needle penetrations in a half-open index range, so the jumps, trims and stops between
    // the phases do not help to reach a bound. A stop's stitchIndex is an index into the same
    // command list, which is why it can serve as a limit here.
    auto stitchesBetween = [&](int from, int to) {
      return std::count_if(commands.begin() + from, commands.begin() + to,
                           [](const StitchCommand& c) { return c.cmd == StitchCmd::kStitch; });
    };
    EXPECT_GT(stitchesBetween(0, stops[0].stitchIndex), 20);
    EXPECT_GT(stitchesBetween(stops[0].stitchIndex, stops[1].stitchIndex), 20);
    const auto coverStitches = stitchesBetween(stops[1].stitchIndex, static_cast<int>(commands.size()));
    if (std::string(cover) == "none") EXPECT_LT(coverStitches, 5);
    else EXPECT_GT(coverStitches, 20);
  }
}

// One object is hidden and the other is visible with mode none; each alone is reason enough to
// leave an object out, and neither may leave a stray jump or end command behind.
TEST(CompileProjectPlan, InvisibleAndNoneObjectsAreNotStitched) {
  Json hidden = runningLine("a", "red", {{0, 0}, {10, 0}});
  hidden["visible"] = false;
  Json guide = runningLine("b", "red", {{0, 0}, {10, 0}});
  guide["params"] = Json{{"mode", "none"}};
  EXPECT_TRUE(compile(project(Json::array({hidden, guide})))->stitches.empty());
}

// In the Json array the mark and the frame come last, so their place at the front of the plan
// comes from their flags and not from the order of the objects.
TEST(CompileProjectPlan, BastingFramesComeFirstAndRegistrationMarksLeadTheFirstGroup) {
  Json frame = runningLine("frame", "red", {{-40, -40}, {40, -40}});
  frame["bastingFrame"] = true;
  Json mark = runningLine("mark", "red", {{0, -45}, {0, -44}});
  mark["registration"] = true;
  auto plan = compile(project(Json::array({runningLine("a", "blue", {{0, 0}, {10, 0}}), mark, frame})),
                      CompileOptions{.stopAfterRegistration = true});
  const std::vector<OwnerRange>& ranges = ownerRanges(plan);
  ASSERT_GE(ranges.size(), 3u);
  EXPECT_EQ(ranges[0].objectId, "mark");
  EXPECT_EQ(ranges[1].objectId, "frame");
  ASSERT_EQ(plan->stopHints.size(), 1u);
  // The align stop comes from stopAfterRegistration and is the plan's single stop.
  EXPECT_EQ(plan->stopHints[0].messageKey, "multihoop.stopAlign");
  // Red leads although the blue object is first in the design, because the mark and the frame are
  // both red and are sewn first.
  EXPECT_EQ(plan->threadOrder[0]["id"], "red");
}

// The align stop exists to let the sewing go on after the marks. With nothing to follow it is left
// out, and the command before the end is a plain stitch, with no trim or stop in between.
TEST(CompileProjectPlan, RegistrationMarksAloneEndWithoutAnAlignStop) {
  Json mark = runningLine("mark", "red", {{0, -45}, {0, -40}});
  mark["registration"] = true;
  auto plan = compile(project(Json::array({mark})), CompileOptions{.stopAfterRegistration = true});
  EXPECT_TRUE(plan->stopHints.empty());
  EXPECT_EQ(plan->stats.stops, 0);
  ASSERT_FALSE(plan->stitches.empty());
  EXPECT_EQ(plan->stitches.back().cmd, StitchCmd::kEnd);
  EXPECT_EQ(plan->stitches[plan->stitches.size() - 2].cmd, StitchCmd::kStitch);
}

// The same design is acceptable on its own terms; it is the multiHoop option together with enabled
// compensation that must fail. The stage in the diagnostic tells which step refused it.
TEST(CompileProjectPlan, PositionCompensationIsRefusedForMultiHoop) {
  Json design = project(Json::array({runningLine("a", "red", {{0, 0}, {10, 0}})}));
  design["positionCompensation"] =
      Json{{"enabled", true}, {"modelVersion", 1}, {"strengthPct", 1}, {"rangeMm", 20}, {"maxShiftMm", 1}};
  auto plan = compileProjectPlan(design, CompileOptions{.multiHoop = true}, {});
  ASSERT_TRUE(plan.isError());
  EXPECT_EQ(plan.error().message, "position.error.multihoop");
  EXPECT_EQ(plan.error().diagnostic->stage, "position-compensation");
}

// Compiling a whole project skips hidden objects, but asking for one object's stitches must ignore
// the flag. The design checks rely on this to examine hidden objects as well.
TEST(ObjectStitchRuns, AnInvisibleObjectIsStitchedAsIfVisible) {
  Json hidden = runningLine("a", "red", {{0, 0}, {5, 0}}, 2.5);
  hidden["visible"] = false;
  hidden["params"]["style"] = "bean";
  auto runs = objectStitchRuns(hidden, {}).value();
  ASSERT_EQ(runs.size(), 1u);
  // Five millimetres at 2.5 mm make two steps. Bean stitch sews each step forward, back and
  // forward again, so there are six moves and seven points.
  EXPECT_EQ(runs[0].size(), 7u);
  EXPECT_EQ(objectStitchPoints(hidden, {}).value(), runs[0]);
  auto commands = compileObjectStitches(runningLine("a", "red", {{0, 0}, {5, 0}}), {}).value();
  // The commands of a single object open with the jump to its start and close on its last stitch;
  // no end command is added.
  EXPECT_EQ(commands.front().cmd, StitchCmd::kJump);
  EXPECT_EQ(commands.back(), (StitchCommand{5, 0, StitchCmd::kStitch}));
}

// The line is 2 mm long with a corner after 1 mm. A distance of 1.5 from the start passes the
// corner and ends halfway up the second edge; from the end it comes down that edge and halfway
// back along the first. A distance of 5 is longer than the line and stops at its far end.
TEST(TiePoint, WalksAlongThePolylineOrStopsAtItsEnd) {
  const geometry::Polyline run{{0, 0}, {1, 0}, {1, 1}};
  EXPECT_EQ(tiePoint(run, 0.5, TieDirection::kForwardFromStart), (Point{0.5, 0}));
  EXPECT_EQ(tiePoint(run, 1.5, TieDirection::kForwardFromStart), (Point{1, 0.5}));
  EXPECT_EQ(tiePoint(run, 1.5, TieDirection::kBackFromEnd), (Point{0.5, 0}));
  EXPECT_EQ(tiePoint(run, 5, TieDirection::kBackFromEnd), (Point{0, 0}));
}

}  // namespace
}  // namespace tsr::plan
