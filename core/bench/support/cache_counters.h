// The engine's caches in benchmarks, natively and in our WebAssembly runner
// alike: the counters of the named caches beside a benchmark's timings, and
// the cold and warm variants of a benchmark whose body the caches can answer.
// Reset the counters once the benchmark has set up, report them after its
// loop:
//
//   tsr::bench::resetCacheCounters();
//   for (auto _ : state) benchmark::DoNotOptimize(pathPolylines(path, 0.05));
//   tsr::bench::reportCacheCounters(state, {"geometry.flatten"});
//
// A cold variant empties every cache before each iteration, off the clock:
//
//   void BM_Fill(benchmark::State& state, tsr::bench::Caches caches) {
//     for (auto _ : state) {
//       tsr::bench::emptyCachesUntimed(state, caches);
//       benchmark::DoNotOptimize(fillPath(path, params));
//     }
//   }
//   BENCHMARK_CAPTURE(BM_Fill, cold, tsr::bench::Caches::kEmptied);
//   BENCHMARK_CAPTURE(BM_Fill, warm, tsr::bench::Caches::kKept);
//
// Each cache named gives "<name>.hits", "<name>.misses" and
// "<name>.evictions" per iteration, and "<name>.entries" and
// "<name>.weight" (bytes) as they stand at the end; a cache the run never
// made reports zeros.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/cache_registry.h"

namespace tsr::bench {

// What a benchmark's iterations find in the engine's caches.
enum class Caches {
  kEmptied,  // cold: every cache emptied before each iteration
  kKept,     // warm: what earlier iterations left stays to answer
};

// Empties every cache for a cold iteration without timing the clearing.
inline void emptyCachesUntimed(benchmark::State& state, Caches caches) {
  if (caches != Caches::kEmptied) return;
  state.PauseTiming();
  CacheRegistry::current().clearAll();
  state.ResumeTiming();
}

inline void resetCacheCounters() { CacheRegistry::current().resetCounters(); }

inline void reportCacheCounters(benchmark::State& state, std::initializer_list<std::string_view> names) {
  CacheRegistry& registry = CacheRegistry::current();
  for (std::string_view name : names) {
    const CacheCounters counters = registry.counters(name);
    const std::string prefix(name);
    const auto perIteration = [](std::uint64_t count) {
      return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
    };
    state.counters[prefix + ".hits"] = perIteration(counters.hits);
    state.counters[prefix + ".misses"] = perIteration(counters.misses);
    state.counters[prefix + ".evictions"] = perIteration(counters.evictions);
    state.counters[prefix + ".entries"] = static_cast<double>(counters.entries);
    state.counters[prefix + ".weight"] =
        benchmark::Counter(static_cast<double>(counters.weight), benchmark::Counter::kDefaults,
                           benchmark::Counter::kIs1024);
  }
}

}  // namespace tsr::bench
