/*
 * Runs knifePath on squares, a ring and lines, and checks the changed flag, the number of pieces
 * and their geometry. Closed shapes exercise the region-based cut, where an open blade removes a
 * thin slit and a closed one separates inside from outside. Open shapes exercise the splitting of
 * segments at crossings. A blade that misses must hand back the shape itself as the single piece.
 */
#include "geometry/knife.h"

#include <gtest/gtest.h>

#include "geometry/region.h"
#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

// Anchors get no handles, so the segments between them are straight.
Subpath corners(std::vector<Point> points, bool closed) {
  Subpath s{closed, {}};
  for (Point p : points) s.anchors.push_back(Anchor{p});
  return s;
}

Path square(double x, double y, double size) {
  return {{corners({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true)}};
}

// A 20 mm square with a 10 mm square hole.
Path ring() {
  // Both squares run in the same direction; the area of 400 - 100 = 300 expected below relies on
  // the inner one still counting as a hole.
  Path out = square(0, 0, 20);
  out.subpaths.push_back(square(5, 5, 10).subpaths[0]);
  return out;
}

Path line(std::vector<Point> points) { return {{corners(std::move(points), false)}}; }

double areaOf(const Path& path) { return regionArea(pathRegion(path).value()); }

// A failed cut is recorded and yields an empty KnifeCut, so the callers' ASSERTs on the piece
// count stop the test before a piece is indexed.
KnifeCut cut(const Path& shape, const Path& blade) {
  Result<KnifeCut> out = knifePath(shape, blade);
  EXPECT_FALSE(out.isError()) << out.error().message;
  return out.isError() ? KnifeCut{} : out.releaseValue();
}

TEST(Knife, AreasAreCutWhereTheLineCrossesThem) {
  struct Case {
    const char* name;
    Path shape;
    Path blade;
    std::size_t pieces;
    double area;  // of all pieces together
  } cases[] = {
      {"a square across", square(0, 0, 10), line({{5, -5}, {5, 15}}), 2, 100},
      {"a ring across both walls", ring(), line({{-5, 10}, {25, 10}}), 2, 300},
      {"a ring through one wall into its hole", ring(), line({{-5, 10}, {10, 10}}), 1, 300},
      {"a square by a line that turns", square(0, 0, 10), line({{-1, 2}, {5, 2}, {5, 11}}), 2, 100},
      {"a ring through both its walls beside the hole", ring(), line({{7, -3}, {7, 25}}), 2, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KnifeCut result = cut(c.shape, c.blade);
    EXPECT_TRUE(result.changed);
    // The blade that ends inside the hole opens one wall, which turns the ring into a single C:
    // changed is true although there is still one piece.
    ASSERT_EQ(result.pieces.size(), c.pieces);
    double area = 0;
    for (const Path& piece : result.pieces) area += areaOf(piece);
    // The slit takes 2 µm along the cut.
    EXPECT_NEAR(area, c.area, 0.1);
    // Strictly less, because the slit removes material: a 10 mm cut 0.002 mm wide takes 0.02 mm²,
    // well within the tolerance above.
    EXPECT_LT(area, c.area);
  }
  // Each half of the ring is a U of one outline.
  for (const Path& half : cut(ring(), line({{-5, 10}, {25, 10}})).pieces) {
    // The cut runs through the hole, so the hole's edge becomes part of each half's outline and no
    // inner ring remains.
    EXPECT_EQ(half.subpaths.size(), 1u);
    EXPECT_NEAR(areaOf(half), 150, 0.1);
  }
}

TEST(Knife, AClosedBladeSplitsInsideFromOutside) {
  const KnifeCut disc = cut(square(0, 0, 10), *testing::bezierCircle({5, 5}, 2));
  ASSERT_TRUE(disc.changed);
  ASSERT_EQ(disc.pieces.size(), 2u);
  // The disc has one outline, and the square around it has an outline and a hole. Summing them
  // keeps the check independent of the order of the pieces.
  EXPECT_EQ(disc.pieces[0].subpaths.size() + disc.pieces[1].subpaths.size(), 3u);
  // Touching the square by a sliver leaves it whole.
  const KnifeCut sliver = cut(square(0, 0, 10), *testing::bezierCircle({12.15, 5}, 2.2));
  // The circle reaches x = 9.95, a cap 0.05 mm deep with about 0.03 mm², which is below
  // kKnifePieceAreaMm2.
  EXPECT_FALSE(sliver.changed);
  ASSERT_EQ(sliver.pieces.size(), 1u);
  EXPECT_EQ(sliver.pieces[0], square(0, 0, 10));
}

// Each case misses for its own reason: the slit meets no area, the segments do not cross, a
// one-anchor blade has no usable part, or the crossing lies at parameter 1 and is discarded as a
// segment end.
TEST(Knife, ABladeThatMissesChangesNothing) {
  struct Case {
    const char* name;
    Path shape;
    Path blade;
  } cases[] = {
      {"a line beside a square", square(0, 0, 10), line({{12, -5}, {12, 15}})},
      {"a line beside a line", line({{0, 0}, {10, 0}}), line({{0, 1}, {10, 1}})},
      {"a blade of one anchor", square(0, 0, 10), line({{5, 5}})},
      {"a line crossing only at its end", line({{0, 0}, {10, 0}}), line({{10, -1}, {10, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KnifeCut result = cut(c.shape, c.blade);
    EXPECT_FALSE(result.changed);
    ASSERT_EQ(result.pieces.size(), 1u);
    EXPECT_EQ(result.pieces[0], c.shape);
  }
}

TEST(Knife, LinesSplitAtEveryCrossing) {
  // A zigzag crossed three times by a straight blade: four pieces.
  const Path zigzag = line({{0, 0}, {5, 10}, {10, 0}, {15, 10}});
  const KnifeCut straight = cut(zigzag, line({{-1, 5}, {20, 5}}));
  ASSERT_TRUE(straight.changed);
  ASSERT_EQ(straight.pieces.size(), 4u);
  // The first segment rises from y = 0 to 10, so the blade at y = 5 meets it at parameter 0.5,
  // which is x = 2.5.
  EXPECT_EQ(straight.pieces[0].subpaths[0].anchors.back().p, (Point{2.5, 5}));
  EXPECT_EQ(straight.pieces[1].subpaths[0].anchors.front().p, (Point{2.5, 5}));
  EXPECT_EQ(straight.pieces[3].subpaths[0].anchors.back().p, (Point{15, 10}));

  // A curve is cut by subdividing its cubic: both halves meet on the blade.
  Path arc = line({{0, 0}, {10, 0}});
  arc.subpaths[0].anchors[0].hOut = Point{0, 10};
  arc.subpaths[0].anchors[1].hIn = Point{10, 10};
  const KnifeCut curved = cut(arc, line({{5, -1}, {5, 20}}));
  // The crossing falls where two of the flattened pieces meet and may be found in both; repeats
  // that close count as one, so there are two pieces and not three.
  ASSERT_EQ(curved.pieces.size(), 2u);
  const Anchor& end = curved.pieces[0].subpaths[0].anchors.back();
  const Anchor& start = curved.pieces[1].subpaths[0].anchors.front();
  EXPECT_EQ(end.p, start.p);
  EXPECT_NEAR(end.p.x, 5, 0.01);
  // At parameter 0.5 the cubic's height is (3 × 10 + 3 × 10) / 8 = 7.5.
  EXPECT_NEAR(end.p.y, 7.5, 0.01);
  ASSERT_TRUE(end.hIn && start.hOut);
  // The cut is at the top of the arch, where the tangent is level, so the handles on both sides
  // have the same height.
  EXPECT_NEAR(end.hIn->y, start.hOut->y, 1e-9);
}

}  // namespace
}  // namespace tsr::geometry
