// Outside geometry at its worst: every operation over shapes that are
// empty, a point, zero-length, collinear, self-crossing, not finite, far
// out of range or very large gives a clear result or error.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "common/js_math.h"
#include "geometry/boolean.h"
#include "geometry/curve_fit.h"
#include "geometry/curve_restore.h"
#include "geometry/internal/lattice.h"
#include "geometry/miter_offset.h"
#include "geometry/offset.h"
#include "geometry/polygon_ops.h"
#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::sampledCircle;

// NaN makes ordered comparisons false, so a range check written as "greater than the limit" would
// let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The name is used for SCOPED_TRACE alone, so that a failure inside the long loop tells which
// shape caused it.
struct Shape {
  const char* name;
  Polyline points;
};

// Rings are listed without repeating the first point at the end; regionOfRing adds it where a
// Region is needed. The last entry is well formed and tests size, not shape.
std::vector<Shape> awkwardShapes() {
  return {
      {"empty", {}},
      {"one point", {{1, 1}}},
      {"zero length", {{1, 1}, {1, 1}, {1, 1}}},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"doubling back", {{0, 0}, {5, 0}, {0, 0}, {5, 0}}},
      {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}},
      {"not a number", {{0, 0}, {kNaN, 0}, {1, 1}}},
      {"infinite", {{0, 0}, {INFINITY, 0}, {1, 1}}},
      {"far out", {{0, 0}, {1e300, 0}, {1e300, 1e300}}},
      {"big circle", sampledCircle({0, 0}, 500, 5000)},
  };
}

// Closes the ring by repeating its first point, as the regions in these tests need. An empty ring
// has no front() to repeat, so it becomes an empty region; a single point becomes a ring of two
// equal points.
Region regionOfRing(const Polyline& ring) {
  if (ring.empty()) return {};
  Polyline closed = ring;
  closed.push_back(ring.front());
  return {{closed}};
}

// Most calls discard their result on purpose: returning at all is what is tested. Values are
// checked only where a bound holds for every shape in the list.
TEST(AwkwardInputs, EveryOperationAnswers) {
  const PathRef square = testing::rectanglePath(0, 0, 10, 10);
  for (const Shape& shape : awkwardShapes()) {
    SCOPED_TRACE(shape.name);
    const PathRef path = std::make_shared<const Path>(ringsPath({shape.points}));
    const Region region = regionOfRing(shape.points);
    // Either outcome is accepted here, as a shape may be refused or worked on, but an error has to
    // carry a message.
    for (BooleanOp op : {BooleanOp::kUnion, BooleanOp::kIntersect, BooleanOp::kExclude, BooleanOp::kDifference}) {
      const auto result = booleanPathOp(op, {square, path});
      if (result.isError()) {
        EXPECT_FALSE(result.error().message.empty());
      }
    }
    (void)combineRegions(BooleanOp::kUnion, {region, region});
    (void)evenOddRegion({shape.points});
    // These two return a plain Region, with no way to report failure. Given the same region twice,
    // they may give one merged polygon, the two lobes of the bow tie, or both inputs kept apart,
    // so never more than two.
    const Region merged = robustUnion({region, region});
    const Region batched = batchedUnion({region, region});
    EXPECT_LE(merged.size(), 2u);
    EXPECT_LE(batched.size(), 2u);
    (void)regionToPath(region, {.preserve = {path}, .smooth = true});
    (void)strokeRegion({shape.points}, {shape.points}, 0.5, UnionBalance::kBatched);
    (void)closeRegion(region, 0.5);
    (void)erodeRegion(region, 0.5);
    (void)erodePathCached(path, 0.5);
    (void)coveredPart(square, {path}, 1);
    (void)coveredPart(path, {square}, 1);
    (void)outsetRing(shape.points, 0.5);
    (void)miterOffsetRing(shape.points, -0.5);
    (void)offsetRings({shape.points}, ringHoleFlags({shape.points}), -0.5);
    (void)intersectRings({shape.points}, {testing::rectangleRing(0, 0, 10, 10)});
    (void)fitSmoothPath(shape.points, Closure::kClosed, 0.1);
    (void)fitSmoothPath(shape.points, Closure::kOpen, 0.1, 42, CutTangents::kFixed);
    // The number of cubics stays bounded however many points go in, here up to 5,000.
    const auto cubics = fitCubics(shape.points, 0.1);
    EXPECT_LE(cubics.size(), kMaxFitCubics);
    (void)removeNearDuplicates(shape.points, 0.05);
    (void)simplifyRing(shape.points, 0.1);
    (void)restoreCurves(shape.points, curveChains({path, square}), 0.1);
  }
}

// No ring here encloses any area, and that counts as an empty answer rather than an error: value()
// is read without checking isError() first.
TEST(AwkwardInputs, DegenerateShapesGiveNothing) {
  for (const Polyline& ring : {Polyline{}, Polyline{{1, 1}}, Polyline{{0, 0}, {1, 0}, {2, 0}},
                               Polyline{{0, 0}, {5, 0}, {0, 0}, {5, 0}}}) {
    const PathRef path = std::make_shared<const Path>(ringsPath({ring}));
    EXPECT_FALSE(booleanPathOp(BooleanOp::kUnion, {path}).value());
    EXPECT_TRUE(erodeRegion(regionOfRing(ring), 0.5).empty());
    EXPECT_FALSE(miterOffsetRing(ring, 1));
    EXPECT_FALSE(coveredPart(path, {testing::rectanglePath(0, 0, 10, 10)}, 1));
  }
  // A zero-length line strokes to a disc; an empty one to nothing.
  EXPECT_TRUE(strokeRegion({}, {{{1, 1}, {1, 1}}}, 0.5));
  EXPECT_FALSE(strokeRegion({}, {{}}, 0.5));
  // One bad coordinate is enough to drop the line, though its second point is finite.
  EXPECT_FALSE(strokeRegion({}, {{{kNaN, 1}, {2, 2}}}, 0.5));
}

TEST(AwkwardInputs, BoundsNameTheLimit) {
  // A star drawn as one ring: each of its 1,501 edges crosses almost every
  // other one, over a million crossings in all.
  Polyline star;
  const int n = 1501;
  for (int k = 0; k < n; ++k) {
    // Stepping 750 places out of 1,501 turns almost half a circle each time: k = 0, 1, 2, 3 gives
    // places 0, 750, 1500, 749. The two numbers share no factor, so every place is visited once
    // and each edge is nearly a diameter. Each pair of edges without a common end crosses: 1501 ×
    // 1498 / 2 = 1,124,249.
    const double angle = 2 * std::numbers::pi * ((k * 750) % n) / n;
    star.push_back({50 * jsCos(angle), 50 * jsSin(angle)});
  }
  const Result<Region> crossed = evenOddRegion({star});
  ASSERT_TRUE(crossed.isError());
  EXPECT_EQ(crossed.error().message, "ring crosses itself too often");
  // The same message must come through the path operation unchanged.
  const auto merged = booleanPathOp(BooleanOp::kUnion, {std::make_shared<const Path>(ringsPath({star}))});
  ASSERT_TRUE(merged.isError());
  EXPECT_EQ(merged.error().message, "ring crosses itself too often");

  // Asks for one point more than the limit; the closing point from regionOfRing adds another.
  const Polyline many = sampledCircle({0, 0}, 100, static_cast<int>(kMaxBooleanPoints) + 1);
  const Result<Region> tooMany = combineRegions(BooleanOp::kUnion, {regionOfRing(many)});
  ASSERT_TRUE(tooMany.isError());
  EXPECT_EQ(tooMany.error().message, "too many points for polygon operations");
  EXPECT_TRUE(evenOddRegion({many}).isError());
}

TEST(AwkwardInputs, LargeShapesStillWork) {
  const Polyline big = sampledCircle({0, 0}, 5000, 100000);
  const PathRef path = std::make_shared<const Path>(ringsPath({big}));
  const auto result = booleanPathOp(BooleanOp::kDifference, {path, testing::rectanglePath(-10, -10, 10, 10)});
  ASSERT_FALSE(result.isError());
  ASSERT_TRUE(result.value());
  // The square lies wholly inside the circle, so the difference is an outline and a hole.
  EXPECT_EQ(result.value()->subpaths.size(), 2u);
  const Region eroded = erodeRegion(regionOfRing(sampledCircle({0, 0}, 50, 20000)), 0.5);
  // Radius 50 less 0.5 leaves 49.5, an area of about 7,698. A tolerance of 1 allows the radius to
  // be off by only about 0.003.
  EXPECT_NEAR(regionArea(eroded), std::numbers::pi * 49.5 * 49.5, 1);
}

}  // namespace
}  // namespace tsr::geometry
