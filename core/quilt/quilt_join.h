// Entering a quilt run from a point inside its shape without a jump: the
// colour grouping uses it to sew on from the end of an appliqué cover of
// the same colour straight into the quilt that follows it.
//
//   std::optional<Polyline> joined = quiltJoinPath(run, coverEnd, quiltShape, 0.8, 2.5);
//   if (!joined) notice("quilt.joinUnavailable");
#pragma once
#include <optional>

#include "geometry/path.h"

namespace tsr::quilt {

// Entries of a closed run tried at most, nearest first.
inline constexpr std::size_t kJoinCandidates = 64;

// The run entered from p by a connector inside the shape, no longer than
// reach and sewn in steps of at most `step`: an open run at either end
// (turned round when entered at its end), a closed one at the nearest
// point of any of its stitches, sewn round from there. None when p lies
// outside the shape or no connector stays inside it.
std::optional<geometry::Polyline> quiltJoinPath(const geometry::Polyline& run, geometry::Point p,
                                                const geometry::Path& shape, double reach, double step);

}  // namespace tsr::quilt
