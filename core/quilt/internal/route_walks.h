// The two ways quiltEulerRoute walks a network: sewing whole pattern lines
// and walking back over sewn ones (plain), or filling per-section quotas
// with closed pattern lines first (double, or a plan from the fallback).
#pragma once
#include <optional>
#include <vector>

#include "common/result.h"
#include "quilt/internal/route_graph.h"

namespace tsr::quilt::internal {

// Whether some section belongs to more than one pattern line (shared
// square or hexagon edges): then a plain walk cannot sew each line whole.
bool sharedByPatternLines(const QuiltNetwork& network);

// With a plan, every section as often as the plan sews it; without, every
// section twice.
Result<std::optional<std::vector<RouteStep>>> quotaRoute(RouteGraph& graph, const std::vector<RouteStep>* plan);

Result<std::optional<std::vector<RouteStep>>> plainRoute(RouteGraph& graph, Pinned pinned);

}  // namespace tsr::quilt::internal
