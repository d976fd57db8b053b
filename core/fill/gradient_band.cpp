// The gradient's band: its seed, the golden-ratio boundary of each row and
// the split of one straight row between the two parts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/js_number.h"
#include "common/js_string.h"
#include "fill/gradient_fill.h"
#include "fill/internal/gradient_runs.h"

namespace tsr::fill {
namespace {

using internal::frac;
using internal::kGolden;

constexpr double kPlastic = 0.7548776662;

}  // namespace

// Dividing by 2^32 maps a 32-bit hash to a fraction from 0 up to but not including 1.
double gradientSeed(std::string_view text) { return static_cast<double>(fnv1aUtf16(text)) / 4294967296.0; }

// Only the colour id, position and width enter the hash, so changing the overlap or the direction
// leaves the row boundaries' pattern as it was.
double gradientSeed(const GradientSpec& spec) {
  return gradientSeed(spec.colorId + ":" + formatNumber(spec.position) + ":" + formatNumber(spec.width));
}

double gradientSeedOf(const GradientSpec& spec) { return spec.seed ? *spec.seed : gradientSeed(spec); }

// Consecutive rows step by kGolden and keep only the fraction, so neighbouring boundaries land far
// apart in the band; the seed shifts the whole sequence.
double goldenFraction(int row, double seed) {
  return frac(0.5 + (row + 1) * kGolden + seed * kPlastic);
}

double gradientOverlap(const GradientSpec& spec) {
  return std::clamp(spec.overlapMm.value_or(1.7), 0.8, 3.4);
}

// A band without width gives a hard edge at m. Otherwise the boundary lies from m up to p,
// different from row to row.
double GradientBand::boundary(int row, double seed) const {
  return p <= m ? m : m + goldenFraction(row, seed) * (p - m);
}

// With lo 0, hi 100, position 0.3, width 0.2 and overlap 2, m is 20, p is 40, low is 19 and high
// is 41. Reversed, low becomes 59 and high 81, while m and p stay in the unreversed measure.
GradientBand gradientBand(const GradientSpec& spec, double lo, double hi) {
  GradientBand band;
  band.lo = lo;
  band.hi = hi;
  const double g = gradientOverlap(spec);
  band.m = lo + std::clamp(spec.position - spec.width / 2, 0.0, 1.0) * (hi - lo);
  band.p = lo + std::clamp(spec.position + spec.width / 2, 0.0, 1.0) * (hi - lo);
  if (spec.reversed) {
    band.low = lo + hi - band.p - g / 2;
    band.high = lo + hi - band.m + g / 2;
  } else {
    band.low = band.m - g / 2;
    band.high = band.p + g / 2;
  }
  return band;
}

RowPieces gradientRowSplit(double x0, double x1, int row, double lo, double hi,
                           const GradientSpec& spec, double seed) {
  RowPieces out;
  if (!(x1 > x0)) return out;
  if (hi <= lo) {
    out.part1.push_back({x0, x1});
    return out;
  }
  // The row is mirrored about the middle of lo and hi, split as a plain one and mirrored back. The
  // pieces are read from last to first so that they stay in rising x.
  if (spec.reversed) {
    GradientSpec plain = spec;
    plain.reversed = false;
    RowPieces mirrored = gradientRowSplit(lo + hi - x1, lo + hi - x0, row, lo, hi, plain, seed);
    auto back = [&](const std::vector<RowPiece>& pieces) {
      std::vector<RowPiece> result;
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) result.push_back({lo + hi - it->x1, lo + hi - it->x0});
      return result;
    };
    out.part1 = back(mirrored.part1);
    out.part2 = back(mirrored.part2);
    return out;
  }
  const GradientBand band = gradientBand(spec, lo, hi);
  const double g = gradientOverlap(spec);
  const double b = band.boundary(row, seed);
  // Each part runs half the overlap past the boundary: a row from 0 to 100 with b 50 and g 2 gives
  // 0 to 51 and 49 to 100.
  const double end1 = std::min(x1, b + g / 2);
  const double start2 = std::max(x0, b - g / 2);
  if (end1 - x0 >= kGradientShortestPieceMm) out.part1.push_back({x0, end1});
  if (x1 - start2 >= kGradientShortestPieceMm) out.part2.push_back({start2, x1});
  // When both pieces are too short, the row goes uncut to the side its middle lies on, so no row
  // is lost.
  if (out.part1.empty() && out.part2.empty()) {
    if ((x0 + x1) / 2 <= b) out.part1.push_back({x0, x1});
    else out.part2.push_back({x0, x1});
  }
  return out;
}

}  // namespace tsr::fill
