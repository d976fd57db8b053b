// Thread density of a sewn design on a 1 mm grid, for the density picture
// and its check: how many millimetres of thread lie on each square
// millimetre, averaged over the 3 × 3 cells around it so that a single
// stitch shows as a soft spot rather than one hot cell.
//
//   std::vector<HeatCell> cells = planHeatCells(plan.stitches, 0);
//   for (const HeatCell& cell : cells) paint(cell.x, cell.y, cell.density);
#pragma once

#include <string>
#include <vector>

#include "plan/stitch_plan.h"

namespace tsr::plan {

struct HeatCell {
  int x = 0;  // the cell's integer coordinates: a point belongs to the cell it rounds to
  int y = 0;
  double density = 0;  // mm of thread per mm²

  // "x|y", the key under which the interface keeps the cell.
  std::string key() const;
};

// Every segment between two consecutive stitch commands is cut into pieces
// of at most 0.5 mm, each piece's thread counted in the cell of its
// midpoint. Cells that received thread and their neighbours are answered,
// ordered by y then x, when their density is above the threshold.
std::vector<HeatCell> planHeatCells(const std::vector<StitchCommand>& stitches, double threshold);

}  // namespace tsr::plan
