/*
 * Exercises the steps that rearrange a design's objects: the travel figures, the route optimiser,
 * the order repairs and the sort by colour. Small helpers build designs as JSON, the planner
 * answers an order of ids, and the tests compare it with the order the objects had in the design.
 * The optimiser tests also rebuild the design in the answered order and feed it back, once to the
 * compiler and once to the optimiser itself, so the answer is checked against a second
 * calculation.
 */
#include "plan/order_optimizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "geometry/point.h"
#include "model/project_view.h"
#include "plan/compile.h"
#include "plan/internal/order_repair.h"
#include "plan/internal/test_designs.h"

namespace tsr::plan {

namespace {

using testing::designObject;
using testing::polylineSubpath;
using testing::project;
using testing::runningLine;

// (x, y) is the corner with the smallest coordinates and the ring is closed: square(5, 5, 5)
// covers 5 to 10 on both axes.
Json square(double x, double y, double size) {
  return polylineSubpath({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
}

Json fill(const std::string& id, const std::string& colorId, double x, double y, double size) {
  return designObject(id, colorId, Json::array({square(x, y, size)}),
                      Json{{"mode", "fill"}, {"angleDeg", 0}, {"spacingMm", 0.5}, {"maxStitchLenMm", 3},
                           {"pullCompMm", 0}, {"underlay", "none"}});
}

// The document order, which a sort that changes nothing has to answer.
std::vector<std::string> ids(const Json& design) {
  std::vector<std::string> out;
  for (const Json& o : design["objects"]) out.push_back(o["id"]);
  return out;
}

TEST(PlanTravel, SumsTheJumpsAndTakesTheTrimCount) {
  StitchPlan plan;
  // Travel is 4 mm from (3, 0) to (3, 4) plus 6 mm on to (3, 10), 10 in all. The 3 mm between the
  // two stitches is sewn and does not count, and the first jump has no length.
  plan.stitches = {{0, 0, StitchCmd::kJump},  {0, 0, StitchCmd::kStitch}, {3, 0, StitchCmd::kStitch},
                   {3, 4, StitchCmd::kJump},  {3, 4, StitchCmd::kTrim},   {3, 10, StitchCmd::kJump},
                   {3, 10, StitchCmd::kEnd}};
  plan.stats.trimCount = 1;
  EXPECT_EQ(planTravel(plan), (TravelFigures{10, 1}));
}

// Objects scattered over a grid in two colours, some lying on others, some
// with a stop after them: the optimiser may only ever do better, and only
// within the rules of the layering.
Json scatteredDesign(unsigned seed) {
  // The seed fixes the generator's numbers, but the standard leaves the distribution's mapping to
  // the library, so layouts may differ between platforms. Checks on these designs must therefore
  // hold for whatever layout comes out.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> cell(0, 15), pick(0, 9);
  Json objects = Json::array();
  for (int i = 0; i < 9; ++i) {
    const double x = -40 + 5 * cell(random), y = -40 + 5 * cell(random);
    const std::string id = "o" + std::to_string(i), colour = pick(random) < 6 ? "red" : "blue";
    // About half the objects are fills 4 to 13 mm wide and the rest are short lines. With corners
    // on a 5 mm grid, larger fills can reach over their neighbours, which gives the layering rules
    // something to forbid.
    Json o = pick(random) < 5 ? fill(id, colour, x, y, 4 + pick(random)) : runningLine(id, colour, {{x, y}, {x + 8, y + 3}});
    if (pick(random) == 0) o["stopAfter"] = true;
    objects.push_back(std::move(o));
  }
  return project(std::move(objects));
}

TEST(OptimizeObjectOrder, NeverWorseAndKeepsTheLayering) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const Json design = scatteredDesign(seed);
    auto result = optimizeObjectOrder(design, {});
    ASSERT_FALSE(result.isError()) << result.error().message;
    const OrderOptimization& r = result.value();
    // Trims weigh more than travel: fewer trims may cost a longer route, so the distance is
    // compared only when the trim counts are equal. The 1e-6 allows for rounding in the sums.
    EXPECT_FALSE(r.after.trims > r.before.trims);
    EXPECT_FALSE(r.after.trims == r.before.trims && r.after.travelMm > r.before.travelMm + 1e-6);
    // The figures are those of the order answered.
    Json reordered = design;
    // Objects are appended in the order of the answered ids, so the outer loop must run over the
    // ids and the inner one over the design.
    reordered["objects"] = Json::array();
    const model::ProjectView view = model::ProjectView::borrow(design);
    for (const std::string& id : r.order) {
      for (const Json& o : design["objects"]) {
        if (o["id"] == id) {
          reordered["objects"].push_back(o);
        }
      }
    }
    EXPECT_EQ(planTravel(*compileProjectPlan(reordered, {}, {}).value()), r.after);
    // Stops the test on a wrong count, because the loops below index the answer and the view with
    // the same positions.
    ASSERT_EQ(r.order.size(), view.objects.size());
    std::vector<std::size_t> at(view.objects.size());
    for (std::size_t i = 0; i < r.order.size(); ++i) {
      // at[i] is the new position of the object that stood at i in the design. An id missing from
      // the answer would get the position one past the end.
      at[i] = std::find(r.order.begin(), r.order.end(), view.objects[i]->id()) - r.order.begin();
    }
    for (std::size_t a = 0; a < view.objects.size(); ++a) {
      // The object now in slot a may be another one than before, but its colour must be the colour
      // slot a had, so the sequence of thread changes stays as designed.
      const model::ObjectView& oa = *view.objects[a];
      // Colour blocks keep their slots.
      EXPECT_EQ(view.objects[std::find_if(view.objects.begin(), view.objects.end(),
                                          [&](auto& o) { return o->id() == r.order[a]; }) -
                             view.objects.begin()]
                    ->colorId(),
                oa.colorId());
      for (std::size_t b = a + 1; b < view.objects.size(); ++b) {
        const model::ObjectView& ob = *view.objects[b];
        const geometry::Box ea = internal::stitchExtent(oa), eb = internal::stitchExtent(ob);
        // The comparisons include equality, so boxes that only touch count as overlapping and must
        // keep their order.
        const bool overlap = ea.minX <= eb.maxX && eb.minX <= ea.maxX && ea.minY <= eb.maxY && eb.minY <= ea.maxY;
        // A stop pins the order on both sides of it. One after b counts too, since whatever was
        // sewn before that stop may not slip behind b; the loop adds the stops from a up to the
        // object just before b.
        bool stopBetween = ob.flags().stopAfter;
        for (std::size_t k = a; k < b; ++k) stopBetween = stopBetween || view.objects[k]->flags().stopAfter;
        if (overlap || stopBetween) {
          EXPECT_LT(at[a], at[b]) << oa.id() << " before " << ob.id();
        }
      }
    }
  }
}

TEST(OptimizeObjectOrder, FindsTheShortRouteAndLeavesTheBestAlone) {
  // Three far fills of one colour stitched left, right, middle.
  const Json zigzag = project(Json::array({fill("a", "red", -40, 0, 5), fill("b", "red", 30, 0, 5), fill("c", "red", -5, 0, 5)}));
  // Going from -40 to 30 and back to -5 crosses the middle twice; visiting c between a and b
  // avoids the way back. No layering rule was broken in the input, so repaired stays false.
  auto first = optimizeObjectOrder(zigzag, {});
  ASSERT_FALSE(first.isError());
  EXPECT_TRUE(first.value().changed);
  EXPECT_FALSE(first.value().repaired);
  EXPECT_LT(first.value().after.travelMm, first.value().before.travelMm);
  Json ordered = zigzag;
  ordered["objects"] = Json::array();
  for (const std::string& id : first.value().order) {
    for (const Json& o : zigzag["objects"]) {
      if (o["id"] == id) ordered["objects"].push_back(o);
    }
  }
  // The answer is a fixed point: given its own result, the optimiser reports no change and equal
  // figures.
  auto again = optimizeObjectOrder(ordered, {});
  ASSERT_FALSE(again.isError());
  EXPECT_FALSE(again.value().changed);
  EXPECT_EQ(again.value().after, again.value().before);
  // Overlapping objects of one colour never swap, however far the route.
  const Json stacked = project(Json::array({fill("a", "red", -40, 0, 20), fill("b", "red", 30, 0, 5), fill("c", "red", -30, 5, 5)}));
  auto kept = optimizeObjectOrder(stacked, {});
  ASSERT_FALSE(kept.isError());
  const auto& order = kept.value().order;
  EXPECT_LT(std::find(order.begin(), order.end(), "a"), std::find(order.begin(), order.end(), "c"));
}

TEST(OrderRepairs, AppliquesComeBeforeWhatLiesOnThemAndFramesLead) {
  Json applique = designObject("app", "red", Json::array({square(0, 0, 20)}), Json{{"mode", "applique"}});
  Json frame = runningLine("frame", "red", {{-45, -45}, {45, -45}});
  frame["bastingFrame"] = true;
  const Json design = project(Json::array(
      {runningLine("far", "red", {{40, 40}, {42, 40}}), fill("on", "red", 5, 5, 5), applique, frame}));
  const model::ProjectView view = model::ProjectView::borrow(design);
  std::vector<std::string> repaired;
  // The applique repair runs first and moves app ahead of on, which lies on it, while far overlaps
  // neither and keeps its place. The frame, last in the design, is then brought to the front.
  for (const auto& o : bastingFramesFirst(repairAppliqueOrder(view.objects))) repaired.push_back(o->id());
  EXPECT_EQ(repaired, (std::vector<std::string>{"frame", "far", "app", "on"}));
}

TEST(SortObjectsByColor, GroupsColoursByFirstAppearanceKeepingGroupsTogether) {
  Json g1 = runningLine("g1", "blue", {{0, 0}, {1, 0}}), g2 = runningLine("g2", "red", {{0, 2}, {1, 2}});
  g1["groupId"] = g2["groupId"] = "g";
  Json mark = runningLine("mark", "blue", {{0, -45}, {0, -44}});
  mark["registration"] = true;
  const Json design = project(Json::array({runningLine("r1", "red", {{0, 4}, {1, 4}}), mark,
                                           runningLine("b1", "blue", {{0, 6}, {1, 6}}), g1, g2,
                                           runningLine("r2", "red", {{0, 8}, {1, 8}})}));
  // Red leads because r1 comes first, so r2 moves up past the blue objects. The group sorts with
  // the blue ones although g2 is red, as its first member g1 is blue.
  const ColorSort sorted = sortObjectsByColor(design);
  EXPECT_TRUE(sorted.changed);
  // The mark keeps its slot; the group's members stay next to each other.
  EXPECT_EQ(sorted.order, (std::vector<std::string>{"r1", "mark", "r2", "b1", "g1", "g2"}));
  Json withIth = design;
  // A single object in ith mode is enough to leave the whole design unsorted, even though its
  // colours could be grouped.
  withIth["objects"].push_back(designObject("i", "red", Json::array({square(0, 0, 10)}), Json{{"mode", "ith"}}));
  EXPECT_FALSE(sortObjectsByColor(withIth).changed);
  EXPECT_EQ(sortObjectsByColor(withIth).order, ids(withIth));
}

}  // namespace

}  // namespace tsr::plan
