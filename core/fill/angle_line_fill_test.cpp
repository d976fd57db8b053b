/*
 * Runs the angle-line fill on rectangles, discs and a notched outline and checks the stitches that
 * come back. A test builds rings and lines, usually passes them through one helper that also
 * demands success, and then looks at two outputs. The runs include the joins between rows, so
 * containment is measured on them. The gradient rows hold the stitched rows alone, so direction,
 * split length and closeness to the pivot are read there. The tests share no state and can run in
 * any order.
 */
#include "fill/angle_line_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fill/internal/test_rings.h"
#include "geometry/ring.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

using testing::disc;
using testing::rect;
using testing::worstOutside;

// A failed fill is recorded as a test failure and comes back as an empty list, so value() is not
// read from an error and the calling test carries on. Use it only where success is expected.
std::vector<Polyline> angleFill(const std::vector<Polyline>& rings, const std::vector<AngleLine>& lines,
                                AngleLineFillParams params, std::vector<AngleGradientRow>* rows = nullptr) {
  Result<std::vector<Polyline>> runs = angleLineFill(rings, lines, params, rows);
  EXPECT_FALSE(runs.isError());
  return runs.isError() ? std::vector<Polyline>{} : runs.value();
}

// Direction of a stitched row in degrees, 0 … 180.
double rowAngle(const AngleGradientRow& row) {
  const Point d = subtract(row.pts.back(), row.pts.front());
  double a = std::atan2(d.y, d.x) * 180 / std::numbers::pi;
  // A row may be stitched from either end, so opposite directions are folded together: -170°
  // becomes 10°, and exactly 180° becomes 0°.
  if (a < 0) a += 180;
  if (a >= 180) a -= 180;
  return a;
}

TEST(AngleLineFill, RowsTurnGraduallyBetweenTwoLines) {
  // Lines at 0° and 10°, 20 mm apart, across a 60 × 40 mm rectangle.
  const std::vector<Polyline> rings{rect(0, 0, 60, 40)};
  const double ten = 10 * std::numbers::pi / 180;
  // The second line passes through (30, 30) and reaches 40 mm each way, from about (-9.4, 23.1) to
  // (69.4, 36.9), so both lines run right across the rectangle.
  const std::vector<AngleLine> lines{{{-10, 10}, {70, 10}},
                                     {{30 - 40 * std::cos(ten), 30 - 40 * std::sin(ten)},
                                      {30 + 40 * std::cos(ten), 30 + 40 * std::sin(ten)}}};
  std::vector<AngleGradientRow> rows;
  const std::vector<Polyline> runs = angleFill(rings, lines, {.spacing = 1, .stitchLength = 3}, &rows);
  ASSERT_FALSE(runs.empty());
  EXPECT_LT(worstOutside(runs, rings), 0.06);
  // Rows crossing x = 30 between the lines turn from 0° to 10° with height.
  double lastAngle = -1;
  int between = 0;
  std::vector<std::pair<double, double>> byHeight;
  for (const AngleGradientRow& row : rows) {
    // The midpoint stands in for the height at x = 30, which does not hold for short pieces cut
    // off at the sides.
    if (distance(row.pts.front(), row.pts.back()) < 20) continue;
    const Point mid = lerp(row.pts.front(), row.pts.back(), 0.5);
    if (mid.y > 11 && mid.y < 29) byHeight.push_back({mid.y, rowAngle(row)});
  }
  // Rows arrive in stitching order; the comparison of neighbours below needs them by height.
  std::sort(byHeight.begin(), byHeight.end());
  for (const auto& [y, a] : byHeight) {
    EXPECT_GE(a, -0.5);
    EXPECT_LE(a, 10.5);
    // rowAngle is never negative, so -1 marks that there is no previous row. One degree of slack
    // is allowed: after 5°, 4.2° passes and 3.9° fails.
    if (lastAngle >= 0) {
      EXPECT_GE(a, lastAngle - 1);
    }
    lastAngle = a;
    ++between;
  }
  // The loop above passes on an empty list, so a minimum count is needed; the 18 mm band at 1 mm
  // spacing has room for well over ten.
  EXPECT_GE(between, 10);
  // Beyond the lines the rows are parallels of them: rows near the top
  // edge run at 0°, near the bottom at 10°.
  bool top = false, bottom = false;
  for (const AngleGradientRow& row : rows) {
    const Point mid = lerp(row.pts.front(), row.pts.back(), 0.5);
    if (mid.y < 5 && std::fabs(rowAngle(row)) < 0.5) top = true;
    if (mid.y > 36 && std::fabs(rowAngle(row) - 10) < 0.5) bottom = true;
  }
  EXPECT_TRUE(top);
  EXPECT_TRUE(bottom);
}

TEST(AngleLineFill, CrossingLinesFanAndDensityKeepsRowsOffThePivot) {
  const std::vector<Polyline> rings{disc({0, 0}, 20, 120)};
  // Slopes of ½ and -½ make the lines cross at the disc's centre, which is the pivot.
  const std::vector<AngleLine> lines{{{-20, -10}, {20, 10}}, {{-20, 10}, {20, -10}}};
  auto nearPivot = [&](FanDensity density) {
    std::vector<AngleGradientRow> rows;
    const std::vector<Polyline> runs = angleFill(rings, lines, {.spacing = 0.5, .stitchLength = 3, .fanDensity = density}, &rows);
    EXPECT_LT(worstOutside(runs, rings), 0.06);
    int reaching = 0;  // rows passing within 1 mm of the pivot
    for (const AngleGradientRow& row : rows) {
      // Only the row's two ends are passed, so a row through the pivot counts even when no needle
      // point falls near it.
      reaching += testing::ringsDistance({0, 0}, {{row.pts.front(), row.pts.back()}}) < 1;
    }
    return reaching;
  };
  const int off = nearPivot(FanDensity::kOff);
  const int normal = nearPivot(FanDensity::kNormal);
  const int strong = nearPivot(FanDensity::kStrong);
  EXPECT_GT(off, 0);
  // Both densities are compared with kOff only; no order between them is asserted.
  EXPECT_LT(normal, off);
  EXPECT_LT(strong, off);
}

TEST(AngleLineFill, SplitLengthSetsTheStitchesOfEveryRow) {
  const std::vector<Polyline> rings{rect(0, 0, 30, 20)};
  const std::vector<AngleLine> lines{{{0, 5}, {30, 5}}, {{0, 15}, {30, 15}}};
  // 2 mm is shorter than the stitch length, so it shows the split length taking over; 50 mm
  // exceeds even the rectangle's 36 mm diagonal, so a row needs only its two ends.
  for (double split : {2.0, 50.0}) {
    SCOPED_TRACE(split);
    std::vector<AngleGradientRow> rows;
    angleFill(rings, lines, {.spacing = 1, .stitchLength = 3, .splitLength = split, .fanDensity = FanDensity::kOff}, &rows);
    ASSERT_FALSE(rows.empty());
    for (const AngleGradientRow& row : rows) {
      for (std::size_t k = 1; k < row.pts.size(); ++k) {
        EXPECT_LE(distance(row.pts[k - 1], row.pts[k]), split + 1e-6);
      }
      if (split > 40) {
        EXPECT_EQ(row.pts.size(), 2u);
      }
    }
  }
}

TEST(AngleLineFill, HolesStayEmptyAndBadInputGivesNothing) {
  const std::vector<Polyline> rings{rect(0, 0, 40, 40), disc({20, 20}, 8, 64)};
  const std::vector<AngleLine> lines{{{0, 5}, {40, 0}}, {{0, 35}, {40, 40}}};
  const std::vector<Polyline> runs = angleFill(rings, lines, {.spacing = 0.8, .stitchLength = 3});
  ASSERT_FALSE(runs.empty());
  for (const Polyline& run : runs) {
    for (Point p : run) EXPECT_GT(distance(p, {20, 20}), 8 - 0.06);
  }
  EXPECT_LT(worstOutside(runs, rings), 0.06);
  const double nan = std::nan("");
  // The helper demands success, so these inputs must give an empty result, not an error. The line
  // with a NaN leaves only one usable line, below the two required.
  EXPECT_TRUE(angleFill(rings, {lines[0]}, {}).empty());
  EXPECT_TRUE(angleFill({}, lines, {}).empty());
  EXPECT_TRUE(angleFill(rings, {lines[0], {{nan, 0}, {1, 1}}}, {}).empty());
  // Lines far longer than the shape are burnt in only where they cross it.
  const std::vector<Polyline> far = angleFill(rings, {{{-1e9, 5}, {1e9, 5}}, {{-1e9, 35}, {1e9, 35}}}, {.spacing = 1});
  EXPECT_FALSE(far.empty());
  const std::vector<AngleLine> many(kAngleMaxLines + 1, lines[0]);
  // Called directly because the helper would count the expected error as a failure.
  Result<std::vector<Polyline>> refused = angleLineFill(rings, many, {});
  ASSERT_TRUE(refused.isError());
  EXPECT_EQ(refused.error().stage, "fill");
}

TEST(AngleLineFill, MillionVertexOutlineFinishes) {
  // The edges are about 0.0001 mm long, far finer than the ownership raster's pixel of 1/6 mm.
  const std::vector<Polyline> rings{disc({0, 0}, 15, 1'000'000)};
  const std::vector<AngleLine> lines{{{-20, -5}, {20, -5}}, {{-20, 5}, {20, 6}}};
  Result<std::vector<Polyline>> runs = angleLineFill(rings, lines, {.spacing = 1, .stitchLength = 3});
  ASSERT_FALSE(runs.isError());
  EXPECT_FALSE(runs.value().empty());
}

}  // namespace
}  // namespace tsr::fill

namespace tsr::fill {
namespace {

TEST(AngleLineFill, EveryStitchStaysInsideANotchedShape) {
  // A U whose arms are joined only at the bottom: joins between rows and
  // blocks must go round the notch, never across it.
  const std::vector<Polyline> rings{{{0, 0}, {12, 0}, {12, 30}, {28, 30}, {28, 0}, {40, 0}, {40, 40}, {0, 40}}};
  const std::vector<AngleLine> lines{{{-5, 5}, {45, 8}}, {{-5, 35}, {45, 30}}};
  const std::vector<Polyline> runs = angleFill(rings, lines, {.spacing = 0.8, .stitchLength = 3});
  ASSERT_FALSE(runs.empty());
  for (const Polyline& run : runs) {
    for (std::size_t k = 1; k < run.size(); ++k) {
      // Both ends can lie inside while the thread crosses the notch, as from (12, 10) to (28, 10),
      // so points along the stitch are tested too.
      EXPECT_TRUE(testing::sampledInside(run[k - 1], run[k], rings, 0.06))
          << run[k - 1].x << "," << run[k - 1].y << " → " << run[k].x << "," << run[k].y;
      EXPECT_LE(distance(run[k - 1], run[k]), 3 + 1e-6);
    }
  }
}

}  // namespace
}  // namespace tsr::fill

namespace tsr::fill {
namespace {

TEST(AngleLineFill, ThreeLinesThroughOnePointFanOverTheWholeShape) {
  // Three lines crossing at the centre: every stitch inside, and rows run
  // in every direction between the outer lines.
  const std::vector<Polyline> rings{disc({0, 0}, 15, 90)};
  const std::vector<AngleLine> lines{{{-20, -4}, {20, 4}}, {{-20, -12}, {20, 12}}, {{-20, -20}, {20, 20}}};
  std::vector<AngleGradientRow> rows;
  const std::vector<Polyline> runs =
      angleFill(rings, lines, {.spacing = 1, .stitchLength = 3, .fanDensity = FanDensity::kOff}, &rows);
  ASSERT_FALSE(runs.empty());
  EXPECT_LT(worstOutside(runs, rings), 0.06);
  // Needle points reach every part of the disc.
  for (double a = 0; a < 2 * std::numbers::pi; a += std::numbers::pi / 8) {
    const Point q{10 * std::cos(a), 10 * std::sin(a)};
    double nearest = INFINITY;
    for (const Polyline& run : runs) {
      for (Point p : run) nearest = std::min(nearest, distance(p, q));
    }
    // Rows 1 mm apart with 3 mm stitches should leave a needle point within about 1.6 mm; 2.5 mm
    // allows for block edges but not for a missing region.
    EXPECT_LT(nearest, 2.5) << a;
  }
}

}  // namespace
}  // namespace tsr::fill
