// Flattening and keys of a large curved path: the first call for a record
// (cold) against the cached call every later consumer of that record makes,
// which reports its cache's counters (one hit an iteration, no miss).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "bench/support/cache_counters.h"
#include "geometry/path.h"
#include "geometry/path_key.h"

namespace tsr::bench {

using geometry::Path;
using geometry::Point;

namespace {

// A closed flower outline: anchors alternate between two radii, each with
// tangent handles, so every segment is a genuine cubic.
Path flowerPath(int anchorCount) {
  geometry::Subpath subpath{.closed = true};
  for (int i = 0; i < anchorCount; ++i) {
    const double angle = 2 * std::numbers::pi * i / anchorCount;
    const double radius = i % 2 == 0 ? 60 : 45;
    const Point p{radius * std::cos(angle), radius * std::sin(angle)};
    const Point tangent = scale(Point{-std::sin(angle), std::cos(angle)}, 900.0 / anchorCount);
    subpath.anchors.push_back(
        geometry::Anchor{.p = p, .hIn = subtract(p, tangent), .hOut = add(p, tangent), .smooth = true});
  }
  return Path{{subpath}};
}

void BM_FlattenPath(benchmark::State& state) {
  const Path path = flowerPath(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(flattenPath(path, 0.05));
}
BENCHMARK(BM_FlattenPath)->Arg(64)->Arg(1024)->Arg(16384);

void BM_PathPolylinesCold(benchmark::State& state) {
  const Path path = flowerPath(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(pathPolylines(path, 0.05));
}
BENCHMARK(BM_PathPolylinesCold)->Arg(64)->Arg(1024)->Arg(16384);

void BM_PathPolylinesCached(benchmark::State& state) {
  const auto path = std::make_shared<const Path>(flowerPath(static_cast<int>(state.range(0))));
  benchmark::DoNotOptimize(pathPolylines(path, 0.05));
  bench::resetCacheCounters();
  for (auto _ : state) benchmark::DoNotOptimize(pathPolylines(path, 0.05));
  bench::reportCacheCounters(state, {"geometry.flatten"});
}
BENCHMARK(BM_PathPolylinesCached)->Arg(64)->Arg(1024)->Arg(16384);

void BM_PathKeyCold(benchmark::State& state) {
  const Path path = flowerPath(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(pathKey(path));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PathKeyCold)->Arg(64)->Arg(1024)->Arg(16384);

void BM_PathKeyCached(benchmark::State& state) {
  const auto path = std::make_shared<const Path>(flowerPath(static_cast<int>(state.range(0))));
  benchmark::DoNotOptimize(pathKey(path));
  bench::resetCacheCounters();
  for (auto _ : state) benchmark::DoNotOptimize(pathKey(path));
  bench::reportCacheCounters(state, {"geometry.pathKey"});
}
BENCHMARK(BM_PathKeyCached)->Arg(64)->Arg(1024)->Arg(16384);

}  // namespace
}  // namespace tsr::bench
