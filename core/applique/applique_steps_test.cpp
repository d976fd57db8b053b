/*
 * Checks the applique steps on axis-aligned squares, whose moved rings and arc ends can be worked
 * out by hand, and then the patch rules on small JSON projects. The helper steps runs the call and
 * reports an error as a test failure, so most geometry tests read the runs directly; the test of
 * the bound calls appliqueSteps itself because it wants the error. Several tests leave fields of
 * AppliqueParams alone and so depend on its defaults, such as the step lengths and the satin
 * cover.
 */
#include "applique/applique_steps.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "geometry/polyline.h"
#include "plan/internal/test_designs.h"

namespace tsr::applique {
namespace {

using geometry::Path;
using geometry::Point;
using geometry::Polyline;

// The order fixes the anchor numbers that the gap tests use: 0 at (min, min), 1 at (max, min), 2
// at (max, max) and 3 at (min, max).
Polyline square(double min, double max) { return {{min, min}, {max, min}, {max, max}, {min, max}}; }

// How far a point lies from the edge of the axis-aligned square.
double edgeDistance(Point p, double min, double max) {
  const double dx = std::min(std::abs(p.x - min), std::abs(p.x - max));
  const double dy = std::min(std::abs(p.y - min), std::abs(p.y - max));
  const bool insideX = p.x >= min - 1e-9 && p.x <= max + 1e-9;
  const bool insideY = p.y >= min - 1e-9 && p.y <= max + 1e-9;
  // Inside, the nearest side counts: for the square 0.5 to 19.5 the point (19.5, 7) has dx 0 and
  // dy 6.5, so the answer is 0.
  if (insideX && insideY) return std::min(dx, dy);
  // Outside, a point level with a side is measured straight to it, and a point off a corner
  // diagonally to that corner.
  return insideX ? dy : (insideY ? dx : std::hypot(dx, dy));
}

AppliqueSteps steps(const Path& path, const AppliqueParams& params, double split = 8) {
  Result<AppliqueSteps> out = appliqueSteps(path, params, split, 0);
  EXPECT_FALSE(out.isError()) << out.error().message;
  // The expectation above does not stop the test, so a failed call hands back empty steps instead
  // of a value that is not there.
  return out.isError() ? AppliqueSteps{} : out.releaseValue();
}

// A closed run repeats its first point at the end; the size test keeps a single point or a
// there-and-back pair from passing as closed.
bool isClosed(const Polyline& run) { return run.size() > 2 && distance(run.front(), run.back()) < 1e-9; }

double longestStitch(const Polyline& run) {
  double longest = 0;
  // A run of fewer than two points has no stitch and gives 0, which would pass an upper limit, so
  // such checks say nothing about an empty run.
  for (std::size_t i = 1; i < run.size(); ++i) longest = std::max(longest, distance(run[i - 1], run[i]));
  return longest;
}

TEST(AppliqueSteps, StepsComeInOrderWithTheirStops) {
  struct Case {
    model::AppliqueCover cover;
    std::optional<std::string> tackStopAfter;
    bool covered;
  };
  for (const Case& c : {Case{model::AppliqueCover::kSatin, std::nullopt, true},
                        Case{model::AppliqueCover::kRunning, std::nullopt, true},
                        Case{model::AppliqueCover::kNone, "applique.hint.trimFabric", false}}) {
    AppliqueParams params;
    params.coverStitch = c.cover;
    const AppliqueSteps s = steps(geometry::ringsPath({square(0, 20)}), params);
    EXPECT_EQ(s.steps[0].kind, AppliquePhase::kPlacement);
    EXPECT_EQ(s.steps[0].hintKey, "");
    EXPECT_EQ(s.steps[0].stopAfterKey, std::nullopt);
    EXPECT_EQ(s.steps[1].kind, AppliquePhase::kTack);
    EXPECT_EQ(s.steps[1].hintKey, "applique.hint.placeFabric");
    EXPECT_EQ(s.steps[1].stopAfterKey, c.tackStopAfter);
    EXPECT_EQ(s.steps[2].kind, AppliquePhase::kCover);
    // Holds for the case without a cover too: the third step keeps its hint although it has no
    // runs.
    EXPECT_EQ(s.steps[2].hintKey, "applique.hint.trimFabric");
    ASSERT_EQ(s.steps[0].runs.size(), 1u);
    ASSERT_EQ(s.steps[1].runs.size(), 1u);
    EXPECT_TRUE(isClosed(s.steps[0].runs[0]));
    EXPECT_TRUE(isClosed(s.steps[1].runs[0]));
    EXPECT_EQ(s.steps[2].runs.size(), c.covered ? 1u : 0u);
  }
}

TEST(AppliqueSteps, PlacementKeepsTheCornersAndTheTackRunsHalfAMillimetreIntoTheFabric) {
  AppliqueParams params;
  const AppliqueSteps s = steps(geometry::ringsPath({square(0, 20), square(5, 15)}), params);
  ASSERT_EQ(s.steps[1].runs.size(), 2u);
  // Resampling alone could step over a corner; each of the four must be a needle point of the
  // placement line.
  for (Point corner : square(0, 20)) {
    EXPECT_TRUE(std::any_of(s.steps[0].runs[0].begin(), s.steps[0].runs[0].end(),
                            [&](Point p) { return distance(p, corner) < 1e-9; }));
  }
  // The limit is the default placement step, as the tack's 2 mm below is the default tack step.
  EXPECT_LE(longestStitch(s.steps[0].runs[0]), 2.5 + 1e-9);
  // Mitred: the moved rings are the squares 0.5 mm inside the outer edge
  // and 0.5 mm outside the hole, corners included.
  for (Point p : s.steps[1].runs[0]) EXPECT_NEAR(edgeDistance(p, 0.5, 19.5), 0, 1e-9);
  // The second ring lies inside the first, so it is a hole and its tack moves outwards, from 5 to
  // 4.5 and from 15 to 15.5.
  for (Point p : s.steps[1].runs[1]) EXPECT_NEAR(edgeDistance(p, 4.5, 15.5), 0, 1e-9);
  EXPECT_LE(longestStitch(s.steps[1].runs[0]), 2 + 1e-9);
}

TEST(AppliqueSteps, CoverGapsLeaveOpenArcsAndInvalidGapsAreIgnored) {
  struct Case {
    const char* name;
    std::vector<model::CoverGap> gaps;
    std::size_t arcs;
    bool closed;
  };
  // Gaps read as subpath, from, to. The ignored ones have, in turn, equal ends, a fraction, a
  // subpath that does not exist, an anchor 4 where the last is 3, and a negative anchor. Gaps 0 to
  // 1 and 2 to 3 leave intervals 1 and 3, two arcs; 0 to 2 and 2 to 0 clear all four.
  const std::vector<Case> cases = {
      {"no gap: the closed ring", {}, 1, true},
      {"invalid gaps ignored",
       {{0, 1, 1}, {0, 0.5, 2}, {1, 0, 2}, {0, 0, 4}, {0, -1, 2}},
       1,
       true},
      {"one interval left out", {{0, 1, 2}}, 1, false},
      {"two gaps, two arcs", {{0, 0, 1}, {0, 2, 3}}, 2, false},
      {"two gaps covering every interval", {{0, 0, 2}, {0, 2, 0}}, 0, false},
  };
  for (model::AppliqueCover cover : {model::AppliqueCover::kRunning, model::AppliqueCover::kSatin}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      AppliqueParams params;
      params.coverStitch = cover;
      params.coverGaps = c.gaps;
      const AppliqueSteps s = steps(geometry::ringsPath({square(0, 20)}), params);
      EXPECT_EQ(s.steps[0].runs.size(), 1u);
      EXPECT_EQ(s.steps[1].runs.size(), 1u);
      ASSERT_EQ(s.steps[2].runs.size(), c.arcs);
      // Satin swings from side to side, so its first and last points do not tell whether the line
      // was closed; with no arcs there is no run to look at.
      if (cover == model::AppliqueCover::kRunning && c.arcs > 0) {
        EXPECT_EQ(isClosed(s.steps[2].runs[0]), c.closed);
      }
    }
  }
}

TEST(AppliqueSteps, AnArcBeginsAtTheFirstKeptAnchorAfterItsGap) {
  AppliqueParams params;
  params.coverStitch = model::AppliqueCover::kRunning;
  // Leaves out interval 1, the side from (20, 0) to (20, 20), so the arc has to wrap past anchor 3
  // to anchor 0.
  params.coverGaps = {{0, 1, 2}};
  const AppliqueSteps s = steps(geometry::ringsPath({square(0, 20)}), params);
  ASSERT_EQ(s.steps[2].runs.size(), 1u);
  // The running cover follows the tack ring: anchor 2 (20, 20) moved in,
  // round through anchors 3 and 0 to anchor 1 (20, 0) moved in.
  EXPECT_NEAR(distance(s.steps[2].runs[0].front(), {19.5, 19.5}), 0, 1e-9);
  EXPECT_NEAR(distance(s.steps[2].runs[0].back(), {19.5, 0.5}), 0, 1e-9);
}

TEST(AppliqueSteps, BeanCoverSewsEveryStitchThreeTimes) {
  AppliqueParams params;
  params.coverStitch = model::AppliqueCover::kRunning;
  // Copied by value, since the steps it is taken from are a temporary that ends with this
  // statement.
  const Polyline plain = steps(geometry::ringsPath({square(0, 20)}), params).steps[2].runs.at(0);
  params.coverRunBean = true;
  const Polyline bean = steps(geometry::ringsPath({square(0, 20)}), params).steps[2].runs.at(0);
  // Stitches triple, not points: 5 points have 4 stitches, which become 12 stitches and 13 points.
  EXPECT_EQ(bean.size(), 3 * (plain.size() - 1) + 1);
  EXPECT_EQ(bean.front(), plain.front());
  EXPECT_EQ(bean.back(), plain.back());
}

TEST(AppliqueSteps, SatinCoverSplitsLongStitchesOnlyWithALongestStitch) {
  AppliqueParams params;
  // Wider than the 8 mm limit, so a stitch straight across has to be split when the limit is on,
  // and stays longer than 8 mm when it is 0.
  params.coverWidthMm = 12;
  const Path path = geometry::ringsPath({square(0, 40)});
  EXPECT_LE(longestStitch(steps(path, params, 8).steps[2].runs.at(0)), 8 + 1e-9);
  EXPECT_GT(longestStitch(steps(path, params, 0).steps[2].runs.at(0)), 8);
}

TEST(AppliqueSteps, OutlinesOfFewerThanThreeAnchorsGetNoStep) {
  Path path;
  // Two anchors, even marked closed, enclose no area; the call succeeds with three empty steps
  // rather than failing.
  path.subpaths.push_back({.closed = true, .anchors = {{.p = {0, 0}}, {.p = {10, 0}}}});
  const AppliqueSteps s = steps(path, AppliqueParams{});
  for (const AppliqueStep& step : s.steps) EXPECT_TRUE(step.runs.empty());
}

TEST(AppliqueSteps, AnOutlineTooLongForItsStepsFailsWithTheBound) {
  AppliqueParams params;
  params.placementStitchLenMm = 0.1;
  params.tackStitchLenMm = 0.1;
  // The square is 8,000,000 mm round, so at 0.1 mm placement and tack would take about 80 million
  // points each, far past the bound of 5 million.
  const Result<AppliqueSteps> out = appliqueSteps(geometry::ringsPath({square(-1e6, 1e6)}), params, 8, 0);
  ASSERT_TRUE(out.isError());
  EXPECT_EQ(out.error().message, "appliqué has too many stitches: more than 5000000 needle points");
}

}  // namespace
}  // namespace tsr::applique

namespace tsr::applique {
namespace {

Json patchParams(bool isPatch) {
  Json params{{"mode", "applique"},       {"placementStitchLenMm", 2.5}, {"tackStitchLenMm", 2},
              {"coverWidthMm", 3},        {"coverSpacingMm", 0.24},      {"fabricHex", "#d7a5c9"},
              {"coverStitch", "satin"},   {"coverRunStitchLenMm", 2.5},  {"coverRunBean", false}};
  // The key is left out rather than set to false, so plain appliques test the reading of a missing
  // isPatch.
  if (isPatch) params["isPatch"] = true;
  return params;
}

Json patch(const std::string& id, bool isPatch = true) {
  return plan::testing::designObject(id, "red",
                                     Json::array({plan::testing::polylineSubpath({{0, 0}, {9, 0}, {9, 9}}, true)}),
                                     patchParams(isPatch));
}

TEST(AppliquePatches, PatchesAreVisibleAppliquesMarkedAsBaseFabricAndBundleFromTwo) {
  Json hidden = patch("hidden");
  hidden["visible"] = false;
  Json mark = patch("mark");
  mark["registration"] = true;
  Json running = plan::testing::runningLine("line", "red", {{0, 0}, {9, 0}});
  struct Case {
    const char* name;
    Json objects;
    bool bundle;
    bool bundled;
  };
  // The last case holds three objects marked as patches, but the hidden one and the registration
  // mark drop out, which leaves one, and bundling needs two.
  const std::vector<Case> cases = {
      {"two patches, bundled", Json::array({patch("a"), patch("b")}), true, true},
      {"two patches, not asked to bundle", Json::array({patch("a"), patch("b")}), false, false},
      {"one patch is no batch", Json::array({patch("a"), patch("plain", false), running}), true, false},
      {"hidden patches and marks do not count", Json::array({patch("a"), hidden, mark}), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json project = plan::testing::project(c.objects);
    // The member is absent in the other cases, which tests that a project without it does not
    // bundle.
    if (c.bundle) project["bundlePatches"] = true;
    const model::ProjectView view = model::ProjectView::borrow(project);
    EXPECT_EQ(patchesBundled(view), c.bundled);
  }
  const model::ProjectView view =
      model::ProjectView::borrow(plan::testing::project(Json::array({patch("a"), patch("plain", false), hidden, mark, running})));
  std::vector<bool> patches;
  for (const model::ObjectViewRef& object : view.objects) patches.push_back(isPatchObject(*object));
  EXPECT_EQ(patches, (std::vector<bool>{true, false, false, false, false}));
}

}  // namespace
}  // namespace tsr::applique
