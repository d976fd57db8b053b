// What the fill constructions beside the row fill need from the row fill
// core, passed in as plain functions so each construction stays a function
// of (shape, params, hooks) and the row engine lives in one place.
//
// The fill driver builds one RowCoreHooks from the row fill core and hands
// it to every construction:
//
//   const RowCoreHooks hooks = rowCoreHooks();  // fill/row_core_hooks.h
//   Result<std::vector<Polyline>> runs = contourFill(rings, holes, 1.0, 3.0, hooks);
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"

namespace tsr {

// No construction places more needle points than this; beyond it the
// shape is refused rather than exhausting memory.
inline constexpr std::size_t kMaxConstructionPoints = 4'000'000;

// Fill floors shared by every construction.
inline constexpr double kMinFillSpacingMm = 0.05;
inline constexpr double kMinFillStitchMm = 0.3;
// Default inside tolerance of a straight connector.
inline constexpr double kConnectorToleranceMm = 0.05;

// A parameter raised to its floor; the floor where it is not a number.
inline double atLeast(double value, double floor) {
  return std::isfinite(value) ? std::max(floor, value) : floor;
}

// The phase of a row's stitch grid: (row index, split length) → offset in mm.
// An empty function stands for the standard offset (row mod 4) / 4 × split.
struct RowOffset {
  std::function<double(int row, double splitLen)> offset{};
  double jitterMm = 0;

  double at(int row, double splitLen) const;
};

// One filled interval of one work-frame row (rows are horizontal there).
struct RowSegmentSpan {
  int row = 0;
  double y = 0;
  double x0 = 0;
  double x1 = 0;
};

struct RowCoreHooks {
  // Whether the straight connector ab stays inside the even-odd rings within
  // the tolerance. Required by every construction.
  std::function<bool(Point a, Point b, const std::vector<Polyline>& rings, double tolerance)>
      segmentInside{};
  // Positions along one row segment, both ends included (the row fill's
  // needle placement). jitterRow < 0: no jitter.
  std::function<std::vector<double>(double x0, double x1, double stitchLen, double offset,
                                    int jitterRow, double jitterMm)>
      splitRowStitches{};
  // The filled row intervals of work-frame rings at the spacing, one list
  // per row (the row fill's row generation); fails when the outline is too
  // complex for the row engine.
  std::function<Result<std::vector<std::vector<RowSegmentSpan>>>(
      const std::vector<Polyline>& workRings, double spacing)>
      rowSegments{};
  // Serpentine blocks of rows (the row fill's rowBlocks): rows in order of
  // their index, each block one segment per consecutive row.
  std::function<std::vector<std::vector<RowSegmentSpan>>(
      const std::vector<std::vector<RowSegmentSpan>>& rows)>
      rowBlocks{};
  // Whether ab properly crosses a segment of the run laid so far, its last
  // segment excepted (the row fill's CellGrid query).
  std::function<bool(const Polyline& run, Point a, Point b)> crossesRun{};
  // The row fill's integer hash in [0, 1).
  std::function<double(int a, int b)> rowHash{};
  // The outline run of the rings appended to the last run (the fill
  // driver's edge contour); empty appends nothing.
  std::function<void(std::vector<Polyline>& runs, const std::vector<Polyline>& rings,
                     double stitchLen)>
      edgeContourRun{};
  // Thinning of a finished run inside the rings at the stitch length (the
  // underlay's point thinning): interior points crowding the last kept one
  // go where the shortcut stays inside and close to them. Points flagged in
  // keep (one flag per point, or none) and the two ends always stay. Empty
  // leaves runs as they are.
  std::function<Polyline(const Polyline& run, const std::vector<Polyline>& rings, double stitchLen,
                         const std::vector<bool>* keep)>
      thinRun{};
};

// The calculation error of a construction that hit one of its limits.
Error fillLimitError(const std::string& what);

// Rings with near-duplicate and closing points dropped; rings left with
// fewer than three points are discarded.
std::vector<Polyline> cleanFillRings(const std::vector<Polyline>& rings);

// The connector from a to b as its interior points, ceil(|ab| / step) equal
// steps (a and b themselves are not included).
Polyline connectorPoints(Point a, Point b, double step);

}  // namespace tsr
