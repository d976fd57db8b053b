// Satin benchmarks: whole satins through the driver, with the heap peak of
// one. Every iteration starts with the caches emptied (outside the timing):
// the driver keeps what it learns of a shape by its content, and the path
// moved to the origin has the same content wherever it stood, so a moved
// copy alone would not make the satin cold. The alphabet also runs warm, to
// show what the caches save.
#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

#include "bench/support/cache_counters.h"
#include "bench/support/peak_memory.h"
#include "common/cache_registry.h"
#include "geometry/width_profile.h"
#include "satin/satin_driver.h"
#include "satin/satin_style.h"
#include "tests/satin_letters.h"

namespace {

using tsr::geometry::Path;
using tsr::geometry::PathRef;
using tsr::geometry::Point;
using tsr::geometry::Polyline;
using tsr::model::SatinParams;
using tsr::satin::Runs;

SatinParams letterParams(std::optional<tsr::model::SatinStyle> style) {
  SatinParams params;
  params.profile.widthMm = 2.5;
  params.spacingMm = 0.4;
  params.underlay = tsr::model::SatinUnderlay::kCenterZigzag;
  params.style = style;
  return params;
}

// An open border round a 70 by 80 mm frame with rounded corners, 300 mm
// along, swelling from 2 to 6 mm and back.
PathRef border() {
  Polyline points;
  const double r = 5;
  const double w = 70, h = 80;
  const Point corners[] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
  points.push_back({r + 2, 0});
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k <= 8; ++k) {
      const double a = -std::numbers::pi / 2 + std::numbers::pi / 2 * (c + static_cast<double>(k) / 8);
      points.push_back({corners[c].x + r * std::cos(a), corners[c].y + r * std::sin(a)});
    }
  }
  points.push_back({r, 0.5});
  return std::make_shared<const Path>(tsr::geometry::polylinePath(points));
}

SatinParams borderParams() {
  SatinParams params;
  params.profile.widthMm = 4;
  params.profile.widthProfile = tsr::geometry::WidthProfile{{0, 2}, {0.25, 4}, {0.5, 6}, {0.75, 4}, {1, 2}};
  params.spacingMm = 0.4;
  params.underlay = tsr::model::SatinUnderlay::kCenterZigzag;
  return params;
}

std::vector<PathRef> letters(const std::string& only = "") {
  std::vector<PathRef> out;
  for (const tsr::testing::SatinShape& shape : tsr::testing::satinShapes()) {
    if (shape.kind == "letter" && (only.empty() || shape.name == only)) out.push_back(shape.path);
  }
  return out;
}

void runSatins(benchmark::State& state, const std::vector<PathRef>& paths, const SatinParams& params,
               tsr::bench::Caches caches = tsr::bench::Caches::kEmptied) {
  if (paths.empty()) {
    state.SkipWithError("the satin fixture could not be read");
    return;
  }
  std::size_t stitches = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    tsr::bench::emptyCachesUntimed(state, caches);
    state.PauseTiming();
    tsr::bench::resetPeakBytes();
    state.ResumeTiming();
    stitches = 0;
    for (const PathRef& path : paths) {
      tsr::Result<Runs> runs = tsr::satin::satinPath(path, params);
      if (runs.isError()) {
        state.SkipWithError(runs.error().message.c_str());
        return;
      }
      for (const Polyline& run : runs.value()) stitches += run.size();
      benchmark::DoNotOptimize(runs);
    }
    peak = std::max(peak, tsr::bench::peakBytes());
  }
  state.counters["stitches"] = static_cast<double>(stitches);
  state.counters["peak_bytes"] = static_cast<double>(peak);
}

void BM_SatinBorder300(benchmark::State& state) { runSatins(state, {border()}, borderParams()); }
BENCHMARK(BM_SatinBorder300)->Unit(benchmark::kMillisecond);

// The 26 capitals of the 40 mm fixture alphabet, each chosen its own style;
// warm, the same path records again with what the first pass left cached.
void BM_SatinAlphabet(benchmark::State& state, tsr::bench::Caches caches) {
  runSatins(state, letters(), letterParams(std::nullopt), caches);
}
BENCHMARK_CAPTURE(BM_SatinAlphabet, cold, tsr::bench::Caches::kEmptied)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SatinAlphabet, warm, tsr::bench::Caches::kKept)->Unit(benchmark::kMillisecond);

// One letter along its centre lines: the R, a bowl, a stem and a leg.
void BM_SatinCenterlineLetter(benchmark::State& state) {
  runSatins(state, letters("R"), letterParams(tsr::model::SatinStyle::kCenterline));
}
BENCHMARK(BM_SatinCenterlineLetter)->Unit(benchmark::kMillisecond);

// What the properties panel asks of each selected satin when the shapes
// change: the style and widths of the 26 capitals, cold.
void BM_SatinMeasureAlphabet(benchmark::State& state) {
  const std::vector<PathRef> paths = letters();
  for (auto _ : state) {
    state.PauseTiming();
    tsr::CacheRegistry::current().clearAll();
    state.ResumeTiming();
    for (const PathRef& path : paths) benchmark::DoNotOptimize(tsr::satin::satinMeasure(path, std::nullopt));
  }
}
BENCHMARK(BM_SatinMeasureAlphabet)->Unit(benchmark::kMillisecond);

// Smoothing a hand-drawn profile of the most points an object may have.
void BM_SmoothWidthProfile32(benchmark::State& state) {
  tsr::geometry::WidthProfile wobble;
  for (int i = 0; i < 32; ++i) wobble.push_back({i / 31.0, i % 2 == 0 ? 2.0 : 4.0 + 0.1 * (i % 5)});
  for (auto _ : state) benchmark::DoNotOptimize(tsr::geometry::smoothWidthProfile(wobble));
}
BENCHMARK(BM_SmoothWidthProfile32)->Unit(benchmark::kMillisecond);

}  // namespace
