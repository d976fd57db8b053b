/*
 * Checks the page grid on rectangles: the count at sizes just on and just over a limit, the
 * position of each page, and the two extremes of too many pages and none. Sizes are chosen from
 * the page steps of 170 and 220 mm.
 */
#include "plan/page_tiles.h"

#include <gtest/gtest.h>

namespace tsr::plan {
namespace {

// A closed ring with its smallest corner at (x, y); zero width and height collapse it to a point.
geometry::Path rectangle(double x, double y, double w, double h) {
  geometry::Subpath ring{.closed = true};
  for (const geometry::Point p : {geometry::Point{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}) ring.anchors.push_back({.p = p});
  return geometry::Path{.subpaths = {ring}};
}

struct GridCase {
  const char* name;
  double width;
  double height;
  int cols;
  int rows;
};

TEST(PageTiles, CountsPagesOfThePieceGrownByTheMargin) {
  // A page holds 176 × 226 mm of piece once the 2 mm margins are taken off; each further page adds 170 × 220.
  const GridCase cases[] = {
      {"a point still gets a page", 0, 0, 1, 1},
      {"176 x 226 fits one page", 176, 226, 1, 1},
      {"177 mm wide needs a second column", 177, 226, 2, 1},
      {"227 mm high needs a second row", 176, 227, 1, 2},
      {"346 mm is two columns exactly", 346, 10, 2, 1},
      {"347 mm is three", 347, 10, 3, 1},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The corner lies off the origin because the count may depend only on the size.
    const std::vector<PageTile> tiles = pageTiles(rectangle(5, -7, c.width, c.height)).value();
    ASSERT_EQ(tiles.size(), static_cast<std::size_t>(c.cols * c.rows));
    for (const PageTile& tile : tiles) {
      EXPECT_EQ(tile.cols, c.cols);
      EXPECT_EQ(tile.rows, c.rows);
    }
  }
}

TEST(PageTiles, LaysThePagesRowByRowFromTheGrownCorner) {
  // Across, (300 + 4 - 10) / 170 rounds up to 2, and down, (400 + 4 - 10) / 220 does too. The
  // first page starts at 10 - 2 and 20 - 2, the others 170 or 220 further on.
  const std::vector<PageTile> tiles = pageTiles(rectangle(10, 20, 300, 400)).value();
  const std::vector<PageTile> expected = {
      {.row = 0, .col = 0, .rows = 2, .cols = 2, .x = 8, .y = 18},
      {.row = 0, .col = 1, .rows = 2, .cols = 2, .x = 178, .y = 18},
      {.row = 1, .col = 0, .rows = 2, .cols = 2, .x = 8, .y = 238},
      {.row = 1, .col = 1, .rows = 2, .cols = 2, .x = 178, .y = 238},
  };
  EXPECT_EQ(tiles, expected);
  EXPECT_EQ(toJsonText(pageTileToJson(tiles[3])), R"({"row":1,"col":1,"rows":2,"cols":2,"x":178,"y":238,"width":180,"height":230})");
}

TEST(PageTiles, RefusesMoreThan256PagesAndGivesNoneForAnEmptyPath) {
  // 16 × 16 pages: the most that may be printed.
  EXPECT_EQ(pageTiles(rectangle(0, 0, 16 * 170 + 6, 16 * 220 + 6)).value().size(), 256u);
  // One millimetre more needs a 17th column, and 17 × 16 = 272 pages exceed the limit.
  const Result<std::vector<PageTile>> tooMany = pageTiles(rectangle(0, 0, 16 * 170 + 7, 16 * 220 + 6));
  ASSERT_TRUE(tooMany.isError());
  EXPECT_EQ(tooMany.error().message, "ith.error.split");
  EXPECT_TRUE(pageTiles(rectangle(0, 0, 1e300, 1e300)).isError());
  EXPECT_TRUE(pageTiles(geometry::Path{}).value().empty());
}

}  // namespace
}  // namespace tsr::plan
