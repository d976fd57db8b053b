#include "plan/free_hoops.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plan/internal/test_designs.h"

namespace tsr::plan {
namespace {

using geometry::Box;
using geometry::Point;

// An outline of a box as a running object, in a group when one is named.
Json outline(const std::string& id, const Box& b, const std::string& group = "") {
  Json o = testing::designObject(id, "red", Json::array({testing::polylineSubpath({{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}}, true)}),
                                 Json{{"mode", "running"}, {"stitchLenMm", 2.5}});
  if (!group.empty()) o["groupId"] = group;
  return o;
}

const std::vector<HoopSize> kHoops = {{130, 180}, {100, 100}, {200, 200}};

TEST(FreeHoops, TheSmallestHoopHoldingTheBoundsWithRoomElseTheLargest) {
  EXPECT_DOUBLE_EQ(hoopSizeFor({0, 0, 88, 88}, kHoops).w, 100);    // 100 × 100 mm with 6 mm each side
  EXPECT_DOUBLE_EQ(hoopSizeFor({0, 0, 88.5, 88}, kHoops).w, 130);  // half a millimetre more takes the next hoop
  EXPECT_DOUBLE_EQ(hoopSizeFor({0, 0, 300, 10}, kHoops).w, 200);   // none holds it: the largest
  const HoopSize bare = hoopSizeFor({5, 5, 5, 30}, {});
  EXPECT_DOUBLE_EQ(bare.w, 12);
  EXPECT_DOUBLE_EQ(bare.h, 37);
}

TEST(FreeHoops, OneHoopPerGroupAndOverlappingGroupsShareOneWhileItFits) {
  const Json objects = Json::array({
      outline("a", {-100, -20, -60, 20}, "left"),
      outline("b", {-70, -10, -50, 10}),  // overlaps group "left": shares its hoop
      outline("c", {-90, 30, -80, 40}, "left"),
      outline("d", {60, -20, 100, 20}),
  });
  const std::vector<HoopCell> cells = autoFreeHoops(objects, kHoops);
  ASSERT_EQ(cells.size(), 2u);
  // The unmerged box comes first; the merged pair joins at the end.
  EXPECT_DOUBLE_EQ(cells[0].x + cells[0].w / 2, 80);
  EXPECT_DOUBLE_EQ(cells[0].w, 100);
  EXPECT_DOUBLE_EQ(cells[1].x + cells[1].w / 2, -75);
  EXPECT_DOUBLE_EQ(cells[1].y + cells[1].h / 2, 10);
  EXPECT_EQ(cells[1].col, 1);
}

TEST(FreeHoops, OverlappingBoxesTooLargeTogetherKeepTheirOwnHoops) {
  const Json objects = Json::array({outline("a", {-150, 0, 10, 10}), outline("b", {0, 0, 160, 10})});
  EXPECT_EQ(autoFreeHoops(objects, kHoops).size(), 2u);
  // Hidden objects and registration marks ask for no hoop.
  Json hidden = outline("h", {0, 0, 10, 10});
  hidden["visible"] = false;
  Json mark = outline("m", {0, 0, 6, 6});
  mark["registration"] = true;
  EXPECT_TRUE(autoFreeHoops(Json::array({hidden, mark}), kHoops).empty());
}

TEST(FreeHoops, AGridMarkSitsOnTheSeamBelowTheDesignThenAboveItThenOnTheNextSeam) {
  // 250 × 120 mm in a 130 × 180 mm hoop with 12 mm overlap: seams at x -65…-53 and 53…65.
  const Box design{-125, -60, 125, 60};
  const std::vector<HoopCell> cells = multiHoopGrid(design, 130, 180, 12, {0, 0});
  const auto first = gridRegistrationPoint(cells, {}, design);
  ASSERT_TRUE(first.has_value());
  EXPECT_DOUBLE_EQ(first->x, -59);
  EXPECT_DOUBLE_EQ(first->y, 65);
  const auto second = gridRegistrationPoint(cells, {*first}, design);
  EXPECT_DOUBLE_EQ(second->y, -65);
  const auto third = gridRegistrationPoint(cells, {*first, *second}, design);
  EXPECT_DOUBLE_EQ(third->x, 59);
  // With every candidate taken the first one moves up its strip by 10 mm.
  const auto fourth = gridRegistrationPoint(cells, {*first, *second, *third, {59, -65}}, design);
  EXPECT_DOUBLE_EQ(fourth->x, -59);
  EXPECT_DOUBLE_EQ(fourth->y, 55);
  EXPECT_FALSE(gridRegistrationPoint({cells[0]}, {}, design).has_value());
}

TEST(FreeHoops, MarksGoIntoTheOverlapFarApartAndReportHoopsLeftShort) {
  const std::vector<HoopCell> side = {{0, 0, 100, 100, 0, 0, {}}, {60, 0, 100, 100, 1, 0, {}}};
  const MarkPlacement placed = placeRegistrationMarks(side, {}, {});
  ASSERT_EQ(placed.points.size(), 2u);
  for (const Point& p : placed.points) {
    EXPECT_GE(p.x, 63);
    EXPECT_LE(p.x, 97);
  }
  EXPECT_GE(std::hypot(placed.points[0].x - placed.points[1].x, placed.points[0].y - placed.points[1].y), 70);
  EXPECT_TRUE(placed.unresolved.empty());
  EXPECT_TRUE(placed.tight.empty());

  // Two marks already shared: nothing to add.
  EXPECT_TRUE(placeRegistrationMarks(side, {}, placed.points).points.empty());
  // An obstacle over the whole overlap leaves no room; hoops that do not meet have none either.
  EXPECT_EQ(placeRegistrationMarks(side, {{50, -10, 110, 110}}, {}).unresolved, std::vector<int>{2});
  const std::vector<HoopCell> apart = {{0, 0, 100, 100, 0, 0, {}}, {200, 0, 100, 100, 1, 0, {}}};
  EXPECT_EQ(placeRegistrationMarks(apart, {}, {}).unresolved, std::vector<int>{2});
  // A small overlap holds two marks, but close together.
  const std::vector<HoopCell> corner = {{0, 0, 100, 100, 0, 0, {}}, {84, 84, 100, 100, 1, 0, {}}};
  const MarkPlacement close = placeRegistrationMarks(corner, {}, {});
  EXPECT_EQ(close.points.size(), 2u);
  EXPECT_EQ(close.tight, std::vector<int>{2});
}

}  // namespace
}  // namespace tsr::plan
