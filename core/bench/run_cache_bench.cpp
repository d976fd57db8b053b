// Compiles of a 300-object design (fills, satin lines and running rings in
// colour blocks) against the run caches: cold (every cache emptied before
// the compile), warm (an equal design compiled before) and warm after one
// object moved, where only what that object touches is planned again; and
// the canvas's preview runs of the same design, computed afresh and split
// from the page's cache once computed.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/cache_counters.h"
#include "bench/support/peak_memory.h"
#include "common/cache_registry.h"
#include "model/project_view.h"
#include "plan/compile.h"
#include "plan/free_end_index.h"
#include "plan/preview_runs.h"

namespace tsr::bench {
namespace {

constexpr int kObjects = 300;
constexpr int kColumns = 20;
constexpr double kPitchMm = 12;
constexpr int kEditedObject = 150;

Json pointJson(double x, double y) { return Json{{"x", x}, {"y", y}}; }

Json corner(double x, double y) {
  return Json{{"p", pointJson(x, y)}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}};
}

Json subpath(std::initializer_list<std::pair<double, double>> points, bool closed) {
  Json anchors = Json::array();
  for (auto [x, y] : points) anchors.push_back(corner(x, y));
  return Json{{"closed", closed}, {"anchors", anchors}};
}

// Object i in cell i of a 20-column grid: an 8 mm fill square, a bent
// satin line 3 mm wide or a running diamond, by turns; colours in blocks of
// 30 objects, as a user lays out a design thread by thread.
Json mixedObject(int i, double shiftMm = 0) {
  const double x = -120 + kPitchMm * (i % kColumns) + shiftMm;
  const double y = -90 + kPitchMm * (i / kColumns);
  Json path;
  Json params;
  switch (i % 3) {
    case 0:
      path = subpath({{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}}, true);
      params = Json{{"mode", "fill"}, {"angleDeg", 45}, {"spacingMm", 0.4}, {"maxStitchLenMm", 4},
                    {"pullCompMm", 0.2}, {"underlay", "none"}};
      break;
    case 1:
      path = subpath({{x, y + 1}, {x + 4, y + 6}, {x + 9, y + 2}}, false);
      params = Json{{"mode", "satin"}, {"widthMm", 3}, {"spacingMm", 0.4}, {"underlay", "none"}};
      break;
    default:
      path = subpath({{x + 4, y}, {x + 8, y + 4}, {x + 4, y + 8}, {x, y + 4}}, true);
      params = Json{{"mode", "running"}, {"stitchLenMm", 2.5}, {"bean", false}};
      break;
  }
  return Json{{"id", "o" + std::to_string(i)},
              {"name", "Object " + std::to_string(i)},
              {"path", Json{{"subpaths", Json::array({path})}}},
              {"colorId", "c" + std::to_string(i / 30)},
              {"params", params},
              {"visible", true},
              {"locked", false}};
}

Json mixedDesign() {
  Json objects = Json::array();
  Json palette = Json::array();
  for (int i = 0; i < kObjects; ++i) objects.push_back(mixedObject(i));
  for (int c = 0; c < kObjects / 30; ++c) {
    palette.push_back(Json{{"id", "c" + std::to_string(c)}, {"hex", "#204060"}, {"name", "Thread"}});
  }
  return Json{{"designName", "Bench mixed"},
              {"objects", objects},
              {"palette", palette},
              {"hoop", Json{{"name", "260 x 200"}, {"widthMm", 260}, {"heightMm", 200}}},
              {"image", nullptr}};
}

const plan::CompileOptions kOptions{.tieStitches = true};

void compileOnce(benchmark::State& state, const Json& design, std::size_t& commands) {
  auto plan = plan::compileProjectPlan(design, kOptions, {});
  if (plan.isError()) {
    state.SkipWithError(plan.error().message.c_str());
    return;
  }
  commands = plan.value()->stitches.size();
  benchmark::DoNotOptimize(plan);
}

void report(benchmark::State& state, std::size_t commands) {
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
  bench::reportCacheCounters(state, {"plan.items", "plan.fillPlannings"});
}

// A cold start for the next iteration, outside its timing.
void emptyCachesUntimed(benchmark::State& state) {
  state.PauseTiming();
  CacheRegistry::current().clearAll();
  state.ResumeTiming();
}

void BM_CompileMixedCold(benchmark::State& state) {
  const Json design = mixedDesign();
  std::size_t commands = 0;
  bench::resetPeakBytes();
  bench::resetCacheCounters();
  for (auto _ : state) {
    emptyCachesUntimed(state);
    compileOnce(state, design, commands);
  }
  report(state, commands);
}
BENCHMARK(BM_CompileMixedCold)->Unit(benchmark::kMillisecond);

// Every object found again; the compile reads the project afresh, as a
// worker receives it.
void BM_CompileMixedWarm(benchmark::State& state) {
  const Json design = mixedDesign();
  std::size_t commands = 0;
  CacheRegistry::current().clearAll();
  compileOnce(state, design, commands);
  bench::resetPeakBytes();
  bench::resetCacheCounters();
  for (auto _ : state) compileOnce(state, design, commands);
  report(state, commands);
}
BENCHMARK(BM_CompileMixedWarm)->Unit(benchmark::kMillisecond);

// One fill moved a little further each time: that fill, the objects whose
// pen or later covers it changes, and nothing else is planned again.
void BM_CompileMixedOneEdit(benchmark::State& state) {
  Json design = mixedDesign();
  std::size_t commands = 0;
  CacheRegistry::current().clearAll();
  compileOnce(state, design, commands);
  bench::resetPeakBytes();
  bench::resetCacheCounters();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    design["objects"][kEditedObject] = mixedObject(kEditedObject, 0.01 * (++round % 300));
    state.ResumeTiming();
    compileOnce(state, design, commands);
  }
  report(state, commands);
}
BENCHMARK(BM_CompileMixedOneEdit)->Unit(benchmark::kMillisecond);

// Every object's preview runs with the objects after it, as the worker's
// "instance-misses" computes them for a design the page has never drawn.
void BM_PreviewRunsCold(benchmark::State& state) {
  const Json design = mixedDesign();
  const model::ProjectView project = model::ProjectView::borrow(design);
  const model::ObjectViews objects = project.objects;
  std::size_t points = 0;
  bench::resetPeakBytes();
  bench::resetCacheCounters();
  for (auto _ : state) {
    emptyCachesUntimed(state);
    const plan::FreeEndIndex freeEnds = plan::freeEndIndexOf(objects);
    points = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      auto runs = plan::previewRuns(*objects[i], objects.subspan(i + 1), freeEnds, {});
      if (runs.isError()) {
        state.SkipWithError(runs.error().message.c_str());
        return;
      }
      for (const auto& run : *runs.value()) points += run.size();
    }
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
  bench::reportCacheCounters(state, {"plan.previewRuns"});
}
BENCHMARK(BM_PreviewRunsCold)->Unit(benchmark::kMillisecond);

// The page's split of a design whose runs are all cached: the keys of 300
// objects and their lookups, what every edit costs before anything is drawn.
void BM_SplitCachedPreviewRunsWarm(benchmark::State& state) {
  const Json design = mixedDesign();
  const model::ProjectView project = model::ProjectView::borrow(design);
  const model::ObjectViews objects = project.objects;
  CacheRegistry::current().clearAll();
  const plan::FreeEndIndex freeEnds = plan::freeEndIndexOf(objects);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    (void)plan::previewRuns(*objects[i], objects.subspan(i + 1), freeEnds, {});
  }
  bench::resetPeakBytes();
  bench::resetCacheCounters();
  std::size_t misses = 0;
  for (auto _ : state) {
    const plan::CachedPreviewRuns split = plan::splitCachedPreviewRuns(objects, {});
    misses = split.missIdx.size();
    benchmark::DoNotOptimize(split);
  }
  state.counters["misses"] = static_cast<double>(misses);
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
  bench::reportCacheCounters(state, {"plan.previewRuns"});
}
BENCHMARK(BM_SplitCachedPreviewRunsWarm)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench
