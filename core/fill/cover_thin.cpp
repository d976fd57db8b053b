/*
 * Finds travel paths that stay inside a set of corridor regions. The first valid query rasterizes
 * the regions into a grid holding each cell's distance to the nearest cell outside, and later
 * queries reuse it. A query snaps both ends to cells with enough clearance, searches between them
 * at a cost that falls towards a corridor's middle, straightens the cell path and tests the result
 * against the exact rings, which the grid only approximates. Failure at any of these steps yields
 * no path, so callers have to handle an empty answer.
 */
#include "fill/cover_thin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "geometry/graph.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

// dist is row-major (j * w + i) and counts cells, not millimetres: 0 outside the corridors,
// growing inwards. cellOf does not clamp, and at() gives 0 beyond the grid, so positions off the
// grid read as blocked.
struct CorridorGrid {
  int w = 0;
  int h = 0;
  double cell = 0;
  Point origin;  // the centre of cell (0, 0)
  std::vector<double> dist;

  Point centre(int i, int j) const { return {origin.x + i * cell, origin.y + j * cell}; }
  double at(int i, int j) const {
    if (i < 0 || j < 0 || i >= w || j >= h) return 0;
    return dist[static_cast<std::size_t>(j) * w + i];
  }
  std::pair<int, int> cellOf(Point p) const {
    return {static_cast<int>(std::lround((p.x - origin.x) / cell)),
            static_cast<int>(std::lround((p.y - origin.y) / cell))};
  }
};

// Marks the cells whose centre lies inside the corridor (even-odd over its
// rings) by scan lines through the cell centres.
void markCorridor(const std::vector<Polyline>& rings, CorridorGrid& grid, std::vector<std::uint8_t>& mask) {
  std::vector<std::vector<double>> crossings(grid.h);
  for (const Polyline& ring : rings) {
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const Point a = ring[k], b = ring[(k + 1) % ring.size()];
      if (a.y == b.y) continue;
      const int j0 = std::max(0, static_cast<int>(std::floor((std::min(a.y, b.y) - grid.origin.y) / grid.cell)));
      const int j1 = std::min(grid.h - 1, static_cast<int>(std::ceil((std::max(a.y, b.y) - grid.origin.y) / grid.cell)));
      for (int j = j0; j <= j1; ++j) {
        const double y = grid.origin.y + j * grid.cell;
        // An edge counts from its lower end up to, but not including, its upper end. A scan line
        // through a vertex between two rising edges thus gets one crossing, not two, and the
        // pairing below stays right.
        if ((a.y <= y) == (b.y <= y)) continue;
        crossings[j].push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
  }
  for (int j = 0; j < grid.h; ++j) {
    std::vector<double>& xs = crossings[j];
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      // With the origin at 0 and 0.25 mm cells, crossings at 1.1 and 2.0 mark cells ceil(4.4) = 5
      // to floor(8) = 8. Marks are never cleared, so overlapping corridors form a union although
      // each is even-odd by itself.
      const int from = std::max(0, static_cast<int>(std::ceil((xs[k] - grid.origin.x) / grid.cell)));
      const int to = std::min(grid.w - 1, static_cast<int>(std::floor((xs[k + 1] - grid.origin.x) / grid.cell)));
      for (int i = from; i <= to; ++i) mask[static_cast<std::size_t>(j) * grid.w + i] = 1;
    }
  }
}

std::optional<CorridorGrid> buildGrid(const std::vector<std::vector<Polyline>>& corridors) {
  geometry::Box box;
  for (const auto& rings : corridors) {
    for (const Polyline& ring : rings) {
      for (Point p : ring) extendBox(box, p);
    }
  }
  if (isEmptyBox(box) || !std::isfinite(box.minX + box.maxX + box.minY + box.maxY)) return std::nullopt;
  box.minX -= kCorridorBoxMarginMm;
  box.minY -= kCorridorBoxMarginMm;
  box.maxX += kCorridorBoxMarginMm;
  box.maxY += kCorridorBoxMarginMm;
  const double size = std::max(box.maxX - box.minX, box.maxY - box.minY);
  CorridorGrid grid;
  // Cells are 0.25 mm until the larger side passes 225 mm, then they grow: 302 mm, margins
  // included, gives 302 / 900 = 0.336 mm. Clearance is counted in cells and widens with them.
  grid.cell = std::max(kCorridorMinCellMm, size / kCorridorCellsPerSide);
  grid.w = std::max(2, static_cast<int>(std::ceil((box.maxX - box.minX) / grid.cell)) + 1);
  grid.h = std::max(2, static_cast<int>(std::ceil((box.maxY - box.minY) / grid.cell)) + 1);
  grid.origin = {box.minX, box.minY};
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(grid.w) * grid.h, 0);
  for (const auto& rings : corridors) markCorridor(rings, grid, mask);
  grid.dist.assign(mask.size(), 0);
  // Two-pass chamfer distance: inside cells start above any reachable distance, then take the
  // smallest neighbour value plus 1 for a straight or 1.4142 for a diagonal step. A long corridor
  // three cells wide ends as 1, 2, 1 across.
  const double big = 1e9, diagonal = 1.4142;
  for (std::size_t p = 0; p < mask.size(); ++p) grid.dist[p] = mask[p] ? big : 0;
  auto relax = [&](int i, int j, int ni, int nj, double step) {
    const std::size_t p = static_cast<std::size_t>(j) * grid.w + i;
    const double d = (ni < 0 || nj < 0 || ni >= grid.w || nj >= grid.h) ? 0 : grid.dist[static_cast<std::size_t>(nj) * grid.w + ni];
    grid.dist[p] = std::min(grid.dist[p], d + step);
  };
  // This pass reads only the left neighbour and the row before, which it has already updated. The
  // second pass reads the other four in reverse order, so loop directions and neighbour choices
  // belong together.
  for (int j = 0; j < grid.h; ++j) {
    for (int i = 0; i < grid.w; ++i) {
      if (grid.dist[static_cast<std::size_t>(j) * grid.w + i] == 0) continue;
      relax(i, j, i - 1, j, 1);
      relax(i, j, i, j - 1, 1);
      relax(i, j, i - 1, j - 1, diagonal);
      relax(i, j, i + 1, j - 1, diagonal);
    }
  }
  for (int j = grid.h - 1; j >= 0; --j) {
    for (int i = grid.w - 1; i >= 0; --i) {
      if (grid.dist[static_cast<std::size_t>(j) * grid.w + i] == 0) continue;
      relax(i, j, i + 1, j, 1);
      relax(i, j, i, j + 1, 1);
      relax(i, j, i + 1, j + 1, diagonal);
      relax(i, j, i - 1, j + 1, diagonal);
    }
  }
  return grid;
}

// Takes the cell under p if it has the clearance, else the nearest such centre in a square around
// p. At 0.25 mm cells the reach is 4 + 2 = 6 cells, or 1.5 mm along an axis, so an end on a
// corridor's edge can still enter it.
std::optional<std::pair<int, int>> snapEnd(const CorridorGrid& grid, Point p) {
  const auto [ci, cj] = grid.cellOf(p);
  if (grid.at(ci, cj) >= kCorridorClearance) return std::pair{ci, cj};
  const int reach = static_cast<int>(std::ceil(1 / grid.cell)) + 2;
  std::optional<std::pair<int, int>> best;
  double bestD = std::numeric_limits<double>::infinity();
  for (int dj = -reach; dj <= reach; ++dj) {
    for (int di = -reach; di <= reach; ++di) {
      if (grid.at(ci + di, cj + dj) < kCorridorClearance) continue;
      const double d = distance(grid.centre(ci + di, cj + dj), p);
      if (d < bestD) bestD = d, best = std::pair{ci + di, cj + dj};
    }
  }
  return best;
}

bool lineClear(const CorridorGrid& grid, Point a, Point b) {
  // Steps of at most half a cell cannot pass straight over a blocked row or column. The minimum of
  // 1 avoids dividing by zero when a and b coincide.
  const int n = std::max(1, static_cast<int>(std::ceil(distance(a, b) / (grid.cell / 2))));
  for (int k = 0; k <= n; ++k) {
    const auto [i, j] = grid.cellOf(lerp(a, b, static_cast<double>(k) / n));
    if (grid.at(i, j) < kCorridorClearance) return false;
  }
  return true;
}

std::optional<std::vector<std::pair<int, int>>> searchCells(const CorridorGrid& grid, std::pair<int, int> from,
                                                            std::pair<int, int> to, Point a, Point b,
                                                            double limit) {
  const int margin = static_cast<int>(std::ceil(kCorridorWindowMm / grid.cell));
  const int i0 = std::max(0, std::min(from.first, to.first) - margin);
  const int j0 = std::max(0, std::min(from.second, to.second) - margin);
  const int i1 = std::min(grid.w - 1, std::max(from.first, to.first) + margin);
  const int j1 = std::min(grid.h - 1, std::max(from.second, to.second) + margin);
  const int ww = i1 - i0 + 1, wh = j1 - j0 + 1;
  (void)a;
  (void)b;
  // This bounds the weighted cost, not the length: 90 mm at 0.25 mm cells gives 360 * 1.6 = 576,
  // while a straight 90 mm at clearance 2 costs 360 * 1.75 = 630. The length itself is tested
  // after straightening.
  const double maxCost = limit / grid.cell * kCorridorCostFactor;
  auto index = [&](int i, int j) { return (j - j0) * ww + (i - i0); };
  // Straight-line distance in cells. Each step costs more than its length, so this never
  // overestimates what remains, as A* needs to find the cheapest path.
  auto heuristic = [&](int p) {
    const double di = p % ww + i0 - to.first, dj = p / ww + j0 - to.second;
    return std::sqrt(di * di + dj * dj);
  };
  auto arcs = [&](int p, auto&& arc) {
    const int i = p % ww + i0, j = p / ww + j0;
    for (int dj = -1; dj <= 1; ++dj) {
      for (int di = -1; di <= 1; ++di) {
        if (di == 0 && dj == 0) continue;
        const int ni = i + di, nj = j + dj;
        if (ni < i0 || nj < j0 || ni > i1 || nj > j1) continue;
        const double d = grid.at(ni, nj);
        if (d < kCorridorClearance) continue;
        // The factor is 1.75 at clearance 2 and 1.15 at clearance 10, which draws paths to the
        // middle. The clearance test above keeps d from being zero.
        arc(index(ni, nj), (di && dj ? 1.4142135623730951 : 1) * (1 + 1.5 / d));
      }
    }
  };
  const int goal = index(to.first, to.second);
  const geometry::ShortestPaths tree = geometry::shortestPaths(
      ww * wh, index(from.first, from.second), arcs, {.target = goal, .heuristic = heuristic, .maxCost = maxCost});
  if (!tree.reached(goal)) return std::nullopt;
  std::vector<std::pair<int, int>> cells;
  for (int p : tree.nodePath(goal)) cells.push_back({p % ww + i0, p / ww + j0});
  return cells;
}

bool insideSomeCorridor(Point p, const std::vector<std::vector<Polyline>>& corridors) {
  for (const auto& rings : corridors) {
    if (pointInRings(p, rings)) return true;
  }
  return false;
}

double ringSetDistance(Point p, const std::vector<Polyline>& rings) {
  double best = std::numeric_limits<double>::infinity();
  for (const Polyline& ring : rings) {
    for (std::size_t k = 0; k < ring.size(); ++k) {
      best = std::min(best, pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
    }
  }
  return best;
}

// Samples every 0.3 mm along the path, with their arc positions.
std::vector<std::pair<Point, double>> pathSamples(const Polyline& path) {
  std::vector<std::pair<Point, double>> out;
  double before = 0;
  for (std::size_t k = 1; k < path.size(); ++k) {
    const double len = distance(path[k - 1], path[k]);
    const int n = std::max(1, static_cast<int>(std::ceil(len / kCorridorSampleMm)));
    for (int i = k == 1 ? 0 : 1; i <= n; ++i) {
      out.push_back({lerp(path[k - 1], path[k], static_cast<double>(i) / n), before + len * i / n});
    }
    before += len;
  }
  return out;
}

}  // namespace

// Copies of the returned function share one State, so they also share the grid. The guard rings
// are copied, so the caller's list need not outlive this call.
CorridorWalk corridorWalk(std::vector<std::vector<Polyline>> corridors, double limit,
                          const std::vector<Polyline>* guarded) {
  struct State {
    std::vector<std::vector<Polyline>> corridors;
    std::optional<std::vector<Polyline>> guarded;
    double limit = 0;
    bool built = false;
    std::optional<CorridorGrid> grid;
  };
  auto state = std::make_shared<State>();
  state->corridors = std::move(corridors);
  if (guarded) state->guarded = *guarded;
  state->limit = limit;
  return [state](Point a, Point b) -> std::optional<Polyline> {
    const double direct = distance(a, b);
    if (!(direct > 0) || !(direct <= state->limit)) return std::nullopt;
    if (!state->built) {
      // built is kept apart from grid so that corridors without a usable grid are not processed
      // again on each query.
      state->grid = buildGrid(state->corridors);
      state->built = true;
    }
    if (!state->grid) return std::nullopt;
    const CorridorGrid& grid = *state->grid;
    const auto from = snapEnd(grid, a), to = snapEnd(grid, b);
    if (!from || !to) return std::nullopt;
    const auto cells = searchCells(grid, *from, *to, a, b, state->limit);
    if (!cells) return std::nullopt;
    Polyline raw{a};
    for (auto [i, j] : *cells) raw.push_back(grid.centre(i, j));
    raw.push_back(b);
    // String pulling: from each point to the farthest later point in sight.
    Polyline path{raw.front()};
    std::size_t at = 0;
    while (at + 1 < raw.size()) {
      std::size_t next = at + 1;
      // Scanning from the far end makes the first clear line the longest skip. When none is clear
      // the path advances by one point, which also carries it from an end without clearance to its
      // snapped cell.
      for (std::size_t k = raw.size() - 1; k > at + 1; --k) {
        if (lineClear(grid, raw[at], raw[k])) {
          next = k;
          break;
        }
      }
      path.push_back(raw[next]);
      at = next;
    }
    double total = 0;
    for (std::size_t k = 1; k < path.size(); ++k) total += distance(path[k - 1], path[k]);
    if (total > state->limit) return std::nullopt;
    double guardRun = 0, lastArc = 0;
    bool inGuard = false;
    for (const auto& [p, arc] : pathSamples(path)) {
      const bool nearEnd = arc < kCorridorEndFreeMm || arc > total - kCorridorEndFreeMm;
      // The ends may lie just outside the corridors, so the first and last 0.6 mm are exempt from
      // the exact ring test.
      if (!nearEnd && !insideSomeCorridor(p, state->corridors)) return std::nullopt;
      if (state->guarded) {
        const bool close = ringSetDistance(p, *state->guarded) <= kCorridorGuardMm;
        // Measures one unbroken stretch near the guard: the sample that enters adds nothing, and
        // one sample out of range resets the sum. Staying close from arc 5 to arc 17 gives 12 and
        // refuses the path. The free ends are not exempt here.
        if (close && inGuard) guardRun += arc - lastArc;
        if (!close) guardRun = 0;
        inGuard = close;
        lastArc = arc;
        if (guardRun >= kCorridorGuardRunMm) return std::nullopt;
      }
    }
    return path;
  };
}

}  // namespace tsr::fill
