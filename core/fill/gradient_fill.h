// Gradient fill: two objects with the same path share every row. Part 1
// stitches the side before the transition band, part 2 the side after it;
// inside the band the boundary moves from row to row by a golden-ratio
// sequence and the two colours overlap around it, so the blend looks woven.
// Straight rows are split as the row fill lays them; curved rows (guide
// curves, angle lines, shaped meander rows) are split afterwards, each by
// its projection or its own length, and joined so that every turn stays on
// the part's own side of the band. Where the band thins out, a density
// balance adds bridge rows between rows.
//
//   GradientFrame g = gradientFrame(spec, domainRings, angleDeg);
//   RowPieces split = gradientRowSplit(x0, x1, row, g.lo, g.hi, spec, g.seed);
//   Runs own = TSR_TRY(gradientRowFill(rings, params, domainRings, offset));
//   Runs mine = gradientRunSplit(rows, dir, g.lo, g.hi, spec, GradientPart::kPart2, 3,
//                                RunParameter::kArcLength, RunPieces::kSplit);
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "fill/constructions.h"
#include "fill/fill_params.h"
#include "fill/row_fill.h"

namespace tsr::fill {

inline constexpr double kGradientShortestPieceMm = 1;
inline constexpr double kGradientOrderGapMm = 8;
inline constexpr std::size_t kGradientMaxComparisons = 250000;
inline constexpr std::size_t kGradientMaxReorderRuns = 256;
inline constexpr std::size_t kGradientMaxStartRuns = 24;
inline constexpr double kGradientBacktrackMm = 6;
inline constexpr double kGradientBinMm = 2;
inline constexpr double kGradientSampleMm = 1;
inline constexpr double kGradientBalanceThreshold = 0.02;
// Bins of the density balance; a wider extent is not balanced.
inline constexpr std::size_t kGradientMaxBins = 100000;
inline constexpr std::size_t kGradientBacktrackBudget = 2'000'000;

struct RowPieces {
  std::vector<RowPiece> part1;
  std::vector<RowPiece> part2;
};

// FNV-1a over the UTF-16 units of "<colorId>:<position>:<width>", as a
// fraction of 2^32.
double gradientSeed(const GradientSpec& spec);
double gradientSeedOf(const GradientSpec& spec);  // `seed` when set
double goldenFraction(int row, double seed);
double gradientOverlap(const GradientSpec& spec);

struct GradientBand {
  double lo = 0, hi = 0;  // the extent along the rows
  double m = 0, p = 0;    // the transition band
  double low = 0, high = 0;
  double boundary(int row, double seed) const;
};
GradientBand gradientBand(const GradientSpec& spec, double lo, double hi);

RowPieces gradientRowSplit(double x0, double x1, int row, double lo, double hi,
                           const GradientSpec& spec, double seed);

// Both parts' straight-row fill of one object's own share, in design
// coordinates; the domain sets the extent (all islands share one scale).
Result<Runs> gradientRowFill(const RingsRef& rings, const FillParams& params, const Rings& domain,
                             const RowOffset& offset);

// How a curved row is measured along the gradient.
enum class RunParameter {
  kProjection,  // by its projection onto the row direction, over the shared extent
  kArcLength,   // by its own arc length, so the band sits relative to each row's length
};

// What becomes of each curved row.
enum class RunPieces {
  kSplit,  // cut at its boundary into the two parts' shares
  kWhole,  // already one part's share (split as straight rows), kept entire
};

enum class GradientPart {
  kPart1,  // the object itself: the side before the band
  kPart2,  // the partner: the side after it
};

// Whether a straight step between two rows may be stitched.
using GradientTravel = std::function<bool(Point, Point)>;

// One part's share of curved rows (one run per row, in row order), joined
// into serpentines whose turns stay outside the band on the part's own
// side, then ordered. direction points along the rows; [lo, hi] is the
// extent of the domain along it. A step between rows that travel refuses
// (when given) starts a new run instead.
Runs gradientRunSplit(const Runs& runs, Point direction, double lo, double hi, const GradientSpec& spec,
                      GradientPart part, double stitchLenMm, RunParameter by, RunPieces pieces,
                      const GradientTravel& travel = {});

// gradientRunSplit of params' gradient for rows running along angleDeg,
// with the extent of the domain and the object's own part; steps between
// rows stay inside rings (with the pull compensation as tolerance).
Runs gradientCurvedRows(const Runs& rows, const FillParams& params, const Rings& domain, const RingsRef& rings,
                        double angleDeg, double stitchLenMm, RunParameter by, RunPieces pieces);

// The own share of guide-curve rows (one run per row, in row order), each
// split by its own arc length.
Runs gradientGuideRows(const Runs& rows, const FillParams& params, const Rings& domain, const RingsRef& rings,
                       double stitchLenMm);

// The own share of the angle-line rows of a request of kind kAngleLines or
// kGuideAcross, each row split by its projection onto the rows' mean
// direction; none when the construction gives no rows (one part's share
// may well be empty).
Result<std::optional<Runs>> gradientAngleLineFill(const ConstructionRequest& request, const Rings& domain);

// How meander rows (one part's straight pieces as two-point runs in design
// coordinates) become that part's final runs: shaped and joined.
using GradientRowsRoad = std::function<Runs(Runs rows, GradientPart part)>;

// The object's own pieces of the straight rows of rowRings, each as a plain
// two-point run in design coordinates (meander shapes them); with a band,
// balanced by bridge rows against the runs road makes of both parts.
Result<Runs> gradientRowPieces(const RingsRef& rowRings, const FillParams& params, const Rings& domain,
                               double stitchLenMm, double pullCompMm, double pullCompPct,
                               const GradientRowsRoad& road);

}  // namespace tsr::fill
