// Ordering many items: the order search with its fixed budget of cost
// evaluations, the direction and seam choice of many runs, and the order
// search through the facade, whose cost table of (n + 1)² pairs crosses as
// JSON, beside searchItemOrder, which takes the items' ends and works the
// costs out in core. The sizes double so that the growth with the item count
// shows.
#include <cmath>
#include <string>

#include <benchmark/benchmark.h>

#include "common/js_json.h"
#include "common/uuid.h"
#include "geometry/order_search.h"
#include "geometry/run_order.h"
#include "wasm/operations.h"

namespace tsr::bench {

using geometry::Cost;
using geometry::Point;

namespace {

// Item ends scattered over 300 × 300 mm.
Point scattered(int k) { return {std::fmod(k * 37.1, 300), std::fmod(k * 61.7, 300)}; }

Cost gap(Point a, Point b) {
  const double d = distance(a, b);
  return {d > geometry::kRunTrimMm ? 1 : 0, d};
}

void BM_SearchRunOrderItems(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const geometry::OrderCost cost = [](int from, int to) {
    return gap(from == geometry::kOrderEnds ? Point{0, 0} : scattered(from),
               to == geometry::kOrderEnds ? Point{300, 300} : scattered(to + 1));
  };
  Cost total;
  for (auto _ : state) {
    std::vector<int> order = searchRunOrder(n, cost);
    total = orderTotal(order, cost);
  }
  state.counters["travel_mm"] = total.distance;
  state.counters["trims"] = total.trims;
}
BENCHMARK(BM_SearchRunOrderItems)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Closed rings of 64 points, every point a seam, beside open runs that
// may be reversed.
void BM_OrderRunsAndSeamsRuns(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<geometry::OrderRun> runs;
  for (int k = 0; k < n; ++k) {
    const Point c = scattered(k);
    geometry::OrderRun run;
    if (k % 2 == 0) {
      for (int i = 0; i <= 64; ++i) {
        const double a = 2 * 3.141592653589793 * (i % 64) / 64;
        run.points.push_back({c.x + 3 * std::cos(a), c.y + 3 * std::sin(a)});
        if (i < 64) run.seams.push_back(i);
      }
    } else {
      run.points = {c, {c.x + 5, c.y + 1}};
      run.reverse = true;
    }
    runs.push_back(std::move(run));
  }
  const geometry::RunOrderOptions options{.startNear = Point{0, 0}, .endNear = Point{300, 300}};
  double travel = 0;
  for (auto _ : state) {
    std::vector<geometry::Polyline> out = orderRunsAndSeams(runs, options);
    travel = 0;
    for (std::size_t k = 1; k < out.size(); ++k) travel += distance(out[k - 1].back(), out[k].front());
  }
  state.counters["travel_mm"] = travel;
}
BENCHMARK(BM_OrderRunsAndSeamsRuns)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The facade's searchRunOrder from its request text: the table is read
// from JSON before the search starts.
void BM_SearchRunOrderOperation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Json table = Json::array();
  for (int from = -1; from < n; ++from) {
    Json row = Json::array();
    for (int to = -1; to < n; ++to) {
      const Cost c = gap(from < 0 ? Point{0, 0} : scattered(from), to < 0 ? Point{300, 300} : scattered(to + 1));
      row.push_back(Json::array({c.trims, c.distance}));
    }
    table.push_back(std::move(row));
  }
  const std::string request = toJsonText(Json::array({table}));
  const wasm::Operation* op = wasm::findOperation("searchRunOrder");
  SequenceUuidSource uuids;
  wasm::OperationContext context{uuids};
  for (auto _ : state) {
    Result<Json> args = readJsonText(request);
    Result<Json> order = op->run(args.value(), context);
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_SearchRunOrderOperation)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The facade's searchItemOrder from its request text: the items' ends cross,
// the same scattered points as above, and core prices the pairs itself.
void BM_SearchItemOrderOperation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto point = [](Point p) { return Json{{"x", p.x}, {"y", p.y}}; };
  Json items = Json::array();
  for (int k = 0; k < n; ++k) items.push_back(Json{{"start", point(scattered(k + 1))}, {"end", point(scattered(k))}});
  const Json options = Json{{"startNear", point({0, 0})}, {"endNear", point({300, 300})}};
  const std::string request = toJsonText(Json::array({items, options}));
  const wasm::Operation* op = wasm::findOperation("searchItemOrder");
  SequenceUuidSource uuids;
  wasm::OperationContext context{uuids};
  for (auto _ : state) {
    Result<Json> args = readJsonText(request);
    Result<Json> order = op->run(args.value(), context);
    if (order.isError()) {
      state.SkipWithError(order.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_SearchItemOrderOperation)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench
