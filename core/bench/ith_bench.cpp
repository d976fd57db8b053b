// In-the-hoop package benchmark: a 60 mm item with three raw-edge tabs
// caught in its seam and a filled motif, planned as its four frames (each
// tab, then the assembly), every frame compiled with ties and centred, its
// fabric pieces laid out. Every iteration moves the design by a micron
// more than the last, so no seam, line or fill cache answers: the figures
// are cold packages.
#include <benchmark/benchmark.h>

#include "bench/support/peak_memory.h"
#include "model/internal/ith_test_projects.h"
#include "plan/ith_package.h"

namespace {

using tsr::Json;
using namespace tsr::model::testing;

Json tabParams() {
  Json tab = turnFlatParams();
  tab["kind"] = "raw-edge";
  tab["openings"] = Json::array();
  return tab;
}

Json packageDesign(double shift) {
  Json host = turnFlatParams();
  host["preparedPartIds"] = Json::array({"tab1", "tab2", "tab3"});
  host["attachments"] = Json::array();
  for (int k = 0; k < 3; ++k) {
    host["attachments"].push_back(Json{{"partId", "tab" + std::to_string(k + 1)},
                                       {"position", {{"x", 40 + shift}, {"y", 15 + 15 * k}}},
                                       {"angleDeg", 90}});
  }
  host["steps"].insert(host["steps"].begin() + 4,
                       Json{{"id", "attach"}, {"kind", "action"}, {"action", "attach-parts"}, {"note", "Tabs"}});
  std::vector<Json> objects;
  for (int k = 0; k < 3; ++k) {
    objects.push_back(ithObject("tab" + std::to_string(k + 1), squarePath(shift, 15.0 * k, 10), tabParams()));
  }
  objects.push_back(ithObject("host", squarePath(40 + shift, 0, 60), host));
  Json motif = fillObject("motif", squarePath(55 + shift, 15, 30));
  motif["params"] = Json{{"mode", "fill"}, {"spacingMm", 0.4}, {"angleDeg", 45}};
  objects.push_back(motif);
  Json project = projectOf(objects);
  project["hoop"] = Json{{"name", "200 x 200"}, {"widthMm", 200}, {"heightMm", 200}};
  return project;
}

void BM_IthPackageFourFrames(benchmark::State& state) {
  std::size_t frames = 0, stitches = 0;
  tsr::bench::resetPeakBytes();
  int iteration = 0;
  for (auto _ : state) {
    auto package = tsr::plan::planIthPackage(packageDesign(0.001 * ++iteration), {});
    if (package.isError()) {
      state.SkipWithError(package.error().message.c_str());
      return;
    }
    frames = package.value().frames.size();
    stitches = 0;
    for (const tsr::plan::IthFrame& frame : package.value().frames) stitches += frame.plan->stats.stitchCount;
    benchmark::DoNotOptimize(package);
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["stitches"] = static_cast<double>(stitches);
  state.counters["peak_bytes"] = static_cast<double>(tsr::bench::peakBytes());
}
BENCHMARK(BM_IthPackageFourFrames)->Unit(benchmark::kMillisecond);

}  // namespace
