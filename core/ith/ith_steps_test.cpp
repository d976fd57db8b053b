/*
 * Exercises the sewn steps together with the geometry they rest on: placement and fixing lines,
 * envelope panels, the printed part layout, counts of prepared parts and the attachment of one
 * part to another. Most cases start from the turn-flat parameters and a square with its corner at
 * (0, 0), then change a single property. Bounds are checked to 0.05 mm where an outline has been
 * grown by an offset, and much more tightly where a point follows from straight lines.
 */
#include "ith/ith_steps.h"

#include <gtest/gtest.h>

#include "geometry/path_json.h"
#include "geometry/polyline.h"
#include "ith/ith_envelope.h"
#include "ith/ith_lines.h"
#include "ith/ith_parts.h"
#include "model/internal/ith_test_projects.h"
#include "model/ith_params.h"
#include "model/project_view.h"

namespace tsr::ith {
namespace {

using geometry::Point;
using namespace model::testing;

geometry::PathRef pathFrom(const Json& json) {
  return std::make_shared<const geometry::Path>(geometry::pathFromJson(json).value());
}

// Goes through validation first. Cases that need values out of range change the returned struct
// afterwards, where nothing checks them again before the call under test.
model::IthParams paramsFrom(const Json& raw) { return model::ithParamsFrom(model::validateIthParams(raw).value()); }

model::ObjectViewRef viewOf(const Json& object) { return model::ObjectView::borrow(object); }

// The split is a horizontal line at y = 30 from x = 0 to x = 60, so it halves the 60 mm square the
// envelope cases use. The openings are emptied, and a third layer is added for the second back
// panel.
Json envelopeParams(double overlap = 20, double hem = 10) {
  Json params = turnFlatParams();
  params["kind"] = "envelope";
  params["openings"] = Json::array();
  params["layers"].push_back(Json{{"id", "back-overlap"}, {"name", "ith.layer.envelope2"}, {"location", "top"},
                                  {"face", "wrong"}});
  params["envelope"] = Json{{"start", {{"x", 0}, {"y", 30}}}, {"end", {{"x", 60}, {"y", 30}}},
                            {"overlapMm", overlap}, {"hemMm", hem}};
  return params;
}

geometry::Box boxOf(const geometry::Path& path) { return geometry::controlPointBox(path); }

TEST(IthLines, ThePlacementAndFixingLinesGrowTheOutline) {
  const geometry::PathRef outline = pathFrom(squarePath(0, 0, 40));
  const model::IthParams params = paramsFrom(turnFlatParams());
  // The parameters carry an allowance of 5 mm and a front offset of 0.5 mm, so the 0 to 40 square
  // grows to -5 to 45 for cutting and to -0.5 to 40.5 for fixing.
  const geometry::Box cut = boxOf(*ithAllowanceLine(outline, params).value());
  EXPECT_NEAR(cut.minX, -5, 0.05);
  EXPECT_NEAR(cut.maxY, 45, 0.05);
  const geometry::Box front = boxOf(*ithFrontLine(outline, params).value());
  EXPECT_NEAR(front.minX, -0.5, 0.05);
  EXPECT_NEAR(front.maxX, 40.5, 0.05);
  // Sewn once around, without the openings the seam leaves.
  const std::vector<Polyline> runs = ithStepRuns(outline, params, model::IthStepKind::kPlacement).value();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_LE(distance(runs[0].front(), runs[0].back()), 1e-9);
  // The rounded corners are sewn along their chords.
  EXPECT_NEAR(geometry::polylineLength(runs[0]), 160 + 2 * 3.14159265 * 5, 1);
}

TEST(IthLines, OffsetsOutOfRangeFailWithTheirCodes) {
  const geometry::PathRef outline = pathFrom(squarePath(0, 0, 40));
  model::IthParams params = paramsFrom(turnFlatParams());
  // An offset of 6 mm fails although it lies within the 10 mm allowance, so it has a limit of its
  // own. The next pair, 2 mm with an allowance of 1, fails because the front line would lie
  // outside the cutting line.
  params.frontSeamOffsetMm = 6;
  params.allowanceMm = 10;
  EXPECT_EQ(ithFrontLine(outline, params).error().message, "ith.error.frontOffset");
  params.frontSeamOffsetMm = 2;
  params.allowanceMm = 1;
  EXPECT_EQ(ithFrontLine(outline, params).error().message, "ith.error.frontOffset");
  params.allowanceMm = 101;
  EXPECT_EQ(ithAllowanceLine(outline, params).error().message, "ith.error.allowance");
  params.allowanceMm = 0;
  // Without an allowance the very same path object is expected back, since the references are
  // compared and not the shapes.
  EXPECT_EQ(ithAllowanceLine(outline, params).value(), outline);
}

TEST(IthStepRuns, ASeamWithoutOpeningsIsRefusedUnlessTheEdgesStayRaw) {
  const geometry::PathRef outline = pathFrom(squarePath(0, 0, 40));
  model::IthParams params = paramsFrom(turnFlatParams());
  params.openings.clear();
  // The step kind alone is given, so the default OpeningUse::kUse applies and the empty list is
  // refused.
  EXPECT_EQ(ithStepRuns(outline, params, model::IthStepKind::kSeam).error().message, "ith.error.opening");
  params.kind = model::IthKind::kRawEdge;
  const std::vector<Polyline> runs = ithStepRuns(outline, params, model::IthStepKind::kSeam).value();
  ASSERT_EQ(runs.size(), 1u);
  // Two passes: out round the whole ring and back to the start.
  EXPECT_EQ(runs[0].front(), runs[0].back());
  // The square's perimeter is 160 mm, and two passes make 320.
  EXPECT_NEAR(geometry::polylineLength(runs[0]), 320, 1e-9);
  params.kind = model::IthKind::kZipPouch;
  EXPECT_EQ(ithStepRuns(outline, params, model::IthStepKind::kSeam).error().message, "ith.error.unavailable");
}

TEST(EnvelopeGeometry, TwoBackPanelsOverlapAcrossTheSplit) {
  const geometry::PathRef outline = pathFrom(squarePath(0, 0, 60));
  const EnvelopeGeometry envelope = envelopeGeometry(outline, paramsFrom(envelopeParams())).value();
  // The folds lie half the overlap to either side of the split at y = 30
  // (its left normal points to smaller y).
  ASSERT_EQ(envelope.folds[0].size(), 2u);
  // Half of the 20 mm overlap on either side of y = 30 puts the folds at 20 and 40.
  EXPECT_NEAR(envelope.folds[0][0].y, 20, 1e-9);
  EXPECT_NEAR(envelope.folds[0][0].x, 0, 1e-9);
  EXPECT_NEAR(envelope.folds[0][1].x, 60, 1e-9);
  EXPECT_NEAR(envelope.folds[1][0].y, 40, 1e-9);
  // Each panel reaches past the split by half the overlap and its hem.
  const geometry::Box back1 = boxOf(*envelope.backs[0]);
  const geometry::Box back2 = boxOf(*envelope.backs[1]);
  // Panel 1 starts at 30 - 10 - 10 = 10, past its fold by the hem, and ends at the outline's 60
  // plus the 5 mm allowance. Panel 2 mirrors this, from -5 to 30 + 10 + 10 = 50.
  EXPECT_NEAR(back1.minY, 10, 1e-5);
  EXPECT_NEAR(back1.maxY, 65, 0.05);
  EXPECT_NEAR(back2.maxY, 50, 1e-5);
  EXPECT_NEAR(back2.minY, -5, 0.05);
  EXPECT_NEAR(boxOf(*envelope.front).minX, -5, 0.05);
}

TEST(EnvelopeGeometry, RefusesPanelsThatDoNotFit) {
  const geometry::PathRef outline = pathFrom(squarePath(0, 0, 60));
  // 1 mm beyond the overlap on each side where 2 mm are needed.
  EXPECT_EQ(envelopeGeometry(outline, paramsFrom(envelopeParams(58, 5))).error().message, "ith.error.envelope");
  // With an overlap of 56 the folds lie at y = 2 and y = 58, which leaves exactly the 2 mm needed,
  // so the limit itself is accepted. With 58 they lie at 1 and 59.
  EXPECT_TRUE(envelopeGeometry(outline, paramsFrom(envelopeParams(56, 5))).isError() == false);
  model::IthParams noRecord = paramsFrom(envelopeParams());
  noRecord.envelope.reset();
  EXPECT_EQ(envelopeGeometry(outline, noRecord).error().message, "ith.error.envelope");
  // A second ring in the outline is refused, even a small one inside the first.
  const geometry::PathRef two = pathFrom(pathOf({squareSubpath(0, 0, 60), squareSubpath(10, 10, 5)}));
  EXPECT_EQ(envelopeGeometry(two, paramsFrom(envelopeParams())).error().message, "ith.error.envelope");
  // A U shape cut across its arms gives two pieces on one side.
  const geometry::PathRef u = pathFrom(pathOf({subpathOf({{0, 0}, {20, 0}, {20, 40}, {40, 40}, {40, 0}, {60, 0},
                                                        {60, 60}, {0, 60}}, true)}));
  EXPECT_EQ(envelopeGeometry(u, paramsFrom(envelopeParams(10, 5))).error().message, "ith.error.envelope");
}

// Whether a piece is mirrored depends on where the layer lies and on its face together: both "top"
// with "wrong" and "bottom" with "right" come out mirrored.
TEST(IthPartLayout, LayersFacingAwayArePrintedMirrored) {
  const Json object = ithObject("i", squarePath(0, 0, 40));
  const std::vector<IthPiece> pieces = ithPartLayout(*viewOf(object), 3).value();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].name, "ith.layer.front");
  EXPECT_FALSE(pieces[0].mirrored);
  EXPECT_EQ(pieces[1].name, "ith.layer.back");
  EXPECT_TRUE(pieces[1].mirrored);
  // The second argument of the layout is the number of copies, and it arrives in each piece's
  // quantity.
  EXPECT_EQ(pieces[1].quantity, 3);
  // Mirrored about the object's box, 2 mm to the left.
  EXPECT_NEAR(boxOf(*pieces[1].path).minX, -7, 0.05);
  EXPECT_NEAR(boxOf(*pieces[1].path).maxX, 43, 0.05);

  Json raw = turnFlatParams();
  raw["kind"] = "raw-edge";
  raw["layers"][1]["location"] = "bottom";
  raw["layers"][1]["face"] = "right";
  EXPECT_TRUE(ithPartLayout(*viewOf(ithObject("r", squarePath(0, 0, 40), raw)), 1).value()[1].mirrored);
  // An object of another kind gives no pieces and no failure.
  EXPECT_TRUE(ithPartLayout(*viewOf(fillObject("f", squarePath(0, 0, 40))), 1).value().empty());

  const std::vector<IthPiece> envelope =
      ithPartLayout(*viewOf(ithObject("e", squarePath(0, 0, 60), envelopeParams())), 1).value();
  ASSERT_EQ(envelope.size(), 3u);
  EXPECT_FALSE(envelope[0].mirrored);
  EXPECT_TRUE(envelope[1].mirrored && envelope[2].mirrored);
  EXPECT_EQ(envelope[2].name, "ith.layer.envelope2");
  ASSERT_EQ(envelope[1].folds.size(), 1u);
  // The fold starts at x = 0. Mirrored about the box's centre at 30 it comes to 60, and the 2 mm
  // shift to the left makes it 58.
  EXPECT_NEAR(envelope[1].folds[0][0].x, 58, 1e-9);
}

// Takes the object by value, so the caller's JSON keeps its own part list.
Json withParts(Json object, std::vector<std::string> parts) {
  object["params"]["preparedPartIds"] = parts;
  return object;
}

TEST(PreparedPartCounts, PartsCountAsOftenAsTheirParents) {
  // The assembly uses A twice (two hosts), A holds B once.
  const model::ProjectView project = model::ProjectView::borrow(projectOf(
      {withParts(ithObject("b", squarePath(0, 0, 10)), {}), withParts(ithObject("a", squarePath(20, 0, 10)), {"b"}),
       withParts(ithObject("h1", squarePath(40, 0, 10)), {"a"}),
       withParts(ithObject("h2", squarePath(60, 0, 10)), {"a"})}));
  const std::map<std::string, int> counts = preparedPartCounts(project.objects).value();
  // Counts multiply down the chain: two hosts need A twice, and each A needs one B, so B is 2 as
  // well. The hosts are nobody's part and do not appear.
  EXPECT_EQ(counts, (std::map<std::string, int>{{"a", 2}, {"b", 2}}));

  const model::ProjectView missing =
      model::ProjectView::borrow(projectOf({withParts(ithObject("h", squarePath(0, 0, 10)), {"gone"})}));
  // An id that names no object fails the whole count instead of being skipped.
  EXPECT_EQ(preparedPartCounts(missing.objects).error().message, "ith.error.references");
  // A part that holds itself never ends: the step budget stops it.
  const model::ProjectView loop = model::ProjectView::borrow(projectOf(
      {withParts(ithObject("h", squarePath(0, 0, 10)), {"p"}), withParts(ithObject("p", squarePath(0, 0, 10)), {"p"})}));
  EXPECT_EQ(preparedPartCounts(loop.objects).error().message, "ith.error.references");
}

TEST(CheckAttachment, ThePartsOpenEdgeMustMeetTheHostsSeam) {
  // A raw-edge tab without openings attaches by its first edge, from
  // (0, 0) to (10, 0); the host's left edge runs along x = 50.
  Json tab = turnFlatParams();
  tab["kind"] = "raw-edge";
  tab["openings"] = Json::array();
  const Json part = ithObject("tab", squarePath(0, 0, 10), tab);
  const Json host = ithObject("host", squarePath(50, 0, 40));
  const model::ProjectView project = model::ProjectView::borrow(projectOf({part, host}));
  const model::ObjectView& hostView = *project.objects[1];
  const AttachmentAnchor anchor = attachmentAnchor(*project.objects[0]).value();
  // The anchor is the middle of the edge, with the edge's direction and length: (0, 0) to (10, 0)
  // gives (5, 0), 0 degrees and 10 mm.
  EXPECT_NEAR(anchor.at.x, 5, 1e-9);
  EXPECT_NEAR(anchor.angle, 0, 1e-9);
  EXPECT_NEAR(anchor.lengthMm, 10, 1e-9);
  // Turned upright along the host's left edge: on the seam.
  EXPECT_TRUE(checkAttachment(project.objects, hostView, {"tab", {50, 30}, 90}).isError() == false);
  // Lying across the edge, or away from it: not.
  EXPECT_EQ(checkAttachment(project.objects, hostView, {"tab", {50, 30}, 0}).error().message, "ith.error.parts");
  // The angle is right here, but the edge lies 10 mm inside the host. An unknown part id, as in
  // the next check, fails with the same code.
  EXPECT_EQ(checkAttachment(project.objects, hostView, {"tab", {60, 30}, 90}).error().message, "ith.error.parts");
  EXPECT_EQ(checkAttachment(project.objects, hostView, {"none", {50, 30}, 90}).error().message, "ith.error.parts");
}

}  // namespace
}  // namespace tsr::ith
