// Row fill: the scanline engine under every row-based fill. The filled area
// is cut into parallel rows at an angle and spacing, every row is widened by
// the pull compensation, rows are grouped into serpentine blocks, needle
// points are placed along each row with a per-row phase, and rows and blocks
// are joined into as few runs as the shape allows without leaving it or
// crossing stitches already laid.
//
//   RingsRef rings = std::make_shared<const Rings>(outline);
//   Runs runs = TSR_TRY(rowFill(rings, 45, 0.4, 4));
//   RowFillOptions brick{.offset = brickOffset};
//
// Rings are closed polygons without a repeated first point, read even-odd.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "geometry/segment_index.h"

namespace tsr::fill {

using Rings = std::vector<geometry::Polyline>;
using RingsRef = std::shared_ptr<const Rings>;
using Runs = std::vector<geometry::Polyline>;

inline constexpr double kMinSpacingMm = 0.05;
inline constexpr double kMinStitchLenMm = 0.3;
// Lengths equal within this are equal: rows laid 0.4 mm apart sit at
// heights like 0.6000000000000001, so a turn between them measures a
// rounding error either side of 0.4 mm.
inline constexpr double kLengthToleranceMm = 1e-7;

// Whether a length lies below a threshold by more than the tolerance, so
// that a stitch of the threshold's length never counts as shorter.
inline bool shorterThan(double length, double threshold) { return length < threshold - kLengthToleranceMm; }
// Whether a length is at most a limit, within the tolerance.
inline bool atMost(double length, double limit) { return length <= limit + kLengthToleranceMm; }
inline constexpr double kShortestRowSegmentMm = 0.05;
inline constexpr int kMaxRows = 20000;
inline constexpr double kInsideSampleStepMm = 0.4;
inline constexpr double kInsideToleranceMm = 0.05;
inline constexpr double kCrossingSkipBelowMm = 1.2;
inline constexpr double kCellSizeMm = 8;
inline constexpr long long kMaxCellsPerBox = 256;
// Edge-row pairs one row generation may register. An outline that needs
// more (a million zigzag edges spanning every row) fails instead of running
// out of memory.
inline constexpr long long kMaxRowCrossings = 16'000'000;
// Blocks are ordered by a nearest-neighbour walk, quadratic in their count.
inline constexpr std::size_t kMaxRowBlocks = 20000;

struct RowSegment {
  int row = 0;
  double y = 0;
  double x0 = 0;
  double x1 = 0;
};

struct RowPiece {
  double x0 = 0;
  double x1 = 0;
};

// The hashed shift of a row's needle points (the random pattern).
struct RowJitter {
  int row = 0;
  double amountMm = 0;
};

// The phase of a row's stitch grid in [0, split length); jitterMm > 0 moves
// every needle point by a hashed amount (the random pattern).
struct RowOffset {
  std::function<double(int row, double splitLen)> phase;
  double jitterMm = 0;

  // The row's phase; 0 without a phase function.
  double at(int row, double splitLen) const { return phase ? phase(row, splitLen) : 0; }
  // The row's jitter; none when the offset carries none.
  std::optional<RowJitter> jitterOf(int row) const {
    if (!(jitterMm > 0)) return std::nullopt;
    return RowJitter{row, jitterMm};
  }
};

// (row mod 4) / 4 × split length.
RowOffset standardRowOffset();
// The same phase on every row.
RowOffset constantRowOffset(double phase);

struct RowFrame {
  Rings workRings;  // the cleaned rings rotated into the work frame
  geometry::Box workBox;
  geometry::Point centre;  // rotation centre: the centre of the cleaned rings' box
};

// The rows of a ring list at an angle and spacing, before pull
// compensation, in their work frame, with the frame's segment index. The
// index is built on first use and lives while a fill holds it: the row fill
// and the component row fill of one outline share it while the driver
// holds it, and the row cache does not keep indexes of large outlines alive.
struct RowTable {
  RowFrame frame;
  std::vector<std::vector<RowSegment>> rowsRaw;

  std::shared_ptr<const geometry::SegmentIndex> workIndex() const;

 private:
  mutable std::weak_ptr<const geometry::SegmentIndex> m_workIndex;
};
using RowTableRef = std::shared_ptr<const RowTable>;

// A row table's key: the angle, spacing and pull compensation after the
// row fill's floors (a value that is not a number counts as 0, the
// spacing as its floor).
struct RowKey {
  double angleDeg = 0;
  double spacing = kMinSpacingMm;
  double pullMm = 0;
  double pullPct = 0;
};
RowKey rowKeyOf(double angleDeg, double spacingMm, double pullCompMm, double pullCompPct);

// The row table of the rings (the row cache: per ring list, by key); its
// rows are empty when no ring of three points is left. Fails when the rows
// would need more than kMaxRowCrossings edge registrations.
Result<RowTableRef> rowTableFor(const RingsRef& rings, const RowKey& key);

using RowFilter =
    std::function<std::vector<RowPiece>(const RowSegment&, const geometry::Box& workBox, geometry::Point centre)>;
// Receives the joined runs in the work frame, returns those to rotate back.
using RowPostProcess = std::function<Runs(Runs)>;

struct RowFillOptions {
  RowOffset offset = standardRowOffset();
  double pullCompMm = 0;
  double pullCompPct = 0;
  std::optional<double> splitLenMm{};  // the stitch length when absent
  RowFilter rowFilter{};
  RowPostProcess postProcess{};
};

// The scanline fill of the rings, in design coordinates.
Result<Runs> rowFill(const RingsRef& rings, double angleDeg, double spacingMm, double stitchLenMm,
                     const RowFillOptions& options = {});

// The ordered positions along one row segment, both ends included.
std::vector<double> splitRowStitches(double x0, double x1, double L, double offset,
                                     std::optional<RowJitter> jitter = std::nullopt);

// The 32-bit integer hash of (a, b) as a number in [0, 1).
double rowHash(double a, double b);

// The rings cleaned and rotated by angleDeg about their box centre; none
// when no ring of three points is left or the box is not finite.
std::optional<RowFrame> rowFrame(const Rings& rings, double angleDeg);
// One list of segments per row, sorted by x0. Fails when the rows would
// need more than kMaxRowCrossings edge registrations.
Result<std::vector<std::vector<RowSegment>>> rowSegments(const Rings& workRings, const geometry::Box& workBox,
                                                         double spacingMm);
// Serpentine blocks of segments, one per consecutive row.
std::vector<std::vector<RowSegment>> rowBlocks(const std::vector<std::vector<RowSegment>>& rows);

// Whether the straight connector ab stays inside the rings, sampled every
// 0.4 mm, a sample counting when it or a neighbour at the tolerance is in.
bool segmentInside(geometry::Point a, geometry::Point b, const geometry::SegmentIndex& index,
                   double tolerance = kInsideToleranceMm);
bool segmentInside(geometry::Point a, geometry::Point b, const RingsRef& rings, double tolerance = kInsideToleranceMm);
// Whether the whole stitch ab keeps within the tolerance (at least 0.05 mm)
// of the rings, not only the samples segmentInside looks at: a stitch
// across a sharp notch of the outline may have every sample inside and
// still cut the notch's tip. Where the stitch runs outside, it is measured
// down to pieces of kStitchSampleMm; a piece that close to the limit is
// refused.
inline constexpr double kStitchSampleMm = kInsideToleranceMm / 4;
bool stitchInside(geometry::Point a, geometry::Point b, const geometry::SegmentIndex& index,
                  double tolerance = kInsideToleranceMm);

// Crossing queries against a run as it grows, in 8 mm cells.
class CellGrid {
 public:
  explicit CellGrid(const geometry::Polyline* run) : m_run(run) {}
  // Whether ab properly crosses a segment of the run other than its last.
  bool crosses(geometry::Point a, geometry::Point b);
  void reset(const geometry::Polyline* run);

 private:
  void indexUpTo(std::size_t segments);
  bool testSegment(std::size_t i, geometry::Point a, geometry::Point b, const geometry::Box& query) const;

  const geometry::Polyline* m_run;
  std::vector<geometry::Box> m_boxes;
  std::vector<std::size_t> m_wide;
  std::unordered_map<long long, std::vector<std::size_t>> m_cells;
};

// Whether ab and cd cross properly: all four orientations non-zero and the
// ends of each on opposite sides of the other.
bool properlyCross(geometry::Point a, geometry::Point b, geometry::Point c, geometry::Point d);

}  // namespace tsr::fill
