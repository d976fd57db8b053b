// Our benchmark runner against the library's rules: the same argument lists
// and names (the native and WebAssembly figures are paired by name), exact
// iteration counts, counter arithmetic, errors and heap figures in the JSON.
#include "bench/support/runner.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using benchmark::Counter;
using benchmark::internal::RunOptions;
using Json = nlohmann::json;

// Counts the passes through the bodies independently of what the runner reports. It is shared by
// several benchmarks, so a test resets it before each run.
int bodyRuns = 0;

void BM_Counted(benchmark::State& state) {
  for (auto _ : state) ++bodyRuns;
  // With 7 iterations this makes 70 items, the number the report test gets back from the rate.
  state.SetItemsProcessed(state.iterations() * 10);
  state.counters["plain"] = 2.5;
  state.counters["per_iteration"] = Counter(12, Counter::kAvgIterations);
  state.SetLabel("counted");
}
BENCHMARK(BM_Counted)->Iterations(7);
// The same body and count under another name, so that only the clock behind the rate differs.
BENCHMARK(BM_Counted)->Name("BM_CountedRealTime")->Iterations(7)->UseRealTime();

void BM_KeepRunning(benchmark::State& state) {
  while (state.KeepRunning()) ++bodyRuns;
}
BENCHMARK(BM_KeepRunning)->Iterations(5);

void BM_KeepRunningBatch(benchmark::State& state) {
  while (state.KeepRunningBatch(3)) bodyRuns += 3;
}
// 7 is deliberately no multiple of 3, so the last batch has to overshoot.
BENCHMARK(BM_KeepRunningBatch)->Iterations(7);

void BM_Skipped(benchmark::State& state) {
  state.SkipWithError("no fixture");
  // The loop must not run a single pass after the error; bodyRuns would show it.
  for (auto _ : state) ++bodyRuns;
}
BENCHMARK(BM_Skipped);

// Never enters the loop, so the State is never marked as finished.
void BM_ReturnsEarly(benchmark::State&) {}
BENCHMARK(BM_ReturnsEarly);

void BM_Paused(benchmark::State& state) {
  for (auto _ : state) {
    // The work sits between the two calls, so hardly any time is measured however many iterations
    // run.
    state.PauseTiming();
    ++bodyRuns;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Paused);

void BM_Named(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.range(0));
}
// The empty middle name checks that such an argument is printed as its bare value.
BENCHMARK(BM_Named)->ArgNames({"n", "", "k"})->Args({1, 2, 3});
// The multiplier must be set before Ranges reads it. The ranges expand to 1, 2, 4 and 10, 16, 20,
// which makes nine instances.
BENCHMARK(BM_Named)->Name("BM_Product")->RangeMultiplier(2)->Ranges({{1, 4}, {10, 20}});
BENCHMARK(BM_Named)->Name("BM_Dense")->DenseRange(0, 10, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Named)->Name("BM_Options")->Arg(4)->MinTime(0.25)->UseRealTime();
// Registers and gets its name like any other, but running it ends in an error.
BENCHMARK(BM_Named)->Name("BM_Threads")->Arg(1)->Threads(2);

void BM_Capture(benchmark::State& state, int size) {
  for (auto _ : state) benchmark::DoNotOptimize(size);
}
BENCHMARK_CAPTURE(BM_Capture, small, 4);

template <class T>
void BM_Template(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(T{});
}
BENCHMARK_TEMPLATE(BM_Template, int);

class RunnerFixture : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override { ++setUps; }
  int setUps = 0;
};
BENCHMARK_F(RunnerFixture, Counts)(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(setUps);
  state.counters["set_ups"] = setUps;
}

std::vector<std::string> selected(const std::string& filter) {
  std::vector<std::string> names;
  // A bad filter fails the test here but does not stop it; the caller then goes on with an empty
  // list.
  EXPECT_TRUE(benchmark::internal::SelectedNames(filter, &names)) << filter;
  return names;
}

// One run of the benchmarks the filter selects, parsed.
Json run(const std::string& filter, double minTime = 0) {
  RunOptions options;
  options.filter = filter;
  // The default of zero makes a benchmark without a fixed count run one iteration, which keeps the
  // tests quick and their counts exact.
  options.minTime = minTime;
  return Json::parse(benchmark::internal::RunToJson(options));
}

// The result is a reference into the argument. Callers that pass a temporary must copy the entry,
// as in "const Json cpu = only(run(...))", or use it within the same expression.
const Json& only(const Json& report) {
  EXPECT_EQ(report["benchmarks"].size(), 1u);
  return report["benchmarks"][0];
}

TEST(BenchRunnerRanges, MatchTheLibrary) {
  struct Case {
    std::int64_t lo, hi;
    int mult;
    std::vector<std::int64_t> expected;
  };
  // Several cases have bounds that are powers themselves, such as 1 to 8 by 2, to show that no
  // bound is listed twice.
  const Case cases[] = {
      {8, 8 << 10, 8, {8, 64, 512, 4096, 8192}},
      {1, 1 << 10, 8, {1, 8, 64, 512, 1024}},
      {1, 8, 2, {1, 2, 4, 8}},
      {0, 100, 10, {0, 1, 10, 100}},
      // Negative bounds mirror the powers and pass through zero.
      {-8, 8, 2, {-8, -4, -2, -1, 0, 1, 2, 4, 8}},
      {5, 5, 8, {5}},
      {5, 6, 8, {5, 6}},
      // Near the top of int64 the powers stop before they overflow.
      {1LL << 62, std::numeric_limits<std::int64_t>::max(), 2, {1LL << 62, std::numeric_limits<std::int64_t>::max()}},
  };
  for (const Case& c : cases) {
    std::vector<std::int64_t> values;
    benchmark::internal::AddRange(&values, c.lo, c.hi, c.mult);
    EXPECT_EQ(values, c.expected) << c.lo << ".." << c.hi << " by " << c.mult;
    EXPECT_EQ(benchmark::CreateRange(c.lo, c.hi, c.mult), c.expected);
  }
  EXPECT_EQ(benchmark::CreateDenseRange(0, 10, 5), (std::vector<std::int64_t>{0, 5, 10}));
  // A step larger than the range still gives the start value.
  EXPECT_EQ(benchmark::CreateDenseRange(3, 3, 2), std::vector<std::int64_t>{3});
}

TEST(BenchRunnerNames, FollowTheLibrary) {
  // Several registrations share the function BM_Named, but Name replaces the whole base name, so
  // only the one that kept it matches.
  EXPECT_EQ(selected("^BM_Named"), std::vector<std::string>{"BM_Named/n:1/2/k:3"});
  // The first range varies fastest.
  EXPECT_EQ(selected("^BM_Product"),
            (std::vector<std::string>{"BM_Product/1/10", "BM_Product/2/10", "BM_Product/4/10", "BM_Product/1/16",
                                      "BM_Product/2/16", "BM_Product/4/16", "BM_Product/1/20", "BM_Product/2/20",
                                      "BM_Product/4/20"}));
  EXPECT_EQ(selected("^BM_Dense"), (std::vector<std::string>{"BM_Dense/0", "BM_Dense/5", "BM_Dense/10"}));
  EXPECT_EQ(selected("^BM_Options"),
            std::vector<std::string>{"BM_Options/4/min_time:0.250/real_time"});
  EXPECT_EQ(selected("^BM_Threads"), std::vector<std::string>{"BM_Threads/1/threads:2"});
  EXPECT_EQ(selected("^BM_Capture"), std::vector<std::string>{"BM_Capture/small"});
  EXPECT_EQ(selected("^BM_Template"), std::vector<std::string>{"BM_Template<int>"});
  EXPECT_EQ(selected("^RunnerFixture"), std::vector<std::string>{"RunnerFixture/Counts"});
  // Without a trailing slash the pattern also finds BM_CountedRealTime. Tests that want a single
  // entry search for "^BM_Counted/".
  EXPECT_EQ(selected("^BM_Counted"), (std::vector<std::string>{"BM_Counted/iterations:7",
                                                                "BM_CountedRealTime/iterations:7/real_time"}));
}

TEST(BenchRunnerFilter, SearchesExcludesAndRejects) {
  // A search, not a whole-name match; "all" and the empty filter take everything.
  EXPECT_EQ(selected("Dense/5"), std::vector<std::string>{"BM_Dense/5"});
  EXPECT_EQ(selected("all").size(), selected("").size());
  EXPECT_EQ(selected("all").size(), selected(".").size());
  const std::vector<std::string> rest = selected("-^BM_(Product|Dense)");
  // The filter drops nine instances of BM_Product and three of BM_Dense.
  EXPECT_EQ(rest.size(), selected(".").size() - 12);
  for (const std::string& name : rest) EXPECT_EQ(name.find("BM_Product"), std::string::npos) << name;
  std::vector<std::string> names;
  // The unclosed parenthesis is no valid expression, which must come back as false and not as an
  // exception.
  EXPECT_FALSE(benchmark::internal::SelectedNames("BM_(", &names));
}

TEST(BenchRunnerIterations, RunExactlyAsAsked) {
  struct Case {
    const char* filter;
    int bodyRuns;
    int reported;
  };
  const Case cases[] = {
      {"^BM_Counted/", 7, 7},
      {"^BM_KeepRunning/", 5, 5},
      // The last batch runs whole and counts whole, as in the library.
      {"^BM_KeepRunningBatch/", 9, 9},
      // A zero minimum time takes one iteration: the quick check's setting.
      {"^BM_Paused", 1, 1},
  };
  for (const Case& c : cases) {
    // Equality with the expected count also proves that no warm-up, growth step or memory run
    // passed through the body unnoticed.
    bodyRuns = 0;
    const Json report = run(c.filter);
    EXPECT_EQ(bodyRuns, c.bodyRuns) << c.filter;
    EXPECT_EQ(only(report)["iterations"], c.reported) << c.filter;
  }
}

TEST(BenchRunnerIterations, GrowUntilTheMinimumTime) {
  // Paused bodies leave almost nothing on the clock, so the count climbs by
  // tens until the wall time passes five times the minimum. That minimum is
  // long enough that a loaded machine pausing the test cannot pass it with
  // the first single iteration.
  const Json report = run("^BM_Paused", 0.1);
  // A single iteration far below the minimum is followed by ten. Where the count ends depends on
  // the machine, so only this lower bound is checked.
  EXPECT_GE(only(report)["iterations"].get<std::int64_t>(), 10);
}

TEST(BenchRunnerCounters, FinishLikeTheLibrary) {
  struct Case {
    Counter counter;
    double expected;
  };
  const Case cases[] = {
      {Counter(6), 6},
      {Counter(6, Counter::kIsRate), 3},
      {Counter(6, Counter::kAvgIterations), 1.5},
      {Counter(6, Counter::kIsIterationInvariant), 24},
      {Counter(6, Counter::kIsIterationInvariantRate), 12},
      {Counter(6, Counter::kAvgIterationsRate), 0.75},
      {Counter(6, Counter::kIsRate | Counter::kInvert), 1.0 / 3},
      // Threads are always one here.
      {Counter(6, Counter::kAvgThreads), 6},
  };
  for (const Case& c : cases) {
    // All cases share 4 iterations and 2 seconds. The average rate of 6 is thus 6 / 2 / 4 = 0.75,
    // and the invariant rate 6 / 2 * 4 = 12.
    EXPECT_DOUBLE_EQ(benchmark::internal::FinishCounter(c.counter, 4, 2.0), c.expected) << c.counter.flags;
  }
}

TEST(BenchRunnerReport, CarriesTimesCountersAndLabel) {
  const Json cpu = only(run("^BM_Counted/"));
  EXPECT_EQ(cpu["name"], "BM_Counted/iterations:7");
  EXPECT_EQ(cpu["run_name"], "BM_Counted/iterations:7");
  EXPECT_EQ(cpu["run_type"], "iteration");
  EXPECT_EQ(cpu["time_unit"], "ns");
  EXPECT_EQ(cpu["label"], "counted");
  EXPECT_EQ(cpu["plain"], 2.5);
  EXPECT_DOUBLE_EQ(cpu["per_iteration"].get<double>(), 12.0 / 7);
  // Items per second over the CPU seconds of all iterations.
  const double cpuSeconds = cpu["cpu_time"].get<double>() * 7 * 1e-9;
  // cpu_time is per iteration in nanoseconds, so times 7 and 1e-9 it is the total in seconds.
  // Multiplying the rate by it must give back the 70 items, whatever the machine's speed.
  EXPECT_NEAR(cpu["items_per_second"].get<double>() * cpuSeconds, 70, 1e-6);
  // A good run leaves the key out altogether; it does not write false.
  EXPECT_FALSE(cpu.contains("error_occurred"));

  const Json real = only(run("^BM_CountedRealTime"));
  const double realSeconds = real["real_time"].get<double>() * 7 * 1e-9;
  // Under UseRealTime the same 70 items come back only with the wall time, which shows that the
  // rate follows the chosen clock.
  EXPECT_NEAR(real["items_per_second"].get<double>() * realSeconds, 70, 1e-6);

  EXPECT_EQ(only(run("^BM_Dense/0"))["time_unit"], "us");
  // Zero minimum time means one run of the body, hence one call of SetUp.
  EXPECT_EQ(only(run("^RunnerFixture"))["set_ups"], 1);
}

TEST(BenchRunnerReport, ErrorsInsteadOfFigures) {
  struct Case {
    const char* filter;
    const char* message;
  };
  const Case cases[] = {
      {"^BM_Skipped", "no fixture"},
      {"^BM_ReturnsEarly", "the benchmark returned before its loop ended"},
      {"^BM_Threads", "threads are not available in this runner"},
  };
  for (const Case& c : cases) {
    bodyRuns = 0;
    const Json entry = only(run(c.filter));
    EXPECT_EQ(entry["error_occurred"], true) << c.filter;
    EXPECT_EQ(entry["error_message"], c.message) << c.filter;
    // This matters for BM_Skipped, whose loop would count; the other two bodies never touch
    // bodyRuns.
    EXPECT_EQ(bodyRuns, 0) << c.filter;
  }
}

TEST(BenchRunnerReport, RepetitionsAddAggregates) {
  RunOptions options;
  options.filter = "^BM_Counted/";
  options.minTime = 0;
  // BM_Counted sets no repetitions of its own, so the value from the options applies.
  options.repetitions = 3;
  const Json report = Json::parse(benchmark::internal::RunToJson(options));
  std::vector<std::string> names;
  for (const Json& entry : report["benchmarks"]) names.push_back(entry["name"]);
  // The repetitions share one name and come first; the aggregates follow, told apart by their
  // suffix. The indices used below rely on this order.
  EXPECT_EQ(names, (std::vector<std::string>{"BM_Counted/iterations:7", "BM_Counted/iterations:7",
                                             "BM_Counted/iterations:7", "BM_Counted/iterations:7_mean",
                                             "BM_Counted/iterations:7_median", "BM_Counted/iterations:7_stddev",
                                             "BM_Counted/iterations:7_cv"}));
  EXPECT_EQ(report["benchmarks"][2]["repetition_index"], 2);
  const Json& mean = report["benchmarks"][3];
  EXPECT_EQ(mean["run_type"], "aggregate");
  EXPECT_EQ(mean["aggregate_name"], "mean");
  EXPECT_EQ(mean["plain"], 2.5);
  // Over the three repetitions, per iteration as the runs were.
  EXPECT_EQ(mean["iterations"], 3);
  double sum = 0;
  for (int i = 0; i < 3; ++i) sum += report["benchmarks"][i]["cpu_time"].get<double>();
  // The times vary from run to run, so the mean is checked against the three reported values, with
  // a tolerance scaled to their sum.
  EXPECT_NEAR(mean["cpu_time"].get<double>(), sum / 3, 1e-9 * sum);
  // Entry 5 is the standard deviation, and the counter is 2.5 in each repetition, so it must be
  // exactly 0.
  EXPECT_EQ(report["benchmarks"][5]["plain"], 0);

  options.aggregatesOnly = true;
  // The three single runs are gone and the four aggregates remain.
  EXPECT_EQ(Json::parse(benchmark::internal::RunToJson(options))["benchmarks"].size(), 4u);
}

// Allocates one block an iteration, so the heap figures are known.
void BM_Allocating(benchmark::State& state) {
  for (auto _ : state) {
    int* block = new int(1);
    // Letting the pointer escape keeps the optimizer from removing the new and delete pair.
    benchmark::DoNotOptimize(block);
    delete block;
  }
}
// More than the 16 iterations of the memory run, so that dividing by the wrong count would show.
BENCHMARK(BM_Allocating)->Iterations(40);

class CountingManager : public benchmark::MemoryManager {
 public:
  void Start() override { ++starts; }
  void Stop(Result* result) override {
    result->num_allocs = 32;
    result->max_bytes_used = 4096;
  }
  int starts = 0;
};

TEST(BenchRunnerReport, HeapFiguresFromTheMemoryManager) {
  CountingManager manager;
  benchmark::RegisterMemoryManager(&manager);
  const Json entry = only(run("^BM_Allocating"));
  // The manager is a local variable, so it has to be unregistered before the test ends. The last
  // check also relies on this: without a manager the heap figures must vanish from the report.
  benchmark::RegisterMemoryManager(nullptr);
  // The memory run happens once for the report, after timing is done.
  EXPECT_EQ(manager.starts, 1);
  EXPECT_EQ(entry["iterations"], 40);
  EXPECT_EQ(entry["max_bytes_used"], 4096);
  // Over the 16 iterations of the extra run, not the 40 timed ones.
  EXPECT_DOUBLE_EQ(entry["allocs_per_iter"].get<double>(), 2.0);
  EXPECT_FALSE(entry.contains("total_allocated_bytes"));
  EXPECT_FALSE(only(run("^BM_Allocating")).contains("max_bytes_used"));
}

}  // namespace
