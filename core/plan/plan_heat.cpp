/*
 * Spreads the sewn thread over a grid in two passes: segments are first cut into short pieces and
 * summed per cell, then each cell's sum is added to itself and its eight neighbours. Dividing by
 * nine turns those sums into the averaged density.
 */
#include "plan/plan_heat.h"

#include <cmath>
#include <map>
#include <utility>

namespace tsr::plan {
namespace {

using Cell = std::pair<int, int>;  // y, x: the map's order is the answer's
constexpr double kPieceMm = 0.5;
constexpr double kAveragedArea = 9;

// Math.round: halves go up, so -0.5 lands in cell 0 as on the page.
int roundedCell(double v) { return static_cast<int>(std::floor(v + 0.5)); }

void addThread(std::map<Cell, double>& thread, const StitchCommand& a, const StitchCommand& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // Leaves before the piece count, as an infinite or NaN length cannot be cast to int.
  if (!std::isfinite(length)) return;
  const int pieces = std::max(1, static_cast<int>(std::ceil(length / kPieceMm)));
  const double share = length / pieces;
  for (int k = 0; k < pieces; ++k) {
    // For 1 mm from x = 0 there are two pieces with midpoints 0.25 and 0.75, which put 0.5 mm each
    // into cells 0 and 1.
    const double t = (k + 0.5) / pieces;
    thread[{roundedCell(a.y + dy * t), roundedCell(a.x + dx * t)}] += share;
  }
}

}  // namespace

std::string HeatCell::key() const { return std::to_string(x) + "|" + std::to_string(y); }

std::vector<HeatCell> planHeatCells(const std::vector<StitchCommand>& stitches, double threshold) {
  std::map<Cell, double> thread;
  for (std::size_t i = 1; i < stitches.size(); ++i) {
    if (stitches[i - 1].cmd == StitchCmd::kStitch && stitches[i].cmd == StitchCmd::kStitch) {
      addThread(thread, stitches[i - 1], stitches[i]);
    }
  }
  std::map<Cell, double> around;
  for (const auto& [cell, mm] : thread) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) around[{cell.first + dy, cell.second + dx}] += mm;
    }
  }
  std::vector<HeatCell> out;
  for (const auto& [cell, mm] : around) {
    const double density = mm / kAveragedArea;
    // The map's key is y then x, so the two are swapped back here. The comparison is strict: at
    // threshold 0, cells touched only by zero-length stitches drop out.
    if (density > threshold) out.push_back({cell.second, cell.first, density});
  }
  return out;
}

}  // namespace tsr::plan
