// Thread density of a stitch plan on a grid of 1 mm cells: how much thread
// lies around each cell, in millimetres of thread per square millimetre.
// The preview and the density check show it as heat; values above the
// normal fill density (4.2 mm/mm²) mark where thread piles up.
//
//   std::vector<HeatCell> cells = heatCells(plan.stitches, 0.0);
//   // cell {x 0, y 0, density 0.111…} for a single stitch (0, 0) → (1, 0)
#pragma once

#include <span>
#include <string>
#include <vector>

#include "plan/stitch_plan.h"

namespace tsr::plan {

struct HeatCell {
  int x = 0;  // cell coordinates: millimetres, rounded as Math.round does
  int y = 0;
  double density = 0;

  // "x|y", the key under which the interface keeps the cell.
  std::string key() const;
};

// Every segment between two consecutive stitches is cut into pieces of at
// most 0.5 mm whose thread goes to the cell of the piece's midpoint; each
// cell that received thread and its eight neighbours then get the thread of
// the 3 × 3 cells around them over 9 mm². Only densities above `threshold`
// remain; cells come sorted by y, then x.
std::vector<HeatCell> heatCells(std::span<const StitchCommand> stitches, double threshold);

}  // namespace tsr::plan
