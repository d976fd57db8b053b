/*
 * Works out how many overlapping pages a path's bounding box needs and where each page starts. The
 * box is measured first, the page count per side follows from its extent, and the limit is applied
 * before any tile is made.
 */
#include "plan/page_tiles.h"

#include <algorithm>
#include <cmath>

#include "common/calculation_error.h"

namespace tsr::plan {
namespace {

constexpr double kColumnStepMm = kPageWidthMm - kPageOverlapMm;
constexpr double kRowStepMm = kPageHeightMm - kPageOverlapMm;

// Pages along one side: the first holds a full page, each further one adds a step.
double pagesAlong(double extentMm, double pageMm, double stepMm) {
  // The first page also covers the overlap, so that is subtracted before dividing by the step: 346
  // mm wide gives (346 + 4 - 10) / 170 = 2, and 347 gives 3 after rounding up. A tiny extent would
  // come out at zero, hence the minimum of 1.
  return std::max(1.0, std::ceil((extentMm + 2 * kPageMarginMm - (pageMm - stepMm)) / stepMm));
}

}  // namespace

Result<std::vector<PageTile>> pageTiles(const geometry::Path& path) {
  const geometry::Box box = geometry::pathBox(path);
  // Written as negations so that NaN bounds also give no pages. A single point has equal bounds
  // and passes.
  if (!(box.minX <= box.maxX) || !(box.minY <= box.maxY)) return std::vector<PageTile>{};
  const double cols = pagesAlong(box.maxX - box.minX, kPageWidthMm, kColumnStepMm);
  const double rows = pagesAlong(box.maxY - box.minY, kPageHeightMm, kRowStepMm);
  // Compared as doubles: a piece of absurd size must not overflow the count.
  if (!(cols * rows <= kMaxPageTiles)) return ithError("split");
  std::vector<PageTile> tiles;
  tiles.reserve(static_cast<std::size_t>(cols * rows));
  for (int row = 0; row < static_cast<int>(rows); ++row) {
    for (int col = 0; col < static_cast<int>(cols); ++col) {
      tiles.push_back(PageTile{.row = row,
                               .col = col,
                               .rows = static_cast<int>(rows),
                               .cols = static_cast<int>(cols),
                               .x = box.minX - kPageMarginMm + col * kColumnStepMm,
                               .y = box.minY - kPageMarginMm + row * kRowStepMm});
    }
  }
  return tiles;
}

Json pageTileToJson(const PageTile& tile) {
  Json out = jsonRecord(8);
  out["row"] = tile.row;
  out["col"] = tile.col;
  out["rows"] = tile.rows;
  out["cols"] = tile.cols;
  out["x"] = tile.x;
  out["y"] = tile.y;
  out["width"] = tile.width;
  out["height"] = tile.height;
  return out;
}

}  // namespace tsr::plan
