/*
 * Tests position compensation from the compiled plan down to its parts. The compile tests mostly
 * build designs around a satin column whose pull moves what is stitched after it, then compare one
 * object's stitches with a compile that lacks the setting or a neighbour. The grid tests lay
 * thread by hand and read its resistance, and the map tests check single shifts and folds against
 * numbers worked out by hand. stitchesOf and recordOf link an object's stitches in the plan to its
 * entry in the report.
 */
#include "plan/position_compensation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "common/calculation_error.h"
#include "plan/compile.h"
#include "plan/internal/test_designs.h"
#include "tests/case_table.h"

namespace tsr::plan {

using geometry::Point;

namespace {

using testing::designObject;
using testing::polylineSubpath;
using testing::project;

Json compensation(double strengthPct, double rangeMm = 20, double maxShiftMm = 1) {
  return Json{{"enabled", true},
              {"modelVersion", 1},
              {"strengthPct", strengthPct},
              {"rangeMm", rangeMm},
              {"maxShiftMm", maxShiftMm}};
}

Json square(double x, double y, double side) {
  return polylineSubpath({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
}

// A dense column along x: its stitches run across it, along y.
Json satinColumn(const std::string& id) {
  // The column is 20 mm long and its stitches end near y = -2 and y = 2. Without underlay, its
  // cover is the only thread it lays.
  return designObject(id, "red", Json::array({polylineSubpath({{-10, 0}, {10, 0}})}),
                      Json{{"mode", "satin"}, {"widthMm", 4}, {"spacingMm", 0.2}, {"underlay", "none"}});
}

Json fillSquare(const std::string& id, double x, double y, double side) {
  return designObject(id, "blue", Json::array({square(x, y, side)}),
                      Json{{"mode", "fill"}, {"angleDeg", 0}, {"spacingMm", 0.4}, {"maxStitchLenMm", 3}});
}

Json appliquePatch(const std::string& id) {
  // At x = -20 to -12 the patch lies beside the column and the fill, yet within the 20 mm range
  // used in its test, so a pull on it or from it could show.
  return designObject(id, "red", Json::array({square(-20, 5, 8)}), Json{{"mode", "applique"}});
}

Json withCompensation(Json design, Json setting) {
  design["positionCompensation"] = std::move(setting);
  return design;
}

std::shared_ptr<const StitchPlan> compiled(const Json& design) {
  auto plan = compileProjectPlan(design, {}, {});
  // A failed compile is recorded as a test failure and answered with an empty plan, so callers can
  // go on without a null pointer.
  EXPECT_FALSE(plan.isError()) << (plan.isError() ? plan.error().message : "");
  return plan.isError() ? std::make_shared<const StitchPlan>() : plan.value();
}

// The stitches one object owns, in order.
std::vector<Point> stitchesOf(const std::shared_ptr<const StitchPlan>& plan, const std::string& id) {
  std::vector<Point> out;
  for (const OwnerRange& range : ownerRanges(plan)) {
    if (range.objectId != id) continue;
    for (int i = range.start; i < range.end; ++i) out.push_back({plan->stitches[i].x, plan->stitches[i].y});
  }
  return out;
}

// Null when the plan has no report or the object has no entry in it. The result points into the
// plan, which must outlive it.
const Json* recordOf(const StitchPlan& plan, const std::string& id) {
  if (!plan.positionCompensation) return nullptr;
  for (const Json& record : (*plan.positionCompensation)["objects"]) {
    if (record["objectId"] == id) return &record;
  }
  return nullptr;
}

TEST(PositionCompensation, SettingsOutOfRangeAndMultiHoopAreRefusedAtTheirStage) {
  const Json design = project(Json::array({satinColumn("s")}));
  const struct {
    const char* name;
    Json setting;
    bool multiHoop;
    const char* key;
  } cases[] = {
      {"range below 1 mm", compensation(1, 0.5), false, "position.error.settings"},
      {"shift above 3 mm", compensation(1, 20, 5), false, "position.error.settings"},
      {"strength above 10 %", compensation(20), false, "position.error.settings"},
      {"another model version", [] { Json s = compensation(1); s["modelVersion"] = 2; return s; }(), false,
       "position.error.settings"},
      {"multi-hoop compile", compensation(1), true, "position.error.multihoop"},
  };
  // Each case breaks one rule and leaves the rest valid, so the message can be traced to it. A bad
  // value fails the whole compile; it is not quietly brought into range.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = compileProjectPlan(withCompensation(design, c.setting), {.multiHoop = c.multiHoop}, {});
    ASSERT_TRUE(plan.isError());
    EXPECT_EQ(plan.error().message, c.key);
    ASSERT_TRUE(plan.error().diagnostic);
    EXPECT_EQ(plan.error().diagnostic->stage, "position-compensation");
  }
}

TEST(PositionCompensation, OffOrAtNoStrengthLeavesEveryStitchWhereItWas) {
  const Json design = project(Json::array({satinColumn("s"), fillSquare("f", -5, 3, 10)}));
  const auto plain = compiled(design);
  EXPECT_FALSE(plain->positionCompensation);

  Json off = compensation(5);
  off["enabled"] = false;
  const auto disabled = compiled(withCompensation(design, off));
  EXPECT_EQ(disabled->stitches, plain->stitches);
  EXPECT_FALSE(disabled->positionCompensation);

  // Strength 0 is a valid setting, so the report is still there, with an empty object list; that
  // tells it apart from the disabled setting, which leaves no report.
  const auto none = compiled(withCompensation(design, compensation(0)));
  EXPECT_EQ(none->stitches, plain->stitches);
  ASSERT_TRUE(none->positionCompensation);
  EXPECT_EQ(toJsonText(*none->positionCompensation),
            toJsonText(Json{{"modelVersion", 1}, {"settings", compensation(0)}, {"objects", Json::array()}}));
}

TEST(PositionCompensation, AFillAfterADenseColumnIsPulledTowardsItsMiddle) {
  // The fill covers y = 3 to 13 and so starts about 1 mm past the column's stitch ends at y = 2,
  // close enough for a strong pull.
  const Json design = project(Json::array({satinColumn("s"), fillSquare("f", -5, 3, 10)}));
  const auto plain = compiled(design);
  const auto moved = compiled(withCompensation(design, compensation(10, 20, 0.3)));
  ASSERT_TRUE(moved->positionCompensation);

  // The column comes first: nothing pulls it yet.
  EXPECT_EQ(stitchesOf(moved, "s"), stitchesOf(plain, "s"));
  const Json* column = recordOf(*moved, "s");
  ASSERT_TRUE(column);
  EXPECT_EQ((*column)["maxShiftMm"], 0);

  // The column's stitches run along y, so the fill above it moves up (to
  // smaller y) and never by more than the longest shift allowed.
  const Json* fill = recordOf(*moved, "f");
  ASSERT_TRUE(fill);
  const double largest = (*fill)["maxShiftMm"].get<double>();
  EXPECT_GT(largest, 0.05);
  EXPECT_LE(largest, 0.3 + 1e-9);
  EXPECT_LT((*fill)["to"]["y"].get<double>(), (*fill)["from"]["y"].get<double>());
  const std::vector<Point> before = stitchesOf(plain, "f"), after = stitchesOf(moved, "f");
  ASSERT_FALSE(after.empty());
  // The top edge must move by more than 0.05 mm, so that a real pull is seen, and by no more than
  // the 0.3 mm limit; 1e-9 allows for rounding.
  double topBefore = INFINITY, topAfter = INFINITY;
  for (Point p : before) topBefore = std::min(topBefore, p.y);
  for (Point p : after) topAfter = std::min(topAfter, p.y);
  EXPECT_LT(topAfter, topBefore - 0.05);
  EXPECT_GE(topAfter, topBefore - 0.3 - 1e-9);
  EXPECT_EQ((*fill)["bounds"]["minY"].get<double>(), topAfter);
}

TEST(PositionCompensation, ObjectRunsAreReportedOnceAndWhereTheyAreStitched) {
  const Json design =
      withCompensation(project(Json::array({satinColumn("s"), fillSquare("f", -5, 3, 10)})), compensation(10, 20, 0.3));
  std::map<std::string, int> calls;
  std::vector<Point> reported;
  CompileOptions options;
  options.onObjectRuns = [&](const model::ObjectView& object, const std::vector<geometry::Polyline>& runs) {
    // Counted before the filter on "f", so the map below shows one call for each object, the
    // unmoved column included.
    ++calls[object.id()];
    if (object.id() != "f") return;
    for (const geometry::Polyline& run : runs) reported.insert(reported.end(), run.begin(), run.end());
  };
  auto plan = compileProjectPlan(design, options, {});
  ASSERT_FALSE(plan.isError()) << plan.error().message;
  EXPECT_EQ(calls, (std::map<std::string, int>{{"f", 1}, {"s", 1}}));
  // The emission may turn a run around; the points are the stitched ones.
  std::vector<Point> stitched = stitchesOf(plan.value(), "f");
  // Orders points by x, then y. Sorting both lists hides the direction of the runs but keeps
  // repeated points, so a run reported twice or before its move would fail the exact comparison.
  auto less = [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
  std::sort(stitched.begin(), stitched.end(), less);
  std::sort(reported.begin(), reported.end(), less);
  EXPECT_EQ(reported, stitched);
}

TEST(PositionCompensation, AnAppliqueIsNeitherMovedNorCountedAsThread) {
  const Json setting = compensation(10, 20, 0.5);
  // Three compiles isolate the patch: against `plain` it must stay in place, and against `alone`
  // the fill must land the same, which shows that the patch adds neither pull nor resistance.
  const Json withPatch = project(Json::array({satinColumn("s"), appliquePatch("p"), fillSquare("f", -5, 3, 10)}));
  const Json withoutPatch = project(Json::array({satinColumn("s"), fillSquare("f", -5, 3, 10)}));
  const auto plain = compiled(withPatch);
  const auto moved = compiled(withCompensation(withPatch, setting));
  const auto alone = compiled(withCompensation(withoutPatch, setting));
  EXPECT_EQ(stitchesOf(moved, "p"), stitchesOf(plain, "p"));
  EXPECT_FALSE(recordOf(*moved, "p"));
  EXPECT_EQ(stitchesOf(moved, "f"), stitchesOf(alone, "f"));
}

TEST(PositionCompensation, LettersOfOneWordMoveByOneOffset) {
  using testing::cmd;
  using testing::glyphObject;
  const Json stitches = Json::array({cmd("stitch", 0, 0), cmd("stitch", 2, 0), cmd("stitch", 2, 2)});
  const Json threads = Json::array({Json{{"hex", "#0000ff"}}});
  const Json ids = Json::array({"blue"});
  // The letters share the word "w" but stand at different places relative to the column, so moved
  // one by one they would get different offsets.
  const Json design = project(Json::array({satinColumn("s"), glyphObject("g1", "blue", stitches, threads, ids, -4, 4, "w"),
                                           glyphObject("g2", "blue", stitches, threads, ids, 3, 9, "w")}));
  const auto plain = compiled(design);
  const auto moved = compiled(withCompensation(design, compensation(10, 20, 0.5)));
  Point offset{};
  bool first = true;
  for (const char* id : {"g1", "g2"}) {
    const std::vector<Point> before = stitchesOf(plain, id), after = stitchesOf(moved, id);
    ASSERT_EQ(before.size(), after.size()) << id;
    for (std::size_t k = 0; k < before.size(); ++k) {
      const Point d = subtract(after[k], before[k]);
      if (first) offset = d;
      first = false;
      EXPECT_NEAR(d.x, offset.x, 1e-12) << id << " " << k;
      EXPECT_NEAR(d.y, offset.y, 1e-12) << id << " " << k;
    }
  }
  // Equal offsets of 0 would pass the loop as well; this asks for a real move towards the column,
  // to smaller y.
  EXPECT_LT(offset.y, -0.01);
}

TEST(PositionCompensation, ASatinStitchPulledApartPastTheLimitIsRefused) {
  auto column = [](const std::string& id, double y, double width) {
    return designObject(id, "red", Json::array({polylineSubpath({{-10, y}, {10, y}})}),
                        Json{{"mode", "satin"}, {"widthMm", width}, {"spacingMm", 0.2}, {"underlay", "none"}});
  };
  // The middle column's 7.99 mm stitches end between the two before it,
  // whose pull draws their ends apart.
  const Json design = project(Json::array({column("above", -10, 4), column("below", 10, 4), column("wide", 0, 7.99)}));
  // The stitches of "wide" have 0.01 mm left to the 8 mm limit, so a slight pull at each end is
  // enough.
  auto plan = compileProjectPlan(withCompensation(design, compensation(10)), {}, {});
  ASSERT_TRUE(plan.isError());
  EXPECT_EQ(plan.error().message, "position.error.satin");
  ASSERT_TRUE(plan.error().diagnostic);
  EXPECT_EQ(plan.error().diagnostic->stage, "position-compensation");
  EXPECT_EQ(plan.error().diagnostic->objectId, "wide");
  // Narrower stitches may grow as long as they stay within 8 mm.
  const Json narrower = project(Json::array({column("above", -10, 4), column("below", 10, 4), column("wide", 0, 6)}));
  // Each end moves by at most the default 1 mm, so a 6 mm stitch cannot grow past 8 mm.
  EXPECT_FALSE(compileProjectPlan(withCompensation(narrower, compensation(10)), {}, {}).isError());
}

TEST(ThreadDepositGrid, ASegmentLeavesItsLengthAndGoesAgainAfterAnUnderlay) {
  WorkCounter work;
  ThreadDepositGrid grid(&work);
  ASSERT_FALSE(grid.addSegment({0.3, 0.7}, {9.1, 0.7}).isError());
  const std::size_t cells = grid.cellCount();
  EXPECT_GT(cells, 4u);
  // Along its own direction a segment resists more than across it.
  const double along = grid.resistance({4, 0.7}, {1, 0}, 4).value();
  const double across = grid.resistance({4, 0.7}, {0, 1}, 4).value();
  EXPECT_GT(along, 0);
  // Thread across the asked direction counts a quarter of thread along it.
  EXPECT_NEAR(along / across, 1 / 0.25, 1e-9);

  // The runs given are in the grid only while the callback runs; its result is passed through, and
  // afterwards their cells are gone again.
  auto inside = grid.withUnderlay({{{0, 20}, {10, 20}}, {{4, 0}, {4, 2}}}, [&]() -> Result<double> {
    EXPECT_GT(grid.cellCount(), cells);
    // Nested underlays would lose what the outer one must restore.
    EXPECT_EQ(grid.withUnderlay({}, [] { return Result<void>(); }).error().message, "position.error.deformation");
    return grid.resistance({4, 0.7}, {1, 0}, 4);
  });
  ASSERT_FALSE(inside.isError());
  EXPECT_EQ(grid.cellCount(), cells);
  // Compared without a tolerance: the old values themselves must come back, with no rounding left
  // over from adding and removing the underlay.
  EXPECT_EQ(grid.resistance({4, 0.7}, {1, 0}, 4).value(), along);
}

TEST(ThreadDepositGrid, RefusesWhatWouldNotFitInsteadOfGrowingWithoutEnd) {
  WorkCounter work;
  ThreadDepositGrid grid(&work);
  EXPECT_EQ(grid.addSegment({0, 0}, {NAN, 0}).error().message, "position.error.deformation");
  // 100 km crosses 50 million cell lines: the work limit stops it first.
  EXPECT_EQ(grid.addSegment({0, 0}, {2e8, 3e7}).error().message, "position.error.tooLarge");
  // A new counter, because the refused line may have used up the first one, and the next refusal
  // should come from the number of cells.
  WorkCounter fresh;
  ThreadDepositGrid wide(&fresh);
  // A 300 m line lays more cells than the grid holds.
  EXPECT_EQ(wide.addSegment({0, 0}, {300000, 0}).error().message, "position.error.tooLarge");
  EXPECT_LE(wide.cellCount(), kMaxDepositCells);
}

TEST(ThreadDepositGrid, FreezingGivesAZoneTheResistanceAroundIt) {
  WorkCounter work;
  ThreadDepositGrid grid(&work);
  const PullZone zone{.center = {0, 0}, .axis = {0, 1}, .halfSpan = 2, .halfAcross = 10, .density = 2};
  EXPECT_FALSE(grid.freeze(zone, 20).value().resistance);  // nothing laid yet
  // About fifty parallel 4 mm stitches that fill the zone's own extent: y from -2 to 2, x from -10
  // to 10.
  for (double x = -10; x <= 10; x += 0.4) ASSERT_FALSE(grid.addSegment({x, -2}, {x, 2}).isError());
  const PullZone frozen = grid.freeze(zone, 20).value();
  ASSERT_TRUE(frozen.resistance);
  for (double v : frozen.resistance->along) {
    EXPECT_GT(v, 0);
    EXPECT_LE(v, 3);
  }
}

TEST(PositionCompensationMap, PullsTowardsTheZoneFadesWithRangeAndStopsAtTheLongestShift) {
  const PullZone zone{.center = {0, 0}, .axis = {0, 1}, .halfSpan = 2, .halfAcross = 10, .density = 2};
  CompensationSettings settings{.strengthPct = 10, .rangeMm = 20, .maxShiftMm = 3};
  const struct {
    const char* name;
    Point p;
    Point shift;
  } cases[] = {
      // Inside the zone along its axis: h = 0.2, pulled by 0.2 × i.
      {"inside, on the axis", {0, 1}, {0, -0.2}},
      // Beyond its end the pull is the end's, fading over the range: 2 mm
      // out of 20 leaves 1 - 0.1² × (3 - 0.2).
      {"beyond the end", {0, 4}, {0, -2 * 0.2 * (1 - 0.01 * 2.8)}},
      {"out of range", {0, 30}, {0, 0}},
      {"the centre itself", {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Point s = zoneShift(zone, c.p, settings);
    EXPECT_NEAR(s.x, c.shift.x, 1e-12);
    EXPECT_NEAR(s.y, c.shift.y, 1e-12);
  }
  WorkCounter work;
  const std::vector<PullZone> zones{zone};
  // Below the 0.2 mm pull found above at the same point, so the map has to cut the move to half.
  settings.maxShiftMm = 0.1;
  const CompensationMap map(zones, settings, &work);
  const Point moved = map({0, 1}).value();
  EXPECT_NEAR(distance(moved, {0, 1}), 0.1, 1e-12);
  EXPECT_EQ(work.total(), 1);
}

TEST(PositionCompensationMap, DampingAndFoldsFollowTheResistance) {
  EXPECT_EQ(dampingFactor(std::nullopt, 1, 2), 1);
  const ResistanceTriple t{1, 0.5, 3};
  // In the middle only the centre value counts. Past the half-extent of 2 the share is held at 1,
  // so s = 5 reads the end value alone: 1 / (1 + 3).
  EXPECT_DOUBLE_EQ(dampingFactor(t, 0, 2), 1 / 1.5);
  EXPECT_DOUBLE_EQ(dampingFactor(t, -2, 2), 1 / 2.0);  // the negative end
  EXPECT_DOUBLE_EQ(dampingFactor(t, 5, 2), 1 / 4.0);   // past the positive end

  const PullZone zone{.center = {0, 0}, .axis = {1, 0}, .halfSpan = 5, .halfAcross = 5, .density = 2};
  WorkCounter work;
  const std::vector<PullZone> zones{zone};
  const CompensationSettings gentle{.strengthPct = 10, .rangeMm = 20, .maxShiftMm = 3};
  // With h = 0.1 × 2 = 0.2 the slopes at (1, 1) are about a = 0.8, b = 0.1, c = 0 and d = 0.99,
  // which gives least ≈ 0.79 and most ≈ 1.00, inside the limits.
  EXPECT_FALSE(checkFold(CompensationMap(zones, gentle, &work), {1, 1}).isError());
  // A pull of 60 % squeezes the fabric to less than half: refused.
  const CompensationSettings crushing{.strengthPct = 30, .rangeMm = 20, .maxShiftMm = 3};
  // Here h = 0.6 gives about a = 0.4, b = 0.3 and d = 0.97, so least is about 0.38, below 0.5,
  // although det is still positive.
  EXPECT_EQ(checkFold(CompensationMap(zones, crushing, &work), {1, 1}).error().message, "position.error.deformation");
}

// The facade's compensated plans, shared with the WebAssembly build's test
// (ui/engine/compensation-parity.test.ts). TSR_UPDATE_COMPENSATION_CASES=1
// rewrites the answers.
TEST(PositionCompensationCases, TheFacadeAnswersEveryCase) {
  tsr::testing::checkOrRewriteCaseTable("compensation_cases.json", "TSR_UPDATE_COMPENSATION_CASES");
}

}  // namespace

}  // namespace tsr::plan
