// Aligns the two sides of a ribbon rung by rung: a shortest path over the
// grid of every sample of one side against every sample of the other,
// whose cells cost the rung's length, its slant against both sides and
// how far it strays from even progress, and whose moves cost turning the
// rung. The rungs of the path are the column's cross sections, hooks and
// tight bends included, where the shares of the sides alone would slide.
//
//   if (auto rungs = alignRibbon(ribbon.pair, context)) stitch(*rungs);
#pragma once

#include <optional>
#include <vector>

#include "satin/rails.h"

namespace tsr::satin::internal {

inline constexpr double kAlignStepMm = 0.16;
inline constexpr double kMaxAlignCells = 900000;

// The aligned rungs from the first cap to the second, or none when the
// grid would exceed 900,000 cells or no path crosses it inside the shape.
std::optional<std::vector<Rung>> alignRibbon(const RungPair& sides, const PlannerContext& context);

}  // namespace tsr::satin::internal
