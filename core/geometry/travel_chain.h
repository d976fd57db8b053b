// Chaining runs by travel: loose lines joined end to end into walks, and
// consecutive runs of one object joined by travel that stays inside the
// shape, so the machine keeps sewing instead of trimming.
//
//   std::vector<Polyline> walks = chainPolylines(lines);
//   std::vector<Polyline> joined = connectRunsInside(runs, rings, 3, 6);
#pragma once
#include <optional>
#include <vector>

#include "geometry/path.h"
#include "geometry/travel_routers.h"

namespace tsr::geometry {

inline constexpr double kChainToleranceMm = 0.6;
inline constexpr std::size_t kMaxExhaustiveChains = 120;
inline constexpr std::size_t kSpliceCandidates = 16;
// Beyond this many chains only consecutive runs are joined: each splice
// rescans every run, and a million loose runs would take hours.
inline constexpr std::size_t kMaxSpliceChains = 20000;
// A travel segment is never split into more parts than this, whatever the
// step: a step near zero would otherwise ask for billions of points.
inline constexpr long long kMaxTravelParts = 100000;

// Whether the chain order of the runs may change.
enum class KeepOrder {
  kNo,   // chains may be spliced into each other, reversed as needed
  kYes,  // only consecutive runs are joined
};

// One walk per connected piece of the lines (their ends merged within
// tolerance), travelling back over walked lines where a piece cannot be
// drawn in one stroke; then the lines too short to chain or closed on
// themselves.
std::vector<Polyline> chainPolylines(const std::vector<Polyline>& lines,
                                     double tolerance = kChainToleranceMm);

// The runs joined wherever the router's inside path between one run's end
// and the next run's start is at most maxTravel long; the travel is split
// into stitches of at most step. Without a router, insideRouter(rings).
// Chains are spliced into each other only up to kMaxSpliceChains.
std::vector<Polyline> connectRunsInside(const std::vector<Polyline>& runs,
                                        const std::vector<Polyline>& rings, double step,
                                        double maxTravel,
                                        std::optional<TravelRouter> router = std::nullopt,
                                        KeepOrder keepOrder = KeepOrder::kNo);

// The path's segments split into ⌈length / step⌉ equal parts (at least one)
// appended to out, the path's first point left out.
void appendTravel(Polyline& out, const Polyline& path, double step);

}  // namespace tsr::geometry
