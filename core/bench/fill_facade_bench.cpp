// The dense outline fill of fill_bench.cpp taken the interface's road: the
// request as JSON text through the record table, read, validated, filled
// and answered, cold (every cache emptied first) and warm. Beside it the
// reading of that request alone, and the same outline as the one object of
// a project compiled through the table, which normalises the project too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "common/js_json.h"
#include "model/project.h"
#include "support/cache_counters.h"
#include "wasm/record_wire.h"

namespace tsr::bench {
namespace {

constexpr int kVertices = 50000;

Json pointJson(double x, double y) { return Json{{"x", x}, {"y", y}}; }

// A circle of kVertices corners, r = 60 mm about (100, 100), as the
// interface writes a path: every coordinate a full double.
Json denseCircle(double shift) {
  Json anchors = Json::array();
  for (int k = 0; k < kVertices; ++k) {
    const double angle = 2 * std::numbers::pi * k / kVertices;
    anchors.push_back({{"p", pointJson(100 + shift + 60 * std::cos(angle), 100 + 60 * std::sin(angle))},
                       {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return {{"subpaths", Json::array({{{"closed", true}, {"anchors", std::move(anchors)}}})}};
}

Json fillParams() {
  return {{"mode", "fill"}, {"angleDeg", 45}, {"spacingMm", 0.4}, {"maxStitchLenMm", 4},
          {"pullCompMm", 0.2}, {"underlay", "none"}};
}

std::string fillRequest(double shift) {
  const Json options = {{"startNear", pointJson(40, 100)}, {"endNear", pointJson(160, 100)}};
  return toJsonText(Json{{"args", Json::array({denseCircle(shift), fillParams(), options})}});
}

std::string compileRequest(double shift) {
  Json project = model::newProject(model::ProjectDefaults::builtIn());
  project["objects"].push_back({{"id", "dense"}, {"name", "Dense"}, {"path", denseCircle(shift)},
                                {"colorId", project["palette"][0]["id"]}, {"params", fillParams()},
                                {"visible", true}, {"locked", false}});
  return toJsonText(Json{{"args", Json::array({project})}});
}

void runThroughTable(benchmark::State& state, Caches caches, const char* op,
                     std::string (*request)(double)) {
  const std::string text = request(0);
  wasm::RecordTable table;
  for (auto _ : state) {
    emptyCachesUntimed(state, caches);
    const wasm::CallAnswer answer = table.call(op, text);
    if (!answer.ok) {
      state.SkipWithError(answer.error.message.c_str());
      return;
    }
    benchmark::DoNotOptimize(answer);
  }
  state.counters["request_bytes"] = static_cast<double>(text.size());
}

void BM_FillDenseOutlineFacade(benchmark::State& state, Caches caches) {
  runThroughTable(state, caches, "fillPath", fillRequest);
}
BENCHMARK_CAPTURE(BM_FillDenseOutlineFacade, cold, Caches::kEmptied)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillDenseOutlineFacade, warm, Caches::kKept)->Unit(benchmark::kMillisecond);

void BM_CompileDenseOutlineFacade(benchmark::State& state, Caches caches) {
  runThroughTable(state, caches, "compileProjectPlan", compileRequest);
}
BENCHMARK_CAPTURE(BM_CompileDenseOutlineFacade, cold, Caches::kEmptied)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileDenseOutlineFacade, warm, Caches::kKept)->Unit(benchmark::kMillisecond);

// The reading of the fill's request text alone, and nlohmann's reader on
// its own, which readJsonText leaves only the texts its quick reader does
// not take.
void BM_ReadDenseOutlineRequest(benchmark::State& state) {
  const std::string text = fillRequest(0);
  for (auto _ : state) benchmark::DoNotOptimize(readJsonText(text));
  state.counters["request_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadDenseOutlineRequest)->Unit(benchmark::kMillisecond);

void BM_ReadDenseOutlineRequestNlohmann(benchmark::State& state) {
  const std::string text = fillRequest(0);
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_ReadDenseOutlineRequestNlohmann)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench
