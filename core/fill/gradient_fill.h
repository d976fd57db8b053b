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
//   Runs mine = gradientRunSplit(rows, {.direction = dir, .lo = g.lo, .hi = g.hi, .spec = spec,
//                                       .part = GradientPart::kPart2, .stitchLenMm = 3,
//                                       .by = RunParameter::kArcLength});
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// FNV-1a over the text's UTF-16 units as a fraction of 2^32; a spec's
// seed is that of "<colorId>:<position>:<width>".
double gradientSeed(std::string_view text);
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
using GradientTravel = std::function<bool(geometry::Point, geometry::Point)>;

// How one part's share of curved rows is measured and cut.
struct CurvedRowSplit {
  geometry::Point direction{};  // along the rows
  double lo = 0;      // the extent of the domain along direction
  double hi = 0;
  GradientSpec spec{};
  GradientPart part = GradientPart::kPart1;
  double stitchLenMm = 0;
  RunParameter by = RunParameter::kProjection;
  RunPieces pieces = RunPieces::kSplit;
  // A step between rows that it refuses starts a new run instead.
  GradientTravel travel{};
};

// One part's share of curved rows (one run per row, in row order), joined
// into serpentines whose turns stay outside the band on the part's own
// side, then ordered.
Runs gradientRunSplit(const Runs& runs, const CurvedRowSplit& split);

// The curved rows of an object: their direction (for the extent of the
// domain), stitch length and how each is measured and cut.
struct CurvedRows {
  double angleDeg = 0;
  double stitchLenMm = 0;
  RunParameter by = RunParameter::kProjection;
  RunPieces pieces = RunPieces::kSplit;
};

// gradientRunSplit of params' gradient for the object's own part, with the
// extent of the domain; steps between rows stay inside rings (with the
// pull compensation as tolerance).
Runs gradientCurvedRows(const Runs& rows, const FillParams& params, const Rings& domain, const RingsRef& rings,
                        const CurvedRows& how);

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

// The stitch length and pull compensation of the rows that meander bends.
struct MeanderRows {
  double stitchLenMm = 0;
  double pullCompMm = 0;
  double pullCompPct = 0;
};

// The object's own pieces of the straight rows of rowRings, each as a plain
// two-point run in design coordinates (meander shapes them); with a band,
// balanced by bridge rows against the runs road makes of both parts.
Result<Runs> gradientRowPieces(const RingsRef& rowRings, const FillParams& params, const Rings& domain,
                               const MeanderRows& rows, const GradientRowsRoad& road);

}  // namespace tsr::fill
