// The cost of a model call through the record table against the model
// work alone, on a 300-object design: the difference is the boundary's
// share (JSON text in and out, interning, "same" answers).
#include <benchmark/benchmark.h>

#include <string>

#include "model/project.h"
#include "wasm/record_wire.h"

namespace tsr {
namespace {

using wasm::RecordNumber;
using wasm::RecordTable;

const std::string kRef("\0r", 2);
const std::string kNew("\0n", 2);
const std::string kValue("\0v", 2);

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

Json numbered(const Json& value, RecordNumber& next, int depth = 0) {
  if (!(value.is_object() || value.is_array()) || depth > wasm::kNumberedDepth) return value;
  const RecordNumber n = next++;
  Json content = value.is_array() ? Json::array() : Json::object();
  if (value.is_array()) {
    for (const Json& item : value) content.push_back(numbered(item, next, depth + 1));
  } else {
    for (const auto& [key, item] : value.items()) content[key] = numbered(item, next, depth + 1);
  }
  return {{kNew, n}, {kValue, std::move(content)}};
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

}  // namespace
}  // namespace tsr
