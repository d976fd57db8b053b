// Our benchmark runner: registration, argument lists, instance names and the
// timing loop, following Google Benchmark's rules so that both builds of a
// benchmark file name and count alike. The reports are in report.cpp.
#include "bench/support/runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <regex>

#include "bench/support/report.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// WebAssembly has no CPU clock of its own; Node's is the whole process's
// (with V8's compiler threads, busy only while code tiers up).
EM_JS(double, processCpuSeconds, (), {
  const usage = process.cpuUsage();
  return (usage.user + usage.system) / 1e6;
});
#endif

namespace benchmark {

// The largest 64-bit value serves as a marker that no real byte or allocation count is expected to
// reach.
const std::int64_t MemoryManager::TombstoneValue = std::numeric_limits<std::int64_t>::max();

namespace internal {
namespace {

// The count stops growing here even if the minimum time was not reached, so a body that leaves
// nothing on the clock still comes to an end.
constexpr IterationCount kMaxIterations = 1000000000;
// One extra run of at most this many iterations collects the heap figures.
constexpr IterationCount kMemoryIterations = 16;

// Read when a report is built, not at registration, so a later SetDefaultTimeUnit still reaches
// the families that never called Unit.
TimeUnit defaultTimeUnit = kNanosecond;
MemoryManager* memoryManager = nullptr;

// The list is built on first use because benchmarks register during static initialization, where
// the order between source files is not fixed. It owns the families; since it holds pointers, a
// Benchmark stays at its address while the list grows.
std::vector<std::unique_ptr<Benchmark>>& families() {
  static std::vector<std::unique_ptr<Benchmark>> all;
  return all;
}

// The steady clock never jumps when the system time is set. Its zero point is arbitrary, so only
// differences between two readings mean anything.
double wallSeconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The wall and the CPU clock together.
void readClocks(double* wall, double* cpu) {
  *wall = wallSeconds();
#ifdef __EMSCRIPTEN__
  *cpu = processCpuSeconds();
#else
  timespec now{};
  // This counts the calling thread alone, so work that a benchmark hands to other threads shows up
  // in the wall time but not here.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  *cpu = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

// Appends the powers of mult within [lo, hi], starting from 1. The loop advances only by
// multiplying, so mult must be at least 2.
void addPowers(std::vector<std::int64_t>* dst, std::int64_t lo, std::int64_t hi, int mult) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (std::int64_t i = 1; i <= hi; i *= mult) {
    if (i >= lo) dst->push_back(i);
    // Tested before the multiplication, since signed overflow is undefined. With mult 2 and i at
    // 2^62, kMax / 2 is 2^62 - 1, so the loop ends instead of computing 2^63.
    if (i > kMax / mult) break;
  }
}

// The powers of mult in [lo, hi] for lo <= hi < 0, as negatives, ascending.
void addNegatedPowers(std::vector<std::int64_t>* dst, std::int64_t lo, std::int64_t hi, int mult) {
  std::vector<std::int64_t> positive;
  // Negating swaps the bounds: [-7, -1] becomes [1, 7], which gives 1, 2, 4 for mult 2. Reading
  // that backwards yields -4, -2, -1.
  addPowers(&positive, -hi, -lo, mult);
  for (auto it = positive.rbegin(); it != positive.rend(); ++it) dst->push_back(-*it);
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

}  // namespace

// Expects lo <= hi and appends to whatever dst already holds. For -8 to 8 by 2 the steps give -8,
// then -4 -2 -1, then 0, then 1 2 4, then 8.
void AddRange(std::vector<std::int64_t>* dst, std::int64_t lo, std::int64_t hi, int mult) {
  dst->push_back(lo);
  if (lo == hi) return;
  if (lo + 1 == hi) {
    dst->push_back(hi);
    return;
  }
  // Working strictly inside the bounds keeps a bound that is itself a power from appearing twice.
  // It also makes the negation in addNegatedPowers representable, because loInner is at least one
  // above the smallest int64.
  const std::int64_t loInner = lo + 1;
  const std::int64_t hiInner = hi - 1;
  if (loInner < 0) addNegatedPowers(dst, loInner, std::min<std::int64_t>(hiInner, -1), mult);
  // Zero is no power of anything, so it is added by hand when the range reaches it from below. A
  // lo of 0 is already in the list.
  if (lo < 0 && hi >= 0) dst->push_back(0);
  if (hiInner > 0) addPowers(dst, std::max<std::int64_t>(loInner, 1), hiInner, mult);
  // When hi is 0 the line for zero has just added it; without this test -8 to 0 would end in two
  // zeros.
  if (hi != dst->back()) dst->push_back(hi);
}

// The flags are independent bits and can be combined. Inversion has to come last so that it turns
// over the finished figure: 6 as an inverted rate over 2 seconds is first 3, then 1/3.
double FinishCounter(const Counter& counter, IterationCount iterations, double seconds) {
  double v = counter.value;
  if (counter.flags & Counter::kIsRate) v /= seconds;
  if (counter.flags & Counter::kIsIterationInvariant) v *= static_cast<double>(iterations);
  if (counter.flags & Counter::kAvgIterations) v /= static_cast<double>(iterations);
  if (counter.flags & Counter::kInvert) v = 1.0 / v;
  return v;
}

// Takes ownership of the pointer. The returned one is for chaining the settings and is valid until
// ClearRegisteredBenchmarks.
Benchmark* RegisterBenchmarkInternal(Benchmark* benchmark) {
  families().emplace_back(benchmark);
  return benchmark;
}

// Like the other setters, this changes the registered family in place and returns it for chaining.
// Names are put together only in Runner::instances, so the place of Name in the chain does not
// matter.
Benchmark* Benchmark::Name(const std::string& name) {
  m_name = name;
  return this;
}
// Each call adds one more argument list, and so one more instance; it does not lengthen an earlier
// list. Args is the way to pass several values to one instance.
Benchmark* Benchmark::Arg(std::int64_t x) {
  m_args.push_back({x});
  return this;
}
Benchmark* Benchmark::Unit(TimeUnit unit) {
  m_unit = unit;
  m_unitSet = true;
  return this;
}
Benchmark* Benchmark::Range(std::int64_t start, std::int64_t limit) {
  std::vector<std::int64_t> values;
  // The multiplier is read now, so RangeMultiplier has to come before Range or Ranges in the chain
  // to have an effect on them.
  AddRange(&values, start, limit, m_rangeMultiplier);
  for (std::int64_t v : values) m_args.push_back({v});
  return this;
}
Benchmark* Benchmark::DenseRange(std::int64_t start, std::int64_t limit, int step) {
  for (std::int64_t v : benchmark::CreateDenseRange(start, limit, step)) m_args.push_back({v});
  return this;
}
Benchmark* Benchmark::Args(const std::vector<std::int64_t>& args) {
  m_args.push_back(args);
  return this;
}
Benchmark* Benchmark::Ranges(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges) {
  std::vector<std::vector<std::int64_t>> lists(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    AddRange(&lists[i], ranges[i].first, ranges[i].second, m_rangeMultiplier);
  }
  return ArgsProduct(lists);
}
// The first list varies fastest, as in Google Benchmark.
Benchmark* Benchmark::ArgsProduct(const std::vector<std::vector<std::int64_t>>& arglists) {
  // An empty list makes the total 0, so no combination is added and the modulo below never divides
  // by zero.
  std::size_t total = 1;
  for (const auto& list : arglists) total *= list.size();
  std::vector<std::size_t> indices(arglists.size());
  for (std::size_t n = 0; n < total; ++n) {
    std::vector<std::int64_t> args;
    for (std::size_t a = 0; a < arglists.size(); ++a) args.push_back(arglists[a][indices[a]]);
    m_args.push_back(std::move(args));
    std::size_t a = 0;
    // Counts like an odometer: a position that wraps to 0 carries into the next one. With {1, 2,
    // 4} and {10, 16, 20}, the first index runs 0, 1, 2, wraps, and only then does the second move
    // from 10 to 16.
    do {
      indices[a] = (indices[a] + 1) % arglists[a].size();
    } while (indices[a++] == 0 && a < arglists.size());
  }
  return this;
}
Benchmark* Benchmark::ArgName(const std::string& name) {
  m_argNames = {name};
  return this;
}
Benchmark* Benchmark::ArgNames(const std::vector<std::string>& names) {
  m_argNames = names;
  return this;
}
Benchmark* Benchmark::Setup(void (*setup)(const State&)) {
  m_setup = setup;
  return this;
}
Benchmark* Benchmark::Teardown(void (*teardown)(const State&)) {
  m_teardown = teardown;
  return this;
}
// Runs func at once, so its settings take their place in the chain like direct calls.
Benchmark* Benchmark::Apply(void (*func)(Benchmark*)) {
  func(this);
  return this;
}
Benchmark* Benchmark::RangeMultiplier(int multiplier) {
  m_rangeMultiplier = multiplier;
  return this;
}
Benchmark* Benchmark::MinTime(double seconds) {
  m_minTime = seconds;
  return this;
}
Benchmark* Benchmark::MinWarmUpTime(double seconds) {
  m_minWarmUpTime = seconds;
  return this;
}
Benchmark* Benchmark::Iterations(IterationCount n) {
  m_iterations = n;
  return this;
}
Benchmark* Benchmark::Repetitions(int n) {
  m_repetitions = n;
  return this;
}
Benchmark* Benchmark::ReportAggregatesOnly(bool value) {
  m_aggregatesOnly = value;
  return this;
}
// Accepted so that existing chains compile, but it has no effect; only ReportAggregatesOnly drops
// the single runs.
Benchmark* Benchmark::DisplayAggregatesOnly(bool) { return this; }
Benchmark* Benchmark::MeasureProcessCPUTime() {
  m_processCpuTime = true;
  return this;
}
Benchmark* Benchmark::UseRealTime() {
  m_realTime = true;
  return this;
}
// Manual time wins over UseRealTime when both are set, in the name as well as in the measurement.
// The body must then report its time through SetIterationTime.
Benchmark* Benchmark::UseManualTime() {
  m_manualTime = true;
  return this;
}
Benchmark* Benchmark::Complexity(BigO) { return this; }
Benchmark* Benchmark::Complexity(BigOFunc*) { return this; }
// Each call adds a thread count, and every argument list is paired with every count. Even
// Threads(1) puts "threads:1" in the name; any count other than 1 ends as an error in runOnce.
Benchmark* Benchmark::Threads(int threads) {
  m_threads.push_back(threads);
  return this;
}

// Everything that needs the inside of Benchmark and State.
class Runner {
 public:
  // One concrete run: a family with one argument list and one thread count. The family pointer is
  // borrowed from families(), so an Instance must not outlive ClearRegisteredBenchmarks.
  struct Instance {
    Benchmark* family;
    int familyIndex;
    int indexInFamily;
    std::vector<std::int64_t> args;
    int threads;
    std::string name;
  };

  // Expands the families anew on each call, in registration order. Indices are given before any
  // filter is applied, so an instance keeps its numbers whichever others are selected.
  static std::vector<Instance> instances() {
    std::vector<Instance> all;
    int familyIndex = 0;
    for (const auto& family : families()) {
      std::vector<std::vector<std::int64_t>> argLists = family->m_args;
      // A family without arguments still needs one pass through the loop below, with an empty
      // list.
      if (argLists.empty()) argLists.push_back({});
      const std::vector<int> threadCounts = family->m_threads.empty() ? std::vector<int>{1} : family->m_threads;
      int index = 0;
      for (const auto& args : argLists) {
        for (int threads : threadCounts) {
          all.push_back({family.get(), familyIndex, index++, args, threads, instanceName(*family, args, threads)});
        }
      }
      ++familyIndex;
    }
    return all;
  }

  static std::vector<RunReport> run(const Instance& instance, const RunOptions& options) {
    const Benchmark& family = *instance.family;
    // A repetition count set on the family beats the one from the options.
    const int repetitions = family.m_repetitions != 0 ? family.m_repetitions : options.repetitions;
    std::vector<RunReport> reports;
    for (int r = 0; r < repetitions; ++r) {
      reports.push_back(oneRepetition(instance, options));
      reports.back().repetitionIndex = r;
      reports.back().repetitions = repetitions;
    }
    if (repetitions > 1) {
      std::vector<RunReport> aggregates = AggregateReports(reports);
      // The aggregates are computed first, since they need the single runs that are cleared here.
      // With just one repetition there are no aggregates, and the run is kept even if only
      // aggregates were asked for.
      if (family.m_aggregatesOnly || options.aggregatesOnly) reports.clear();
      reports.insert(reports.end(), aggregates.begin(), aggregates.end());
    }
    return reports;
  }

 private:
  // What runOnce saves from a State before that State is destroyed. The times are totals over the
  // run, not per iteration.
  struct Measured {
    IterationCount iterations = 0;
    double real = 0;
    double cpu = 0;
    double manual = 0;
    UserCounters counters;
    std::string label;
    bool error = false;
    std::string errorMessage;
  };

  static std::string instanceName(const Benchmark& family, const std::vector<std::int64_t>& args, int threads) {
    std::vector<std::string> parts{family.m_name};
    std::string argText;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (i > 0) argText += '/';
      // There may be fewer names than arguments, and a name may be empty; both leave the bare
      // value, as in "n:1/2/k:3".
      if (i < family.m_argNames.size() && !family.m_argNames[i].empty()) argText += family.m_argNames[i] + ":";
      argText += std::to_string(args[i]);
    }
    parts.push_back(argText);
    // Only settings made on the family enter the name. Values from RunOptions stay out, so the
    // same benchmark keeps its name under different options.
    if (family.m_minTime != 0) parts.push_back(format("min_time:%0.3f", family.m_minTime));
    if (family.m_minWarmUpTime != 0) parts.push_back(format("min_warmup_time:%0.3f", family.m_minWarmUpTime));
    if (family.m_iterations != 0) parts.push_back("iterations:" + std::to_string(family.m_iterations));
    if (family.m_repetitions != 0) parts.push_back("repeats:" + std::to_string(family.m_repetitions));
    std::string timeType = family.m_processCpuTime ? "process_time" : "";
    if (family.m_manualTime || family.m_realTime) {
      if (!timeType.empty()) timeType += '/';
      timeType += family.m_manualTime ? "manual_time" : "real_time";
    }
    parts.push_back(timeType);
    if (!family.m_threads.empty()) parts.push_back("threads:" + std::to_string(threads));
    std::string name;
    for (const std::string& part : parts) {
      // Settings that do not apply are empty strings, and skipping them avoids doubled slashes.
      // BM_Options becomes "BM_Options/4/min_time:0.250/real_time".
      if (part.empty()) continue;
      if (!name.empty()) name += '/';
      name += part;
    }
    return name;
  }

  // Runs the body once with a fresh State. Setup and Teardown therefore run for each attempt,
  // including warm-up, every growth step and the memory run, not once per benchmark.
  static Measured runOnce(const Instance& instance, IterationCount iterations) {
    Benchmark& family = *instance.family;
    State state(iterations, instance.args);
    if (instance.threads != 1) state.SkipWithError("threads are not available in this runner");
    if (family.m_setup) family.m_setup(state);
    if (!state.m_errorOccurred) family.Run(state);
    // Runs after an error too, so whatever Setup acquired is released.
    if (family.m_teardown) family.m_teardown(state);
    Measured m;
    m.iterations = state.iterations();
    m.real = state.m_realSeconds;
    m.cpu = state.m_cpuSeconds;
    m.manual = state.m_manualSeconds;
    m.counters = std::move(state.counters);
    m.label = std::move(state.m_label);
    m.error = state.m_errorOccurred;
    m.errorMessage = std::move(state.m_errorMessage);
    // Only FinishKeepRunning sets m_finished. A body that leaves early has no complete timing, so
    // its figures become an error; an error that was already raised keeps its own message.
    if (!m.error && !state.m_finished) {
      m.error = true;
      m.errorMessage = "the benchmark returned before its loop ended";
    }
    return m;
  }

  // The one clock that counts for this family: it decides when a run is long enough and is the
  // divisor for rate counters.
  static double measuredSeconds(const Benchmark& family, const Measured& m) {
    return family.m_manualTime ? m.manual : family.m_realTime ? m.real : m.cpu;
  }

  // Grows the iteration count until a run lasts the minimum time, the way
  // Google Benchmark predicts it: 1.4 times the needed factor, or ten times
  // while a run is still too short to extrapolate from.
  static Measured runForAtLeast(const Instance& instance, double minTime) {
    const Benchmark& family = *instance.family;
    IterationCount iterations = family.m_iterations != 0 ? family.m_iterations : 1;
    for (;;) {
      Measured m = runOnce(instance, iterations);
      const double seconds = measuredSeconds(family, m);
      // A fixed count is run once and never adjusted. The wall time test stops bodies that mostly
      // wait and use little CPU, which would otherwise grow for very long. A minimum of 0 is met
      // by the first single iteration.
      if (family.m_iterations != 0 || m.error || iterations >= kMaxIterations || seconds >= minTime ||
          (m.real >= 5 * minTime && !family.m_manualTime)) {
        return m;
      }
      // With a minimum of 0.5 s, 100 iterations in 0.2 s give 0.7 / 0.2 = 3.5 and so 350 next. If
      // they took 0.01 s, that is only 2% of the minimum and the count goes to 1000. The floor of
      // 1e-9 avoids dividing by zero.
      double multiplier = minTime * 1.4 / std::max(seconds, 1e-9);
      if (seconds / minTime <= 0.1) multiplier = 10.0;
      // At least one more iteration, or rounding could stall the loop: 1 iteration in 0.49 s of
      // 0.5 s gives 1.43, which rounds back to 1.
      const double next = std::max(multiplier * static_cast<double>(iterations), static_cast<double>(iterations) + 1.0);
      iterations = std::min<IterationCount>(std::lround(next), kMaxIterations);
    }
  }

  static RunReport oneRepetition(const Instance& instance, const RunOptions& options) {
    const Benchmark& family = *instance.family;
    const double warmUp = family.m_minWarmUpTime > 0 ? family.m_minWarmUpTime : options.minWarmUpTime;
    // The warm-up is an ordinary timed run whose result is dropped, and it is repeated before each
    // repetition. With a fixed count it is left out, so the body runs exactly as often as asked.
    if (warmUp > 0 && family.m_iterations == 0) (void)runForAtLeast(instance, warmUp);
    const double minTime = family.m_minTime > 0 ? family.m_minTime : options.minTime;
    Measured m = runForAtLeast(instance, minTime);

    RunReport report;
    report.name = instance.name;
    report.familyIndex = instance.familyIndex;
    report.indexInFamily = instance.indexInFamily;
    report.timeUnit = family.m_unitSet ? family.m_unit : defaultTimeUnit;
    report.label = m.label;
    report.error = m.error;
    report.errorMessage = m.errorMessage;
    report.iterations = m.iterations;
    // A failed run carries its message but no times, counters or heap figures.
    if (m.error) return report;
    report.realSeconds = family.m_manualTime ? m.manual : m.real;
    report.cpuSeconds = m.cpu;
    const double seconds = measuredSeconds(family, m);
    for (const auto& [key, counter] : m.counters) {
      report.counters.emplace_back(key, FinishCounter(counter, m.iterations, seconds));
    }
    if (memoryManager) {
      // Heap figures come from a separate run, so that the manager's bookkeeping cannot slow the
      // timed one. A benchmark timed for 40 iterations gets 16 here, one timed for 7 gets 7.
      const IterationCount memoryIterations = std::min(kMemoryIterations, m.iterations);
      MemoryManager::Result result;
      // Start and Stop enclose the whole of runOnce, so allocations made in Setup and Teardown are
      // counted as well.
      memoryManager->Start();
      (void)runOnce(instance, memoryIterations);
      memoryManager->Stop(result);
      report.memory = result;
      report.allocsPerIteration = static_cast<double>(result.num_allocs) / static_cast<double>(memoryIterations);
    }
    return report;
  }
};

}  // namespace internal

// State

State::State(IterationCount maxIterations, std::vector<std::int64_t> range)
    : max_iterations(maxIterations), m_range(std::move(range)) {}

// Adds the stretch since the last ResumeTiming to the totals. Doing nothing while stopped lets
// SkipWithError and FinishKeepRunning call it without counting a stretch twice.
void State::PauseTiming() {
  if (!m_running) return;
  double wall, cpu;
  internal::readClocks(&wall, &cpu);
  m_realSeconds += wall - m_startReal;
  m_cpuSeconds += cpu - m_startCpu;
  m_running = false;
}

void State::ResumeTiming() {
  if (m_running) return;
  internal::readClocks(&m_startReal, &m_startCpu);
  m_running = true;
}

// The first message is kept if this is called again. Clearing the remaining iterations makes the
// next KeepRunning call end the loop, but the current pass goes on until the body leaves it.
void State::SkipWithError(const char* msg) {
  m_errorOccurred = true;
  if (m_errorMessage.empty()) m_errorMessage = msg;
  m_totalIterations = 0;
  PauseTiming();
}

// Adds up, so the body calls it once per iteration and the sum is compared with the minimum time.
void State::SetIterationTime(double seconds) { m_manualSeconds += seconds; }

void State::StartKeepRunning() {
  m_started = true;
  m_totalIterations = m_errorOccurred ? 0 : max_iterations;
  // The clocks start as the last step, so whatever the body prepared before its loop is not timed.
  // After an error they stay stopped.
  if (!m_errorOccurred) ResumeTiming();
}

void State::FinishKeepRunning() {
  if (!m_errorOccurred) PauseTiming();
  m_totalIterations = 0;
  m_finished = true;
}

// m_totalIterations counts what is still to run. The first test is the fast path taken by nearly
// all calls; the first call of a run falls through it and starts the clocks.
bool State::KeepRunningInternal(IterationCount n, bool isBatch) {
  if (m_totalIterations >= n) {
    m_totalIterations -= n;
    return true;
  }
  if (!m_started) {
    StartKeepRunning();
    if (!m_errorOccurred && m_totalIterations >= n) {
      m_totalIterations -= n;
      return true;
    }
  }
  // The last batch may be larger than what is left. For 7 iterations in batches of 3 the rest goes
  // 7, 4, 1; the third batch then runs whole and records 2 as leftover, which makes 9 in all.
  if (isBatch && m_totalIterations != 0) {
    m_batchLeftover = n - m_totalIterations;
    m_totalIterations = 0;
    return true;
  }
  FinishKeepRunning();
  return false;
}

namespace internal {

// Selection

namespace {

struct Filter {
  std::regex pattern;
  bool negative = false;
};

bool makeFilter(std::string text, Filter* filter) {
  // "." matches any character, so it selects every name that is not empty.
  if (text.empty() || text == "all") text = ".";
  // A leading dash excludes what the rest of the pattern matches; it is cut off so that it does
  // not become part of the expression.
  if (text[0] == '-') {
    filter->negative = true;
    text.erase(0, 1);
  }
  try {
    filter->pattern = std::regex(text, std::regex::extended);
  } catch (const std::regex_error&) {
    return false;
  }
  return true;
}

bool selects(const Filter& filter, const std::string& name) {
  // The comparison acts as an exclusive or: a match selects under a plain filter and rejects under
  // a negative one.
  return std::regex_search(name, filter.pattern) != filter.negative;
}

}  // namespace

// Appends to names without clearing them, and leaves them untouched when the filter is invalid.
bool SelectedNames(const std::string& filterText, std::vector<std::string>* names) {
  Filter filter;
  if (!makeFilter(filterText, &filter)) return false;
  for (const Runner::Instance& instance : Runner::instances()) {
    if (selects(filter, instance.name)) names->push_back(instance.name);
  }
  return true;
}

std::vector<RunReport> RunSelected(const RunOptions& options, const std::function<void(const RunReport&)>& onReport) {
  Filter filter;
  std::vector<RunReport> all;
  // An invalid filter gives the same empty result as one that matches nothing; SelectedNames can
  // tell the two apart.
  if (!makeFilter(options.filter, &filter)) return all;
  for (const Runner::Instance& instance : Runner::instances()) {
    if (!selects(filter, instance.name)) continue;
    for (RunReport& report : Runner::run(instance, options)) {
      // The callback has to see the report before it is moved into the result. It is called once
      // an instance has finished all its repetitions.
      if (onReport) onReport(report);
      all.push_back(std::move(report));
    }
  }
  return all;
}

std::string RunToJson(const RunOptions& options, std::size_t* count) {
  const std::vector<RunReport> reports = RunSelected(options, nullptr);
  // Counts reports, so one instance with three repetitions and their four aggregates adds seven.
  if (count) *count = reports.size();
  return JsonReport(reports, "");
}


}  // namespace internal

std::vector<std::int64_t> CreateRange(std::int64_t lo, std::int64_t hi, int multi) {
  std::vector<std::int64_t> values;
  internal::AddRange(&values, lo, hi, multi);
  return values;
}

std::vector<std::int64_t> CreateDenseRange(std::int64_t start, std::int64_t limit, int step) {
  std::vector<std::int64_t> values;
  // The limit is included only if a step lands on it: 0 to 10 by 5 gives 0, 5, 10, but 0 to 9
  // gives 0, 5. The step must be positive for the loop to advance.
  for (std::int64_t v = start; v <= limit; v += step) values.push_back(v);
  return values;
}

// Destroys the benchmarks, so pointers returned at registration must not be used afterwards.
void ClearRegisteredBenchmarks() { internal::families().clear(); }

TimeUnit GetDefaultTimeUnit() { return internal::defaultTimeUnit; }
void SetDefaultTimeUnit(TimeUnit unit) { internal::defaultTimeUnit = unit; }
// The manager is borrowed and must live until it is replaced. Passing nullptr turns the extra
// memory run off.
void RegisterMemoryManager(MemoryManager* manager) { internal::memoryManager = manager; }

}  // namespace benchmark
