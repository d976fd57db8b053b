// What the gradient's straight and curved rows share: the turn margin and
// moves between needle points, the ordering of one part's runs, the extent
// of a domain along the rows and the density balance that lays bridge rows
// where the band thins out.
#pragma once
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "fill/gradient_fill.h"

namespace tsr::fill::internal {

inline constexpr double kGolden = 0.6180339887498949;

inline double frac(double v) { return v - std::floor(v); }

// How far a turn stays outside the band on the part's own side, varied per
// row so the turn points do not line up into a visible edge.
double turnMargin(int row, double seed);
// Appends to, subdivided from the run's last point in steps of at most l.
void moveTo(geometry::Polyline& run, geometry::Point to, double l);
// Where the next run starts far from this one's end but near a point of it,
// the run walks back along itself to that point first.
void backtrackRuns(Runs& runs);
// The runs chained greedily from a few first runs (the fewest long gaps, then
// the least gap length, wins), then backtracked towards each next start;
// more runs than the reorder limit stay as they are.
Runs orderedRuns(Runs runs);

struct DirectionExtent {
  geometry::Point dir;  // across the rows, in design coordinates
  double lo;
  double hi;
};

// How far the domain reaches along the gradient's direction (0 and 0 for an
// empty domain).
DirectionExtent rowDirectionExtent(const Rings& domain, double angleDeg);

// Where the transition band lies along the rows, mirrored for a reversed
// gradient, within the extent [lo, hi].
struct BandReach {
  double bandLo = 0;
  double bandHi = 0;
  double lo = 0;
  double hi = 0;
};
BandReach bandReach(const GradientBand& band, bool reversed);

// Stitched length per 2 mm bin along the coordinate dot(·, along) + offset,
// every stitch sampled at 1 mm.
std::vector<double> binnedLength(const Runs& runs, geometry::Point along, double offset, double lo, std::size_t bins);
// The median of the gaps (at least one).
double medianGap(std::vector<double> gaps);

// One kind of rows as the density balance sees them: where the bins lie,
// how the final road builds the own runs, the other part's runs, and how
// bridge rows are laid where deficitAt(coordinate) × scale exceeds a row's
// threshold.
template <class Row>
struct BalanceRoad {
  geometry::Point along{1, 0};  // the coordinate of bins, band and predicate: dot(·, along) + offset
  double offset = 0;
  double lo = 0;
  std::size_t bins = 0;
  double bandLo = 0, bandHi = 0;
  double slots = 0;
  std::function<Runs(const std::vector<Row>&)> build{};
  Runs other{};
  std::function<std::vector<Row>(double scale, const std::function<double(double)>& deficitAt)> bridged{};
};

// Bridge rows where the band's density falls short, kept only when they
// make the densities more even.
template <class Row>
std::vector<Row> balanced(const std::vector<Row>& own, const BalanceRoad<Row>& road) {
  const std::size_t bins = road.bins;
  const std::vector<double> otherLen = binnedLength(road.other, road.along, road.offset, road.lo, bins);
  auto densities = [&](const std::vector<Row>& rows, std::vector<double>* ownLen) {
    std::vector<double> mine = binnedLength(road.build(rows), road.along, road.offset, road.lo, bins);
    std::vector<double> d(bins);
    for (std::size_t b = 0; b < bins; ++b) d[b] = (mine[b] + otherLen[b]) / (2 * road.slots);
    if (ownLen) *ownLen = std::move(mine);
    return d;
  };
  std::vector<double> ownLen;
  const std::vector<double> density = densities(own, &ownLen);
  double target = 0;
  int counted = 0;
  for (std::size_t b = 0; b < bins; ++b) {
    const double centre = road.lo + (b + 0.5) * kGradientBinMm;
    if (centre >= road.bandLo && centre <= road.bandHi && density[b] > 0) target += density[b], ++counted;
  }
  if (counted == 0) return own;
  target /= counted;
  std::vector<double> deficit(bins, 0);
  bool short_ = false;
  for (std::size_t b = 0; b < bins; ++b) {
    const double total = ownLen[b] + otherLen[b];
    const double share = total > 0 ? ownLen[b] / total : 0;
    deficit[b] = std::max(0.0, target - density[b]) * share;
    short_ = short_ || deficit[b] >= kGradientBalanceThreshold;
  }
  if (!short_) return own;
  const std::function<double(double)> deficitAt = [&](double x) {
    const double b = std::floor((x - road.lo) / kGradientBinMm);
    return b >= 0 && b < static_cast<double>(bins) ? deficit[static_cast<std::size_t>(b)] : 0.0;
  };
  std::vector<Row> bridged = road.bridged(1, deficitAt);
  // A gentler scale when full bridging overshoots the target.
  std::vector<double> full = densities(bridged, nullptr);
  double mean = 0, meanFull = 0;
  int n = 0;
  for (std::size_t b = 0; b < bins; ++b) {
    if (deficit[b] > kGradientBalanceThreshold) mean += density[b], meanFull += full[b], ++n;
  }
  if (n > 0) {
    mean /= n;
    meanFull /= n;
    if (mean < target && meanFull > mean) {
      const double scale = std::clamp((target - mean) / (meanFull - mean), 0.05, 1.0);
      if (scale < 1) bridged = road.bridged(scale, deficitAt), full = densities(bridged, nullptr);
    }
  }
  auto ratio = [](const std::vector<double>& d) {
    double mx = 0, mn = std::numeric_limits<double>::infinity();
    for (double v : d) {
      if (v > 0.05) mx = std::max(mx, v), mn = std::min(mn, v);
    }
    return mx > 0 ? mx / mn : 1.0;
  };
  return ratio(full) < ratio(density) ? bridged : own;
}

}  // namespace tsr::fill::internal
