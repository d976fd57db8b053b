/*
 * Checks mark placement, the grid mark, hoop choice and free hoops on layouts small enough to work
 * out by hand. Cells are upright rectangles given by corner and size in millimetres, and y grows
 * downwards. The two marks tests build overlapping cells and look at where marks land in the
 * overlap. The two hoop tests grow a design's bounds by the margin and compare the result with a
 * short list of sizes.
 */
#include "plan/multi_hoop_marks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/internal/ith_test_projects.h"

namespace tsr::plan {
namespace {

using geometry::Box;
using geometry::Point;
using model::testing::fillObject;
using model::testing::squarePath;

HoopCell cell(double x, double y, double w, double h, int col, int row = 0) {
  return HoopCell{.x = x, .y = y, .w = w, .h = h, .col = col, .row = row, .rot = std::nullopt};
}

// The 3 is half of kMarkSize, so the whole mark must lie inside the cell, edges included, and not
// just its centre.
bool markInCell(const HoopCell& c, Point p) { return p.x - 3 >= c.x && p.x + 3 <= c.x + c.w && p.y - 3 >= c.y && p.y + 3 <= c.y + c.h; }

TEST(PlaceRegistrationMarks, TwoMarksFarApartInTheOverlapClearOfTheDesign) {
  const std::vector<HoopCell> cells{cell(0, 0, 130, 180, 0), cell(90, 0, 130, 180, 1)};
  const MarkPlacement two = placeRegistrationMarks(cells, {}, {});
  ASSERT_EQ(two.points.size(), 2u);
  for (Point p : two.points) EXPECT_TRUE(markInCell(cells[0], p) && markInCell(cells[1], p));
  // The overlap is 40 by 180 mm, which leaves mark centres a field of 34 by 174. A distance over
  // 150 can therefore only come from using the height.
  EXPECT_GT(std::hypot(two.points[0].x - two.points[1].x, two.points[0].y - two.points[1].y), 150);
  EXPECT_TRUE(two.unresolved.empty());
  EXPECT_TRUE(two.tight.empty());

  // One mark already shared: one more, as far from it as the overlap allows.
  const MarkPlacement one = placeRegistrationMarks(cells, {}, {{110, 20}});
  ASSERT_EQ(one.points.size(), 1u);
  EXPECT_GT(one.points[0].y, 150);

  // A design filling the whole overlap leaves no room; a small overlap only tight room.
  const MarkPlacement blocked = placeRegistrationMarks(cells, {Box{80, -10, 140, 190}}, {});
  EXPECT_TRUE(blocked.points.empty());
  EXPECT_EQ(blocked.unresolved, std::vector<int>{2});
  // The overlap is only 10 by 30 mm, so centres can be at most hypot(4, 24), about 24 mm, apart.
  // That is under kTightMarksMm, yet both marks are still placed.
  const MarkPlacement tight = placeRegistrationMarks({cell(0, 0, 100, 100, 0), cell(90, 70, 100, 100, 1)}, {}, {});
  EXPECT_EQ(tight.points.size(), 2u);
  EXPECT_EQ(tight.tight, std::vector<int>{2});
}

TEST(GridRegistrationPoint, BesideTheDesignInTheSeamStripAndClearOfOtherMarks) {
  // The cells share the strip from x 118 to 130, hence 124 in each expected point. The first two
  // choices lie 5 mm outside the design's y range: 150 + 5 and 20 - 5.
  const std::vector<HoopCell> grid{cell(0, 0, 130, 180, 0), cell(118, 0, 130, 180, 1)};
  const Box design{10, 20, 240, 150};
  struct Case {
    const char* name;
    std::vector<Point> existing;
    std::optional<Point> expected;
  };
  const Case cases[] = {
      {"below the design", {}, Point{124, 155}},
      {"above it when below is taken", {{124, 155}}, Point{124, 15}},
      {"nudged upwards when both are taken", {{124, 155}, {124, 15}}, Point{124, 145}},
  };
  for (const Case& c : cases) EXPECT_EQ(gridRegistrationPoint(grid, c.existing, design, 12), c.expected) << c.name;
  EXPECT_FALSE(gridRegistrationPoint({cell(0, 0, 130, 180, 0)}, {}, design, 12));
}

TEST(HoopSizeFor, SmallestHoopThatHoldsTheMarginElseTheLargestElseTheSizeItself) {
  // Listed out of size order, so taking the first hoop that fits would fail. The margin counts on
  // both sides: 80 grows to 92 and fits 100, while 90 grows to 102 and needs the next hoop.
  const std::vector<HoopSize> hoops{{200, 200}, {100, 100}, {130, 180}};
  struct Case {
    Box bounds;
    std::vector<HoopSize> hoops;
    double w, h;
  };
  const Case cases[] = {
      {{0, 0, 80, 80}, hoops, 100, 100},
      {{0, 0, 90, 80}, hoops, 130, 180},
      {{0, 0, 150, 150}, hoops, 200, 200},
      {{0, 0, 300, 150}, hoops, 200, 200},
      {{0, 0, 40, 0}, {}, 52, 12},
  };
  for (const Case& c : cases) {
    const HoopSize size = hoopSizeFor(c.bounds, c.hoops);
    EXPECT_EQ(size.w, c.w);
    EXPECT_EQ(size.h, c.h);
  }
}

TEST(AutoFreeHoops, OneHoopPerClusterWithGroupsKeptAndOverlapsMergedWhileTheyFit) {
  const std::vector<HoopSize> hoops{{100, 100}, {200, 200}};
  Json apart = Json::array({fillObject("a", squarePath(0, 0, 20)), fillObject("b", squarePath(300, 0, 20))});
  const std::vector<HoopCell> two = autoFreeHoops(apart, hoops);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].w, 100);
  EXPECT_DOUBLE_EQ(two[0].x + two[0].w / 2, 10);
  EXPECT_EQ(two[1].col, 1);

  // Together the squares span 0 to 90, which the margin grows to 102. That is just too much for
  // the 100 hoop, so the merged cluster gets the 200 one.
  Json overlapping = Json::array({fillObject("a", squarePath(0, 0, 50)), fillObject("b", squarePath(40, 40, 50))});
  const std::vector<HoopCell> merged = autoFreeHoops(overlapping, hoops);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].w, 200);

  Json grouped = apart;
  // The group spans 320 mm, more than the largest hoop, and still stays in one hoop. The hidden
  // square at 600 must not add a second.
  grouped[0]["groupId"] = "g";
  grouped[1]["groupId"] = "g";
  grouped.push_back(fillObject("hidden", squarePath(600, 0, 20)));
  grouped[2]["visible"] = false;
  EXPECT_EQ(autoFreeHoops(grouped, hoops).size(), 1u);
}

}  // namespace
}  // namespace tsr::plan
