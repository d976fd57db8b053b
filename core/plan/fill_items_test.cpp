/*
 * Checks the step from a fill object to plan items on small shapes: where the trim goes, what a
 * failure carries, how a pen hint moves the start, and how rigid copies reuse their source.
 * Objects are built as JSON and viewed together with a path passed separately, so the records hold
 * no geometry of their own.
 */
#include "plan/fill_items.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "common/calculation_error.h"
#include "geometry/path_json.h"
#include "geometry/test_shapes.h"

namespace tsr::plan {

using geometry::PathRef;
using geometry::Point;

namespace {

using geometry::testing::rectanglePath;

// Keys in extra replace whole top-level entries and are not merged: passing "params" would drop
// all the defaults below. Tests that change one parameter therefore write into the returned
// object.
Json fillObject(Json extra = Json::object()) {
  Json object = {{"id", "o1"}, {"name", "Leaf"},
                 {"params", {{"mode", "fill"}, {"angleDeg", 45}, {"spacingMm", 0.4},
                             {"maxStitchLenMm", 4}, {"underlay", "zigzag"}, {"pullCompMm", 0.2}}}};
  for (auto& [key, value] : extra.items()) object[key] = value;
  return object;
}

// The object's view, its path given apart from its record.
Result<std::vector<PlanItem>> itemsOf(const Json& object, const PathRef& path, const FillItemContext& context) {
  return fillObjectItems(*model::ObjectView::borrow(object, path), context);
}

// Uses the same purpose as the compile road, so results are stored under the name that
// fillObjectRuns uses.
std::optional<Result<fill::Runs>> rigidOf(const Json& object, const PathRef& path, const FillFunction& fill) {
  return rigidPatternStitches(*model::ObjectView::borrow(object, path), fill, kCompileFillPurpose);
}

TEST(FillObjectItems, TrimAfterGoesOnTheLastRunOnly) {
  // Two islands far apart: several runs.
  auto path = std::make_shared<const geometry::Path>(geometry::ringsPath(
      {geometry::testing::rectangleRing(0, 0, 10, 10), geometry::testing::rectangleRing(40, 0, 50, 10)}));
  auto items = itemsOf(fillObject({{"trimAfter", "jump"}}), path, {});
  ASSERT_FALSE(items.isError());
  // With a single run the loop below would check nothing, so the two islands must really give
  // several items.
  ASSERT_GE(items.value().size(), 2u);
  for (std::size_t i = 0; i + 1 < items.value().size(); ++i) {
    EXPECT_EQ(items.value()[i].run.trimAfter, TrimAfter::kAuto);
  }
  EXPECT_EQ(items.value().back().run.trimAfter, TrimAfter::kJump);
}

TEST(FillObjectItems, FailuresNameTheObjectAndTheFillStage) {
  Json object = fillObject();
  // A compensation this large together with the edge contour makes the fill fail, which is the
  // only way this test reaches the error path.
  object["params"]["pullCompMm"] = 1e9;
  object["params"]["edgeContour"] = true;
  auto items = itemsOf(object, rectanglePath(0, 0, 10, 10), {});
  ASSERT_TRUE(items.isError());
  ASSERT_TRUE(items.error().diagnostic);
  EXPECT_EQ(items.error().diagnostic->stage, "fill");
  EXPECT_EQ(items.error().diagnostic->objectId, "o1");
}

TEST(FillObjectItems, HintsPlanTheStartNearThePen) {
  PlanningHints hints;
  hints.startNear = Point{1, 29};
  auto items = itemsOf(fillObject(), rectanglePath(0, 0, 40, 30), {.hints = hints});
  ASSERT_FALSE(items.isError());
  // The pen sits beside the corner (0, 30). The other corners are at least 29 mm away, so a limit
  // of 8 mm tells a start planned near the pen from one at another corner.
  EXPECT_LT(distance(items.value().front().run.points.front(), {1, 29}), 8);
}

// Places a rectangle by hand with the pose's own rotation and shift, then compares the copy's runs
// with a direct fill of the unplaced rectangle.
TEST(RigidPatternStitches, AreTheSourceFillMovedIntoPlace) {
  const double angle = std::numbers::pi / 6;
  const double dx = 30, dy = -12;
  auto source = rectanglePath(0, 0, 12, 8);
  auto placed = std::make_shared<const geometry::Path>(mapPath(*source, [&](Point p) {
    const Point r = rotate(p, angle);
    return Point{r.x + dx, r.y + dy};
  }));
  // The pose gives no sourceAngleDeg, so the 45 degrees of the params apply in the source pose
  // unchanged, and the direct fill below can use the same params.
  Json copy = fillObject({{"genId", "gen-1"},
                          {"patternPose", {{"rigid", true}, {"part", 0}, {"angle", angle},
                                           {"x", dx}, {"y", dy}, {"sourceRevision", "r1"}}}});
  int computed = 0;
  FillFunction fill = [&](const PathRef& p, const fill::FillParams& f) {
    ++computed;
    return fill::fillPath(p, f);
  };
  auto first = rigidOf(copy, placed, fill);
  ASSERT_TRUE(first && !first->isError());
  auto again = rigidOf(copy, placed, fill);
  ASSERT_TRUE(again && !again->isError());
  // The second call is answered from the stored runs.
  EXPECT_EQ(computed, 1);
  auto direct = fill::fillPath(source, fill::fillParamsFrom(copy["params"]));
  ASSERT_EQ(first->value().size(), direct.value().size());
  // One point inside the first run is enough to show the mapping; the run counts were compared
  // above.
  const Point p = first->value()[0][3];
  const Point r = rotate(direct.value()[0][3], angle);
  EXPECT_NEAR(p.x, r.x + dx, 1e-6);
  EXPECT_NEAR(p.y, r.y + dy, 1e-6);
  // A new source revision computes again; an object without pose is no copy.
  copy["patternPose"]["sourceRevision"] = "r2";
  ASSERT_TRUE(rigidOf(copy, placed, fill));
  // Only the revision differs from the earlier calls, so it alone must have discarded the stored
  // result.
  EXPECT_EQ(computed, 2);
  EXPECT_FALSE(rigidOf(fillObject(), placed, fill));
}

}  // namespace
}  // namespace tsr::plan
