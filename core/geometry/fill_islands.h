// Fill islands: a compound closed shape split into its separate outer
// outlines (each with its holes), and the stitch order of the islands that
// costs the fewest trims and then the least travel, optionally re-planning
// each island's fill so that it starts and ends near its neighbours.
//
//   std::vector<Path> parts = splitIntoIslands(path);
//   std::vector<FillIsland> ordered = planFillIslands(islands, options, replan);
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "geometry/order_search.h"
#include "geometry/path.h"

namespace tsr::geometry {

inline constexpr double kIslandTrimMm = 8;
inline constexpr std::size_t kMaxReplanIslands = 64;
inline constexpr std::size_t kMaxReplanPoints = 100000;
inline constexpr double kIslandFlattenTolerance = 0.2;
inline constexpr long long kMaxIslandEdgePairs = 500000;
// Ring edges the containment tests of one split may walk.
inline constexpr long long kMaxIslandContainmentEdges = 50000000;

struct FillIsland {
  PathRef path;                  // the island's outer subpath and its holes
  std::vector<Polyline> runs{};  // its stitch runs, underlay first
  std::vector<Polyline> cover{};
  std::vector<Polyline> underlay{};
};

struct IslandOrderOptions {
  std::optional<Point> startNear{};
  std::optional<Point> endNear{};
  double trimMm = kIslandTrimMm;
  LockFirst lockFirst = LockFirst::kNo;
};

// A new island for the same path whose runs start near options.startNear
// and end near options.endNear; an island without runs when it fails.
using ReplanIsland = std::function<FillIsland(const FillIsland&, const IslandOrderOptions&)>;

// The islands whose first run has points, ordered by their current run ends.
std::vector<FillIsland> orderIslandsByEnds(const std::vector<FillIsland>& islands,
                                           const IslandOrderOptions& options);

// The islands that have runs, in stitch order, possibly re-planned.
std::vector<FillIsland> planFillIslands(const std::vector<FillIsland>& islands,
                                        const IslandOrderOptions& options,
                                        const ReplanIsland& replan);

// One path per outer ring with its holes, in subpath order; the path itself
// when it is not split (open subpaths, a single outer ring, rings whose
// edges cross or touch, or too many edge pairs to check).
std::vector<Path> splitIntoIslands(const Path& path);

// Every gap between consecutive runs, from startNear to endNear: one trim
// per gap longer than trimMm, all gaps summed as distance.
Cost islandsWalkCost(const std::vector<FillIsland>& islands, const IslandOrderOptions& options);

}  // namespace tsr::geometry
