// The printed pages a cutting piece is laid out on: sheets of 180 × 230 mm
// that overlap by 10 mm, laid row by row over the piece's box grown by 2 mm
// on every side, so that the pages can be taped together along the overlap.
//
//   std::vector<PageTile> pages = TSR_TRY(pageTiles(*piece.path));
//   for (const PageTile& page : pages) print(page.x, page.y, page.width, page.height);
#pragma once

#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/path.h"

namespace tsr::plan {

inline constexpr double kPageWidthMm = 180;
inline constexpr double kPageHeightMm = 230;
inline constexpr double kPageOverlapMm = 10;
// Room around the piece so that its cutting line is never on a page's edge.
inline constexpr double kPageMarginMm = 2;
inline constexpr int kMaxPageTiles = 256;

// One page, in millimetres of the design; row and col count from 0.
struct PageTile {
  int row = 0;
  int col = 0;
  int rows = 0;
  int cols = 0;
  double x = 0;
  double y = 0;
  double width = kPageWidthMm;
  double height = kPageHeightMm;

  friend bool operator==(const PageTile&, const PageTile&) = default;
};

// Row-major; none for an empty path. More than 256 pages fail with
// "ith.error.split", as a piece that large cannot be printed to cut.
Result<std::vector<PageTile>> pageTiles(const geometry::Path& path);

// {row, col, rows, cols, x, y, width, height}
Json pageTileToJson(const PageTile& tile);

}  // namespace tsr::plan
