/*
 * Tests boolean operations on polygon regions and even-odd filling of raw rings, chiefly by
 * comparing the area of a result with one worked out by hand. Single rings pass through
 * regionOfRing to become operands, while evenOddRegion takes its rings as drawn. Results that must
 * be well formed go through expectCanonical before their area is measured. The tests share no
 * state and can run in any order.
 */
#include "geometry/polygon_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::rectangleRing;
using testing::sampledCircle;

// Turns a bare ring into a region of one polygon without holes. A ring of negative signed area is
// reversed while still open, then the first point is repeated at the end, which gives the closed,
// positive outer ring that expectCanonical asks of results. The ring must hold at least one point,
// since front() is read unconditionally.
Region regionOfRing(Polyline ring) {
  if (ringArea(ring) < 0) std::reverse(ring.begin(), ring.end());
  ring.push_back(ring.front());
  return {{ring}};
}

// Every ring closed, outer rings positive, holes negative.
void expectCanonical(const Region& region) {
  for (const RegionPolygon& polygon : region) {
    ASSERT_FALSE(polygon.empty());
    for (std::size_t r = 0; r < polygon.size(); ++r) {
      // Three distinct corners plus the repeated first point make four. A failing ASSERT returns
      // from this helper and not from the test that called it.
      ASSERT_GE(polygon[r].size(), 4u);
      EXPECT_EQ(polygon[r].front(), polygon[r].back());
      // Ring 0 must have positive area, later rings must not. An empty region has no rings to
      // check and passes.
      EXPECT_EQ(ringArea(polygon[r]) > 0, r == 0) << r;
    }
  }
}

// The squares, 100 each, share the 5 by 5 patch from (5, 5) to (10, 10). That gives 100 + 100 - 25
// = 175 for the union, 200 - 2 * 25 = 150 for the exclusion and 100 - 25 = 75 for a minus b.
TEST(CombineRegions, OperationsOnTwoSquares) {
  const Region a = regionOfRing(rectangleRing(0, 0, 10, 10));
  const Region b = regionOfRing(rectangleRing(5, 5, 15, 15));
  struct Case {
    BooleanOp op;
    double area;
  };
  for (PolygonEngine engine : {PolygonEngine::kLattice, PolygonEngine::kGeometry, PolygonEngine::kAuto}) {
    for (const Case& c : {Case{BooleanOp::kUnion, 175}, Case{BooleanOp::kIntersect, 25},
                          Case{BooleanOp::kExclude, 150}, Case{BooleanOp::kDifference, 75}}) {
      const Result<Region> result = combineRegions(c.op, {a, b}, engine);
      ASSERT_FALSE(result.isError());
      expectCanonical(result.value());
      EXPECT_NEAR(regionArea(result.value()), c.area, 1e-6) << static_cast<int>(c.op);
    }
  }
}

TEST(CombineRegions, ManyOperandsAndHoles) {
  // A 10 by 10 square with a 6 by 6 hole, area 100 - 36 = 64. The hole runs the opposite way
  // round, so its signed area is negative.
  const Region frame = {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                         {{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}}}};
  const Region bar = regionOfRing(rectangleRing(4, -1, 6, 11));
  const Region dot = regionOfRing(rectangleRing(20, 20, 21, 21));
  const Result<Region> merged = combineRegions(BooleanOp::kUnion, {frame, bar, dot});
  ASSERT_FALSE(merged.isError());
  expectCanonical(merged.value());
  // The bar adds 2 * 6 where it crosses the hole and 2 * 1 where it sticks out at either end; the
  // detached dot adds 1. Together 64 + 12 + 4 + 1 = 81.
  EXPECT_NEAR(regionArea(merged.value()), 64 + 2 * 6 + 2 * 2 + 1, 1e-6);
  // The first minus all the others.
  const Result<Region> cut = combineRegions(BooleanOp::kDifference, {frame, bar, dot});
  // The bar takes a 2 by 2 piece out of the frame below the hole and another above it, leaving 56.
  // The dot overlaps nothing and removes nothing.
  EXPECT_NEAR(regionArea(cut.value()), 64 - 2 * 4, 1e-6);
  const Result<Region> all = combineRegions(BooleanOp::kIntersect, {frame, bar, dot});
  EXPECT_TRUE(all.value().empty());
}

TEST(CombineRegions, EnginesAgreeOnOverlappingDiscs) {
  std::vector<Region> discs;
  for (int i = 0; i < 40; ++i) {
    // Successive centres are at most about 2.04 apart, less than the diameter of 3, so
    // neighbouring discs overlap and their outlines cross.
    discs.push_back(regionOfRing(sampledCircle({i * 0.7, jsSin(i) * 2}, 1.5, 24)));
  }
  const Result<Region> lattice = combineRegions(BooleanOp::kUnion, discs, PolygonEngine::kLattice);
  const Result<Region> floating = combineRegions(BooleanOp::kUnion, discs, PolygonEngine::kGeometry);
  ASSERT_FALSE(lattice.isError());
  ASSERT_FALSE(floating.isError());
  EXPECT_NEAR(regionArea(lattice.value()), regionArea(floating.value()), 1e-3);
}

TEST(CombineRegions, InvalidOperandsGoToTheLattice) {
  // A bow tie is not a valid polygon: Boost.Geometry refuses it, the
  // automatic choice hands it to the lattice engine.
  const Region bowTie = {{{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}}};
  const Region square = regionOfRing(rectangleRing(20, 20, 21, 21));
  EXPECT_TRUE(combineRegions(BooleanOp::kUnion, {bowTie, square}, PolygonEngine::kGeometry).isError());
  const Result<Region> automatic = combineRegions(BooleanOp::kUnion, {bowTie, square});
  ASSERT_FALSE(automatic.isError());
  expectCanonical(automatic.value());
  // A pentagram turns left at every vertex like a convex polygon, yet winds
  // twice round its centre: not valid for Boost.Geometry either. The
  // lattice counts it as drawn, its centre covered twice.
  Polyline star;
  for (int k = 0; k < 5; ++k) {
    const double angle = 2 * std::numbers::pi * (2 * k) / 5;
    star.push_back({10 * jsCos(angle), 10 * jsSin(angle)});
  }
  const Region pentagram = regionOfRing(star);
  EXPECT_TRUE(combineRegions(BooleanOp::kUnion, {pentagram, square}, PolygonEngine::kGeometry).isError());
  const Result<Region> whole = combineRegions(BooleanOp::kUnion, {pentagram, square});
  ASSERT_FALSE(whole.isError());
  // Distance of the star's inner corners from the centre, about 3.82. The outline splits into ten
  // triangles with sides 10 and 3.82 and 36 degrees between them, about 112.26 in total; the
  // separate square adds 1.
  const double inner = 10 * jsCos(2 * std::numbers::pi / 5) / jsCos(std::numbers::pi / 5);
  EXPECT_NEAR(regionArea(whole.value()), 10 * 0.5 * 10 * inner * jsSin(std::numbers::pi / 5) + 1, 1e-3);
}

TEST(CombineRegions, OutOfRangeCoordinatesFail) {
  const Region square = regionOfRing(rectangleRing(0, 0, 1, 1));
  // A NaN compares false with any bound, so it needs its own case beside the values that are
  // merely too large.
  for (double bad : {2e4, -1e7, double(INFINITY), double(NAN)}) {
    const Region far = regionOfRing({{0, 0}, {bad, 0}, {1, 1}});
    for (PolygonEngine engine : {PolygonEngine::kLattice, PolygonEngine::kGeometry, PolygonEngine::kAuto}) {
      const Result<Region> result = combineRegions(BooleanOp::kUnion, {square, far}, engine);
      ASSERT_TRUE(result.isError()) << bad;
      EXPECT_EQ(result.error().message, "polygon coordinates out of range");
    }
    EXPECT_TRUE(evenOddRegion({{{0, 0}, {bad, 0}, {1, 1}}}).isError());
  }
  EXPECT_FALSE(combineRegions(BooleanOp::kUnion, {regionOfRing(rectangleRing(-9999, -9999, 9999, 9999))})
                   .isError());
}

TEST(CombineRegions, EmptyAndDegenerateOperands) {
  EXPECT_TRUE(combineRegions(BooleanOp::kUnion, {}).value().empty());
  EXPECT_TRUE(combineRegions(BooleanOp::kUnion, {Region{}, Region{}}).value().empty());
  // A closed ring whose points lie on one line encloses nothing. It runs along the lower edge of
  // the square, and the union must still come out with the square's area of 1.
  const Region line = {{{{0, 0}, {5, 0}, {10, 0}, {0, 0}}}};
  const Region square = regionOfRing(rectangleRing(0, 0, 1, 1));
  const Result<Region> result = combineRegions(BooleanOp::kUnion, {line, square});
  ASSERT_FALSE(result.isError());
  EXPECT_NEAR(regionArea(result.value()), 1, 1e-9);
}

TEST(EvenOddRegion, SelfCrossingRings) {
  struct Case {
    const char* name;
    std::vector<Polyline> rings;
    double area;
  };
  // A ring that runs around twice: winding 2 everywhere, even-odd empty.
  Polyline twice = sampledCircle({0, 0}, 5, 32);
  // The copy is needed because a vector may not insert a range of its own elements: growing it
  // would invalidate the source iterators.
  const Polyline first = twice;
  twice.insert(twice.end(), first.begin(), first.end());
  // A square with a curl turning the same way: the curl has winding 2.
  const Polyline curl = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 6}, {8, 6}, {8, 12}, {0, 12}};
  // A pentagram drawn as one ring: its centre pentagon has winding 2.
  Polyline pentagram;
  for (int k = 0; k < 5; ++k) {
    const double angle = 2 * std::numbers::pi * (2 * k) / 5;
    pentagram.push_back({10 * jsCos(angle), 10 * jsSin(angle)});
  }
  const double inner = 10 * jsCos(2 * std::numbers::pi / 5) / jsCos(std::numbers::pi / 5);
  const double star = 10 * 0.5 * 10 * inner * jsSin(std::numbers::pi / 5);
  // The inner corners form a regular pentagon of five triangles, about 34.69 in all. Even-odd
  // leaves it out, so 112.26 - 34.69 = 77.57 is expected.
  const double pentagon = 2.5 * inner * inner * jsSin(2 * std::numbers::pi / 5);
  // The curl has 100 for the square and 16 for the 8 by 2 strip above it, less the 2 by 4 patch
  // covered twice. The bow tie is two triangles of base 10 and height 5, 25 apiece.
  const Case cases[] = {
      {"pentagram", {pentagram}, star - pentagon},
      {"bow tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 50},
      {"square with hole", {rectangleRing(0, 0, 10, 10), rectangleRing(2, 2, 4, 4)}, 96},
      {"overlapping squares", {rectangleRing(0, 0, 10, 10), rectangleRing(5, 5, 15, 15)}, 150},
      {"same square twice", {rectangleRing(0, 0, 10, 10), rectangleRing(0, 0, 10, 10)}, 0},
      {"ring run twice", {twice}, 0},
      {"curl", {curl}, 100 + 16 - 8},
      {"collinear", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 0},
      {"too few points", {{{0, 0}, {1, 1}}}, 0},
  };
  for (const Case& c : cases) {
    const Result<Region> region = evenOddRegion(c.rings);
    ASSERT_FALSE(region.isError()) << c.name;
    expectCanonical(region.value());
    EXPECT_NEAR(regionArea(region.value()), c.area, 1e-4) << c.name;  // the lattice step is 1e-5 mm
  }
}

TEST(EvenOddRegion, LargeRings) {
  // Two 20,000-point circles, and a ring that crosses itself about 2,000 times.
  const Result<Region> two = evenOddRegion(
      {sampledCircle({0, 0}, 50, 20000), sampledCircle({0, 0}, 40, 20000)});
  ASSERT_FALSE(two.isError());
  EXPECT_NEAR(regionArea(two.value()), std::numbers::pi * (2500 - 1600), 0.1);
  Polyline zigzag;
  for (int i = 0; i < 1000; ++i) zigzag.push_back({i * 0.1, i % 2 == 0 ? 0.0 : 5.0});
  // The way back is shifted by half the spacing between points, so its strokes cross those of the
  // way out.
  for (int i = 999; i >= 0; --i) zigzag.push_back({i * 0.1 + 0.05, i % 2 == 0 ? 0.0 : 5.0});
  const Result<Region> crossed = evenOddRegion({zigzag});
  ASSERT_FALSE(crossed.isError());
  expectCanonical(crossed.value());
  EXPECT_GT(regionArea(crossed.value()), 0);
}

}  // namespace
}  // namespace tsr::geometry
