// What the fill constructions beside the row fill share: their bound on
// needle points, the floor of a parameter, the calculation error of a
// limit, ring cleaning, straight connectors and the thinning of a finished
// run. The row work itself (rows, blocks, needle placement, inside and
// crossing tests) they take from the row fill core, fill/row_fill.h.
//
//   const double L = atLeast(params.stitchLength, kMinStitchLenMm);
//   const std::vector<Polyline> clean = cleanFillRings(rings);
//   const SegmentIndex index(clean);
//   Polyline thinned = thinnedRun(run, index, L);
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/result.h"
#include "fill/row_fill.h"
#include "geometry/path.h"
#include "geometry/segment_index.h"

namespace tsr::fill {

// No construction places more needle points than this; beyond it the
// shape is refused rather than exhausting memory.
inline constexpr std::size_t kMaxConstructionPoints = 4'000'000;

// A parameter raised to its floor; the floor where it is not a number.
inline double atLeast(double value, double floor) {
  return std::isfinite(value) ? std::max(floor, value) : floor;
}

// The calculation error of a construction that hit one of its limits.
Error fillLimitError(const std::string& what);

// Rings with near-duplicate and closing points dropped; rings left with
// fewer than three points are discarded.
std::vector<geometry::Polyline> cleanFillRings(const std::vector<geometry::Polyline>& rings);

// The connector from a to b as its interior points, ceil(|ab| / step) equal
// steps (a and b themselves are not included).
geometry::Polyline connectorPoints(geometry::Point a, geometry::Point b, double step);

// The run thinned as the underlay is (fill/run_thinning.h), its shortcuts
// tested inside the indexed rings at the row core's tolerance. Points
// flagged in keep (one flag per point, or none) and both ends stay.
geometry::Polyline thinnedRun(const geometry::Polyline& run, const geometry::SegmentIndex& index, double stitchLen,
                              const std::vector<bool>* keep = nullptr);

}  // namespace tsr::fill
