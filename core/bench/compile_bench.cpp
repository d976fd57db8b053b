// Compiling a design into its stitch plan: running objects through the
// whole road (items, colour groups, emission) and the emission alone over
// groups built beforehand, whose ratio is emission's share of a compile;
// and a design of fill squares, where the fill generator does the work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "bench/support/cache_counters.h"
#include "bench/support/peak_memory.h"
#include "plan/color_groups.h"
#include "plan/compile.h"
#include "plan/emission.h"

namespace tsr::bench {

using geometry::Point;

namespace {

Json pointJson(double x, double y) { return Json{{"x", x}, {"y", y}}; }

Json anchorJson(Point p, Point hIn, Point hOut) {
  return Json{{"p", pointJson(p.x, p.y)}, {"hIn", pointJson(hIn.x, hIn.y)},
              {"hOut", pointJson(hOut.x, hOut.y)}, {"smooth", true}};
}

// Object i: even ones are closed curved rings (a running outline), odd ones
// wavy open lines, spread over a 100 mm hoop so that some gaps trim and
// some are jumped.
Json benchObject(int i, int colours, int objects) {
  const double cx = -45 + 90.0 * ((i * 37) % objects) / objects;
  const double cy = -45 + 90.0 * ((i * 53) % objects) / objects;
  Json anchors = Json::array();
  const bool ring = i % 2 == 0;
  if (ring) {
    const double r = 3 + (i % 5);
    const double k = 0.5522847498307936 * r;
    for (int a = 0; a < 4; ++a) {
      const double angle = a * std::numbers::pi / 2;
      const Point p{cx + r * std::cos(angle), cy + r * std::sin(angle)};
      const Point t{-std::sin(angle) * k, std::cos(angle) * k};
      anchors.push_back(anchorJson(p, subtract(p, t), add(p, t)));
    }
  } else {
    for (int a = 0; a < 6; ++a) {
      const Point p{cx - 10 + 4.0 * a, cy + (a % 2 == 0 ? -2 : 2)};
      anchors.push_back(anchorJson(p, Point{p.x - 1.3, p.y}, Point{p.x + 1.3, p.y}));
    }
  }
  // Colours in blocks, as a user lays out a design thread by thread.
  const int colour = i * colours / objects;
  return Json{{"id", "o" + std::to_string(i)},
              {"name", "Object " + std::to_string(i)},
              {"path", Json{{"subpaths", Json::array({Json{{"closed", ring}, {"anchors", anchors}}})}}},
              {"colorId", "c" + std::to_string(colour)},
              {"params", Json{{"mode", "running"}, {"stitchLenMm", 2.5}, {"bean", i % 3 == 0}}},
              {"visible", true},
              {"locked", false}};
}

Json palette(int colours) {
  Json out = Json::array();
  for (int c = 0; c < colours; ++c) {
    out.push_back(Json{{"id", "c" + std::to_string(c)}, {"hex", "#102030"}, {"name", "Thread"}});
  }
  return out;
}

Json benchDesign(int objects, int colours) {
  Json list = Json::array();
  for (int i = 0; i < objects; ++i) list.push_back(benchObject(i, colours, objects));
  return Json{{"designName", "Bench"},
              {"objects", list},
              {"palette", palette(colours)},
              {"hoop", Json{{"name", "100 x 100"}, {"widthMm", 100}, {"heightMm", 100}}},
              {"image", nullptr}};
}

// Fill i: a 10 x 10 mm square at 0.4 mm spacing on a 10 x 5 grid of
// 15 mm cells, in colour blocks of ten squares.
Json fillSquare(int i, int colours, int objects) {
  const double x = -75 + 15.0 * (i % 10);
  const double y = -37.5 + 15.0 * (i / 10);
  Json anchors = Json::array();
  for (Point p : {Point{x, y}, Point{x + 10, y}, Point{x + 10, y + 10}, Point{x, y + 10}}) {
    anchors.push_back(Json{{"p", pointJson(p.x, p.y)}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  const int colour = i * colours / objects;
  return Json{{"id", "f" + std::to_string(i)},
              {"name", "Fill " + std::to_string(i)},
              {"path", Json{{"subpaths", Json::array({Json{{"closed", true}, {"anchors", anchors}}})}}},
              {"colorId", "c" + std::to_string(colour)},
              {"params", Json{{"mode", "fill"}, {"angleDeg", 45}, {"spacingMm", 0.4}, {"maxStitchLenMm", 4},
                              {"pullCompMm", 0.2}, {"underlay", "none"}}},
              {"visible", true},
              {"locked", false}};
}

Json fillDesign(int objects, int colours) {
  Json list = Json::array();
  for (int i = 0; i < objects; ++i) list.push_back(fillSquare(i, colours, objects));
  return Json{{"designName", "Bench fills"},
              {"objects", list},
              {"palette", palette(colours)},
              {"hoop", Json{{"name", "200 x 200"}, {"widthMm", 200}, {"heightMm", 200}}},
              {"image", nullptr}};
}

// Whole compiles of the design with tie stitches, with the command count,
// the heap peak and the counters of the caches named; cold unless told.
void compileEachIteration(benchmark::State& state, const Json& design,
                          std::initializer_list<std::string_view> caches = {},
                          bench::Caches kept = bench::Caches::kEmptied) {
  const plan::CompileOptions options{.tieStitches = true};
  std::size_t commands = 0;
  bench::resetPeakBytes();
  bench::resetCacheCounters();
  for (auto _ : state) {
    // Cold: the run caches would otherwise hand every later iteration the
    // first one's items (the warm variants and run_cache_bench.cpp measure that).
    bench::emptyCachesUntimed(state, kept);
    auto plan = compileProjectPlan(design, options, {});
    if (plan.isError()) state.SkipWithError(plan.error().message.c_str());
    else commands = plan.value()->stitches.size();
    benchmark::DoNotOptimize(plan);
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
  bench::reportCacheCounters(state, caches);
}

void BM_CompileProjectPlan(benchmark::State& state, bench::Caches kept) {
  compileEachIteration(state, benchDesign(static_cast<int>(state.range(0)), 20), {}, kept);
}
BENCHMARK_CAPTURE(BM_CompileProjectPlan, cold, bench::Caches::kEmptied)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileProjectPlan, warm, bench::Caches::kKept)->Arg(200)->Unit(benchmark::kMillisecond);

// Each compile reads the paths afresh, so the fill outlines and rows, kept
// per path record, are computed in every iteration: their counters show a
// miss an object.
void BM_CompileFillDesign(benchmark::State& state, bench::Caches kept) {
  compileEachIteration(state, fillDesign(static_cast<int>(state.range(0)), 5), {"fill.outline", "fill.rowTable"},
                       kept);
}
BENCHMARK_CAPTURE(BM_CompileFillDesign, cold, bench::Caches::kEmptied)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileFillDesign, warm, bench::Caches::kKept)->Arg(50)->Unit(benchmark::kMillisecond);

// The emission over the typed project the compile made, as the compile
// hands it over.
void BM_EmitStitchPlan(benchmark::State& state) {
  const Json design = benchDesign(static_cast<int>(state.range(0)), 20);
  const model::ProjectView project = model::ProjectView::borrow(design);
  const plan::CompileOptions options{.tieStitches = true};
  std::vector<plan::PlanNotice> notices;
  auto groups = buildColorGroups(project, plan::ColorGroupOptions{}, notices);
  if (groups.isError()) {
    state.SkipWithError(groups.error().message.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(emitStitchPlan(groups.value(), project, options, {}));
}
BENCHMARK(BM_EmitStitchPlan)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench
