/*
 * Checks the guide-curve fill and the across-curve angle lines by measuring the needle points and
 * lines they return, rather than comparing them with stored output. The fill tests go through
 * guided, which records an error as a test failure and hands back plain runs, so that each test
 * can look at row positions, coverage, hole clearance or stitch length. Curves are straight lines
 * or arcs wherever the expected rows can be worked out by hand. The last tests call
 * guideAcrossLines directly, since there the result itself may be the error under test.
 */
#include "fill/guide_curve_fill.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fill/internal/test_rings.h"
#include "geometry/ring.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

using testing::disc;
using testing::rect;
using testing::worstOutside;

// An error is recorded as a failure but the test goes on with no runs. Tests that index runs[0]
// therefore assert the size or non-emptiness first.
std::vector<Polyline> guided(const std::vector<Polyline>& rings, const Polyline& curve,
                             GuideCurveFillParams params) {
  Result<std::vector<Polyline>> runs = guideCurveFill(rings, curve, params);
  EXPECT_FALSE(runs.isError());
  return runs.isError() ? std::vector<Polyline>{} : runs.value();
}

// Returns infinity when there are no needle points, so an empty fill fails an upper bound instead
// of passing it.
double nearestNeedle(const std::vector<Polyline>& runs, Point q) {
  double best = INFINITY;
  for (const Polyline& run : runs) {
    for (Point p : run) best = std::min(best, distance(p, q));
  }
  return best;
}

TEST(GuideCurveFill, StraightCurveGivesRowsParallelToItAtTheSpacing) {
  const std::vector<Polyline> rings{rect(0, 0, 20, 10)};
  const std::vector<Polyline> runs = guided(rings, {{2, 5}, {18, 5}}, {.spacing = 1, .stitchLength = 3});
  ASSERT_EQ(runs.size(), 1u);
  // Needle points lie on rows at 0.5, 1.5, … mm from the curve; points in
  // between are connectors at the row ends.
  int onRows = 0, total = 0;
  // One bucket per expected row: with the curve at y = 5 and a spacing of 1, rows lie at y = 0.5,
  // 1.5, … 9.5, and the whole part of y is the row index.
  std::vector<int> perRow(10, 0);
  for (Point p : runs[0]) {
    ++total;
    const double off = std::fabs(p.y - 5);
    const double frac = off - std::floor(off);
    // A point at y = 2.5 is 2.5 from the curve and has a fraction of 0.5, so it counts. One at y =
    // 3 on a connector has a fraction of 0 and does not.
    if (std::fabs(frac - 0.5) < 0.06) {
      ++onRows;
      perRow[std::min(9, static_cast<int>(std::floor(p.y)))]++;
    }
  }
  EXPECT_GT(onRows, total * 3 / 4);
  // A 20 mm row with stitches of at most 3 mm needs seven stitches or more, so a row with fewer
  // than seven points has a gap or is cut short.
  for (int row = 0; row < 10; ++row) EXPECT_GE(perRow[row], 7) << "row " << row;
  EXPECT_LT(worstOutside(runs, rings), 0.06);
  for (const Polyline& run : runs) {
    for (std::size_t k = 1; k < run.size(); ++k) EXPECT_LE(distance(run[k - 1], run[k]), 3 + 1e-6);
  }
}

// The curve is about 2 mm long in a 40 mm wide shape, so the corners are reached only if the rows
// carry on past both of its ends.
TEST(GuideCurveFill, ShortCurveStillCoversTheWholeShape) {
  const std::vector<Polyline> rings{rect(0, 0, 40, 12)};
  const std::vector<Polyline> runs = guided(rings, {{19, 6}, {21, 6.2}}, {.spacing = 0.8, .stitchLength = 2.5});
  for (Point corner : std::vector<Point>{{0.3, 0.3}, {39.7, 0.3}, {39.7, 11.7}, {0.3, 11.7}, {20, 6}}) {
    EXPECT_LT(nearestNeedle(runs, corner), 1.5) << corner.x << "," << corner.y;
  }
  EXPECT_LT(worstOutside(runs, rings), 0.06);
}

TEST(GuideCurveFill, RowsFollowABentCurve) {
  // A quarter arc of radius 30 about (0, 0); rows are arcs about the same
  // centre, so needle points sit at radii 30 ± (j + ½) × spacing.
  Polyline arc;
  for (int i = 0; i <= 30; ++i) {
    const double a = M_PI / 2 * i / 30;
    arc.push_back({30 * std::cos(a), 30 * std::sin(a)});
  }
  const std::vector<Polyline> rings{rect(10, 10, 25, 25)};
  const std::vector<Polyline> runs = guided(rings, arc, {.spacing = 1, .stitchLength = 2});
  int onArcs = 0, total = 0;
  for (const Polyline& run : runs) {
    for (Point p : run) {
      ++total;
      const double off = std::fabs(length(p) - 30);
      // A needle at radius 28.5 is 1.5 from the arc of radius 30, which leaves a fraction of 0.5.
      // The remaining third is left for connectors between arcs.
      if (std::fabs(off - std::floor(off) - 0.5) < 0.1) ++onArcs;
    }
  }
  EXPECT_GT(onArcs, total * 2 / 3);
  EXPECT_LT(worstOutside(runs, rings), 0.06);
}

TEST(GuideCurveFill, GradientKeepsEveryRowItsOwnRun) {
  const std::vector<Polyline> rings{rect(0, 0, 20, 6)};
  const Polyline curve{{0, 3}, {20, 3}};
  const std::vector<Polyline> joined = guided(rings, curve, {.spacing = 1, .stitchLength = 3});
  const std::vector<Polyline> apart =
      guided(rings, curve, {.spacing = 1, .stitchLength = 3, .gradient = true});
  EXPECT_EQ(joined.size(), 1u);
  // The shape is 6 mm tall and the spacing 1 mm, so there are six rows, at y = 0.5 to 5.5.
  EXPECT_EQ(apart.size(), 6u);
}

TEST(GuideCurveFill, PullCompensationWidensRowEnds) {
  const std::vector<Polyline> rings{rect(0, 0, 20, 6)};
  const Polyline curve{{0, 3}, {20, 3}};
  const std::vector<Polyline> runs = guided(
      rings, curve, {.spacing = 1, .stitchLength = 3, .pullCompMm = 0.2, .pullCompPct = 10, .gradient = true});
  ASSERT_FALSE(runs.empty());
  // A 20 mm row grows by 0.2 + 10 % × 20 / 2 = 1.2 mm at each end.
  double minX = INFINITY, maxX = -INFINITY;
  // Because the gradient keeps rows apart, runs[0] is a single row and its extremes in x are that
  // row's two ends.
  for (Point p : runs[0]) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
  EXPECT_NEAR(minX, -1.2, 0.05);
  EXPECT_NEAR(maxX, 21.2, 0.05);
}

TEST(GuideCurveFill, HolesStayEmpty) {
  const std::vector<Polyline> rings{rect(0, 0, 30, 30), disc({15, 15}, 6, 64)};
  const std::vector<Polyline> runs = guided(rings, {{0, 0}, {30, 30}}, {.spacing = 0.7, .stitchLength = 3});
  ASSERT_FALSE(runs.empty());
  for (const Polyline& run : runs) {
    for (std::size_t k = 0; k < run.size(); ++k) {
      EXPECT_GT(distance(run[k], {15, 15}), 6 - 0.06);
      if (k > 0) {
        // Both ends of a stitch can lie outside the hole while the thread crosses it, so the
        // midpoint is checked too. Between two points on the rim of radius 6, a stitch longer than
        // about 2.2 mm has its midpoint closer than 5.9 to the centre and fails.
        EXPECT_GT(distance(lerp(run[k - 1], run[k], 0.5), {15, 15}), 5.9);
      }
    }
  }
  EXPECT_LT(worstOutside(runs, rings), 0.06);
}

TEST(GuideCurveFill, DegenerateInputGivesNoRowsOrAClearError) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<Polyline> rings;
    Polyline curve;
  };
  const std::vector<Case> empty{
      {"no rings", {}, {{0, 0}, {1, 1}}},
      {"zero area", {{{0, 0}, {5, 0}, {10, 0}}}, {{0, 0}, {1, 1}}},
      {"one curve point", {rect(0, 0, 5, 5)}, {{1, 1}}},
      {"curve points repeated", {rect(0, 0, 5, 5)}, {{1, 1}, {1, 1}, {1, 1}}},
      {"curve not finite", {rect(0, 0, 5, 5)}, {{nan, 1}, {1, INFINITY}}},
  };
  for (const Case& c : empty) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(guided(c.rings, c.curve, {}).empty());
  }
  // A curve reaching 10 km away makes a field too large at every resolution.
  EXPECT_TRUE(guided({rect(0, 0, 5, 5)}, {{0, 0}, {10000, 10000}}, {}).empty());
  // Spacing and length below the floors are floored.
  const std::vector<Polyline> fine =
      guided({rect(0, 0, 2, 1)}, {{0, 0.5}, {2, 0.5}}, {.spacing = 0.001, .stitchLength = 0.001});
  ASSERT_EQ(fine.size(), 1u);
  // Taken literally, 0.001 mm for both values would mean about a thousand rows of two thousand
  // stitches each in this 2 × 1 mm shape. A count below 400 shows that neither value was used as
  // given.
  EXPECT_LT(fine[0].size(), 400u);
}

// No time limit is asserted, so a slowdown shows only in how long the test takes.
TEST(GuideCurveFill, MillionVertexOutlineFinishes) {
  const std::vector<Polyline> rings{disc({0, 0}, 15, 1'000'000)};
  Result<std::vector<Polyline>> runs = guideCurveFill(rings, {{-15, 0}, {15, 3}}, {.spacing = 1, .stitchLength = 3});
  ASSERT_FALSE(runs.isError());
  EXPECT_FALSE(runs.value().empty());
}

TEST(GuideCurveFill, SameInputSameRuns) {
  const std::vector<Polyline> rings{disc({0, 0}, 8, 80)};
  const Polyline curve{{-8, -3}, {0, 2}, {8, -3}};
  // The points are compared exactly, without a tolerance, so a changed order of runs or a
  // difference in the last digit fails.
  EXPECT_EQ(guided(rings, curve, {.spacing = 0.5}), guided(rings, curve, {.spacing = 0.5}));
}

TEST(GuideAcrossLines, StraightCurveGivesNoLines) {
  Result<std::vector<AngleLine>> lines = guideAcrossLines({{0, 0}, {40, 0}}, {rect(0, -5, 40, 5)});
  ASSERT_FALSE(lines.isError());
  EXPECT_TRUE(lines.value().empty());
}

TEST(GuideAcrossLines, BendsGiveLinesPerpendicularToTheCurve) {
  // An S: two half circles of radius 10 turning opposite ways.
  Polyline s;
  for (int i = 0; i <= 40; ++i) {
    const double a = M_PI * i / 40;
    s.push_back({10 - 10 * std::cos(a), -10 * std::sin(a)});
  }
  // Starts at 1 because i = 0 would repeat (20, 0), the point where the first half circle ended.
  for (int i = 1; i <= 40; ++i) {
    const double a = M_PI * i / 40;
    s.push_back({30 - 10 * std::cos(a), 10 * std::sin(a)});
  }
  const std::vector<Polyline> rings{rect(-2, -12, 42, 12)};
  Result<std::vector<AngleLine>> result = guideAcrossLines(s, rings);
  ASSERT_FALSE(result.isError());
  const std::vector<AngleLine>& lines = result.value();
  // The inflection, the middle of each bend and the end.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_LE(lines.size(), 4u);
  const double diagonal = std::sqrt(44.0 * 44 + 24 * 24);
  bool nearInflection = false;
  for (const AngleLine& line : lines) {
    // The shape is 44 × 24 mm, so its diagonal is about 50.1 and each line about 104.2 mm long,
    // enough to cross the whole shape from any point in it.
    EXPECT_NEAR(distance(line.start, line.end), 2 * (diagonal + 2), 1e-6);
    const Point mid = lerp(line.start, line.end, 0.5);
    if (distance(mid, {20, 0}) < 1.5) {
      nearInflection = true;
      // The curve runs vertically there: the line is horizontal.
      EXPECT_LT(std::fabs(line.end.y - line.start.y), 0.1 * distance(line.start, line.end));
    }
  }
  EXPECT_TRUE(nearInflection);
}

TEST(GuideAcrossLines, ManyBendsGiveAtMost24Lines) {
  Polyline wave;
  // The sine repeats every 4π, about 12.6 mm, so 400 mm of wave holds some 64 bends, well above
  // the limit of 24.
  for (int i = 0; i <= 4000; ++i) wave.push_back({i * 0.1, 3 * std::sin(i * 0.1 / 2)});
  Result<std::vector<AngleLine>> lines = guideAcrossLines(wave, {rect(0, -5, 400, 5)});
  ASSERT_FALSE(lines.isError());
  EXPECT_GT(lines.value().size(), 10u);
  EXPECT_LE(lines.value().size(), 24u);
}

TEST(GuideAcrossLines, OverlongCurveIsRefused) {
  // At one sample per kAcrossSamplingMm, 0.5 mm, this curve would need 20 million samples, five
  // times kGuideMaxCurveSamples.
  Result<std::vector<AngleLine>> lines = guideAcrossLines({{0, 0}, {1e7, 0}}, {rect(0, 0, 5, 5)});
  ASSERT_TRUE(lines.isError());
  EXPECT_EQ(lines.error().stage, "fill");
}

}  // namespace
}  // namespace tsr::fill
