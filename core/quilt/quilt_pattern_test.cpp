#include "quilt/quilt_pattern.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tsr::quilt {
namespace {

using geometry::Box;
using geometry::Polyline;

const Box kBox{0, 0, 30, 20};

TEST(QuiltPattern, EveryPatternCoversItsBox) {
  struct Case {
    const char* pattern;
    bool closedFigures;
  };
  for (Case c : {Case{"lines", false}, Case{"waves", false}, Case{"zigzag", false}, Case{"diamonds", true},
                 Case{"honeycomb", true}, Case{"circles", true}, Case{"windmills", true}, Case{"circles3", true},
                 Case{"stars", true}, Case{"stars3", true}, Case{"triangles1", true}, Case{"unknown", true}}) {
    SCOPED_TRACE(c.pattern);
    const std::vector<Polyline> lines = quiltPattern(c.pattern, 10, kBox).value();
    ASSERT_FALSE(lines.empty());
    Box covered;
    for (const Polyline& line : lines) {
      for (geometry::Point p : line) extendBox(covered, p);
      if (c.closedFigures) EXPECT_EQ(line.front(), line.back());
    }
    EXPECT_LE(covered.minX, kBox.minX);
    EXPECT_LE(covered.minY, kBox.minY);
    EXPECT_GE(covered.maxX, kBox.maxX);
    EXPECT_GE(covered.maxY, kBox.maxY);
  }
}

TEST(QuiltPattern, CellsAndFiguresAsDrawn) {
  // Rows −1 … 3 of lines from column −1 to 4.
  const auto lines = quiltPattern("lines", 10, kBox).value();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], (Polyline{{-10, -10}, {40, -10}}));
  // Squares per cell, the corner at (i·o, j·o).
  const auto squares = quiltPattern("diamonds", 10, kBox).value();
  ASSERT_EQ(squares.size(), 6u * 5u);
  EXPECT_EQ(squares[0], (Polyline{{-10, -10}, {0, -10}, {0, 0}, {-10, 0}, {-10, -10}}));
  // A circle of size 10: ceil(π·√250 / 4)·4 = 52 points, closed.
  EXPECT_EQ(quiltPattern("circles", 10, kBox).value()[0].size(), 53u);
  // Stars: 16 points alternating 5 and 2.6 mm from the cell corner.
  const Polyline star = quiltPattern("stars", 10, kBox).value()[0];
  ASSERT_EQ(star.size(), 17u);
  EXPECT_NEAR(distance(star[0], {-10, -10}), 5, 1e-12);
  EXPECT_NEAR(distance(star[1], {-10, -10}), 2.6, 1e-12);
  // stars2: per cell the star, then five lines for each of the four edges.
  EXPECT_EQ(quiltPattern("stars2", 10, kBox).value().size(), 6u * 5u * 21u);
  // triangles2 adds the three spokes of every triangle.
  EXPECT_EQ(quiltPattern("triangles2", 10, kBox).value().size(),
            4 * quiltPattern("triangles1", 10, kBox).value().size());
  // Waves: 32 samples per column and the closing point; zigzag ends o/4 up.
  const Polyline wave = quiltPattern("waves", 10, kBox).value()[0];
  EXPECT_EQ(wave.size(), 6u * 32u + 1);
  EXPECT_EQ(wave.back(), (geometry::Point{50, -10}));
  EXPECT_EQ(quiltPattern("zigzag", 10, kBox).value()[0].back(), (geometry::Point{50, -12.5}));
}

TEST(QuiltPattern, TooFineForItsBoxIsTooLarge) {
  const Box huge{-150, -150, 150, 150};
  for (const char* pattern : {"diamonds", "honeycomb", "circles", "waves", "triangles1", "stars2"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(quiltPattern(pattern, 1, huge).error().message, "quilt.error.tooLarge");
  }
  // Lines count rows, not cells; sizes are clamped to 1 … 100.
  EXPECT_FALSE(quiltPattern("lines", 1, huge).isError());
  EXPECT_FALSE(quiltPattern("diamonds", 0.001, kBox).isError());
  EXPECT_EQ(quiltPattern("lines", 1, Box{0, -1e9, 1, 1e9}).error().message, "quilt.error.tooLarge");
  EXPECT_EQ(quiltPattern("lines", NAN, kBox).error().message, "quilt.error.tooLarge");
}

}  // namespace
}  // namespace tsr::quilt
