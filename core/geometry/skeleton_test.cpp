#include "geometry/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/polyline.h"
#include "geometry/segment_index.h"
#include "geometry/test_shapes.h"
#include "tests/satin_letters.h"

namespace tsr::geometry {
namespace {

using testing::rectangleRing;
using testing::sampledCircle;

std::vector<SkeletonBranch> skeletonOf(std::vector<Polyline> rings, SkeletonOptions options = {}) {
  return computeRasterSkeleton(rings, options);
}

Polyline plusRing(double arm, double half) {
  return {{-half, -arm}, {half, -arm}, {half, -half}, {arm, -half}, {arm, half}, {half, half},
          {half, arm},   {-half, arm}, {-half, half}, {-arm, half}, {-arm, -half}, {-half, -half}};
}

TEST(RasterSkeleton, StripGivesOneBranchOfItsWidthReachingItsEnds) {
  const std::vector<SkeletonBranch> branches = skeletonOf({rectangleRing(0, 0, 40, 4)});
  ASSERT_EQ(branches.size(), 1u);
  const SkeletonBranch& b = branches[0];
  EXPECT_FALSE(b.closed);
  ASSERT_EQ(b.points.size(), b.widths.size());
  for (std::size_t k = 0; k < b.points.size(); ++k) {
    EXPECT_NEAR(b.points[k].y, 2, 0.3) << k;
  }
  // Along the middle the width is the strip's; it falls only on the
  // extensions within 2 mm of either end.
  int middle = 0;
  for (std::size_t k = 0; k < b.points.size(); ++k) {
    if (b.points[k].x < 1.8 || b.points[k].x > 38.2) continue;
    EXPECT_NEAR(b.widths[k], 4, 0.3) << k;
    ++middle;
  }
  EXPECT_GE(middle, 2);
  const double left = std::min(b.points.front().x, b.points.back().x);
  const double right = std::max(b.points.front().x, b.points.back().x);
  EXPECT_LT(left, 0.6);
  EXPECT_GT(right, 39.4);
}

TEST(RasterSkeleton, AnnulusGivesOneClosedLoopAroundTheMiddle) {
  Polyline inner = sampledCircle({0, 0}, 8.5, 120);
  const std::vector<SkeletonBranch> branches = skeletonOf({sampledCircle({0, 0}, 11.5, 120), inner});
  ASSERT_EQ(branches.size(), 1u);
  EXPECT_TRUE(branches[0].closed);
  for (Point p : branches[0].points) EXPECT_NEAR(length(p), 10, 0.4);
}

TEST(RasterSkeleton, PlusGivesFourArmsAtOneJunction) {
  const std::vector<SkeletonBranch> branches = skeletonOf({plusRing(15, 2)});
  ASSERT_EQ(branches.size(), 4u);
  // Each arm runs from the centre out to its end.
  for (const SkeletonBranch& b : branches) {
    const double inner = std::min(length(b.points.front()), length(b.points.back()));
    const double outer = std::max(length(b.points.front()), length(b.points.back()));
    EXPECT_LT(inner, 1.0);
    EXPECT_GT(outer, 13.5);
  }
}

// A stem meeting a bar no wider than itself: the stem's thinned line
// reaches the bar's, traced already, beside the junction. Ending there
// without a junction would leave the stem's end free, to be extended
// straight on through the bar.
TEST(RasterSkeleton, AStrokeMeetingANarrowerOneEndsAtTheJunction) {
  struct Case {
    const char* name;
    double stem;
    double bar;
  } cases[] = {
      {"a stem wider than the bar", 5, 4},
      {"a stem as wide as the bar", 4, 4},
      {"a stem narrower than the bar", 4, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double h = c.stem / 2;
    const Polyline tee = {{0, 0}, {28, 0}, {28, c.bar}, {14 + h, c.bar}, {14 + h, 40}, {14 - h, 40}, {14 - h, c.bar},
                          {0, c.bar}};
    const std::vector<SkeletonBranch> branches = skeletonOf({tee}, {.pxPerMm = 8});
    ASSERT_EQ(branches.size(), 3u);
    // Every branch has one end at the junction inside the bar, and none
    // reaches the bar's far edge.
    for (const SkeletonBranch& b : branches) {
      const Point near = distance(b.points.front(), {14, c.bar / 2}) < distance(b.points.back(), {14, c.bar / 2})
                             ? b.points.front()
                             : b.points.back();
      EXPECT_LT(distance(near, {14, c.bar / 2}), c.stem / 2);
      for (Point p : b.points) EXPECT_GT(p.y, c.bar / 4);
    }
  }
}

double distanceToLine(Point p, const Polyline& line) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t k = 1; k < line.size(); ++k) best = std::min(best, pointSegmentDistance(p, line[k - 1], line[k]));
  return best;
}

// How far along a branch, more than 1 mm from its ends, it runs within a
// pixel of another branch.
double sharedLength(const SkeletonBranch& branch, const SkeletonBranch& other, double pixel) {
  const Polyline line = resamplePolyline(branch.points, 0.1);
  const double total = polylineLength(line);
  double along = 0, shared = 0;
  for (std::size_t k = 1; k < line.size(); ++k) {
    const double step = distance(line[k - 1], line[k]);
    along += step;
    if (along > 1 && along < total - 1 && distanceToLine(line[k], other.points) < pixel) shared += step;
  }
  return shared;
}

// Thinning leaves short spurs along a stroke whose walks run into the line
// traced before them, and strokes meet wider ones beside their junction.
// Each walk must end where it meets the traced line: walking on along it
// lays the same stretch again for every spur, and stopping there without a
// junction leaves a free end that is extended along the other stroke.
TEST(RasterSkeleton, NoStretchOfALetterIsTracedTwice) {
  for (const tsr::testing::SatinShape& shape : tsr::testing::satinShapes()) {
    std::vector<Polyline> rings;
    for (const FlatPolyline& line : flattenPath(*shape.path, 0.05)) {
      if (line.closed) rings.push_back(line.points);
    }
    for (double pxPerMm : {8.0, 12.0}) {
      SCOPED_TRACE(shape.name + " at " + std::to_string(pxPerMm) + " px/mm");
      const std::vector<SkeletonBranch> branches = skeletonOf(rings, {.pxPerMm = pxPerMm, .pruneMinMm = 0.8});
      for (std::size_t i = 0; i < branches.size(); ++i) {
        for (std::size_t j = 0; j < branches.size(); ++j) {
          if (i != j) EXPECT_LT(sharedLength(branches[i], branches[j], 1 / pxPerMm), 1) << i << " along " << j;
        }
      }
    }
  }
}

// A 6 mm bar with a square bump on its lower side.
Polyline barWithBump(double bump) {
  const double h = bump / 2;
  return {{0, 0}, {40, 0}, {40, 6}, {20 + h, 6}, {20 + h, 6 + bump}, {20 - h, 6 + bump},
          {20 - h, 6}, {0, 6}};
}

TEST(RasterSkeleton, BumpsArePrunedAsSpursByLength) {
  struct Case {
    const char* name;
    double bump;
    double pruneMinMm;
    std::size_t branches;
  };
  const std::vector<Case> cases{
      {"tiny bump", 0.5, 1.5, 1},
      // The twig to a 1 mm bump runs 3.25 mm from the bar's middle line.
      {"bump kept as a twig", 1, 1.5, 3},
      {"bump pruned under a longer spur limit", 1, 4, 1},
  };
  for (const Case& c : cases) {
    const std::vector<SkeletonBranch> branches =
        skeletonOf({barWithBump(c.bump)}, {kSkeletonPxPerMm, c.pruneMinMm});
    ASSERT_EQ(branches.size(), c.branches) << c.name;
    if (c.branches != 1) continue;
    for (Point p : branches[0].points) EXPECT_NEAR(p.y, 3, 0.4) << c.name;
  }
}

TEST(RasterSkeleton, LongShapesAreRasterisedCoarser) {
  const std::optional<Raster> raster = rasterizeRings({rectangleRing(0, 0, 1000, 10)}, 4);
  ASSERT_TRUE(raster);
  EXPECT_DOUBLE_EQ(raster->pxPerMm, 2.043);
  // 1000 × 2.043 rounds to just above 2043, hence one column more.
  EXPECT_EQ(raster->w, static_cast<int>(std::ceil(1000 * 2.043)) + 5);
  EXPECT_EQ(raster->h, static_cast<int>(std::ceil(10 * 2.043)) + 5);
  EXPECT_EQ(skeletonOf({rectangleRing(0, 0, 1000, 10)}).size(), 1u);
}

TEST(RasterSkeleton, DegenerateInputsGiveNoBranches) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<Polyline> rings;
    double pxPerMm;
  };
  const std::vector<Case> cases{
      {"no rings", {}, 4},
      {"two-point ring", {{{0, 0}, {5, 5}}}, 4},
      {"collinear ring", {{{0, 0}, {5, 0}, {10, 0}}}, 4},
      {"zero-size ring", {{{3, 3}, {3, 3}, {3, 3}}}, 4},
      {"not finite", {{{0, 0}, {inf, 0}, {0, 5}}}, 4},
      {"NaN", {{{0, 0}, {NAN, 0}, {0, 5}}}, 4},
      {"zero scale", {rectangleRing(0, 0, 5, 5)}, 0},
      {"negative scale", {rectangleRing(0, 0, 5, 5)}, -4},
      {"NaN scale", {rectangleRing(0, 0, 5, 5)}, NAN},
      {"too thin to hold a pixel row", {rectangleRing(0, 0, 10, 0.01)}, 4},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(skeletonOf(c.rings, {c.pxPerMm, 1.5}).empty()) << c.name;
  }
  EXPECT_FALSE(ringDistanceField({}, 4));
  EXPECT_FALSE(ringDistanceField({rectangleRing(0, 0, 5, 5)}, 0));
}

TEST(RasterSkeleton, SelfCrossingAndHugeInputsStayBounded) {
  // A bow tie crosses itself; even-odd fills both halves.
  const std::vector<SkeletonBranch> bow = skeletonOf({{{0, 0}, {20, 10}, {20, 0}, {0, 10}}});
  EXPECT_FALSE(bow.empty());
  const std::optional<Raster> huge = rasterizeRings({rectangleRing(-1e12, -1e12, 1e12, 1e12)}, 4);
  ASSERT_TRUE(huge);
  EXPECT_LE(std::max(huge->w, huge->h), 2048);
  // A strip outlined by a million points.
  const Polyline dense =
      resamplePolyline(rectangleRing(0, 0, 40, 4), 88.0 / 1000000, Closure::kClosed);
  ASSERT_GT(dense.size(), 999999u);
  EXPECT_EQ(skeletonOf({dense}).size(), 1u);
}

TEST(RingDistanceField, CountsPixelsToTheOutside) {
  const std::optional<DistanceField> field = ringDistanceField({rectangleRing(0, 0, 4, 4)}, 4);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->w, 21);
  double peak = 0;
  for (double d : field->dt) peak = std::max(peak, d);
  EXPECT_NEAR(peak, 8, 0.5);  // half of 16 pixels across
  EXPECT_EQ(field->dt[0], 0);
}

TEST(RasterSkeleton, SharedPerRecordAndByContent) {
  auto rings = std::make_shared<const std::vector<Polyline>>(
      std::vector<Polyline>{rectangleRing(0, 0, 30, 3)});
  const SkeletonRef first = rasterSkeleton(rings);
  EXPECT_EQ(rasterSkeleton(rings), first);
  auto copy = std::make_shared<const std::vector<Polyline>>(*rings);
  EXPECT_EQ(rasterSkeleton(copy), first);
  EXPECT_NE(rasterSkeleton(rings, {8, 1.5}), first);
  EXPECT_EQ(*first, computeRasterSkeleton(*rings));
  EXPECT_TRUE(rasterSkeleton(nullptr)->empty());
}

}  // namespace
}  // namespace tsr::geometry
