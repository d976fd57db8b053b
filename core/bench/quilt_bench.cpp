// Quilt benchmarks: whole quilts of a 200 x 200 mm square (pattern, clip,
// network, chains, route and needle points) for the patterns that build
// the most sections, with the heap peak of one quilt. Every iteration
// quilts a fresh path record moved by a micron more than the last, so the
// network cache never answers: the figures are cold quilts.
#include <benchmark/benchmark.h>

#include "bench/support/peak_memory.h"
#include "quilt/quilt_path.h"

namespace {

using tsr::geometry::Path;
using tsr::geometry::PathRef;
using tsr::geometry::Polyline;

PathRef freshSquare(int iteration) {
  const double x = 0.001 * iteration;
  return std::make_shared<const Path>(
      tsr::geometry::ringsPath({{{x, 0}, {x + 200, 0}, {x + 200, 200}, {x, 200}}}));
}

void runQuilt(benchmark::State& state, const char* pattern, tsr::model::QuiltStyle style) {
  const tsr::model::QuiltParams params{.pattern = pattern, .sizeMm = 10, .angleDeg = 30, .stitchLenMm = 2.5,
                                       .style = style};
  std::size_t stitches = 0, runs = 0;
  tsr::bench::resetPeakBytes();
  int iteration = 0;
  for (auto _ : state) {
    auto result = tsr::quilt::quiltPath(freshSquare(++iteration), params);
    if (result.isError()) {
      state.SkipWithError(result.error().message.c_str());
      return;
    }
    stitches = 0;
    for (const tsr::quilt::QuiltRun& run : result.value()) stitches += run.points.size();
    runs = result.value().size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["stitches"] = static_cast<double>(stitches);
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["peak_bytes"] = static_cast<double>(tsr::bench::peakBytes());
}

void BM_QuiltLines200(benchmark::State& state) { runQuilt(state, "lines", tsr::model::QuiltStyle::kPlain); }
BENCHMARK(BM_QuiltLines200)->Unit(benchmark::kMillisecond);

void BM_QuiltWaves200(benchmark::State& state) { runQuilt(state, "waves", tsr::model::QuiltStyle::kPlain); }
BENCHMARK(BM_QuiltWaves200)->Unit(benchmark::kMillisecond);

void BM_QuiltDiamonds200(benchmark::State& state) { runQuilt(state, "diamonds", tsr::model::QuiltStyle::kPlain); }
BENCHMARK(BM_QuiltDiamonds200)->Unit(benchmark::kMillisecond);

void BM_QuiltHoneycomb200(benchmark::State& state) { runQuilt(state, "honeycomb", tsr::model::QuiltStyle::kPlain); }
BENCHMARK(BM_QuiltHoneycomb200)->Unit(benchmark::kMillisecond);

void BM_QuiltStars2Double200(benchmark::State& state) {
  runQuilt(state, "stars2", tsr::model::QuiltStyle::kDouble);
}
BENCHMARK(BM_QuiltStars2Double200)->Unit(benchmark::kMillisecond);

}  // namespace
