/*
 * Turns a stitch sequence into thread density per cell in two passes over hash maps keyed by
 * packed cell coordinates. The first pass adds up thread length per cell; the second sums the
 * surroundings of the touched cells, which needs the first map complete. The closing sort gives a
 * fixed order, since the maps have none.
 */
#include "plan/heat_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "common/js_round.h"

namespace tsr::plan {

namespace {

constexpr double kPieceMm = 0.5;
constexpr double kNeighbourhoodMm2 = 9.0;

// Packs x into the upper 32 bits and the low 32 bits of y below it. y = -1 is stored as
// 0xffffffff, and cellY gets the sign back through its int32 cast.
std::int64_t cellKey(std::int64_t x, std::int64_t y) { return (x << 32) ^ (y & 0xffffffff); }
int cellX(std::int64_t key) { return static_cast<int>(key >> 32); }
int cellY(std::int64_t key) { return static_cast<int>(static_cast<std::int32_t>(key & 0xffffffff)); }

bool isStitch(const StitchCommand& command) { return command.cmd == StitchCmd::kStitch; }

}  // namespace

std::string HeatCell::key() const { return std::to_string(x) + "|" + std::to_string(y); }

std::vector<HeatCell> heatCells(std::span<const StitchCommand> stitches, double threshold) {
  std::unordered_map<std::int64_t, double> thread;
  for (std::size_t i = 1; i < stitches.size(); ++i) {
    if (!isStitch(stitches[i]) || !isStitch(stitches[i - 1])) continue;
    const double x0 = stitches[i - 1].x, y0 = stitches[i - 1].y;
    const double dx = stitches[i].x - x0, dy = stitches[i].y - y0;
    const double length = std::hypot(dx, dy);
    // An infinite length would give infinitely many pieces and a loop without end.
    if (!std::isfinite(length)) continue;
    // A 1.2 mm segment gives three pieces of 0.4 mm; one of no length still gives one piece, which
    // adds 0.
    const double pieces = std::max(1.0, std::ceil(length / kPieceMm));
    for (double k = 0; k < pieces; ++k) {
      const double t = (k + 0.5) / pieces;
      const auto cx = static_cast<std::int64_t>(jsRound(x0 + dx * t));
      const auto cy = static_cast<std::int64_t>(jsRound(y0 + dy * t));
      thread[cellKey(cx, cy)] += length / pieces;
    }
  }
  std::unordered_map<std::int64_t, double> density;
  for (const auto& [key, _] : thread) {
    for (int oy = -1; oy <= 1; ++oy) {
      for (int ox = -1; ox <= 1; ++ox) {
        const std::int64_t x = cellX(key) + ox, y = cellY(key) + oy;
        const std::int64_t around = cellKey(x, y);
        // The neighbourhoods of touched cells overlap, so a cell already summed is skipped.
        if (density.contains(around)) continue;
        double sum = 0;
        for (int ny = -1; ny <= 1; ++ny) {
          for (int nx = -1; nx <= 1; ++nx) {
            auto it = thread.find(cellKey(x + nx, y + ny));
            if (it != thread.end()) sum += it->second;
          }
        }
        density[around] = sum / kNeighbourhoodMm2;
      }
    }
  }
  std::vector<HeatCell> cells;
  for (const auto& [key, d] : density) {
    if (d > threshold) cells.push_back({cellX(key), cellY(key), d});
  }
  std::sort(cells.begin(), cells.end(), [](const HeatCell& a, const HeatCell& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return cells;
}

}  // namespace tsr::plan
