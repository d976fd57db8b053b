// The passes that read a whole design: the design checks over a plan of
// about 100,000 stitches, and the route optimiser over 100 objects (each
// candidate order is one full compile).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/peak_memory.h"
#include "common/cache_registry.h"
#include "model/project_view.h"
#include "plan/compile.h"
#include "plan/design_checks.h"
#include "plan/order_optimizer.h"

namespace tsr::bench {

namespace {

Json pointJson(double x, double y) { return Json{{"x", x}, {"y", y}}; }

Json squareObject(const std::string& id, double x, double y, double size, const std::string& colorId, Json params) {
  Json anchors = Json::array();
  for (auto [px, py] : {std::pair{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}) {
    anchors.push_back(Json{{"p", pointJson(px, py)}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return Json{{"id", id},
              {"name", id},
              {"path", Json{{"subpaths", Json::array({Json{{"closed", true}, {"anchors", anchors}}})}}},
              {"colorId", colorId},
              {"params", std::move(params)},
              {"visible", true},
              {"locked", false}};
}

Json design(Json objects, double hoopMm) {
  return Json{{"designName", "Bench"},
              {"objects", std::move(objects)},
              {"palette", Json::array({Json{{"id", "c0"}, {"hex", "#102030"}, {"name", "Thread"}},
                                       Json{{"id", "c1"}, {"hex", "#a02030"}, {"name", "Thread"}}})},
              {"hoop", Json{{"name", "hoop"}, {"widthMm", hoopMm}, {"heightMm", hoopMm}}},
              {"image", nullptr}};
}

// 100 fill squares of 14 mm at 0.2 mm rows and 1 mm stitches on a 10 x 10
// grid: about 100,000 stitches.
Json denseGrid() {
  Json objects = Json::array();
  for (int i = 0; i < 100; ++i) {
    objects.push_back(squareObject("f" + std::to_string(i), -75 + 15.0 * (i % 10), -75 + 15.0 * (i / 10), 14, "c0",
                                   Json{{"mode", "fill"}, {"angleDeg", 0}, {"spacingMm", 0.2},
                                        {"maxStitchLenMm", 1}, {"pullCompMm", 0}, {"underlay", "none"}}));
  }
  return design(std::move(objects), 200);
}

void BM_AnalyzeDesign(benchmark::State& state) {
  const Json project = denseGrid();
  const model::ProjectView view = model::ProjectView::borrow(project);
  auto plan = compileProjectPlan(view, plan::CompileOptions{.tieStitches = true}, {});
  if (plan.isError()) {
    state.SkipWithError(plan.error().message.c_str());
    return;
  }
  std::size_t messages = 0;
  resetPeakBytes();
  for (auto _ : state) {
    // Cold, as each compile of the checks and the optimiser's candidates
    // would otherwise find the first iteration's items and solo runs.
    state.PauseTiming();
    CacheRegistry::current().clearAll();
    state.ResumeTiming();
    auto found = plan::analyzeDesign(view, {.plan = plan.value()}, {});
    if (found.isError()) state.SkipWithError(found.error().message.c_str());
    else messages = found.value().size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["stitches"] = static_cast<double>(plan.value()->stitches.size());
  state.counters["messages"] = static_cast<double>(messages);
  state.counters["peak_bytes"] = static_cast<double>(peakBytes());
}
BENCHMARK(BM_AnalyzeDesign)->Unit(benchmark::kMillisecond);

// 100 small fills and running lines in two colours, laid out in a
// scattered order so the optimiser has travel to save.
Json scatteredObjects(int n) {
  Json objects = Json::array();
  for (int i = 0; i < n; ++i) {
    const double x = -80 + 16.0 * ((i * 37) % 10), y = -80 + 16.0 * ((i * 53 / 10) % 10);
    const std::string colour = i < n / 2 ? "c0" : "c1";
    Json params = i % 2 == 0 ? Json{{"mode", "fill"}, {"angleDeg", 45}, {"spacingMm", 0.5}, {"maxStitchLenMm", 4},
                                    {"pullCompMm", 0}, {"underlay", "none"}}
                             : Json{{"mode", "running"}, {"stitchLenMm", 2.5}, {"bean", false}};
    objects.push_back(squareObject("o" + std::to_string(i), x, y, 6, colour, std::move(params)));
  }
  return design(std::move(objects), 200);
}

void BM_OptimizeObjectOrder(benchmark::State& state) {
  const Json project = scatteredObjects(static_cast<int>(state.range(0)));
  double saved = 0;
  resetPeakBytes();
  for (auto _ : state) {
    state.PauseTiming();
    CacheRegistry::current().clearAll();
    state.ResumeTiming();
    auto result = plan::optimizeObjectOrder(project, {});
    if (result.isError()) state.SkipWithError(result.error().message.c_str());
    else saved = result.value().before.travelMm - result.value().after.travelMm;
    benchmark::DoNotOptimize(result);
  }
  state.counters["travel_saved_mm"] = saved;
  state.counters["peak_bytes"] = static_cast<double>(peakBytes());
}
BENCHMARK(BM_OptimizeObjectOrder)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench
