// Gradient fill: two objects with the same path share every row. Part 1
// stitches the side before the transition band, part 2 the side after it;
// inside the band the boundary moves from row to row by a golden-ratio
// sequence and the two colours overlap around it, so the blend looks woven.
//
//   GradientFrame g = gradientFrame(spec, domainRings, angleDeg);
//   RowPieces split = gradientRowSplit(x0, x1, row, g.lo, g.hi, spec, g.seed);
//   Runs own = TSR_TRY(gradientRowFill(rings, params, domainRings, offset));
#pragma once
#include <string>
#include <vector>

#include "common/result.h"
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

// The object's own pieces of the straight rows of rowRings, each as a plain
// two-point run in design coordinates (meander and chevron shape them).
Result<Runs> gradientRowPieces(const RingsRef& rowRings, const FillParams& params, const Rings& domain,
                               double stitchLenMm, double pullCompMm, double pullCompPct);

}  // namespace tsr::fill
