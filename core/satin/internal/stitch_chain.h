// The cheapest chain of stitches along a finely sampled line: each stitch
// joins two samples, spans a bounded stretch of the line, stays close to the
// samples it skips and passes the caller's test; the chain with the least
// summed stitch cost from the first sample to the last wins. The centre runs
// and the underlay's safe lines are laid this way.
//
//   ChainRules rules{.maxArcMm = 2, .maxDeviationMm = 0.05, .allowed = clearBetween, .cost = cost};
//   if (std::optional<Polyline> stitches = cheapestChain(subdivided(line, 0.2), rules)) use(*stitches);
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "satin/satin_types.h"

namespace tsr::satin::internal {

// A stitch skips at most this many samples, so lines sampled far finer than
// their stitches still take linear time.
inline constexpr std::size_t kMaxChainWindow = 64;

struct ChainRules {
  double maxArcMm = 0;        // how much of the line one stitch may span
  double maxDeviationMm = 0;  // how far a skipped sample may lie off the stitch
  // Whether a stitch may join samples i and j (i < j).
  std::function<bool(std::size_t, std::size_t)> allowed{};
  std::function<double(double)> cost{};  // of a stitch of this length
};

// The chain's needle points, or nothing when some stretch of the line has no
// allowed stitch (or the line has fewer than two samples).
std::optional<geometry::Polyline> cheapestChain(const geometry::Polyline& samples, const ChainRules& rules);

// Every segment cut into ⌈length / step⌉ equal pieces.
geometry::Polyline subdivided(const geometry::Polyline& points, double step);

}  // namespace tsr::satin::internal
