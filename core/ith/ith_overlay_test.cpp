#include "ith/ith_overlay.h"

#include <gtest/gtest.h>

#include "geometry/path_json.h"
#include "geometry/polyline.h"
#include "model/internal/ith_test_projects.h"
#include "model/project_view.h"

namespace tsr::ith {
namespace {

using geometry::Point;
using namespace model::testing;

geometry::Path pathFrom(const Json& json) { return geometry::pathFromJson(json).value(); }

void expectPoint(Point p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// The 60 mm square runs (0,0) → (60,0) → (60,60) → (0,60): 0.625 of the
// way round is the middle of the edge along y = 60.
const geometry::Path kSquare = pathFrom(squarePath(0, 0, 60));

TEST(IthOpenOutline, LeavesTheOpeningsOutAndFallsBackToTheWholeOutline) {
  const std::vector<model::IthOpening> bottom{{0, 0.625, 30, "turn"}};
  const std::vector<geometry::Polyline> open = ithOpenOutline(kSquare, bottom);
  ASSERT_EQ(open.size(), 1u);
  expectPoint(open[0].front(), 15, 60);
  expectPoint(open[0].back(), 45, 60);
  EXPECT_NEAR(geometry::polylineLength(open[0]), 210, 1e-9);

  // Openings that cannot be cut leave the outline whole.
  for (const model::IthOpening& bad : {model::IthOpening{0, 0.5, 300, "turn"}, model::IthOpening{2, 0.5, 10, "turn"}}) {
    const std::vector<model::IthOpening> openings{bad};
    const std::vector<geometry::Polyline> whole = ithOpenOutline(kSquare, openings);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_NEAR(geometry::polylineLength(whole[0], geometry::Closure::kClosed), 240, 1e-9);
  }
}

TEST(IthOpeningGaps, GivesEachOpeningsStretchAndHandlesAcrossTheRingStart) {
  const std::vector<model::IthOpening> openings{
      {0, 0.625, 30, "turn"}, {0, 0, 20, "turn"}, {1, 0.5, 10, "turn"}, {0, 0.5, 240, "fill"}};
  const std::vector<std::optional<OpeningGap>> gaps = ithOpeningGaps(kSquare, openings);
  ASSERT_EQ(gaps.size(), 4u);
  ASSERT_TRUE(gaps[0]);
  expectPoint(gaps[0]->start, 45, 60);
  expectPoint(gaps[0]->end, 15, 60);
  expectPoint(gaps[0]->center, 30, 60);
  EXPECT_EQ(gaps[0]->ringLengthMm, 240);
  // Centred on the ring's start: it runs round the corner at (0, 0).
  ASSERT_TRUE(gaps[1]);
  expectPoint(gaps[1]->start, 0, 10);
  expectPoint(gaps[1]->end, 10, 0);
  expectPoint(gaps[1]->center, 0, 0);
  EXPECT_NEAR(geometry::polylineLength(gaps[1]->points), 20, 1e-9);
  // No second ring; as long as the ring.
  EXPECT_FALSE(gaps[2]);
  EXPECT_FALSE(gaps[3]);
}

TEST(IthRingPlace, FindsTheNearestRingOrTheGivenOne) {
  // The square with a 20 mm hole in its middle.
  const geometry::Path holed = pathFrom(pathOf({squareSubpath(0, 0, 60), squareSubpath(20, 20, 20)}));
  const std::optional<RingPlace> below = ithRingPlace(holed, {30, 65}, std::nullopt);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->ring, 0);
  EXPECT_NEAR(below->position, 0.625, 1e-12);
  expectPoint(below->point, 30, 60);
  EXPECT_NEAR(below->distanceMm, 5, 1e-12);

  const std::optional<RingPlace> inside = ithRingPlace(holed, {30, 45}, std::nullopt);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->ring, 1);
  EXPECT_EQ(inside->ringLengthMm, 80);
  const std::optional<RingPlace> outer = ithRingPlace(holed, {30, 45}, 0);
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->ring, 0);
  expectPoint(outer->point, 30, 60);

  EXPECT_FALSE(ithRingPlace(pathFrom(pathOf({subpathOf({{0, 0}, {9, 0}}, false)})), {1, 1}, std::nullopt));
  EXPECT_FALSE(ithRingPlace(holed, {1, 1}, 5));
}

TEST(IthPlacedPart, TurnsThePartAboutItsAttachmentPointOntoThePosition) {
  // A raw-edge tab attaches by its first edge, whose middle is (5, 0).
  Json tab = turnFlatParams();
  tab["kind"] = "raw-edge";
  tab["openings"] = Json::array();
  const model::ProjectView project = model::ProjectView::borrow(projectOf({ithObject("tab", squarePath(0, 0, 10), tab)}));
  const std::vector<geometry::Polyline> placed = ithPlacedPart(*project.objects[0], {"tab", {50, 30}, 90}).value();
  ASSERT_EQ(placed.size(), 1u);
  // (0, 0) lies 5 mm before the attachment point; turned upright it is 5 mm above.
  expectPoint(placed[0][0], 50, 25);
  expectPoint(placed[0][1], 50, 35);

  const model::ProjectView fill = model::ProjectView::borrow(projectOf({fillObject("f", squarePath(0, 0, 10))}));
  EXPECT_EQ(ithPlacedPart(*fill.objects[0], {"f", {0, 0}, 0}).error().message, "ith.error.parts");
}

}  // namespace
}  // namespace tsr::ith
