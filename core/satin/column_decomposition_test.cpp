/*
 * Checks the cutting of shapes into columns at three depths: the whole decomposition on hand-made
 * rings and on named letters, the pairing of concave corners alone, and one correcting pass run on
 * two columns built by hand. Each test makes its own rings, so no state passes between them.
 * Letters come as paths and go through shapeRings first. A missing result stands for an uncut
 * shape and is tested before any column is read. Some tests find a column by its area or bounding
 * box; the crossbar and foot tests read columns by position and so depend on their order.
 */
#include "satin/column_decomposition.h"
#include "satin/skeleton_satin.h"

#include <cmath>
#include <map>
#include <numbers>

#include <gtest/gtest.h>

#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "geometry/test_shapes.h"
#include "satin/internal/decomposition.h"
#include "tests/satin_letters.h"

namespace tsr::satin {
namespace {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;
using geometry::cross;
using geometry::pointInRing;
using geometry::ringArea;
using geometry::segmentIndexFor;

using geometry::testing::rectangleRing;

// Even-odd area: the first point of a ring is tested against the other rings, and a ring at odd
// depth is a hole and is subtracted. One point decides for the whole ring, so rings must not be
// empty or cross each other.
double shapeArea(const std::vector<Polyline>& rings) {
  double area = 0;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    int depth = 0;
    for (std::size_t j = 0; j < rings.size(); ++j) {
      if (i != j && pointInRing(rings[i][0], rings[j])) ++depth;
    }
    area += (depth % 2 ? -1 : 1) * std::abs(ringArea(rings[i]));
  }
  return area;
}

// An L of 5 mm strokes with 30 mm arms, its inner corner at (5, 25).
Polyline lShape() { return {{0, 0}, {5, 0}, {5, 25}, {30, 25}, {30, 30}, {0, 30}}; }

// A 40 mm square with a 4 mm tall tab of the given length on its right.
Polyline squareWithTab(double tab) {
  // The tab adds 4 mm² per mm of length to the square's 1600: 20 mm makes 80 of 1680, or 4.8 %,
  // and 1.5 mm makes 6 of 1606, or 0.4 %, one on each side of the 4 % limit. Its concave corners
  // face each other at (40, 18) and (40, 22).
  return {{0, 0}, {40, 0}, {40, 18}, {40 + tab, 18}, {40 + tab, 22}, {40, 22}, {40, 40}, {0, 40}};
}

TEST(ColumnDecomposition, CutsWhereStrokesMeetAndNowhereElse) {
  struct Case {
    const char* name;
    std::vector<Polyline> rings;
    int columns;  // 0: no decomposition
    bool rayCut;
    bool bridged;
  };
  const std::vector<Case> cases = {
      {"an L is cut by a ray from its inner corner", {lShape()}, 2, true, false},
      {"a plain rectangle is left whole", {rectangleRing(0, 0, 30, 6)}, 0, false, false},
      {"a tab of 4 % or more is split off at its facing corners", {squareWithTab(20)}, 2, false, false},
      {"a tab under 4 % of the area is not split off", {squareWithTab(1.5)}, 0, false, false},
      {"a ring with a neck is bridged at the neck", shapeRings(*tsr::testing::satinShape("necked o")), 1, false, true},
      {"nothing at all", {}, 0, false, false},
      {"a ring of zero area", {{{0, 0}, {10, 0}, {20, 0}}}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto columns = decomposeIntoColumns(c.rings);
    // With nothing cut the result must be absent, not an empty list, and the two flags have no
    // column to apply to.
    if (c.columns == 0) {
      EXPECT_FALSE(columns.has_value());
      continue;
    }
    ASSERT_TRUE(columns.has_value());
    ASSERT_EQ(columns->size(), static_cast<std::size_t>(c.columns));
    for (const SatinColumn& column : *columns) {
      EXPECT_EQ(column.rayCut, c.rayCut);
      EXPECT_EQ(column.bridged, c.bridged);
      // This holds for the necked ring too, since the bridge joins its hole to the outline.
      EXPECT_EQ(column.rings.size(), 1u) << "holes stay with the column that holds them";
      EXPECT_EQ(column.path.subpaths.size(), column.rings.size());
    }
  }
}

TEST(ColumnDecomposition, TheLFallsIntoItsTwoStrokes) {
  const auto columns = decomposeIntoColumns({lShape()});
  ASSERT_TRUE(columns.has_value());
  ASSERT_EQ(columns->size(), 2u);
  const SatinColumn& a = (*columns)[0];
  const SatinColumn& b = (*columns)[1];
  // Whichever edge the ray continues, one stroke is 25 x 5 and the other
  // 30 x 5, and the stroke the cut crosses squarely has a butt end.
  const SatinColumn& shorter = a.areaMm2 < b.areaMm2 ? a : b;
  const SatinColumn& longer = a.areaMm2 < b.areaMm2 ? b : a;
  // The ray runs from (5, 25) to (0, 25) or to (5, 30). The first leaves 5 x 25 and 30 x 5, the
  // second 25 x 5 and 5 x 30, so either way the 275 mm² split into 125 and 150.
  EXPECT_NEAR(shorter.areaMm2, 125, 1e-9);
  EXPECT_NEAR(longer.areaMm2, 150, 1e-9);
  EXPECT_EQ(shorter.butts, 1);
}

TEST(ColumnDecomposition, LettersFallIntoTheirStrokesAndCoverTheShapeExactly) {
  // Letters whose strokes are beyond doubt; round letters and bands give no
  // decomposition. (E, F and Z depend on which bends a band may take.)
  const std::map<std::string, int> expected = {
      {"C", 0}, {"D", 0}, {"H", 3}, {"I", 0}, {"L", 2}, {"O", 0}, {"S", 0}, {"T", 2},
      {"U", 0}, {"straight band 6", 0}, {"u bend", 0}, {"arc band 6", 0}};
  for (const tsr::testing::SatinShape& shape : tsr::testing::satinShapes()) {
    SCOPED_TRACE(shape.name);
    const std::vector<Polyline> rings = shapeRings(*shape.path);
    const auto columns = decomposeIntoColumns(rings);
    // Shapes without an entry skip the count but still go through the checks of position and area
    // below.
    if (auto e = expected.find(shape.name); e != expected.end()) {
      EXPECT_EQ(columns ? static_cast<int>(columns->size()) : 0, e->second);
    }
    if (!columns) continue;
    const auto index = segmentIndexFor(std::make_shared<const std::vector<Polyline>>(rings));
    double covered = 0;
    for (const SatinColumn& column : *columns) {
      covered += column.areaMm2;
      for (Point p : column.rings[0]) {
        // Corners and cut ends lie on the outline itself, where rounding can put a point just
        // outside, so a tiny distance counts as inside.
        EXPECT_TRUE(index->contains(p) || index->distance(p) < 1e-6) << p.x << "," << p.y;
      }
    }
    EXPECT_NEAR(covered, shapeArea(rings), 1e-3 * shapeArea(rings)) << "columns neither overlap nor leave gaps";
  }
}

TEST(ColumnDecomposition, BarsBetweenFacingCornersBecomeColumnsOfTheirOwn) {
  struct Case {
    const char* letter;
    Box bar;
    int butts;  // both ends cut squarely, or one
  };
  // Each bar is 4 mm tall. That of H meets a stem at both ends, while those of E and F end free on
  // the right, hence a single butt.
  for (const Case& c : {Case{"H", {5, 18, 21, 22}, 2}, Case{"E", {5, 18, 19, 22}, 1}, Case{"F", {5, 18, 19, 22}, 1}}) {
    SCOPED_TRACE(c.letter);
    const auto columns = decomposeIntoColumns(shapeRings(*tsr::testing::satinShape(c.letter)));
    ASSERT_TRUE(columns.has_value());
    const auto bar = std::find_if(columns->begin(), columns->end(), [&](const SatinColumn& column) {
      Box box;
      for (Point p : column.rings[0]) extendBox(box, p);
      // Compared without a tolerance: a cut that moved a side of the bar by even a rounding error
      // would leave no match, and the assertion below would fail.
      return box == c.bar;
    });
    ASSERT_NE(bar, columns->end());
    EXPECT_EQ(bar->butts, c.butts);
    EXPECT_FALSE(bar->rayCut);
  }
}

TEST(ColumnDecomposition, ACrossbarCutIntoArmsIsStitchedAcrossItsStem) {
  // A stem 5 mm wide and 40 mm tall with arms 10 mm long either side.
  const Polyline cross = {{10, 0}, {15, 0}, {15, 18}, {25, 18}, {25, 22}, {15, 22}, {15, 40}, {10, 40}, {10, 22},
                          {0, 22}, {0, 18}, {10, 18}};
  // The bar must come out whole at 25 x 4 and first in the list, not as two 10 mm arms beside an
  // uncut stem. It is the stem that is divided, into two pieces 18 mm tall.
  const auto columns = decomposeIntoColumns({cross});
  ASSERT_TRUE(columns.has_value());
  ASSERT_EQ(columns->size(), 3u);
  std::vector<Box> boxes;
  for (const SatinColumn& column : *columns) {
    Box box;
    for (Point p : column.rings[0]) extendBox(box, p);
    boxes.push_back(box);
  }
  EXPECT_EQ((*columns)[0].butts, 1);
  EXPECT_NEAR(boxes[0].minX, 0, 1e-6);
  EXPECT_NEAR(boxes[0].maxX, 25, 1e-6);
  EXPECT_NEAR(boxes[0].minY, 18, 0.03);
  EXPECT_NEAR(boxes[0].maxY, 22, 0.03);
  // The stem keeps what lies above and below the bar.
  EXPECT_NEAR(boxes[1].maxY - boxes[1].minY + boxes[2].maxY - boxes[2].minY, 36, 0.05);
}

TEST(ColumnDecomposition, AStemHandsItsWidenedFootToTheStrokeBesideIt) {
  internal::Decomposition state;
  const Polyline stem = {{0, 0}, {5, 0}, {5, 38}, {9, 38}, {9, 40}, {0, 40}};
  const Polyline arm = rectangleRing(9, 36, 25, 40);
  state.columns = {{stem, 1, false, true}, {arm, 1, false, true}};
  // Runs this one pass without the cutting before it, so the outcome depends on nothing but the
  // two rings above.
  internal::fixUprightStrokes(state);
  ASSERT_EQ(state.columns.size(), 2u);
  Box tall, beside;
  for (Point p : state.columns[0].ring) extendBox(tall, p);
  for (Point p : state.columns[1].ring) extendBox(beside, p);
  EXPECT_NEAR(tall.maxX, 5, 1e-6);
  EXPECT_NEAR(tall.maxY, 37.5, 1e-6) << "the foot of 2 scan lines is 2.5 mm tall";
  EXPECT_NEAR(beside.minX, 0, 1e-6);
  // The pass moves area and must not lose any. The stem keeps 5 x 37.5 = 187.5 of its 208, and the
  // arm grows from 64 to 84.5 by the 18 of the wide foot and the 2.5 of stem just below it.
  EXPECT_NEAR(std::abs(ringArea(state.columns[0].ring)) + std::abs(ringArea(state.columns[1].ring)), 208 + 64, 1e-6);
}

TEST(JunctionClusters, PairFacingCornersAndSeeHoleCornersOnlyWhenAsked) {
  const std::vector<CornerCluster> h = junctionClusters(shapeRings(*tsr::testing::satinShape("H")));
  ASSERT_EQ(h.size(), 2u);
  for (const CornerCluster& cluster : h) {
    EXPECT_EQ(cluster.members.size(), 2u);
    EXPECT_NEAR(cluster.center.y, 20, 1e-9);
    // Half of the 4 mm between the corners at y 18 and 22, plus a margin of 0.9.
    EXPECT_NEAR(cluster.r, 2 + 0.9, 1e-9);
  }
  // The neck's corner on the hole points into the material: concave only
  // when the hole's sense is read reversed.
  const std::vector<Polyline> necked = shapeRings(*tsr::testing::satinShape("necked o"));
  EXPECT_TRUE(junctionClusters(necked).empty());
  const std::vector<CornerCluster> aware = junctionClusters(necked, HoleAware::kYes);
  ASSERT_EQ(aware.size(), 1u);
  // The neck is the material between outline and hole, so the pair must have one corner on each.
  EXPECT_NE(aware[0].members[0].ring, aware[0].members[1].ring);
  // Corners turning by more than the limit do not pair.
  EXPECT_TRUE(junctionClusters(necked, HoleAware::kYes, 80).empty());
}

TEST(ColumnDecomposition, BadOutlinesGiveNothingOrSoundColumns) {
  // A bow tie crossing itself, and a comb of 100,000 points whose 25,000
  // teeth each make two concave corners.
  const Polyline bowTie = {{0, 0}, {20, 10}, {20, 0}, {0, 10}};
  Polyline comb;
  const int teeth = 25'000;
  for (int k = 0; k < teeth; ++k) {
    // Each tooth adds four points: a strip 0.4 mm wide that reaches to y 0, then a gap of 0.4 mm
    // that goes up to y 6. The two points after the loop close the ring along a solid back between
    // y 6 and 10.
    const double x = k * 0.8;
    comb.insert(comb.end(), {{x, 0}, {x + 0.4, 0}, {x + 0.4, 6}, {x + 0.8, 6}});
  }
  comb.push_back({teeth * 0.8, 10});
  comb.push_back({0, 10});
  for (const Polyline& ring : {bowTie, comb}) {
    // Either answer is accepted, but the call has to return, and a column it gives needs the three
    // points of a polygon.
    const auto columns = decomposeIntoColumns({ring});
    if (!columns) continue;
    for (const SatinColumn& column : *columns) EXPECT_GE(column.rings[0].size(), 3u);
  }
}

}  // namespace
}  // namespace tsr::satin
