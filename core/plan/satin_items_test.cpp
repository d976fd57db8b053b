/*
 * Checks satin planning at three depths: compileProjectPlan for stitch ownership, planObjectItems
 * through itemsOf for the items of a single object, and splitNearest and sharpStartCorner directly
 * for the choice of a start. The designs are built as JSON by satinLine and satinBar, whose shared
 * defaults satinParams sets and a test overrides key by key. Several tests plan the same object
 * with and without hints and compare the two, so that a result that ignores the pen cannot pass.
 */
#include "plan/satin_items.h"

#include <cmath>

#include <gtest/gtest.h>

#include "common/calculation_error.h"
#include "geometry/path_json.h"
#include "geometry/ring.h"
#include "geometry/test_shapes.h"
#include "plan/compile.h"
#include "plan/internal/test_designs.h"
#include "plan/plan_items.h"
#include "satin/satin_driver.h"

namespace tsr::plan {
namespace {

using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using testing::designObject;
using testing::polylineSubpath;
using testing::project;

// The extras are written last and so replace a default of the same key. Underlay is none by
// default, which the lead-in test depends on, as an underlaid satin takes no lead-in.
Json satinParams(Json extra = Json::object()) {
  Json params = {{"mode", "satin"}, {"widthMm", 3}, {"spacingMm", 0.4}, {"underlay", "none"}};
  for (auto& [key, value] : extra.items()) params[key] = value;
  return params;
}

Json satinLine(const std::string& id, std::initializer_list<std::pair<double, double>> points, Json extra = {}) {
  return designObject(id, "red", Json::array({polylineSubpath(points)}), satinParams(std::move(extra)));
}

// A closed bar 40 mm by 4 mm: satin across its width, style auto.
Json satinBar(const std::string& id, Json extra = Json::object()) {
  return designObject(id, "red", Json::array({polylineSubpath({{0, 0}, {40, 0}, {40, 4}, {0, 4}}, true)}),
                      satinParams(std::move(extra)));
}

// Goes through planObjectItems rather than satinObjectItems, so the object is planned by its JSON
// mode as in a compile. Without hints the satin is planned as drawn.
Result<std::vector<PlanItem>> itemsOf(const Json& object, const std::optional<PlanningHints>& hints = std::nullopt,
                                      SettingsSnapshot settings = {}) {
  return planObjectItems(object, ObjectPlanContext{.settings = settings}, hints);
}

// Measures inside each item's run only: the gap from one item to the next is not a stitch of
// either. Items without two points add nothing, so the result may be 0.
double longestStep(const std::vector<PlanItem>& items) {
  double longest = 0;
  for (const PlanItem& item : items) {
    for (std::size_t k = 1; k < item.run.points.size(); ++k) {
      longest = std::max(longest, distance(item.run.points[k - 1], item.run.points[k]));
    }
  }
  return longest;
}

TEST(SatinObjectItems, ASatinCompilesAndItsStitchesBelongToIt) {
  auto plan = compileProjectPlan(project(Json::array({satinBar("bar"), satinLine("line", {{0, 20}, {30, 20}})})), {},
                                 {});
  ASSERT_FALSE(plan.isError()) << plan.error().message;
  const std::vector<OwnerRange>& owners = ownerRanges(plan.value());
  int barStitches = 0, lineStitches = 0;
  for (const OwnerRange& range : owners) {
    for (int i = range.start; i < range.end; ++i) {
      // Other commands lie in the owner ranges too and would inflate the counts. A range without
      // an object id adds 0, and an id other than bar counts for the line.
      if (plan.value()->stitches[i].cmd != StitchCmd::kStitch) continue;
      (range.objectId == "bar" ? barStitches : lineStitches) += range.objectId.empty() ? 0 : 1;
    }
  }
  // 40 mm at 0.4 mm, and 30 mm at 0.4 mm: about a hundred stitches each.
  EXPECT_GT(barStitches, 80);
  // 30 / 0.4 is 75 steps along the line, so a floor of 60 leaves some room.
  EXPECT_GT(lineStitches, 60);
}

// The upper bound shows that the limit holds, the lower one that the stitches were not cut shorter
// than asked. In the last case the object's 3 mm must win over a setting of 8 mm, so the longest
// step has to lie above 2 and at most at 3.
TEST(SatinObjectItems, TheObjectsLongestStitchStandsBeforeTheSetting) {
  // A bar 10 mm wide: its 10 mm stitches are cut as the setting or the
  // object's own longest stitch asks.
  const Json wide = designObject("w", "red", Json::array({polylineSubpath({{0, 0}, {40, 0}, {40, 10}, {0, 10}}, true)}),
                                 satinParams());
  Json own = wide;
  own["params"]["maxStitchLenMm"] = 3;
  struct Case {
    const char* name;
    Json object;
    double settingMm;
    double longestMm;
    double longerThanMm;  // what a tighter limit would have cut
  } cases[] = {
      {"the setting", wide, 8, 8, 4},
      {"a shorter setting", wide, 4, 4, 3},
      {"the object's own", own, 8, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto items = itemsOf(c.object, std::nullopt, SettingsSnapshot{.maxSatinStitchMm = c.settingMm});
    ASSERT_FALSE(items.isError()) << items.error().message;
    EXPECT_LE(longestStep(items.value()), c.longestMm + 1e-9);
    EXPECT_GT(longestStep(items.value()), c.longerThanMm);
  }
}

// The 30 mm line in steps of 2.5 mm makes 12 stitches, hence 13 points. The object asks for a
// zigzag underlay, which foamItems replaces with none.
TEST(SatinObjectItems, FoamIsItsOutlineAStopAndTheSatinWithoutUnderlay) {
  auto items = itemsOf(satinLine("f", {{0, 0}, {30, 0}}, {{"foam", true}, {"underlay", "zigzag"}}));
  ASSERT_FALSE(items.isError()) << items.error().message;
  const std::vector<PlanItem>& got = items.value();
  // An assertion that stops the test, since the lines below index three items.
  ASSERT_EQ(got.size(), 3u);
  // The outline in 2.5 mm running stitches.
  EXPECT_EQ(got[0].run.points.size(), 13u);
  EXPECT_NEAR(distance(got[0].run.points[0], got[0].run.points[1]), 2.5, 1e-9);
  ASSERT_EQ(got[1].type, PlanItem::Type::kStop);
  EXPECT_EQ(got[1].stop.messageKey, "satin.foamStop");
  EXPECT_EQ(got[1].stop.objectId, "f");
  // The same satin as without underlay.
  auto bare = itemsOf(satinLine("f", {{0, 0}, {30, 0}}, {{"foam", true}}));
  ASSERT_FALSE(bare.isError());
  // Equal points show that the zigzag asked for left no trace in the satin.
  EXPECT_EQ(got[2].run.points, bare.value()[2].run.points);
}

// A width of 0 yields no satin stitches, so foamItems returns before it adds the stop.
TEST(SatinObjectItems, FoamWithoutSatinIsItsOutlineAlone) {
  auto items = itemsOf(satinLine("f", {{0, 0}, {30, 0}}, {{"foam", true}, {"widthMm", 0}}));
  ASSERT_FALSE(items.isError()) << items.error().message;
  ASSERT_EQ(items.value().size(), 1u);
  EXPECT_EQ(items.value()[0].type, PlanItem::Type::kRun);
}

// The pens lie just off the path: about 1.4 mm from the corner (30, 20), 1 mm above the edge at
// (15, 20) and 1 mm past the end of the line. The drawn starts are about 37, 26 and 31 mm away
// from them, so a bound of 8 mm tells a moved start from an unmoved one.
TEST(SatinObjectItems, AContourSatinStartsWhereThePenIs) {
  // A ring drawn from (0, 0): a pen near (30, 20) makes it start there.
  const Json ring = designObject("r", "red",
                                 Json::array({polylineSubpath({{0, 0}, {30, 0}, {30, 20}, {0, 20}}, true)}),
                                 satinParams({{"style", "contour"}}));
  const PlanningHints atCorner{.startNear = Point{31, 21}, .endNear = Point{31, 21}};
  const PlanningHints onEdge{.startNear = Point{15, 21}, .endNear = Point{15, 21}};
  const PlanningHints farEnd{.startNear = Point{31, 0}};
  const Json line = satinLine("l", {{0, 0}, {30, 0}});
  struct Case {
    const char* name;
    Json object;
    PlanningHints hints;
  } cases[] = {
      {"a ring restarted at an anchor", ring, atCorner},
      {"a ring split on an edge", ring, onEdge},
      {"a line reversed", line, farEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto drawn = itemsOf(c.object);
    auto planned = itemsOf(c.object, c.hints);
    ASSERT_FALSE(drawn.isError() || planned.isError());
    // Makes sure that the path as drawn misses the pen; otherwise the next check would pass
    // without a variant being chosen.
    EXPECT_GT(distance(drawn.value().front().run.points.front(), *c.hints.startNear), 8);
    EXPECT_LE(distance(planned.value().front().run.points.front(), *c.hints.startNear), 8);
    // The line case gives no end hint, because reversing it leaves its end far from the pen.
    if (c.hints.endNear) {
      EXPECT_LE(distance(planned.value().back().run.points.back(), *c.hints.endNear), 8);
    }
  }
}

// The same line and pen reverse the satin in the test above; with the lock the points must match
// exactly.
TEST(SatinObjectItems, ALockedStartKeepsItsStartWhateverThePen) {
  Json locked = satinLine("l", {{0, 0}, {30, 0}});
  locked["startLocked"] = true;
  EXPECT_FALSE(satinItemsReadHints(*model::ObjectView::borrow(locked)));
  auto drawn = itemsOf(locked);
  auto planned = itemsOf(locked, PlanningHints{.startNear = Point{31, 0}});
  ASSERT_FALSE(drawn.isError() || planned.isError());
  EXPECT_EQ(planned.value().front().run.points, drawn.value().front().run.points);
}

TEST(SatinObjectItems, ASatinWithoutUnderlayLeadsInFromTheOutlineNearThePen) {
  // A bar's satin starts at one of its ends; a pen beside the middle of the
  // bar leads in along its inside from the outline point nearest the pen.
  const Json bar = satinBar("b");
  const PlanningHints hints{.startNear = Point{20, 6}};
  auto planned = itemsOf(bar, hints);
  ASSERT_FALSE(planned.isError()) << planned.error().message;
  const Polyline& run = planned.value().front().run.points;
  // The reference satin gets the same start hint straight from the driver, so whatever the plan
  // adds in front of it is the lead-in.
  const satin::SatinPathOptions options{.hints = satin::SatinHints{.startNear = hints.startNear}};
  auto satin = satin::satinPath(model::ObjectView::borrow(bar)->path(), model::satinParamsFrom(bar["params"]), options);
  ASSERT_FALSE(satin.isError());
  const Polyline& own = satin.value().front();
  ASSERT_GT(distance(own.front(), *hints.startNear), 8);
  // Checked before the subtraction below, which would wrap around in unsigned arithmetic if the
  // planned run were the shorter one.
  ASSERT_GT(run.size(), own.size());
  const std::size_t leadIn = run.size() - own.size();
  EXPECT_TRUE(std::equal(own.begin(), own.end(), run.begin() + static_cast<std::ptrdiff_t>(leadIn)));
  // (20, 4) is the foot of the pen (20, 6) on the bar's upper edge, 2 mm away.
  EXPECT_NEAR(distance(run.front(), Point{20, 4}), 0, 1e-9);
  const std::vector<Polyline> rings = {geometry::testing::rectangleRing(0, 0, 40, 4)};
  // Runs up to and including leadIn, so the step from the last lead-in point to the satin's first
  // stitch is measured as well.
  for (std::size_t k = 1; k <= leadIn; ++k) {
    EXPECT_LE(distance(run[k - 1], run[k]), kLeadInStepMm + 1e-9);
    // Tests the midpoint of the step, because its ends may lie on the outline itself, as the entry
    // point does.
    EXPECT_TRUE(geometry::pointInRings(geometry::lerp(run[k - 1], run[k], 0.5), rings));
  }
  // With underlay the satin begins where its underlay does: no lead-in.
  auto underlaid = itemsOf(satinBar("b", {{"underlay", "centerWalk"}}), hints);
  ASSERT_FALSE(underlaid.isError());
  EXPECT_GT(distance(underlaid.value().front().run.points.front(), *hints.startNear), 8);
}

TEST(SatinObjectItems, FailuresNameTheObjectAndTheSatinStage) {
  // An outline of 100,000 points is refused by the driver.
  Json anchors = Json::array();
  // The points are spread over a circle of radius 40 mm, so it is their number and not a
  // degenerate shape that is tested.
  for (int k = 0; k < 100'000; ++k) {
    const double t = 2 * 3.141592653589793 * k / 100'000;
    anchors.push_back(Json{{"p", testing::pointJson(40 * std::cos(t), 40 * std::sin(t))},
                           {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  const Json many = designObject("m", "red", Json::array({Json{{"closed", true}, {"anchors", anchors}}}), satinParams());
  auto items = itemsOf(many);
  ASSERT_TRUE(items.isError());
  // The diagnostic must be present before the two lines below read through it.
  ASSERT_TRUE(items.error().diagnostic);
  EXPECT_EQ(items.error().diagnostic->stage, "satin");
  EXPECT_EQ(items.error().diagnostic->objectId, "m");
}

PathRef pathOf(Json subpaths) {
  return std::make_shared<const Path>(geometry::pathFromJson(Json{{"subpaths", std::move(subpaths)}}).value());
}

// At the L's corner the path arrives along (-1, 0) and leaves along (0, 1), so the cross product
// is -1 while the area is +175. Drawn the other way both signs flip and the product stays
// negative. At the square's corner cross product and area agree in sign, so a turn of 90 degrees
// is still no inner corner.
TEST(SatinStart, ASharpStartIsAnInnerCornerOnly) {
  struct Case {
    const char* name;
    Json subpath;
    bool sharp;
  } cases[] = {
      {"the outer corner of a square", polylineSubpath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), false},
      {"the inner corner of an L",
       polylineSubpath({{5, 5}, {5, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 5}}, true), true},
      {"the inner corner of an L drawn the other way",
       polylineSubpath({{5, 5}, {20, 5}, {20, 0}, {0, 0}, {0, 20}, {5, 20}}, true), true},
      {"a straight edge", polylineSubpath({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true), false},
      {"an open line", polylineSubpath({{5, 5}, {5, 20}, {0, 20}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sharpStartCorner(*pathOf(Json::array({c.subpath}))), c.sharp);
  }
}

// For (10.15, 9.9) the nearest sample on the right edge is 63 of 64, t = 0.984, which is above
// 0.98 and so snaps to the corner (10, 10). For (5, -1) it is sample 32, t = 0.5, which adds a
// fifth anchor at (5, 0).
TEST(SatinStart, SplittingNearAPointStartsAtAnAnchorOrANewOne) {
  const PathRef square = pathOf(Json::array({polylineSubpath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)}));
  struct Case {
    const char* name;
    Point near;
    Point start;
    std::size_t anchors;
  } cases[] = {
      {"beside an anchor", {10.1, 10.1}, {10, 10}, 4},
      {"within 2 % of an anchor", {10.15, 9.9}, {10, 10}, 4},
      {"on an edge", {5, -1}, {5, 0}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Path split = splitNearest(*square, c.near);
    ASSERT_EQ(split.subpaths.front().anchors.size(), c.anchors);
    EXPECT_NEAR(distance(split.subpaths.front().anchors.front().p, c.start), 0, 1e-9);
    // The same ring, started elsewhere.
    EXPECT_NEAR(std::abs(geometry::ringArea(geometry::subpathPolyline(split.subpaths.front()))), 100, 1e-9);
  }
  // A curve is split by de Casteljau: the new anchor lies on it, smooth,
  // and the halves trace the same curve.
  const PathRef circle = geometry::testing::bezierCircle({0, 0}, 10);
  // The pen lies outside the circle, about 11.3 mm from its centre, so the new anchor has to come
  // from the curve and not from the pen.
  const Path split = splitNearest(*circle, {8, 8});
  const geometry::Anchor& start = split.subpaths.front().anchors.front();
  // The tolerance allows for cubics that only approximate a circle.
  EXPECT_NEAR(geometry::length(start.p), 10, 0.01);
  EXPECT_TRUE(start.smooth && start.hIn && start.hOut);
  // The split curve is flattened at other points than the whole one, so the two areas agree
  // closely but not exactly.
  EXPECT_NEAR(std::abs(geometry::ringArea(geometry::subpathPolyline(split.subpaths.front(), 0.01))),
              std::abs(geometry::ringArea(geometry::subpathPolyline(circle->subpaths.front(), 0.01))), 0.05);
}

}  // namespace
}  // namespace tsr::plan
