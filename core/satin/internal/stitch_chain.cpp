/*
 * Works forward over the samples, keeping for each the least cost of reaching it and the sample
 * its last stitch starts from. The chain is then read back from the last sample to the first and
 * turned round. A finely cut line, as subdivided makes, gives that search its choice of needle
 * points.
 */
#include "satin/internal/stitch_chain.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "geometry/segment_index.h"
#include "geometry/travel_chain.h"

namespace tsr::satin::internal {

using geometry::Point;
using geometry::Polyline;

namespace {

bool skippedSamplesNear(const Polyline& samples, std::size_t from, std::size_t to, double maxDeviation) {
  for (std::size_t k = from + 1; k < to; ++k) {
    if (geometry::pointSegmentDistance(samples[k], samples[from], samples[to]) > maxDeviation) return false;
  }
  return true;
}

}  // namespace

std::optional<Polyline> cheapestChain(const Polyline& samples, const ChainRules& rules) {
  const std::size_t n = samples.size();
  if (n < 2) return std::nullopt;
  std::vector<double> arc(n, 0);
  for (std::size_t i = 1; i < n; ++i) arc[i] = arc[i - 1] + geometry::distance(samples[i - 1], samples[i]);
  constexpr double kUnreached = std::numeric_limits<double>::infinity();
  std::vector<double> best(n, kUnreached);
  std::vector<std::size_t> from(n, 0);
  best[0] = 0;
  std::size_t reach = 0;  // the farthest sample back a stitch to j may start from
  for (std::size_t j = 1; j < n; ++j) {
    // The start moves only forward, as arc lengths do not fall: for j = 100 the window alone puts
    // it at 36. The neighbour j - 1 stays a candidate even when that one segment is longer than
    // maxArcMm.
    reach = std::max(reach, j > kMaxChainWindow ? j - kMaxChainWindow : 0);
    while (reach + 1 < j && arc[j] - arc[reach] > rules.maxArcMm + 1e-9) ++reach;
    // Longest stitches first: they set a low cost early, so the shape test,
    // the dearest one, runs only for stitches that would make the chain cheaper.
    for (std::size_t i = reach; i < j; ++i) {
      if (best[i] == kUnreached) continue;
      const double cost = best[i] + rules.cost(geometry::distance(samples[i], samples[j]));
      // Written as a negated test so that a NaN cost is turned down too.
      if (!(cost < best[j])) continue;
      if (!skippedSamplesNear(samples, i, j, rules.maxDeviationMm)) continue;
      if (!rules.allowed(i, j)) continue;
      best[j] = cost;
      from[j] = i;
    }
  }
  if (best[n - 1] == kUnreached) return std::nullopt;
  Polyline chain;
  // Ends at sample 0, because from[at] is smaller than at for each reached sample.
  for (std::size_t at = n - 1;; at = from[at]) {
    chain.push_back(samples[at]);
    if (at == 0) break;
  }
  return Polyline(chain.rbegin(), chain.rend());
}

Polyline subdivided(const Polyline& points, double step) {
  if (points.empty()) return {};
  Polyline out{points.front()};
  geometry::appendTravel(out, points, step);
  return out;
}

}  // namespace tsr::satin::internal
