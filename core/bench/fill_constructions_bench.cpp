// The fill constructions beside the row fill on a 100 mm letter-like shape
// with two holes (a rounded "B"-like outline): contour, guide-curve and
// angle-line fill at everyday spacing through the row fill core, with the
// heap peak of one fill. Each comes cold (every cache emptied before each
// fill, off the clock) and warm (the caches keep what the first fill left).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "bench/support/cache_counters.h"
#include "bench/support/peak_memory.h"
#include "fill/angle_line_fill.h"
#include "fill/contour_fill.h"
#include "fill/guide_curve_fill.h"

namespace tsr::bench {

using geometry::Polyline;

namespace {

// Walks four quarter arcs, corner c sweeping from (c - 1) * 90 to c * 90 degrees: c = 0 runs from
// -90 to 0 about the corner at (x1, y0). The straight sides are just the gaps between one arc's
// last point and the next arc's first, so they carry no vertices of their own. The ring stays
// open, its closing edge running from (x0 + r, y0) to (x1 - r, y0). perCorner must be at least 1,
// as it divides, and r at most half the shorter side.
Polyline roundedRect(double x0, double y0, double x1, double y1, double r, int perCorner) {
  Polyline ring;
  const geometry::Point centres[4] = {{x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}, {x0 + r, y0 + r}};
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i <= perCorner; ++i) {
      const double a = std::numbers::pi / 2 * (c - 1) + std::numbers::pi / 2 * i / perCorner;
      ring.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
    }
  }
  return ring;
}

std::vector<Polyline> letterShape() {
  std::vector<Polyline> rings;
  Polyline outer = roundedRect(0, 0, 70, 100, 18, 24);
  // A waist on the right side, as a "B" has.
  for (geometry::Point& p : outer) {
    if (p.x > 50) p.x -= 8 * std::exp(-std::pow((p.y - 50) / 8, 2));
  }
  rings.push_back(outer);
  // The two holes keep clear of each other, one ending at y = 42 and the next starting at 58. With
  // 4 * 17 = 68 vertices each beside the outer ring's 4 * 25 = 100, the shape has 236.
  rings.push_back(roundedRect(15, 14, 50, 42, 10, 16));
  rings.push_back(roundedRect(15, 58, 52, 86, 10, 16));
  return rings;
}

// Called once after the timed loop. These are plain counters, printed as they are and not divided
// by the iterations.
void report(benchmark::State& state, std::size_t peak, std::size_t points) {
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["needle_points"] = static_cast<double>(points);
}

std::size_t countPoints(const std::vector<Polyline>& runs) {
  std::size_t n = 0;
  for (const Polyline& run : runs) n += run.size();
  return n;
}

void BM_ContourFillLetter(benchmark::State& state, Caches caches) {
  const std::vector<Polyline> rings = letterShape();
  // The argument is in hundredths of the spacing, since benchmark arguments are integers: 40 gives
  // 0.4 and 100 gives 1.
  const double spacing = static_cast<double>(state.range(0)) / 100;
  std::size_t peak = 0, points = 0;
  for (auto _ : state) {
    emptyCachesUntimed(state, caches);
    // Reset after the caches are emptied and read straight after the fill, so each reading belongs
    // to one fill; the largest over the iterations is kept.
    bench::resetPeakBytes();
    Result<std::vector<Polyline>> runs = fill::contourFill(rings, {}, spacing, 3);
    peak = std::max(peak, bench::peakBytes());
    // A failed fill counts as 0 points and the loop goes on, so needle_points holds the last
    // iteration's count alone.
    points = runs.isError() ? 0 : countPoints(runs.value());
    benchmark::DoNotOptimize(runs);
  }
  report(state, peak, points);
}
BENCHMARK_CAPTURE(BM_ContourFillLetter, cold, Caches::kEmptied)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ContourFillLetter, warm, Caches::kKept)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_GuideCurveFillLetter(benchmark::State& state, Caches caches) {
  const std::vector<Polyline> rings = letterShape();
  const double spacing = static_cast<double>(state.range(0)) / 100;
  Polyline curve;
  // 21 points from x = -5 to 75, past both sides of the 70 wide shape. The sine's argument runs
  // from 0 to 6, just short of a full period, so the curve rises to about y = 62 and then dips to
  // about 38.
  for (int i = 0; i <= 20; ++i) curve.push_back({-5.0 + 4 * i, 50 + 12 * std::sin(i * 0.3)});
  std::size_t peak = 0, points = 0;
  for (auto _ : state) {
    emptyCachesUntimed(state, caches);
    bench::resetPeakBytes();
    Result<std::vector<Polyline>> runs = fill::guideCurveFill(rings, curve, {.spacing = spacing, .stitchLength = 3});
    peak = std::max(peak, bench::peakBytes());
    points = runs.isError() ? 0 : countPoints(runs.value());
    benchmark::DoNotOptimize(runs);
  }
  report(state, peak, points);
}
BENCHMARK_CAPTURE(BM_GuideCurveFillLetter, cold, Caches::kEmptied)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GuideCurveFillLetter, warm, Caches::kKept)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_AngleLineFillLetter(benchmark::State& state, Caches caches) {
  const std::vector<Polyline> rings = letterShape();
  const double spacing = static_cast<double>(state.range(0)) / 100;
  // Both lines reach from x = -10 to 80, beyond the shape on either side. The first falls by 10
  // over 90, about -6.3 degrees, and the second climbs by 15, about 9.5 degrees, so the fill gets
  // two differing directions.
  const std::vector<fill::AngleLine> lines{{{-10, 20}, {80, 10}}, {{-10, 80}, {80, 95}}};
  std::size_t peak = 0, points = 0;
  for (auto _ : state) {
    emptyCachesUntimed(state, caches);
    bench::resetPeakBytes();
    Result<std::vector<Polyline>> runs = fill::angleLineFill(rings, lines, {.spacing = spacing, .stitchLength = 3});
    peak = std::max(peak, bench::peakBytes());
    points = runs.isError() ? 0 : countPoints(runs.value());
    benchmark::DoNotOptimize(runs);
  }
  report(state, peak, points);
}
BENCHMARK_CAPTURE(BM_AngleLineFillLetter, cold, Caches::kEmptied)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AngleLineFillLetter, warm, Caches::kKept)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench
