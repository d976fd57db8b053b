// The cost of a model call through the record table against the model
// work alone, on a 300-object design: the difference is the boundary's
// share (JSON text in and out, interning, "same" answers). Then the
// editor's road: one object edited, the commit normalised and the design
// compiled again through the table, with the paths the table parsed
// counted (one per edit: the others are read in already), and paths
// flattened through the table as records it knows and as fresh ones.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "geometry/path_json.h"
#include "model/project.h"
#include "plan/compile.h"
#include "wasm/internal/test_wire.h"
#include "wasm/record_wire.h"

namespace tsr::bench {

using geometry::pathJsonReads;

namespace {

using wasm::RecordNumber;
using wasm::RecordTable;

using wasm::testing::kNew;
using wasm::testing::kRef;
using wasm::testing::kValue;
using wasm::testing::known;
using wasm::testing::numbered;

Json designObject(int i) {
  Json anchors = Json::array();
  for (int k = 0; k < 12; ++k) {
    anchors.push_back({{"p", {{"x", i + k * 0.5}, {"y", k * 0.25}}},
                       {"hIn", nullptr}, {"hOut", {{"x", i + k * 0.5 + 0.1}, {"y", k * 0.25}}},
                       {"smooth", false}});
  }
  return {{"id", "object-" + std::to_string(i)}, {"name", "Object " + std::to_string(i)},
          {"path", {{"subpaths", Json::array({{{"closed", true}, {"anchors", anchors}}})}}},
          {"colorId", "th-red"},
          {"params", {{"mode", "fill"}, {"angleDeg", 45}, {"spacingMm", 0.24},
                      {"maxStitchLenMm", 4}, {"pullCompMm", 0.2}, {"underlay", "zigzag"}}},
          {"visible", true}, {"locked", false}};
}

Json design() {
  Json project = model::newProject(model::ProjectDefaults::builtIn());
  for (int i = 0; i < 300; ++i) project["objects"].push_back(designObject(i));
  return model::normalizeProject(project).releaseValue();
}

void BM_NormalizeProjectAlone(benchmark::State& state) {
  const Json project = design();
  for (auto _ : state) benchmark::DoNotOptimize(model::normalizeProject(project));
}
BENCHMARK(BM_NormalizeProjectAlone)->Unit(benchmark::kMillisecond);

void BM_FirstCrossing(benchmark::State& state) {
  const Json project = design();
  for (auto _ : state) {
    RecordTable table;
    RecordNumber next = 1;
    const std::string request = toJsonText(Json{{"args", Json::array({numbered(project, next)})}});
    benchmark::DoNotOptimize(table.call("normalizeProject", request));
  }
}
BENCHMARK(BM_FirstCrossing)->Unit(benchmark::kMillisecond);

// A project the table answered before, asked again by number.
void BM_KnownProjectAgain(benchmark::State& state) {
  RecordTable table;
  RecordNumber next = 1;
  (void)table.call("normalizeProject", toJsonText(Json{{"args", Json::array({numbered(design(), next)})}}));
  const std::string request = toJsonText(Json{{"args", Json::array({Json{{kRef, 1}}})}});
  for (auto _ : state) benchmark::DoNotOptimize(table.call("normalizeProject", request));
}
BENCHMARK(BM_KnownProjectAgain)->Unit(benchmark::kMicrosecond);

// A commit: one object replaced, everything else named by number.
void BM_OneObjectEdited(benchmark::State& state) {
  const Json project = design();
  RecordTable table;
  RecordNumber next = 1;
  const Json first = numbered(project, next);
  (void)table.call("normalizeProject", toJsonText(Json{{"args", Json::array({first})}}));
  int round = 0;
  for (auto _ : state) {
    Json objects = Json::array();
    for (const Json& object : first[kValue]["objects"][kValue]) objects.push_back({{kRef, object[kNew]}});
    Json edited = designObject(1000 + round++);
    objects[150] = numbered(edited, next, 2);
    Json root = Json::object();
    for (const auto& [key, item] : first[kValue].items()) {
      root[key] = item.is_object() && item.contains(kNew) ? Json{{kRef, item[kNew]}} : item;
    }
    root["objects"] = {{kNew, next++}, {kValue, std::move(objects)}};
    const std::string request =
        toJsonText(Json{{"args", Json::array({Json{{kNew, next++}, {kValue, std::move(root)}}})}});
    benchmark::DoNotOptimize(table.call("normalizeProject", request));
  }
}
BENCHMARK(BM_OneObjectEdited)->Unit(benchmark::kMillisecond);

// ---- the editor's commit and compile ----

Json pointJson(double x, double y) { return Json{{"x", x}, {"y", y}}; }

// Object i of the compiled design: a closed running ring of 24 curved
// anchors, the rings laid on a 20 x 15 grid in ten colours.
Json ringObject(int i, double shift = 0) {
  const double cx = -95 + 10.0 * (i % 20) + shift, cy = -70 + 10.0 * (i / 20);
  Json anchors = Json::array();
  constexpr int kAnchors = 24;
  for (int k = 0; k < kAnchors; ++k) {
    const double angle = 2 * std::numbers::pi * k / kAnchors;
    const double r = k % 2 == 0 ? 4 : 3.2;
    const double t = 0.4;
    const double x = cx + r * std::cos(angle), y = cy + r * std::sin(angle);
    anchors.push_back({{"p", pointJson(x, y)},
                       {"hIn", pointJson(x + t * std::sin(angle), y - t * std::cos(angle))},
                       {"hOut", pointJson(x - t * std::sin(angle), y + t * std::cos(angle))},
                       {"smooth", true}});
  }
  return {{"id", "ring-" + std::to_string(i)}, {"name", "Ring " + std::to_string(i)},
          {"path", {{"subpaths", Json::array({{{"closed", true}, {"anchors", anchors}}})}}},
          {"colorId", "c" + std::to_string(i / 30)},
          {"params", {{"mode", "running"}, {"stitchLenMm", 2.5}}},
          {"visible", true}, {"locked", false}};
}

Json ringDesign() {
  Json project = model::newProject(model::ProjectDefaults::builtIn());
  project["palette"] = Json::array();
  for (int c = 0; c < 10; ++c) {
    project["palette"].push_back({{"id", "c" + std::to_string(c)}, {"name", "Thread"}, {"hex", "#204060"}});
  }
  for (int i = 0; i < 300; ++i) project["objects"].push_back(ringObject(i));
  return model::normalizeProject(project).releaseValue();
}

// The compile of the whole design from its JSON record, as native callers
// make it: every path is read for every compile.
void BM_CompileFromJson(benchmark::State& state) {
  const Json project = ringDesign();
  const std::uint64_t before = pathJsonReads();
  std::size_t commands = 0;
  for (auto _ : state) {
    auto plan = plan::compileProjectPlan(project, {}, {});
    if (!plan.isError()) commands = plan.value()->stitches.size();
    benchmark::DoNotOptimize(plan);
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["paths_parsed"] =
      benchmark::Counter(static_cast<double>(pathJsonReads() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CompileFromJson)->Unit(benchmark::kMillisecond);

// One commit of the editor's: object 150 replaced by a moved copy, the new
// project and objects list sent with every other record by number, the
// commit normalised, then the design compiled by number.
void BM_CommitAndCompile(benchmark::State& state) {
  RecordTable table;
  RecordNumber next = 1;
  Json wire = numbered(ringDesign(), next);
  (void)table.call("normalizeProject", toJsonText(Json{{"args", Json::array({wire})}}));
  (void)table.call("compileProjectPlanPacked", toJsonText(Json{{"args", Json::array({known(wire)})}}));
  int round = 0;
  std::uint64_t parsed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Json objects = Json::array();
    for (const Json& object : wire[kValue]["objects"][kValue]) objects.push_back(known(object));
    objects[150] = numbered(ringObject(150, 0.001 * (++round % 1000)), next, 2);
    Json root = Json::object();
    for (const auto& [key, item] : wire[kValue].items()) root[key] = known(item);
    root["objects"] = {{kNew, next++}, {kValue, std::move(objects)}};
    // The previous commit's project and list are no longer the interface's.
    Json release = Json::array({wire[kNew], wire[kValue]["objects"][kNew]});
    wire = {{kNew, next++}, {kValue, std::move(root)}};
    const std::string commit = toJsonText(Json{{"args", Json::array({wire})}, {"release", release}});
    const std::string compile = toJsonText(Json{{"args", Json::array({known(wire)})}});
    state.ResumeTiming();
    const std::uint64_t before = pathJsonReads();
    benchmark::DoNotOptimize(table.call("normalizeProject", commit));
    benchmark::DoNotOptimize(table.call("compileProjectPlanPacked", compile));
    parsed += pathJsonReads() - before;
  }
  state.counters["paths_parsed"] = benchmark::Counter(static_cast<double>(parsed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CommitAndCompile)->Unit(benchmark::kMillisecond);

// flattenPath of a 200-anchor curved path through the table: as a record
// it knows (parsed once, before the timing) and as a fresh record each
// time, against the flattening alone.
Json flowerPath(int anchors) {
  Json list = Json::array();
  for (int i = 0; i < anchors; ++i) {
    const double angle = 2 * std::numbers::pi * i / anchors;
    const double radius = i % 2 == 0 ? 60 : 45;
    const double x = radius * std::cos(angle), y = radius * std::sin(angle);
    const double tx = -std::sin(angle) * 900.0 / anchors, ty = std::cos(angle) * 900.0 / anchors;
    list.push_back({{"p", pointJson(x, y)}, {"hIn", pointJson(x - tx, y - ty)},
                    {"hOut", pointJson(x + tx, y + ty)}, {"smooth", true}});
  }
  return {{"subpaths", Json::array({{{"closed", true}, {"anchors", list}}})}};
}

void BM_FlattenPathAlone(benchmark::State& state) {
  const geometry::Path path = geometry::pathFromJson(flowerPath(200)).releaseValue();
  for (auto _ : state) benchmark::DoNotOptimize(flattenPath(path, 0.1));
}
BENCHMARK(BM_FlattenPathAlone)->Unit(benchmark::kMicrosecond);

void BM_FlattenPathKnownRecord(benchmark::State& state) {
  RecordTable table;
  RecordNumber next = 1;
  const Json wire = numbered(flowerPath(200), next);
  (void)table.call("flattenPath", toJsonText(Json{{"args", Json::array({wire, 0.1})}}));
  const std::string request = toJsonText(Json{{"args", Json::array({known(wire), 0.1})}});
  for (auto _ : state) benchmark::DoNotOptimize(table.call("flattenPath", request));
}
BENCHMARK(BM_FlattenPathKnownRecord)->Unit(benchmark::kMicrosecond);

void BM_FlattenPathFreshRecord(benchmark::State& state) {
  RecordTable table;
  RecordNumber next = 1;
  const Json path = flowerPath(200);
  for (auto _ : state) {
    state.PauseTiming();
    const RecordNumber first = next;
    const std::string request = toJsonText(Json{{"args", Json::array({numbered(path, next), 0.1})},
                                                {"release", Json::array({first - 1})}});
    state.ResumeTiming();
    benchmark::DoNotOptimize(table.call("flattenPath", request));
  }
}
BENCHMARK(BM_FlattenPathFreshRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tsr::bench
