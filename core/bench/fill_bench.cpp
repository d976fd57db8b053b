// Fill benchmarks: whole fills of reference shapes through the fill driver
// (rows, patterns, underlay and the joins), with the heap peak of one fill.
// Each comes cold and warm. A cold iteration fills a fresh path record moved
// by a micron more than the last, after every cache was emptied off the
// clock: a fresh path alone still meets caches keyed by content. A warm
// iteration fills the first iteration's path record again, as a compile
// after an edit elsewhere does, and the caches answer.
#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

#include "bench/support/cache_counters.h"
#include "bench/support/peak_memory.h"
#include "fill/fill_driver.h"

namespace {

using tsr::bench::Caches;
using tsr::geometry::Path;
using tsr::geometry::PathRef;
using tsr::geometry::Point;
using tsr::geometry::Polyline;

Polyline arc(Point c, double r, double from, double to, int n) {
  Polyline out;
  for (int i = 0; i <= n; ++i) {
    const double a = from + (to - from) * i / n;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

Polyline circle(Point c, double r, int n) {
  Polyline out = arc(c, r, 0, 2 * std::numbers::pi, n);
  out.pop_back();
  return out;
}

// A 100 mm letter B: a stem and two bowls, each bowl with its counter.
std::vector<Polyline> letterB() {
  const double pi = std::numbers::pi;
  Polyline outer = {{0, 0}, {45, 0}};
  for (Point p : arc({45, 25}, 25, -pi / 2, pi / 2, 60)) outer.push_back(p);
  outer.push_back({50, 50});
  for (Point p : arc({50, 75}, 25, -pi / 2, pi / 2, 60)) outer.push_back(p);
  outer.push_back({0, 100});
  Polyline upper = {{16, 14}, {45, 14}};
  for (Point p : arc({45, 25}, 11, -pi / 2, pi / 2, 30)) upper.push_back(p);
  upper.push_back({16, 36});
  Polyline lower = {{16, 64}, {50, 64}};
  for (Point p : arc({50, 75}, 11, -pi / 2, pi / 2, 30)) lower.push_back(p);
  lower.push_back({16, 86});
  return {outer, upper, lower};
}

// A traced blob of 300 vertices with 20 holes of 12 vertices.
std::vector<Polyline> tracedOutline() {
  std::vector<Polyline> rings;
  Polyline outer;
  for (int i = 0; i < 300; ++i) {
    const double a = 2 * std::numbers::pi * i / 300;
    const double r = 80 + 8 * std::sin(5 * a) + 3 * std::sin(17 * a) + 0.6 * std::sin(61 * a);
    outer.push_back({r * std::cos(a), r * std::sin(a)});
  }
  rings.push_back(outer);
  for (int i = 0; i < 20; ++i) {
    const double a = 2 * std::numbers::pi * i / 20;
    const double r = i % 2 == 0 ? 45 : 25;
    rings.push_back(circle({r * std::cos(a), r * std::sin(a)}, 4, 12));
  }
  return rings;
}

PathRef freshPath(const std::vector<Polyline>& rings, int iteration) {
  std::vector<Polyline> moved = rings;
  const double dx = 0.001 * iteration;
  for (Polyline& ring : moved) {
    for (Point& p : ring) p.x += dx;
  }
  return std::make_shared<const Path>(tsr::geometry::ringsPath(moved));
}

tsr::fill::FillParams standardParams() {
  tsr::fill::FillParams p;
  p.angleDeg = 45;
  p.spacingMm = 0.4;
  p.maxStitchLenMm = 4;
  p.pullCompMm = 0.2;
  p.underlay = tsr::fill::FillUnderlay::kZigzag;
  return p;
}

// The path one iteration fills: a fresh one when the caches are emptied, so
// that nothing keyed by the record answers either; else the first again.
class IterationPaths {
 public:
  IterationPaths(const std::vector<Polyline>& rings, Caches caches)
      : m_rings(rings), m_caches(caches), m_first(freshPath(rings, 0)) {}

  PathRef next() { return m_caches == Caches::kKept ? m_first : freshPath(m_rings, ++m_iteration); }

 private:
  const std::vector<Polyline>& m_rings;
  Caches m_caches;
  PathRef m_first;
  int m_iteration = 0;
};

void runFill(benchmark::State& state, Caches caches, const std::vector<Polyline>& rings,
             const tsr::fill::FillParams& params) {
  std::size_t stitches = 0, runs = 0, trims = 0;
  tsr::bench::resetPeakBytes();
  IterationPaths paths(rings, caches);
  for (auto _ : state) {
    tsr::bench::emptyCachesUntimed(state, caches);
    auto result = tsr::fill::fillPath(paths.next(), params, {}, {.startNear = Point{0, 0}});
    if (result.isError()) {
      state.SkipWithError(result.error().message.c_str());
      return;
    }
    stitches = 0;
    for (const Polyline& run : result.value()) stitches += run.size();
    runs = result.value().size();
    trims = 0;
    for (std::size_t i = 1; i < runs; ++i) {
      trims += tsr::geometry::distance(result.value()[i - 1].back(), result.value()[i].front()) > 8;
    }
    benchmark::DoNotOptimize(result);
  }
  state.counters["stitches"] = static_cast<double>(stitches);
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["trims"] = static_cast<double>(trims);
  state.counters["peak_bytes"] = static_cast<double>(tsr::bench::peakBytes());
}

void BM_FillA4Standard(benchmark::State& state, Caches caches) {
  const std::vector<Polyline> rings = {{{0, 0}, {210, 0}, {210, 297}, {0, 297}}};
  runFill(state, caches, rings, standardParams());
}
BENCHMARK_CAPTURE(BM_FillA4Standard, cold, Caches::kEmptied)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillA4Standard, warm, Caches::kKept)->Unit(benchmark::kMillisecond);

void BM_FillLetterB(benchmark::State& state, Caches caches) {
  runFill(state, caches, letterB(), standardParams());
}
BENCHMARK_CAPTURE(BM_FillLetterB, cold, Caches::kEmptied)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillLetterB, warm, Caches::kKept)->Unit(benchmark::kMillisecond);

void BM_FillTracedOutline(benchmark::State& state, Caches caches) {
  runFill(state, caches, tracedOutline(), standardParams());
}
BENCHMARK_CAPTURE(BM_FillTracedOutline, cold, Caches::kEmptied)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillTracedOutline, warm, Caches::kKept)->Unit(benchmark::kMillisecond);

void BM_FillGradient(benchmark::State& state, Caches caches) {
  tsr::fill::FillParams params = standardParams();
  params.gradient = tsr::fill::GradientSpec{.colorId = "c2", .position = 0.5, .width = 0.4};
  params.gradient->part = static_cast<int>(state.range(0));
  const std::vector<Polyline> rings = {{{0, 0}, {120, 0}, {120, 80}, {0, 80}}};
  runFill(state, caches, rings, params);
}
BENCHMARK_CAPTURE(BM_FillGradient, cold, Caches::kEmptied)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillGradient, warm, Caches::kKept)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A circle of 50,000 vertices, r = 60 mm, without underlay and with start
// and end points, so that the component row fill runs beside the rows.
void BM_FillDenseOutline(benchmark::State& state, Caches caches) {
  const std::vector<Polyline> rings = {circle({100, 100}, 60, 50000)};
  tsr::fill::FillParams params = standardParams();
  params.underlay = tsr::fill::FillUnderlay::kNone;
  std::size_t stitches = 0;
  tsr::bench::resetPeakBytes();
  IterationPaths paths(rings, caches);
  for (auto _ : state) {
    tsr::bench::emptyCachesUntimed(state, caches);
    auto result = tsr::fill::fillPath(paths.next(), params, {},
                                      {.startNear = Point{40, 100}, .endNear = Point{160, 100}});
    if (result.isError()) {
      state.SkipWithError(result.error().message.c_str());
      return;
    }
    stitches = 0;
    for (const Polyline& run : result.value()) stitches += run.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["stitches"] = static_cast<double>(stitches);
  state.counters["peak_bytes"] = static_cast<double>(tsr::bench::peakBytes());
}
BENCHMARK_CAPTURE(BM_FillDenseOutline, cold, Caches::kEmptied)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillDenseOutline, warm, Caches::kKept)->Unit(benchmark::kMillisecond);

// The row engine alone over the A4 sheet, by row spacing.
void BM_RowFillA4(benchmark::State& state) {
  const double spacing = static_cast<double>(state.range(0)) / 100;
  const std::vector<Polyline> rings = {{{0, 0}, {210, 0}, {210, 297}, {0, 297}}};
  tsr::bench::resetPeakBytes();
  for (auto _ : state) {
    auto ringsRef = std::make_shared<const tsr::fill::Rings>(rings);
    auto runs = tsr::fill::rowFill(ringsRef, 45, spacing, 4);
    benchmark::DoNotOptimize(runs);
  }
  state.counters["peak_bytes"] = static_cast<double>(tsr::bench::peakBytes());
}
BENCHMARK(BM_RowFillA4)->Arg(40)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
