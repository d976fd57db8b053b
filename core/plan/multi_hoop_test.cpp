/*
 * Follows a design through the multi-hoop steps: laying out the grid, sharing the objects among
 * its cells, and moving one cell's objects to the hoop's own origin. Most split tests use the same
 * two 100 mm cells, the second starting at x 88, so the overlap runs from 88 to 100. Where an
 * object lies relative to that strip decides whether it is cut, kept whole, repeated or refused.
 */
#include "plan/multi_hoop.h"

#include <gtest/gtest.h>

#include "geometry/path.h"
#include "model/object_queries.h"
#include "plan/internal/test_designs.h"

namespace tsr::plan {
namespace {

using geometry::Box;

// Underlay and pull compensation are off, and the closed outline is given by its two opposite
// corners, so it need not be square.
Json fillSquare(const std::string& id, double x0, double y0, double x1, double y1) {
  Json params = {{"mode", "fill"}, {"angleDeg", 0}, {"spacingMm", 0.4}, {"maxStitchLenMm", 4}, {"pullCompMm", 0}, {"underlay", "none"}};
  return testing::designObject(id, "red", Json::array({testing::polylineSubpath({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true)}), params);
}

TEST(MultiHoop, GridCountsCellsAndClampsTheSeamToItsSlack) {
  // 250 × 120 mm in a 130 × 180 mm hoop with 12 mm overlap: 3 columns, slack 58 mm across, 30 mm down.
  const Box design{-125, -60, 125, 60};
  // Three columns cover 3 * 130 - 2 * 12 = 366 mm, and half of the 116 left over is the slack of
  // 58. The first cell starts at -125 - 58 = -183, the next one 118 further on.
  auto cells = multiHoopGrid(design, 130, 180, 12, {0, 0});
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_DOUBLE_EQ(cells[0].x, -183);
  EXPECT_DOUBLE_EQ(cells[1].x, -65);
  EXPECT_DOUBLE_EQ(cells[0].y, -90);
  // A shift of 100 is cut to 58 and one of -100 to -30. Any further and a cell edge would move
  // inside the design and leave part of it uncovered.
  cells = multiHoopGrid(design, 130, 180, 12, {100, -100});
  EXPECT_DOUBLE_EQ(cells[0].x, -183 + 58);
  EXPECT_DOUBLE_EQ(cells[0].y, -90 - 30);
  EXPECT_EQ(hoopsAlong(130, 130, 12), 1);
  EXPECT_EQ(hoopsAlong(131, 130, 12), 2);
}

TEST(MultiHoop, SplitClipsAtTheSeamOrKeepsObjectsWhole) {
  // Two cells side by side overlapping by 12 mm; clip boxes shrink by 4 mm towards each other.
  const std::vector<HoopCell> cells = {{0, 0, 100, 100, 0, 0, {}}, {88, 0, 100, 100, 1, 0, {}}};
  const Json objects = Json::array({fillSquare("across", 90, 10, 110, 20), fillSquare("left", 10, 10, 30, 30)});
  SequenceUuidSource uuids;
  const auto clipped = splitIntoHoops(objects, cells, {.keepWhole = KeepWhole::kNo}, uuids).value();
  ASSERT_EQ(clipped.size(), 2u);
  ASSERT_EQ(clipped[0].objects.size(), 2u);
  ASSERT_EQ(clipped[1].objects.size(), 1u);
  const Box leftPiece = geometry::pathBox(model::objectPath(clipped[0].objects[0]), 0.1);
  const Box rightPiece = geometry::pathBox(model::objectPath(clipped[1].objects[0]), 0.1);
  // The booleans work on an integer lattice and restore the outline to within a few micrometres.
  EXPECT_NEAR(leftPiece.maxX, 96, 0.01);
  EXPECT_NEAR(rightPiece.minX, 92, 0.01);
  EXPECT_NE(clipped[1].objects[0]["id"], "across");
  // Kept whole, the crossing square fits the second hoop and goes there.
  const auto whole = splitIntoHoops(objects, cells, {.keepWhole = KeepWhole::kYes}, uuids).value();
  EXPECT_EQ(whole[0].cell.col, 1);  // the crossing square is stitched first
  EXPECT_EQ(whole[0].objects[0]["id"], "across");
  EXPECT_EQ(countObjectsOutsideHoops(objects, cells), 0);
}

TEST(MultiHoop, RegistrationMarksGoToEveryCellHoldingThemAndLettersMustFitOne) {
  const std::vector<HoopCell> cells = {{0, 0, 100, 100, 0, 0, {}}, {88, 0, 100, 100, 1, 0, {}}};
  SequenceUuidSource uuids;
  // At x 94 the mark lies in both cells, so each frame gets it. The second frame holds nothing
  // else.
  const Json mark = registrationMark({94, 50}, "th-black", "m1");
  EXPECT_EQ(mark["name"], "Passmarke");
  EXPECT_EQ(mark["registration"], true);
  const auto frames = splitIntoHoops(Json::array({fillSquare("a", 10, 10, 20, 20), mark}), cells, {}, uuids).value();
  EXPECT_EQ(frames[0].objects.size(), 2u);
  EXPECT_EQ(frames[1].objects.size(), 1u);
  // From 50 to 150 the letter fits neither cell. Having a stitchSource is what makes it count as a
  // letter, and the split then fails instead of cutting it.
  Json letter = fillSquare("letter", 50, 10, 150, 20);
  letter["stitchSource"] = Json::object();
  const auto failed = splitIntoHoops(Json::array({letter}), cells, {}, uuids);
  ASSERT_TRUE(failed.isError());
  EXPECT_EQ(failed.error().message, "fonts.hoopWhole");
  // An in-the-hoop object is left out of the split without an error, so the result is a success
  // with no frames.
  Json ith = fillSquare("pouch", 10, 10, 20, 20);
  ith["params"]["mode"] = "ith";
  EXPECT_TRUE(splitIntoHoops(Json::array({ith}), cells, {}, uuids).value().empty());
}

TEST(MultiHoop, FrameToHoopCentresTheCellAndTurnsItsGuides) {
  Json object = fillSquare("a", 10, 10, 20, 20);
  object["params"]["guideCurve"] = Json::array({testing::pointJson(50, 50)});
  const Json moved = frameToHoop(Json::array({object}), {0, 0, 100, 100, 0, 0, {}});
  EXPECT_EQ(moved[0]["path"]["subpaths"][0]["anchors"][0]["p"], testing::pointJson(-40, -40));
  EXPECT_EQ(moved[0]["params"]["guideCurve"][0], testing::pointJson(0, 0));
  // The cell's centre (50, 50) becomes the origin, taking the corner (10, 10) to (-40, -40). The
  // quarter turn then maps (x, y) to (-y, x), which gives (40, -40).
  const Json turned = frameToHoop(Json::array({object}), {0, 0, 100, 100, 0, 0, 90});
  EXPECT_EQ(turned[0]["path"]["subpaths"][0]["anchors"][0]["p"], testing::pointJson(40, -40));
}

}  // namespace
}  // namespace tsr::plan
