// Thread suggestions for a 40-colour design against both approved charts
// (318 and 333 threads), once as the model work alone and once through the
// facade's table, where the charts cross as JSON text on every call as the
// suggestion dialog sends them. The chart rows here are made up with a
// spread of hues and lightness, so the count and the work match the real
// charts while the program needs no data file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "model/thread_match.h"
#include "wasm/record_wire.h"

namespace tsr::bench {
namespace {

constexpr int kChartRows = 318 + 333;
constexpr int kDesignColours = 40;

std::string hexOf(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", value & 0xffffffu);
  return text;
}

// A fixed multiplicative walk over the colour cube.
unsigned spread(int i) { return static_cast<unsigned>(i + 1) * 2654435761u; }

Json chartRows() {
  Json rows = Json::array();
  for (int i = 0; i < kChartRows; ++i) {
    const std::string code = std::to_string(1000 + i);
    rows.push_back({{"id", "catalog:bench:" + code}, {"name", ""}, {"hex", hexOf(spread(i))},
                    {"thread", {{"manufacturer", "Bench"}, {"series", "40"}, {"code", code}}},
                    {"catalogRef", {{"catalogId", "bench"}, {"entryId", code}, {"revision", "000000000000"}}}});
  }
  return rows;
}

Json designColours() {
  Json colours = Json::array();
  for (int i = 0; i < kDesignColours; ++i) {
    colours.push_back({{"id", "c" + std::to_string(i)}, {"name", ""}, {"hex", hexOf(spread(i + 7919))}});
  }
  return colours;
}

void BM_ThreadSuggestionsModel(benchmark::State& state) {
  const Json chart = chartRows();
  const Json colours = designColours();
  for (auto _ : state) benchmark::DoNotOptimize(model::threadSuggestionsFor(colours, chart));
}
BENCHMARK(BM_ThreadSuggestionsModel)->Unit(benchmark::kMillisecond);

void BM_ThreadSuggestionsFacade(benchmark::State& state) {
  const std::string text = toJsonText(Json{{"args", Json::array({designColours(), chartRows()})}});
  wasm::RecordTable table;
  for (auto _ : state) {
    const wasm::CallAnswer answer = table.call("threadSuggestionsFor", text);
    if (!answer.ok) {
      state.SkipWithError(answer.error.message.c_str());
      return;
    }
    benchmark::DoNotOptimize(answer);
  }
  state.counters["request_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ThreadSuggestionsFacade)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench
