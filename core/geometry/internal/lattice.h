// The integer lattice of the lattice engine and the splitting of
// self-crossing rings into simple loops on it.
#pragma once
#include <boost/polygon/polygon.hpp>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"

namespace tsr::geometry::internal {

using LatticePoint = boost::polygon::point_data<int>;
using LatticeRing = std::vector<LatticePoint>;

// The ring snapped to the lattice, or an error for a coordinate that is not
// finite or out of range.
Result<LatticeRing> toLattice(const Polyline& ring);

// Bounds on splitting one ring: the crossings it may have, and the edge
// pairs whose boxes overlap that may be tested for one (long edges criss-
// crossing a ring make that quadratic even without crossings).
inline constexpr std::size_t kMaxRingCrossings = 1'000'000;
inline constexpr std::size_t kMaxCrossingTests = 100'000'000;

// Loops without crossings whose even-odd union is the even-odd region of
// the ring: the ring is cut at every point where it crosses or touches
// itself. Loops may touch one another. Fails with "ring crosses itself too
// often" beyond the bounds above.
Result<std::vector<LatticeRing>> simpleLoops(const LatticeRing& ring);

}  // namespace tsr::geometry::internal
