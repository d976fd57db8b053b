// Position compensation over a large plan: a 100 x 100 mm block of fill
// squares and satin columns laid in alternation, so that every object after
// the first is moved by the zones of those before it and leaves its own.
// The groups are built once; each iteration compensates a fresh copy.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/peak_memory.h"
#include "plan/color_groups.h"
#include "plan/position_compensation.h"

namespace tsr::bench {

namespace {

Json pointJson(double x, double y) { return Json{{"x", x}, {"y", y}}; }

Json subpath(std::initializer_list<std::pair<double, double>> points, bool closed) {
  Json anchors = Json::array();
  for (auto [x, y] : points) {
    anchors.push_back(Json{{"p", pointJson(x, y)}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return Json{{"closed", closed}, {"anchors", anchors}};
}

// Object i of a 10 x 10 grid of 10 mm cells: a fill square or, every other
// cell, a satin column across the cell.
Json cellObject(int i) {
  const double x = -50 + 10.0 * (i % 10), y = -50 + 10.0 * (i / 10);
  const bool satin = (i + i / 10) % 2 == 1;
  Json path = satin ? Json::array({subpath({{x + 1, y + 5}, {x + 9, y + 5}}, false)})
                    : Json::array({subpath({{x + 1, y + 1}, {x + 9, y + 1}, {x + 9, y + 9}, {x + 1, y + 9}}, true)});
  Json params = satin ? Json{{"mode", "satin"}, {"widthMm", 3}, {"spacingMm", 0.3}, {"underlay", "none"}}
                      : Json{{"mode", "fill"}, {"angleDeg", 30}, {"spacingMm", 0.4}, {"maxStitchLenMm", 3},
                             {"underlay", "none"}};
  return Json{{"id", "o" + std::to_string(i)}, {"name", "Object " + std::to_string(i)},
              {"path", Json{{"subpaths", path}}}, {"colorId", i % 2 == 0 ? "red" : "blue"},
              {"params", params}, {"visible", true}, {"locked", false}};
}

Json gridDesign(int objects) {
  Json list = Json::array();
  for (int i = 0; i < objects; ++i) list.push_back(cellObject(i));
  return Json{{"designName", "Bench compensation"},
              {"objects", list},
              {"palette", Json::array({Json{{"id", "red"}, {"hex", "#ff0000"}, {"name", "Red"}},
                                       Json{{"id", "blue"}, {"hex", "#0000ff"}, {"name", "Blue"}}})},
              {"hoop", Json{{"name", "200 x 200"}, {"widthMm", 200}, {"heightMm", 200}}},
              {"image", nullptr},
              {"positionCompensation", Json{{"enabled", true}, {"modelVersion", 1}, {"strengthPct", 3},
                                            {"rangeMm", 20}, {"maxShiftMm", 1}}}};
}

void BM_ApplyPositionCompensation(benchmark::State& state) {
  const Json design = gridDesign(static_cast<int>(state.range(0)));
  const model::ProjectView project = model::ProjectView::borrow(design);
  std::vector<plan::PlanNotice> notices;
  auto groups = buildColorGroups(project, plan::ColorGroupOptions{}, notices);
  if (groups.isError()) {
    state.SkipWithError(groups.error().message.c_str());
    return;
  }
  std::size_t points = 0;
  for (const plan::ColorGroup& group : groups.value()) {
    for (const plan::PlanItem& item : group.items) points += item.run.points.size();
  }
  bench::resetPeakBytes();
  for (auto _ : state) {
    std::vector<plan::ColorGroup> copy = groups.value();
    auto report = applyPositionCompensation(project, copy, false, {});
    if (report.isError()) state.SkipWithError(report.error().message.c_str());
    benchmark::DoNotOptimize(copy);
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
}
BENCHMARK(BM_ApplyPositionCompensation)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench
