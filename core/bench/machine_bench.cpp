// Writing a 40,000-stitch plan in each of the seven machine formats,
// opening the five readable ones again, and resizing it as one stitch block
// (shrunk to half, where stitches thin out; doubled, where they are cut). The plan looks like a filled
// design: rows of 2.5 mm stitches over 100 × 100 mm in ten colours, with
// trims and jumps between the blocks and a few long stitches.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/support/peak_memory.h"
#include "machine/block_scale.h"
#include "machine/machine_encoding.h"
#include "machine/stitch_file.h"

namespace tsr::bench {

using plan::StitchCmd;
using plan::StitchPlan;

namespace {

constexpr int kStitches = 40000;
constexpr int kBlocks = 10;

StitchPlan fillLikePlan() {
  StitchPlan plan;
  plan.stitches.reserve(kStitches + 4 * kBlocks);
  const char* colours[kBlocks] = {"#e14b3b", "#1f9d55", "#2f6df0", "#e6a817", "#8b5cf6",
                                  "#0ea5a5", "#d1477a", "#6b7280", "#000000", "#ffffff"};
  for (int b = 0; b < kBlocks; ++b) {
    plan.threadOrder.push_back(Json{{"id", "t" + std::to_string(b)}, {"hex", colours[b]}, {"name", colours[b]}});
  }
  const int perBlock = kStitches / kBlocks;
  for (int b = 0; b < kBlocks; ++b) {
    if (b > 0) {
      plan.stitches.push_back({0, 0, StitchCmd::kTrim});
      plan.stitches.push_back({0, 0, StitchCmd::kColorChange});
    }
    const double originY = -50 + b * 10;
    plan.stitches.push_back({-50, originY, StitchCmd::kJump});
    for (int k = 0; k < perBlock; ++k) {
      // Rows of 40 stitches, 0.4 mm apart, every 97th stitch a 12 mm satin-like reach.
      const int row = k / 40, column = k % 40;
      const double x = -50 + (row % 2 ? 40 - column : column) * 2.5;
      const double y = originY + row * 0.04 + (k % 97 == 0 ? 12 : 0);
      plan.stitches.push_back({x, y, StitchCmd::kStitch});
    }
  }
  plan.stitches.push_back({0, 0, StitchCmd::kEnd});
  return plan;
}

const StitchPlan& benchPlan() {
  static const StitchPlan plan = fillLikePlan();
  return plan;
}

void BM_WriteMachineFile(benchmark::State& state) {
  const std::string_view format = machine::kMachineFormats[state.range(0)];
  state.SetLabel(std::string(format));
  std::size_t size = 0;
  bench::resetPeakBytes();
  for (auto _ : state) {
    Result<machine::Bytes> file = machine::machineFileBytes(format, benchPlan(), "Benchmark");
    size = file.isError() ? 0 : file.value().size();
    benchmark::DoNotOptimize(file);
  }
  state.counters["bytes"] = static_cast<double>(size);
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
  state.counters["stitches_per_s"] =
      benchmark::Counter(static_cast<double>(kStitches), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteMachineFile)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_OpenStitchFile(benchmark::State& state) {
  static constexpr const char* kReadable[] = {"dst", "exp", "pes", "jef", "tap"};
  const std::string format = kReadable[state.range(0)];
  state.SetLabel(format);
  const machine::Bytes file = machine::machineFileBytes(format, benchPlan(), "Benchmark").value();
  const std::string name = "design." + format;
  bench::resetPeakBytes();
  for (auto _ : state) {
    Result<StitchPlan> plan = machine::openStitchFile(name, file);
    benchmark::DoNotOptimize(plan);
  }
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
}
BENCHMARK(BM_OpenStitchFile)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_ScaleStitches(benchmark::State& state) {
  const double factor = state.range(0) / 100.0;
  state.SetLabel(std::to_string(state.range(0)) + " %");
  const std::vector<plan::StitchCommand>& block = benchPlan().stitches;
  bench::resetPeakBytes();
  for (auto _ : state) {
    std::vector<plan::StitchCommand> scaled = machine::scaleStitches(block, {factor, factor, 0, 0});
    benchmark::DoNotOptimize(scaled);
  }
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
}
BENCHMARK(BM_ScaleStitches)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench
