// The integer lattice of the lattice engine and the splitting of
// self-crossing rings into simple loops on it.
#pragma once
#include <boost/polygon/polygon.hpp>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"

namespace tsr::internal {

using LatticePoint = boost::polygon::point_data<int>;
using LatticeRing = std::vector<LatticePoint>;

// The ring snapped to the lattice, or an error for a coordinate that is not
// finite or out of range.
Result<LatticeRing> toLattice(const Polyline& ring);

// Loops without crossings whose even-odd union is the even-odd region of
// the ring: the ring is cut at every point where it crosses or touches
// itself. Loops may touch one another.
std::vector<LatticeRing> simpleLoops(const LatticeRing& ring);

}  // namespace tsr::internal
