/*
 * Checks running stitches from the path to the finished run, and the reading of parameters from a
 * record. Most tests build a path from a few anchors, call runningPath and compare the number of
 * runs, their end points or their stitch lengths with values worked out from the geometry. The
 * redwork test compares against redworkRoute directly, and the last test covers the style defaults
 * without making stitches.
 */
#include "line/running_stitch.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "geometry/centerline.h"
#include "geometry/polyline.h"
#include "line/redwork.h"

namespace tsr::line {

using geometry::Point;
using geometry::Subpath;

namespace {

// Handle length per unit of radius for a cubic quarter circle.
constexpr double kKappa = 0.5522847498307936;

geometry::PathRef pathOf(std::vector<Subpath> subpaths) {
  return std::make_shared<const geometry::Path>(geometry::Path{std::move(subpaths)});
}

Subpath line(std::initializer_list<Point> points, bool closed = false) {
  Subpath s;
  s.closed = closed;
  for (Point p : points) s.anchors.push_back({p});
  return s;
}

// Four quarters around the origin, starting at (r, 0) and going first to (0, r). An anchor lists
// its point, the handle before it and the handle after it.
Subpath circle(double r) {
  const double k = kKappa * r;
  Subpath s;
  s.closed = true;
  s.anchors = {{{r, 0}, Point{r, -k}, Point{r, k}},
               {{0, r}, Point{k, r}, Point{-k, r}},
               {{-r, 0}, Point{-r, k}, Point{-r, -k}},
               {{0, -r}, Point{-k, -r}, Point{k, -r}}};
  return s;
}

// Sets the style and the stitch length and leaves the other parameters at their defaults; tests
// that need another route set it afterwards.
RunningParams withStyle(RunningStyle style, double stitchLen = 2.5) {
  RunningParams p;
  p.style = style;
  p.stitchLenMm = stitchLen;
  return p;
}

// A run of n points gives n - 1 lengths, and an empty run or a single point gives none.
std::vector<double> stitchLengths(const geometry::Polyline& run) {
  std::vector<double> out;
  for (std::size_t i = 1; i < run.size(); ++i) out.push_back(distance(run[i - 1], run[i]));
  return out;
}

TEST(RunningPath, AStraightLineGetsEvenStitches) {
  const auto runs = runningPath(pathOf({line({{0, 0}, {10, 0}})}), withStyle(RunningStyle::kPlain)).value();
  ASSERT_EQ(runs.size(), 1u);
  // 10 mm at 2.5 mm is four stitches, so five points.
  ASSERT_EQ(runs[0].size(), 5u);
  for (double len : stitchLengths(runs[0])) EXPECT_DOUBLE_EQ(len, 2.5);
  // The planner's thread length of this run without ties is 10 × 1.25 × 1.15.
  EXPECT_DOUBLE_EQ(polylineLength(runs[0]), 10);
  EXPECT_EQ(runs[0].front(), (Point{0, 0}));
  EXPECT_EQ(runs[0].back(), (Point{10, 0}));
}

TEST(RunningPath, TinyStitchLengthsUseTheSmallestOne) {
  const auto runs = runningPath(pathOf({line({{0, 0}, {1, 0}})}), withStyle(RunningStyle::kPlain, 0.01)).value();
  ASSERT_EQ(runs.size(), 1u);
  // The requested 0.01 is raised to 0.1, and 1 mm then takes ten stitches with eleven points.
  EXPECT_EQ(runs[0].size(), 11u);
  for (double len : stitchLengths(runs[0])) EXPECT_NEAR(len, 0.1, 1e-12);
}

TEST(RunningPath, DynamicStrengthHugsCurves) {
  const auto path = pathOf({circle(3)});
  // Measures how far the middle of a stitch lies inside the circle of radius 3, and returns the
  // largest such distance in the run.
  auto sagittas = [&](double strength) {
    double worst = 0;
    const auto runs = runningPath(path, withStyle(RunningStyle::kPlain), strength).value();
    EXPECT_EQ(runs.size(), 1u);
    for (std::size_t i = 1; i < runs[0].size(); ++i) {
      // A chord of 0.8 mm stands off this circle by less than 0.03 mm, so the stitches skipped
      // here could not decide either of the checks below.
      if (distance(runs[0][i - 1], runs[0][i]) < 0.8) continue;
      worst = std::max(worst, 3 - length(lerp(runs[0][i - 1], runs[0][i], 0.5)));
    }
    return worst;
  };
  EXPECT_LE(sagittas(4), 0.15 + 0.01);  // 0.01: the cubic circle's own error
  // Without a limit, eight even stitches around the circle would stand off by about 0.23 mm.
  EXPECT_GT(sagittas(0), 0.2);
  EXPECT_DOUBLE_EQ(maxDeviation(4), 0.15);
  EXPECT_TRUE(std::isinf(maxDeviation(0)));
}

TEST(RunningPath, ClosedRunsEndOnTheirStartInEveryStyle) {
  const auto square = pathOf({line({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)});
  for (RunningStyle style : {RunningStyle::kPlain, RunningStyle::kBean, RunningStyle::kHand,
                             RunningStyle::kCross, RunningStyle::kRope, RunningStyle::kChain}) {
    const auto runs = runningPath(square, withStyle(style)).value();
    ASSERT_EQ(runs.size(), 1u) << static_cast<int>(style);
    // Four corners and the return to the start already make five points.
    EXPECT_GE(runs[0].size(), 5u) << static_cast<int>(style);
    EXPECT_EQ(runs[0].front(), runs[0].back()) << static_cast<int>(style);
  }
}

TEST(RunningPath, SkipsSubpathsWithoutTwoPoints) {
  // The first subpath has a single anchor and the second has no length, so neither yields two
  // points. Only the 3 mm line is left.
  const auto runs = runningPath(pathOf({line({{1, 1}}), line({{0, 0}, {0, 0}}), line({{0, 0}, {3, 0}})}),
                                withStyle(RunningStyle::kPlain)).value();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].front(), (Point{0, 0}));
  // A null path is a success with no runs, not an error.
  EXPECT_TRUE(runningPath(nullptr, withStyle(RunningStyle::kPlain)).value().empty());
}

TEST(RunningPath, RedworkIgnoresTheStyle) {
  const auto path = pathOf({line({{0, 0}, {10, 0}})});
  RunningParams params = withStyle(RunningStyle::kChain);
  params.route = RunningRoute::kRedwork;
  EXPECT_EQ(runningPath(path, params).value(), redworkRoute(path, 2.5));
  params.redworkGapMm = 0.5;
  // Strength 4 reaches redwork as a deviation limit of 0.6 / 4 = 0.15, although the style is
  // ignored.
  EXPECT_EQ(runningPath(path, params, 4).value(), redworkRoute(path, 2.5, 0.5, 0.15));
}

TEST(RunningPath, CenterlineFollowsTheMiddleOfAClosedShape) {
  // The bar is 3 mm high, so its middle runs along y = 1.5.
  const auto bar = pathOf({line({{0, 0}, {30, 0}, {30, 3}, {0, 3}}, true)});
  RunningParams params = withStyle(RunningStyle::kPlain);
  params.route = RunningRoute::kCenterline;
  const auto runs = runningPath(bar, params, 4).value();
  ASSERT_FALSE(runs.empty());
  // The route may come back as several runs, so the longest one is measured; it has to cover more
  // than 20 of the bar's 30 mm.
  double longest = 0;
  for (const geometry::Polyline& run : runs) {
    longest = std::max(longest, polylineLength(run));
    for (Point p : run) EXPECT_NEAR(p.y, 1.5, 0.3);
  }
  EXPECT_GT(longest, 20);
}

TEST(RunningPath, CenterlineFailsForMoreClosedShapesThanItTakes) {
  std::vector<Subpath> triangles;
  // The loop includes the limit itself and so makes one shape more than is accepted. The triangles
  // have legs of 2 mm on a 3 mm grid, 100 to a row, so they do not touch.
  for (std::size_t i = 0; i <= geometry::kMaxCenterlineRings; ++i) {
    const double x = static_cast<double>(i % 100) * 3, y = static_cast<double>(i / 100) * 3;
    triangles.push_back(line({{x, y}, {x + 2, y}, {x, y + 2}}, true));
  }
  RunningParams params = withStyle(RunningStyle::kPlain);
  params.route = RunningRoute::kCenterline;
  const auto runs = runningPath(pathOf(std::move(triangles)), params, 4);
  // The failure has to come through runningPath as an error result, not as an empty list of runs.
  ASSERT_TRUE(runs.isError());
  EXPECT_NE(runs.error().message.find("too many closed shapes"), std::string::npos);
}

TEST(RunningParamsFrom, ReadsTheRecord) {
  struct Case {
    std::string name;
    Json record;
    RunningStyle style;
    double widthMm;
    double pitchMm;
  };
  // The expected pitch follows the defaults of resolveRunningStyle. The bean case has a stitch
  // length of 1 and is raised to 1.5, the cross takes 3 × 1.6 = 4.8, and the chain repeats its
  // width of 0.6 unless a pitch is given.
  const std::vector<Case> cases = {
      {"plain by default", {{"mode", "running"}, {"stitchLenMm", 2.5}}, RunningStyle::kPlain, 2, 2.5},
      {"legacy bean", {{"mode", "running"}, {"stitchLenMm", 1}, {"bean", true}}, RunningStyle::kBean, 2, 1.5},
      {"a style wins over bean", {{"stitchLenMm", 2.5}, {"bean", true}, {"style", "hand"}}, RunningStyle::kHand,
       2, 2.5},
      {"cross pitch from width", {{"stitchLenMm", 2.5}, {"style", "cross"}, {"styleWidthMm", 3}},
       RunningStyle::kCross, 3, 4.8},
      {"rope pitch", {{"stitchLenMm", 2.5}, {"style", "rope"}}, RunningStyle::kRope, 2, 0.35},
      {"chain width and pitch", {{"stitchLenMm", 2.5}, {"style", "chain"}}, RunningStyle::kChain, 0.6, 0.6},
      {"given pitch", {{"stitchLenMm", 2.5}, {"style", "chain"}, {"stylePitchMm", 1.2}}, RunningStyle::kChain,
       0.6, 1.2},
      {"an unknown style reads as plain", {{"stitchLenMm", 2.5}, {"style", "zigzag"}}, RunningStyle::kPlain, 2,
       2.5},
  };
  for (const Case& c : cases) {
    const RunningStyleParams style = resolveRunningStyle(runningParamsFrom(c.record));
    EXPECT_EQ(style.style, c.style) << c.name;
    EXPECT_DOUBLE_EQ(style.widthMm, c.widthMm) << c.name;
    EXPECT_DOUBLE_EQ(style.pitchMm, c.pitchMm) << c.name;
  }
  const RunningParams redwork =
      runningParamsFrom({{"stitchLenMm", 2}, {"route", "redwork"}, {"redworkGapMm", 0.4}, {"dynamicStrength", 6}});
  EXPECT_EQ(redwork.route, RunningRoute::kRedwork);
  EXPECT_DOUBLE_EQ(redwork.redworkGapMm, 0.4);
  EXPECT_EQ(redwork.dynamicStrength, 6.0);
  EXPECT_EQ(runningParamsFrom({{"route", "centerline"}}).route, RunningRoute::kCenterline);
  // A missing strength stays empty and does not turn into 0, so a caller can tell it apart from a
  // strength that was set.
  EXPECT_FALSE(runningParamsFrom({{"stitchLenMm", 2}}).dynamicStrength.has_value());
}

}  // namespace
}  // namespace tsr::line
