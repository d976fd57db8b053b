// Fills with coverThin through the plan items and the whole compile: what a
// later dense fill hides stays unfilled, satins and sparse fills hide
// nothing, the underlay of the visible rest is sewn into its cover, and a
// fill hidden entirely stitches nothing without failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plan/compile.h"
#include "plan/internal/test_designs.h"
#include "plan/plan_items.h"

namespace tsr::plan {

using geometry::Polyline;

namespace {

using testing::designObject;
using testing::polylineSubpath;
using testing::project;

// Slack for comparing stitch positions with the exact outline.
constexpr double kToleranceMm = 0.05;

Json rect(double x0, double y0, double x1, double y1) {
  return Json::array({polylineSubpath({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true)});
}

// Angle 0 lays the rows along x, so the ends of the rows show where the fill stops. Pull
// compensation is 0 because it would push the stitches past the outline and blur the edges the
// tests measure.
Json fill(const std::string& id, const std::string& colorId, Json subpaths, double spacingMm,
          const char* underlay = "none") {
  return designObject(id, colorId, std::move(subpaths),
                      Json{{"mode", "fill"}, {"angleDeg", 0}, {"spacingMm", spacingMm}, {"maxStitchLenMm", 3},
                           {"pullCompMm", 0}, {"underlay", underlay}});
}

// A 30 x 10 mm fill that leaves what later covers hide unfilled.
Json thinFill(const char* underlay = "none") {
  Json own = fill("own", "red", rect(0, 0, 30, 10), 0.4, underlay);
  own["params"]["coverThin"] = true;
  return own;
}

// Works on its own copy and removes only the one parameter, so a difference between the two fills
// can come from nothing else.
Json withoutCoverThin(Json object) {
  object["params"].erase("coverThin");
  return object;
}

// A planning error is recorded and returned as no runs. Callers therefore check for an empty
// result before they compare, since two empty lists would count as equal.
std::vector<Polyline> itemRuns(const Json& object, const std::vector<Json>& later) {
  std::vector<model::ObjectViewRef> views;
  // The views only borrow the Json objects in later, which must stay alive until planning is done.
  for (const Json& other : later) views.push_back(model::ObjectView::borrow(other));
  auto items = planObjectItems(object, ObjectPlanContext{.laterObjects = views});
  EXPECT_FALSE(items.isError()) << (items.isError() ? items.error().message : "");
  return items.isError() ? std::vector<Polyline>{} : runsOfItems(items.value());
}

// Returns -1e9 when there are no points, which would pass as an upper bound; check for an empty
// list first.
double largestX(const std::vector<Polyline>& runs) {
  double x = -1e9;
  for (const Polyline& run : runs) {
    for (geometry::Point p : run) x = std::max(x, p.x);
  }
  return x;
}

std::size_t points(const std::vector<Polyline>& runs) {
  std::size_t n = 0;
  for (const Polyline& run : runs) n += run.size();
  return n;
}

TEST(CoverThinItems, SatinsAndSparseFillsHideNothing) {
  // The satin is 6 mm wide around x = 25 and so lies over x from 22 to 28, well inside the thin
  // fill. If satins hid anything, the runs would differ.
  const Json satin = designObject("s", "blue", Json::array({polylineSubpath({{25, -2}, {25, 12}})}),
                                  Json{{"mode", "satin"}, {"widthMm", 6}});
  const Json sparse = fill("sparse", "blue", rect(20, -2, 40, 12), 1.5);
  for (const Json& cover : {satin, sparse}) {
    SCOPED_TRACE(cover["id"].get<std::string>());
    const std::vector<Polyline> thin = itemRuns(thinFill(), {cover});
    ASSERT_FALSE(thin.empty());
    EXPECT_EQ(thin, itemRuns(withoutCoverThin(thinFill()), {cover}));
  }
}

TEST(CoverThinItems, DenseLaterFillLeavesItsAreaShrunkByTheMarginUnfilled) {
  // The cover over x ≥ 20 shrunk by max(0.75 mm, 1.5 × either spacing)
  // stays unfilled; the rest up to it is filled.
  struct Case {
    double coverSpacingMm;
    double edgeMm;
  };
  // The thin fill's own spacing of 0.4 gives 1.5 × 0.4 = 0.6 mm, less than the minimum of 0.75, so
  // the first edge is 20 + 0.75. With a cover spacing of 0.8 the margin is 1.2 mm and the edge
  // moves to 21.2.
  for (const Case& c : {Case{0.4, 20.75}, Case{0.8, 21.2}}) {
    SCOPED_TRACE(c.coverSpacingMm);
    const Json cover = fill("cover", "blue", rect(20, -2, 40, 12), c.coverSpacingMm);
    const std::vector<Polyline> thin = itemRuns(thinFill(), {cover});
    ASSERT_FALSE(thin.empty());
    EXPECT_LE(largestX(thin), c.edgeMm + kToleranceMm);
    // The lower bound catches a fill that stops too early and would leave a bare strip beside the
    // cover.
    EXPECT_GE(largestX(thin), c.edgeMm - 0.5);
    EXPECT_LT(points(thin), points(itemRuns(withoutCoverThin(thinFill()), {cover})));
  }
}

TEST(CoverThinItems, UnderlayOfTheRestIsSewnIntoItsCoverInsideTheShape) {
  const Json cover = fill("cover", "blue", rect(20, -2, 40, 12), 0.4);
  const std::vector<Polyline> bare = itemRuns(thinFill(), {cover});
  // Same fill and same cover, with only the underlay changed, so extra points in this result are
  // underlay or the way from it into the cover.
  const std::vector<Polyline> laid = itemRuns(thinFill("zigzag"), {cover});
  ASSERT_FALSE(bare.empty());
  // As many runs as without underlay: the underlay ends where the cover
  // begins, with no trim between them.
  EXPECT_EQ(laid.size(), bare.size());
  EXPECT_GT(points(laid), points(bare));
  for (const Polyline& run : laid) {
    for (geometry::Point p : run) {
      // The limits are those of the whole 30 x 10 mm shape, so the link between underlay and cover
      // may not leave the outline either.
      EXPECT_TRUE(p.x >= -kToleranceMm && p.x <= 30 + kToleranceMm && p.y >= -kToleranceMm &&
                  p.y <= 10 + kToleranceMm)
          << p.x << "," << p.y;
    }
  }
}

std::shared_ptr<const StitchPlan> compile(const Json& design) {
  auto plan = compileProjectPlan(design, {}, {});
  EXPECT_FALSE(plan.isError()) << (plan.isError() ? plan.error().message : "");
  return plan.isError() ? std::make_shared<const StitchPlan>() : plan.value();
}

TEST(CoverThinItems, ADesignCompilesWithFewerStitchesAndAFullyHiddenFillStitchesNothing) {
  const Json partly = fill("cover", "blue", rect(20, -2, 40, 12), 0.4);
  const auto thin = compile(project(Json::array({thinFill("zigzag"), partly})));
  const auto plain = compile(project(Json::array({withoutCoverThin(thinFill("zigzag")), partly})));
  EXPECT_GT(thin->stats.stitchCount, 0);
  EXPECT_LT(thin->stats.stitchCount, plain->stats.stitchCount);

  // The cover reaches 2 mm past the fill on each side. Shrunk by 0.75 mm it still overlaps by 1.25
  // mm, so no strip of the fill stays visible.
  const Json whole = fill("cover", "blue", rect(-2, -2, 32, 12), 0.4);
  EXPECT_TRUE(itemRuns(thinFill("zigzag"), {whole}).empty());
  const auto hidden = compile(project(Json::array({thinFill("zigzag"), whole})));
  const auto alone = compile(project(Json::array({whole})));
  EXPECT_EQ(hidden->stats.stitchCount, alone->stats.stitchCount);
  // A red group without stitches must not leave a thread change behind: the design sews exactly
  // like the cover alone.
  EXPECT_EQ(hidden->stats.colorChanges, 0);
}

}  // namespace
}  // namespace tsr::plan
