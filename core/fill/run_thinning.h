// Thinning of finished runs: needle points that crowd the last kept one are
// dropped where the shortcut past them stays inside the shape and close to
// them. The underlay is thinned so, and so are the rows and travel of the
// constructions that lay needle points more densely than they sew.
//
//   const ChordInside inside = [&](Point a, Point b) { return segmentInside(a, b, index); };
//   Polyline thinned = thinUnderlayRun(run, inside, 4);
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "geometry/path.h"

namespace tsr::fill {

// Whether the straight connector from a to b stays inside the shape.
using ChordInside = std::function<bool(geometry::Point a, geometry::Point b)>;
inline constexpr double kThinDeviationMm = 0.4;
// Thinning (and the underlay's straightening) looks at most this many
// points ahead: only a pile of needle points within one stitch length
// reaches it, and without a cap such a pile costs the square of its size.
inline constexpr std::size_t kMaxThinLookAhead = 128;

// One run with needless needle points dropped: an interior point goes when
// it lies nearer than min(1.3, max(0.6, 0.3 L)) to the last kept point, the
// chord from that point to the next one is at most L long and inside, and
// every point skipped since the last kept one stays within 0.4 mm of that
// chord. Points flagged in pinned always stay.
geometry::Polyline thinUnderlayRun(const geometry::Polyline& run, const ChordInside& inside, double L,
                                   const std::vector<bool>* pinned = nullptr);

}  // namespace tsr::fill
