// Travel through areas that later objects will cover.
//
// A fill often lies partly under objects stitched later; travel between its
// pieces may run through those areas, where the later stitching hides it.
// corridorWalk finds such paths over a grid of the corridor regions: an A*
// search that keeps to the middle of the corridors, string-pulled into few
// straight stretches, refused when it leaves the corridors or runs along a
// guarded outline.
//
//   CorridorWalk walk = corridorWalk(coverRings, 90, &outline);
//   if (std::optional<Polyline> path = walk({0, 0}, {30, 4})) travelAlong(*path);
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "geometry/path.h"

namespace tsr {

inline constexpr double kCorridorMinCellMm = 0.25;
inline constexpr double kCorridorCellsPerSide = 900;
inline constexpr double kCorridorBoxMarginMm = 1;
inline constexpr double kCorridorClearance = 2;   // cells of distance a path keeps
inline constexpr double kCorridorWindowMm = 14;
inline constexpr double kCorridorCostFactor = 1.6;
inline constexpr double kCorridorSampleMm = 0.3;
inline constexpr double kCorridorEndFreeMm = 0.6;
inline constexpr double kCorridorGuardMm = 0.7;
inline constexpr double kCorridorGuardRunMm = 12;
inline constexpr double kFillCorridorLimitMm = 90;
inline constexpr double kIslandCorridorLimitMm = 160;

// A path from a to b (both included) through the corridors, or none.
using CorridorWalk = std::function<std::optional<Polyline>(Point a, Point b)>;

// The walk over the corridor ring lists (each even-odd); paths longer than
// limit are refused. With guarded rings, a path that runs 12 mm within
// 0.7 mm of them is refused too. The grid is built on the first query.
CorridorWalk corridorWalk(std::vector<std::vector<Polyline>> corridors, double limit,
                          const std::vector<Polyline>* guarded = nullptr);

}  // namespace tsr
