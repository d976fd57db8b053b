#include "fill/contour_fill.h"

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
using testing::ringsDistance;
using testing::worstOutside;

std::vector<Polyline> fill(const std::vector<Polyline>& rings, double spacing, double length) {
  Result<std::vector<Polyline>> runs = contourFill(rings, {}, spacing, length);
  EXPECT_FALSE(runs.isError());
  return runs.isError() ? std::vector<Polyline>{} : runs.value();
}

double longestStitch(const std::vector<Polyline>& runs) {
  double longest = 0;
  for (const Polyline& run : runs) {
    for (std::size_t k = 1; k < run.size(); ++k) longest = std::max(longest, distance(run[k - 1], run[k]));
  }
  return longest;
}

std::size_t points(const std::vector<Polyline>& runs) {
  std::size_t n = 0;
  for (const Polyline& run : runs) n += run.size();
  return n;
}

TEST(ContourFill, DiscGivesOutlineThenInnerRingsThenCentreRunAsOneRun) {
  const Point c{3, -2};
  const std::vector<Polyline> rings{disc(c, 5, 180)};
  const std::vector<Polyline> runs = fill(rings, 1, 2.5);
  ASSERT_EQ(runs.size(), 1u);
  const Polyline& run = runs[0];
  // It begins on the outline and goes once round it.
  EXPECT_NEAR(distance(run.front(), c), 5, 1e-6);
  // Rings lie about 4.5, 3.5, 2.5 and 1.5 mm from the centre (the 0.5 mm
  // ring is under 1 mm² and left to the centre run).
  std::vector<int> perBand(7, 0);
  for (Point p : run) {
    const double r = distance(p, c);
    if (std::fabs(r - std::floor(r) - 0.5) < 0.25) perBand[static_cast<int>(std::floor(r))]++;
  }
  for (int band : {1, 2, 3, 4}) EXPECT_GT(perBand[band], 3) << "band " << band;
  // The centre run reaches the middle.
  double nearest = INFINITY;
  for (Point p : run) nearest = std::min(nearest, distance(p, c));
  EXPECT_LT(nearest, 0.5);
  EXPECT_LT(worstOutside(runs, rings), 0.06);
  // Ring stitches are at most L, connectors at most 2 × spacing.
  EXPECT_LE(longestStitch(runs), 2.5 + 1e-9);
}

TEST(ContourFill, ShallowShapeGetsOnlyItsOutline) {
  // 0.7 mm wide: the deepest point lies 0.35 mm inside, less than the first
  // level at half the spacing plus half a pixel.
  const std::vector<Polyline> rings{rect(0, 0, 20, 0.7)};
  const std::vector<Polyline> runs = fill(rings, 1, 3);
  ASSERT_EQ(runs.size(), 1u);
  for (Point p : runs[0]) EXPECT_LT(ringsDistance(p, rings), 1e-9);
  EXPECT_NEAR(distance(runs[0].front(), runs[0].back()), 0, 1e-9);
}

TEST(ContourFill, FarIslandsOfALevelBecomeSeparateRuns) {
  // Two 12 mm squares joined by a 1 mm bar: past half a millimetre the
  // levels split into two islands 20 mm apart.
  const Polyline dumbbell{{0, 0}, {12, 0}, {12, 5.5}, {32, 5.5}, {32, 0}, {44, 0},
                          {44, 12}, {32, 12}, {32, 6.5}, {12, 6.5}, {12, 12}, {0, 12}};
  const std::vector<Polyline> rings{dumbbell};
  const std::vector<Polyline> runs = fill(rings, 1, 3);
  ASSERT_GE(runs.size(), 2u);
  EXPECT_LE(longestStitch(runs), 3 + 1e-9);
  // Every later run lies in one island only, the island it started in.
  for (std::size_t k = 1; k < runs.size(); ++k) {
    const bool left = runs[k].front().x < 22;
    for (Point p : runs[k]) EXPECT_EQ(p.x < 22, left);
  }
  EXPECT_LT(worstOutside(runs, rings), 0.06);
}

TEST(ContourFill, HoleOutlineIsStitchedEarlyAndStaysEmpty) {
  const Polyline outer = rect(0, 0, 30, 30);
  const Polyline hole = rect(10, 10, 20, 20);
  const std::vector<Polyline> rings{outer, hole};
  const std::vector<Polyline> runs = fill(rings, 0.8, 3);
  ASSERT_FALSE(runs.empty());
  // The hole's outline is one of the first rings: it comes before any
  // needle point deeper than one spacing inside.
  bool holeSeen = false;
  for (const Polyline& run : runs) {
    for (Point p : run) {
      if (ringsDistance(p, {hole}) < 1e-9) holeSeen = true;
      if (holeSeen) break;
      ASSERT_LT(ringsDistance(p, rings), 0.8);
    }
    if (holeSeen) break;
  }
  EXPECT_TRUE(holeSeen);
  for (const Polyline& run : runs) {
    for (Point p : run) {
      EXPECT_FALSE(p.x > 10.05 && p.x < 19.95 && p.y > 10.05 && p.y < 19.95) << p.x << "," << p.y;
    }
  }
  EXPECT_LT(worstOutside(runs, rings), 0.06);
}

TEST(ContourFill, SharpCornersStayNeedlePoints) {
  const Polyline tri{{0, 0}, {10, 0}, {0, 10}};
  const Polyline ring = resampleRingKeepingCorners(tri, 3, kContourCornerDeg);
  for (Point corner : tri) {
    EXPECT_NE(std::find(ring.begin(), ring.end(), corner), ring.end());
  }
  // Each side divided into ceil(length / 3) equal steps: 4 + 5 + 4.
  EXPECT_EQ(ring.size(), 13u);
}

struct DegenerateCase {
  const char* name;
  std::vector<Polyline> rings;
  double spacing;
  double length;
};

TEST(ContourFill, DegenerateShapesGiveFewOrNoRunsWithinTheShape) {
  const double nan = std::nan("");
  const std::vector<DegenerateCase> cases{
      {"no rings", {}, 1, 3},
      {"two points", {{{0, 0}, {5, 5}}}, 1, 3},
      {"zero area", {{{0, 0}, {5, 0}, {10, 0}}}, 1, 3},
      {"not finite", {{{0, 0}, {nan, 0}, {10, 10}}}, 1, 3},
      {"sliver", {{{0, 0}, {40, 0.01}, {0, 0.02}}}, 1, 3},
      {"bow tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 1, 3},
      {"spacing and length below the floors", {disc({0, 0}, 1.5, 64)}, 0.001, 0.01},
      {"spacing not finite", {disc({0, 0}, 3, 64)}, nan, INFINITY},
  };
  for (const DegenerateCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Polyline> runs = fill(c.rings, c.spacing, c.length);
    for (const Polyline& run : runs) {
      EXPECT_GE(run.size(), 2u);
      for (Point p : run) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    if (!c.rings.empty() && c.rings[0].size() >= 3 && std::isfinite(c.rings[0][1].x)) {
      EXPECT_LT(worstOutside(runs, c.rings), 0.06);
    }
  }
}

TEST(ContourFill, FlooredSpacingPlacesRingsAtTheFloor) {
  const std::vector<Polyline> rings{disc({0, 0}, 1, 64)};
  const std::vector<Polyline> runs = fill(rings, 0.001, 0.01);
  // 1 mm radius at 0.05 mm: the rings down to 1 mm² of area (radius
  // 0.56 mm) are about nine, at most 0.3 mm stitches each.
  EXPECT_GT(points(runs), 120u);
  EXPECT_LT(points(runs), 5000u);
}

TEST(ContourFill, MillionVertexOutlineFinishes) {
  const std::vector<Polyline> rings{disc({0, 0}, 20, 1'000'000)};
  const std::vector<Polyline> runs = fill(rings, 2, 3);
  ASSERT_FALSE(runs.empty());
  EXPECT_LT(worstOutside(runs, rings), 0.06);
}

TEST(ContourFill, TooManyNeedlePointsIsACalculationError) {
  // A 4000 mm square at the floors would need tens of millions of points.
  const std::vector<Polyline> rings{rect(0, 0, 4000, 4000)};
  Result<std::vector<Polyline>> runs = contourFill(rings, {}, 0.05, 0.3);
  ASSERT_TRUE(runs.isError());
  EXPECT_EQ(runs.error().stage, "fill");
}

TEST(ContourFill, SameInputSameRuns) {
  const std::vector<Polyline> rings{disc({0, 0}, 7, 90), rect(-2, -2, 2, 2)};
  EXPECT_EQ(fill(rings, 0.6, 2.5), fill(rings, 0.6, 2.5));
}

}  // namespace
}  // namespace tsr::fill
