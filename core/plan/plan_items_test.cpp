/*
 * Plans small JSON records through planObjectItems and checks the items: run orientation, seams,
 * trims, ties, stops, symmetric copies and the stitch bound. Most tests go through the plan
 * helper, which uses default settings and, unless told otherwise, no hints, so the run ordering
 * stays out of the result. The last two tests call the micro-stitch spreading and the run
 * extraction directly.
 */
#include "plan/plan_items.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "common/calculation_error.h"
#include "plan/compile.h"
#include "plan/internal/test_designs.h"

namespace tsr::plan {

using geometry::Point;
using geometry::Polyline;

namespace {

using testing::designObject;
using testing::polylineSubpath;
using testing::runningLine;
using testing::runningParams;

// A closed outline with 10 mm sides, so each corner is a vertex where a plain running ring may
// start.
Json square(const std::string& id, Json params = runningParams()) {
  return designObject(id, "red", Json::array({polylineSubpath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)}),
                      std::move(params));
}

// A failed plan is recorded as a test failure and gives an empty list, so a caller that indexes
// the result relies on the plan having worked.
std::vector<PlanItem> plan(const Json& object, std::optional<PlanningHints> hints = std::nullopt) {
  auto items = planObjectItems(object, ObjectPlanContext{}, hints);
  EXPECT_FALSE(items.isError()) << (items.isError() ? items.error().message : "");
  return items.isError() ? std::vector<PlanItem>{} : items.releaseValue();
}

TEST(PlanObjectItems, AClosedOutlineIsOneRingUnlessItsStartIsLocked) {
  std::vector<PlanItem> items = plan(square("s"));
  ASSERT_EQ(items.size(), 1u);
  // Without hints nothing turns the ring, so it keeps the orientation its builder gave it.
  EXPECT_EQ(items[0].run.orient, RunOrient::kRing);
  EXPECT_EQ(items[0].run.points.front(), items[0].run.points.back());
  Json locked = square("s");
  locked["startLocked"] = true;
  EXPECT_EQ(plan(locked)[0].run.orient, RunOrient::kFixed);
  EXPECT_EQ(plan(runningLine("l", "red", {{0, 0}, {5, 0}}))[0].run.orient, RunOrient::kOpen);
}

TEST(PlanObjectItems, HintsChooseTheSeamOfARing) {
  // The pen is about 0.22 mm from the corner (10, 10), far nearer than to the other three.
  std::vector<PlanItem> items = plan(square("s"), PlanningHints{.startNear = Point{10.2, 10.1}, .trimMm = 8});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].run.points.front(), (Point{10, 10}));
  // Turning a ring must also move its closing point, or the outline would be left open.
  EXPECT_EQ(items[0].run.points.back(), (Point{10, 10}));
  // Once ordered, the former ring counts as fixed.
  EXPECT_EQ(items[0].run.orient, RunOrient::kFixed);
}

TEST(PlanObjectItems, AnAppliqueKeepsItsStepsInOrderAndEntersABeanCoverOnlyWhereAStitchStarts) {
  Json params{{"mode", "applique"},         {"placementStitchLenMm", 2.5}, {"tackStitchLenMm", 2},
              {"coverWidthMm", 3},          {"coverSpacingMm", 0.24},      {"fabricHex", "#d7a5c9"},
              {"coverStitch", "running"},   {"coverRunStitchLenMm", 2.5},  {"coverRunBean", true}};
  const Json object = square("ap", params);
  const std::vector<PlanItem> plain = plan(object);
  // The pen waits beside the middle of the right-hand side, away from the corner where the path
  // starts, so keeping the old start would be a poor choice.
  const std::vector<PlanItem> ordered = plan(object, PlanningHints{.startNear = Point{9.6, 5.2}, .trimMm = 8});
  std::vector<std::string> shape;
  for (const PlanItem& item : ordered) {
    // Reads the phase without a check, so every run of an appliqué has to carry one.
    shape.push_back(item.type == PlanItem::Type::kStop ? item.stop.messageKey : *item.run.appliquePhase);
  }
  // Ordering may turn the rings, but the steps and the two stops between them must stay in
  // sequence.
  EXPECT_EQ(shape, (std::vector<std::string>{"placement", "applique.hint.placeFabric", "tack",
                                             "applique.hint.trimFabric", "cover"}));
  ASSERT_EQ(plain.size(), ordered.size());
  const Polyline& before = plain.back().run.points;
  const Polyline& after = ordered.back().run.points;
  ASSERT_EQ(before.size(), after.size());
  // The ordered cover is the ring turned to a new start; a bean repeats its
  // points, so the turn itself is found, not the first equal point.
  const std::size_t ring = before.size() - 1;
  std::optional<std::size_t> turn;
  // Tries every rotation of the ring. The ordered run has one point more than the ring, so its
  // last index wraps round and the closing point is checked as well: with six ring points and a
  // turn of 3, after[6] must equal before[3].
  for (std::size_t k = 0; k < ring && !turn; ++k) {
    bool same = true;
    for (std::size_t i = 0; i < after.size() && same; ++i) same = after[i] == before[(k + i) % ring];
    if (same) turn = k;
  }
  ASSERT_TRUE(turn);
  // A turn of zero would mean that the hint had no effect, and the check below would then pass
  // without proving anything.
  EXPECT_NE(*turn, 0u);
  // Each bean stitch takes three points, so a start at index 4, say, would begin in the middle of
  // one.
  EXPECT_EQ(*turn % 3, 0u);
}

TEST(PlanObjectItems, BastingRunsTrimAndHaveNoTies) {
  Json params = runningParams();
  params["basting"] = true;
  Json basting = runningLine("b", "red", {{0, 0}, {10, 0}});
  basting["params"] = params;
  // Copied rather than bound by reference, as the list returned by plan is gone after this
  // statement.
  const PlanRun run = plan(basting)[0].run;
  EXPECT_TRUE(run.noTie);
  EXPECT_TRUE(run.trimBefore);
  EXPECT_EQ(run.trimAfter, TrimAfter::kTrim);
}

TEST(PlanObjectItems, ObjectTrimAfterGoesOnTheLastRunOnly) {
  // Two separate open subpaths give two runs, which tells the object's last run apart from the one
  // before it.
  Json two = designObject("t", "red",
                          Json::array({polylineSubpath({{0, 0}, {5, 0}}), polylineSubpath({{0, 5}, {5, 5}})}),
                          runningParams());
  two["trimAfter"] = "jump";
  std::vector<PlanItem> items = plan(two);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].run.trimAfter, TrimAfter::kAuto);
  EXPECT_EQ(items[1].run.trimAfter, TrimAfter::kJump);
}

TEST(PlanObjectItems, StopAfterAddsOneStopWithTheName) {
  Json line = runningLine("l", "red", {{0, 0}, {5, 0}});
  line["stopAfter"] = true;
  std::vector<PlanItem> items = plan(line);
  // The run itself and the stop behind it.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].type, PlanItem::Type::kStop);
  EXPECT_EQ(items[1].stop.messageKey, "object.stopAfterHint");
  EXPECT_EQ(*items[1].stop.params, (Json{{"name", "Object l"}}));
  EXPECT_EQ(items[1].stop.objectId, "l");
}

TEST(PlanObjectItems, ManualRunsKeepTheirNodesAndMayGoWithoutTies) {
  Json manual = designObject("m", "red", Json::array({polylineSubpath({{0, 0}, {20, 0}})}),
                             Json{{"mode", "manual"}, {"tie", false}});
  // 20 / 8 is 2.5, so three stitches are the fewest that stay within the 8 mm limit.
  std::vector<PlanItem> items = planObjectItems(manual, ObjectPlanContext{.settings = {.maxSatinStitchMm = 8}}).value();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].run.points.size(), 4u);  // 20 mm split into three stitches
  EXPECT_TRUE(items[0].run.noTie);
  EXPECT_EQ(items[0].run.orient, RunOrient::kFixed);
}

// A symmetric copy is stitched in its source's frame and moved back, so a
// copy placed by a shift stitches exactly the source's stitches shifted.
TEST(PlanObjectItems, ASymmetricCopyStitchesItsSourceMovedByThePlacement) {
  Json source = runningLine("src", "red", {{0, 0}, {7, 3}});
  Json copy = runningLine("copy", "red", {{5, 5}, {12, 8}});
  // The first four numbers are the identity and the last two the shift, which matches the copy's
  // points: (0, 0) to (5, 5) and (7, 3) to (12, 8).
  copy["stitchPlacement"] = Json::array({1, 0, 0, 1, 5, 5});
  copy["symmetry"] = Json{{"linkId", "k"}, {"sourceId", "src"}, {"variant", 1}};
  // Set on the copy alone, so its plan has one item more than the source's.
  copy["stopAfter"] = true;
  const std::vector<PlanItem> a = plan(source), b = plan(copy);
  ASSERT_EQ(b.size(), 2u);
  ASSERT_EQ(a[0].run.points.size(), b[0].run.points.size());
  for (std::size_t i = 0; i < a[0].run.points.size(); ++i) {
    // The tolerance matches the nine decimals that local-frame values are rounded to.
    EXPECT_NEAR(b[0].run.points[i].x, a[0].run.points[i].x + 5, 1e-9);
    EXPECT_NEAR(b[0].run.points[i].y, a[0].run.points[i].y + 5, 1e-9);
  }
  // The stop is created while the object goes by the id "src"; it must end up under the copy's own
  // id.
  EXPECT_EQ(b[1].stop.objectId, "copy");
}

// A line kilometres long, or a split length of a micrometre, would ask for
// more needle points than memory holds; the object fails instead.
TEST(PlanObjectItems, RoutesBeyondTheStitchBoundFailWithAMessage) {
  auto running = planObjectItems(runningLine("l", "red", {{0, 0}, {1e6, 0}}), ObjectPlanContext{});
  ASSERT_TRUE(running.isError());
  EXPECT_EQ(running.error().message, "object has too many stitches: more than 5000000 needle points");
  EXPECT_EQ(running.error().diagnostic->stage, "running");
  Json manual = designObject("m", "red", Json::array({polylineSubpath({{0, 0}, {100, 0}})}), Json{{"mode", "manual"}});
  // 100 mm in steps of a millionth of a millimetre would take a hundred million stitches, twenty
  // times the bound.
  auto split = planObjectItems(manual, ObjectPlanContext{.settings = {.maxSatinStitchMm = 1e-6}});
  ASSERT_TRUE(split.isError());
  EXPECT_EQ(split.error().diagnostic->objectId, "m");
  // With splitting off the same tiny limit no longer multiplies the points, so the object plans.
  Json unsplit = manual;
  unsplit["params"]["splitLong"] = false;
  EXPECT_FALSE(planObjectItems(unsplit, ObjectPlanContext{.settings = {.maxSatinStitchMm = 1e-6}}).isError());
}

TEST(SpreadMicroStitches, PullsThreePointsInOneHoleApart) {
  // The two steps of 0.01 mm make points 1 to 3 a group. The step from -2 to 0 gives the direction
  // +x, so the middle point goes to 0.01 + 0.3 and the third to 0.02 - 0.3.
  const Polyline out = spreadMicroStitches({{-2, 0}, {0, 0}, {0.01, 0}, {0.02, 0}, {2, 0}});
  EXPECT_EQ(out[0], (Point{-2, 0}));
  EXPECT_EQ(out[1], (Point{0, 0}));
  EXPECT_NEAR(out[2].x, 0.31, 1e-12);
  EXPECT_NEAR(out[3].x, -0.28, 1e-12);
  // Steps of 1 mm are far above the 0.05 mm limit, so nothing may move.
  const Polyline untouched{{0, 0}, {1, 0}, {2, 0}};
  EXPECT_EQ(spreadMicroStitches(untouched), untouched);
}

TEST(RunsOfItems, LiteralRunsAreCutAtEveryOtherCommand) {
  PlanItem literal;
  literal.run.literalCommands = std::vector<StitchCommand>{
      {0, 0, StitchCmd::kStitch}, {1, 0, StitchCmd::kStitch}, {1, 0, StitchCmd::kTrim}, {3, 0, StitchCmd::kStitch}};
  PlanItem stop{.type = PlanItem::Type::kStop};
  PlanItem plain;
  plain.run.points = {{5, 5}, {6, 6}};
  // The trim cuts the literal run in two and leaves (3, 0) as a run of a single point, which is
  // kept; the stop adds nothing.
  EXPECT_EQ(runsOfItems({literal, stop, plain}),
            (std::vector<Polyline>{{{0, 0}, {1, 0}}, {{3, 0}}, {{5, 5}, {6, 6}}}));
}

}  // namespace
}  // namespace tsr::plan
