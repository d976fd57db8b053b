// Iso-lines of a scalar grid by marching squares, linked into closed rings.
//
// Values are stored row by row (w × h); a cell (i, j) has the corners
// (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1). Rings come back in pixel
// coordinates.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/path.h"

namespace tsr::fill::internal {

// Cells grouped by the levels they may hold: cell lists per level index,
// levels at first + k × step for k < count, each cell listed for the levels
// between its smallest and largest corner, widened by one on each side.
// Only cells inside the window (cell columns i0 … i1, rows j0 … j1) are
// bucketed; the default window is the whole grid.
struct CellWindow {
  int i0 = 0;
  int j0 = 0;
  int i1 = -1;  // negative: to the last cell
  int j1 = -1;
};

std::vector<std::vector<std::uint32_t>> bucketCellsByLevel(const std::vector<double>& values, int w,
                                                           int h, double first, double step,
                                                           int count, CellWindow window = {});

// The closed iso-rings of level v over the given cells (all cells when the
// list is null). Chains of fewer than three points are dropped.
std::vector<geometry::Polyline> isoRings(const std::vector<double>& values, int w, int h, double v,
                                         const std::vector<std::uint32_t>* cells);

struct IsoChain {
  geometry::Polyline points;
  bool closed = false;
};

// As isoRings, keeping open chains too (those that end where the cells
// end). Chains of fewer than two points are dropped.
std::vector<IsoChain> isoChains(const std::vector<double>& values, int w, int h, double v,
                                const std::vector<std::uint32_t>* cells);

}  // namespace tsr::fill::internal
