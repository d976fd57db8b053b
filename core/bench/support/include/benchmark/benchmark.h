// Our benchmark runner for the WebAssembly build: the part of the Google
// Benchmark API that core's benchmark files use, so that one source file
// builds natively against <benchmark/benchmark.h> from libbenchmark and, in
// the Emscripten build, against this header (its folder comes first on the
// include path there). Output and flags follow the library's, so the native
// and the WebAssembly figures of one file compare name by name.
//
//   void BM_Flatten(benchmark::State& state) {
//     const Path path = flowerPath(state.range(0));
//     for (auto _ : state) benchmark::DoNotOptimize(flattenPath(path, 0.05));
//     state.SetItemsProcessed(state.iterations() * state.range(0));
//   }
//   BENCHMARK(BM_Flatten)->RangeMultiplier(4)->Range(64, 16384)->Unit(benchmark::kMicrosecond);
//
// Flags: --benchmark_filter=<regex> (a leading '-' excludes),
// --benchmark_min_time=<seconds>[s], --benchmark_min_warmup_time=<seconds>,
// --benchmark_format=console|json, --benchmark_out=<file>,
// --benchmark_out_format=json|console, --benchmark_repetitions=<n>,
// --benchmark_report_aggregates_only, --benchmark_list_tests. Each may also
// come from the environment (BENCHMARK_FILTER, BENCHMARK_MIN_TIME, ...).
//
// Not here: threads (Threads(n) with n > 1 reports an error for that
// benchmark), complexity fits (Complexity() is accepted and ignored), custom
// reporters and statistics. CPU time in WebAssembly is the Node process's
// (process.cpuUsage).
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#define BENCHMARK_ALWAYS_INLINE __attribute__((always_inline))
#define BENCHMARK_UNUSED __attribute__((unused))
#define BENCHMARK_BUILTIN_EXPECT(x, y) __builtin_expect(x, y)

namespace benchmark {

using IterationCount = std::int64_t;

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

TimeUnit GetDefaultTimeUnit();
void SetDefaultTimeUnit(TimeUnit unit);

// A user counter. The flags say how the reported value is derived from the
// value set during the run, in this order: divided by the seconds measured,
// by the threads (always one here), multiplied by the iterations, divided by
// the iterations, inverted.
class Counter {
 public:
  enum Flags {
    kDefaults = 0,
    kIsRate = 1 << 0,
    kAvgThreads = 1 << 1,
    kAvgThreadsRate = kIsRate | kAvgThreads,
    kIsIterationInvariant = 1 << 2,
    kIsIterationInvariantRate = kIsRate | kIsIterationInvariant,
    kAvgIterations = 1 << 3,
    kAvgIterationsRate = kIsRate | kAvgIterations,
    kInvert = 1 << 31
  };
  enum OneK { kIs1000 = 1000, kIs1024 = 1024 };

  double value;
  Flags flags;
  OneK oneK;

  Counter(double v = 0., Flags f = kDefaults, OneK k = kIs1000) : value(v), flags(f), oneK(k) {}
  operator double const&() const { return value; }
  operator double&() { return value; }
};

inline Counter::Flags operator|(const Counter::Flags& lhs, const Counter::Flags& rhs) {
  return static_cast<Counter::Flags>(static_cast<int>(lhs) | static_cast<int>(rhs));
}

using UserCounters = std::map<std::string, Counter>;

enum BigO { oNone, o1, oN, oNSquared, oNCubed, oLogN, oNLogN, oAuto, oLambda };
using BigOFunc = double(IterationCount);

// Collects heap figures over one extra short run of each benchmark (at most
// 16 iterations), reported as allocs_per_iter and max_bytes_used.
class MemoryManager {
 public:
  static const std::int64_t TombstoneValue;

  struct Result {
    std::int64_t num_allocs = 0;
    std::int64_t max_bytes_used = 0;
    std::int64_t total_allocated_bytes = TombstoneValue;
    std::int64_t net_heap_growth = TombstoneValue;
  };

  virtual ~MemoryManager() = default;
  virtual void Start() = 0;
  virtual void Stop(Result* result) = 0;
  virtual void Stop(Result& result) { Stop(&result); }
};

void RegisterMemoryManager(MemoryManager* memory_manager);
void AddCustomContext(const std::string& key, const std::string& value);

namespace internal {
class Benchmark;
class Runner;
}  // namespace internal

// The value must be computed; the compiler may not drop it as unused. The
// empty asm takes the value's address and claims to read all memory.
template <class T>
BENCHMARK_ALWAYS_INLINE inline void DoNotOptimize(T const& value) {
  asm volatile("" : : "r"(&value) : "memory");
}
template <class T>
BENCHMARK_ALWAYS_INLINE inline void DoNotOptimize(T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

// Every pending store must be done: the compiler assumes all memory is read.
BENCHMARK_ALWAYS_INLINE inline void ClobberMemory() { asm volatile("" : : : "memory"); }

class State {
 public:
  struct StateIterator;
  friend struct StateIterator;

  StateIterator begin();
  StateIterator end();

  bool KeepRunning() { return KeepRunningInternal(1, false); }
  bool KeepRunningBatch(IterationCount n) { return KeepRunningInternal(n, true); }

  // Time between PauseTiming and ResumeTiming is left out of the figures.
  void PauseTiming();
  void ResumeTiming();

  // Ends the benchmark's loop before its first iteration (or at the next
  // KeepRunning) and reports the message instead of figures.
  void SkipWithError(const char* msg);
  bool error_occurred() const { return m_errorOccurred; }

  // With UseManualTime: the time one iteration took, measured by the caller.
  void SetIterationTime(double seconds);

  void SetBytesProcessed(std::int64_t bytes) {
    counters["bytes_per_second"] = Counter(static_cast<double>(bytes), Counter::kIsRate, Counter::kIs1024);
  }
  std::int64_t bytes_processed() const { return counterValue("bytes_per_second"); }
  void SetItemsProcessed(std::int64_t items) {
    counters["items_per_second"] = Counter(static_cast<double>(items), Counter::kIsRate);
  }
  std::int64_t items_processed() const { return counterValue("items_per_second"); }
  void SetComplexityN(std::int64_t n) { m_complexityN = n; }
  std::int64_t complexity_length_n() const { return m_complexityN; }

  void SetLabel(const char* label) { m_label = label; }
  void SetLabel(const std::string& label) { m_label = label; }

  std::int64_t range(std::size_t pos = 0) const {
    assert(m_range.size() > pos);
    return m_range[pos];
  }
  int threads() const { return 1; }
  int thread_index() const { return 0; }

  IterationCount iterations() const {
    if (BENCHMARK_BUILTIN_EXPECT(!m_started, false)) return 0;
    return max_iterations - m_totalIterations + m_batchLeftover;
  }

  const IterationCount max_iterations;
  UserCounters counters;

 private:
  friend class internal::Runner;
  State(IterationCount maxIterations, std::vector<std::int64_t> range);

  void StartKeepRunning();
  void FinishKeepRunning();
  bool KeepRunningInternal(IterationCount n, bool isBatch);
  std::int64_t counterValue(const char* name) const {
    const auto found = counters.find(name);
    return found == counters.end() ? 0 : static_cast<std::int64_t>(found->second.value);
  }

  IterationCount m_totalIterations = 0;
  IterationCount m_batchLeftover = 0;
  bool m_started = false;
  bool m_finished = false;
  bool m_errorOccurred = false;
  bool m_running = false;
  std::vector<std::int64_t> m_range;
  std::int64_t m_complexityN = 0;
  std::string m_label;
  std::string m_errorMessage;
  double m_startReal = 0;
  double m_startCpu = 0;
  double m_realSeconds = 0;
  double m_cpuSeconds = 0;
  double m_manualSeconds = 0;
};

struct State::StateIterator {
  struct BENCHMARK_UNUSED Value {};
  using iterator_category = std::forward_iterator_tag;
  using value_type = Value;
  using reference = Value;
  using pointer = Value;
  using difference_type = std::ptrdiff_t;

  StateIterator() : m_cached(0), m_parent(nullptr) {}
  explicit StateIterator(State* state)
      : m_cached(state->m_errorOccurred ? 0 : state->max_iterations), m_parent(state) {}

  Value operator*() const { return Value(); }
  StateIterator& operator++() {
    assert(m_cached > 0);
    --m_cached;
    return *this;
  }
  bool operator!=(StateIterator const&) const {
    if (BENCHMARK_BUILTIN_EXPECT(m_cached != 0, true)) return true;
    m_parent->FinishKeepRunning();
    return false;
  }

 private:
  IterationCount m_cached;
  State* const m_parent;
};

inline State::StateIterator State::begin() { return StateIterator(this); }
inline State::StateIterator State::end() {
  StartKeepRunning();
  return StateIterator();
}

namespace internal {

// One registered benchmark family: a function and the argument lists and
// options that turn it into named instances.
class Benchmark {
 public:
  virtual ~Benchmark() = default;

  Benchmark* Name(const std::string& name);
  Benchmark* Arg(std::int64_t x);
  Benchmark* Unit(TimeUnit unit);
  Benchmark* Range(std::int64_t start, std::int64_t limit);
  Benchmark* DenseRange(std::int64_t start, std::int64_t limit, int step = 1);
  Benchmark* Args(const std::vector<std::int64_t>& args);
  Benchmark* ArgPair(std::int64_t x, std::int64_t y) { return Args({x, y}); }
  Benchmark* Ranges(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges);
  Benchmark* ArgsProduct(const std::vector<std::vector<std::int64_t>>& arglists);
  Benchmark* ArgName(const std::string& name);
  Benchmark* ArgNames(const std::vector<std::string>& names);
  Benchmark* RangePair(std::int64_t lo1, std::int64_t hi1, std::int64_t lo2, std::int64_t hi2) {
    return Ranges({{lo1, hi1}, {lo2, hi2}});
  }
  Benchmark* Setup(void (*setup)(const State&));
  Benchmark* Teardown(void (*teardown)(const State&));
  Benchmark* Apply(void (*func)(Benchmark* benchmark));
  Benchmark* RangeMultiplier(int multiplier);
  Benchmark* MinTime(double seconds);
  Benchmark* MinWarmUpTime(double seconds);
  Benchmark* Iterations(IterationCount n);
  Benchmark* Repetitions(int n);
  Benchmark* ReportAggregatesOnly(bool value = true);
  Benchmark* DisplayAggregatesOnly(bool value = true);
  Benchmark* MeasureProcessCPUTime();
  Benchmark* UseRealTime();
  Benchmark* UseManualTime();
  Benchmark* Complexity(BigO complexity = oAuto);
  Benchmark* Complexity(BigOFunc* complexity);
  Benchmark* Threads(int threads);

  virtual void Run(State& state) = 0;

 protected:
  explicit Benchmark(const char* name) : m_name(name) {}
  void SetName(const char* name) { m_name = name; }

 private:
  friend class Runner;

  std::string m_name;
  std::vector<std::vector<std::int64_t>> m_args;
  std::vector<std::string> m_argNames;
  std::vector<int> m_threads;
  TimeUnit m_unit = kNanosecond;
  bool m_unitSet = false;
  int m_rangeMultiplier = 8;
  double m_minTime = 0;
  double m_minWarmUpTime = 0;
  IterationCount m_iterations = 0;
  int m_repetitions = 0;
  bool m_aggregatesOnly = false;
  bool m_processCpuTime = false;
  bool m_realTime = false;
  bool m_manualTime = false;
  void (*m_setup)(const State&) = nullptr;
  void (*m_teardown)(const State&) = nullptr;
};

class FunctionBenchmark : public Benchmark {
 public:
  FunctionBenchmark(const char* name, void (*function)(State&)) : Benchmark(name), m_function(function) {}
  void Run(State& state) override { m_function(state); }

 private:
  void (*m_function)(State&);
};

template <class Lambda>
class LambdaBenchmark : public Benchmark {
 public:
  template <class L>
  LambdaBenchmark(const char* name, L&& lambda) : Benchmark(name), m_lambda(std::forward<L>(lambda)) {}
  void Run(State& state) override { m_lambda(state); }

 private:
  Lambda m_lambda;
};

Benchmark* RegisterBenchmarkInternal(Benchmark* benchmark);

}  // namespace internal

inline internal::Benchmark* RegisterBenchmark(const char* name, void (*function)(State&)) {
  return internal::RegisterBenchmarkInternal(new internal::FunctionBenchmark(name, function));
}
template <class Lambda>
internal::Benchmark* RegisterBenchmark(const char* name, Lambda&& lambda) {
  using Kind = internal::LambdaBenchmark<std::decay_t<Lambda>>;
  return internal::RegisterBenchmarkInternal(new Kind(name, std::forward<Lambda>(lambda)));
}
template <class Lambda, class... Args>
internal::Benchmark* RegisterBenchmark(const char* name, Lambda&& fn, Args&&... args) {
  return RegisterBenchmark(name, [=](State& st) { fn(st, args...); });
}

// Base of BENCHMARK_F and BENCHMARK_DEFINE_F: SetUp and TearDown run around
// every run of the benchmark.
class Fixture : public internal::Benchmark {
 public:
  Fixture() : internal::Benchmark("") {}
  void Run(State& state) override {
    SetUp(state);
    BenchmarkCase(state);
    TearDown(state);
  }
  virtual void SetUp(const State&) {}
  virtual void TearDown(const State&) {}
  virtual void SetUp(State& state) { SetUp(const_cast<const State&>(state)); }
  virtual void TearDown(State& state) { TearDown(const_cast<const State&>(state)); }

 protected:
  virtual void BenchmarkCase(State&) = 0;
};

// The values Range(lo, hi) and DenseRange(start, limit, step) give, for ArgsProduct.
std::vector<std::int64_t> CreateRange(std::int64_t lo, std::int64_t hi, int multi);
std::vector<std::int64_t> CreateDenseRange(std::int64_t start, std::int64_t limit, int step);

void PrintDefaultHelp();
// Reads and removes the flags the runner knows; the rest stay in argv.
// --help prints the flags and ends the program.
void Initialize(int* argc, char** argv, void (*helpPrinter)() = PrintDefaultHelp);
// Reports any argument left after Initialize; true when there was one.
bool ReportUnrecognizedArguments(int argc, char** argv);
// Runs the benchmarks the filter selects and reports them; answers how many ran.
std::size_t RunSpecifiedBenchmarks();
std::size_t RunSpecifiedBenchmarks(std::string filter);
std::string GetBenchmarkFilter();
void SetBenchmarkFilter(std::string value);
void ClearRegisteredBenchmarks();
void Shutdown();

}  // namespace benchmark

#define BENCHMARK_PRIVATE_CONCAT2(a, b, c) a##b##c
#define BENCHMARK_PRIVATE_CONCAT(a, b, c) BENCHMARK_PRIVATE_CONCAT2(a, b, c)
#define BENCHMARK_PRIVATE_NAME(n) BENCHMARK_PRIVATE_CONCAT(benchmark_uniq_, __COUNTER__, n)
#define BENCHMARK_PRIVATE_DECLARE(n) \
  static ::benchmark::internal::Benchmark* BENCHMARK_PRIVATE_NAME(n) BENCHMARK_UNUSED

#define BENCHMARK(...)                                               \
  BENCHMARK_PRIVATE_DECLARE(_benchmark_) =                           \
      (::benchmark::internal::RegisterBenchmarkInternal(             \
          new ::benchmark::internal::FunctionBenchmark(#__VA_ARGS__, __VA_ARGS__)))

#define BENCHMARK_WITH_ARG(n, a) BENCHMARK(n)->Arg((a))
#define BENCHMARK_WITH_ARG2(n, a1, a2) BENCHMARK(n)->Args({(a1), (a2)})
#define BENCHMARK_RANGE(n, lo, hi) BENCHMARK(n)->Range((lo), (hi))
#define BENCHMARK_RANGE2(n, l1, h1, l2, h2) BENCHMARK(n)->RangePair((l1), (h1), (l2), (h2))

#define BENCHMARK_CAPTURE(func, test_case_name, ...)                          \
  BENCHMARK_PRIVATE_DECLARE(_benchmark_) =                                    \
      (::benchmark::internal::RegisterBenchmarkInternal(                      \
          new ::benchmark::internal::LambdaBenchmark<std::function<void(::benchmark::State&)>>( \
              #func "/" #test_case_name,                                      \
              [](::benchmark::State& st) { func(st, __VA_ARGS__); })))

#define BENCHMARK_TEMPLATE1(n, a)                                    \
  BENCHMARK_PRIVATE_DECLARE(n) = (::benchmark::internal::RegisterBenchmarkInternal( \
      new ::benchmark::internal::FunctionBenchmark(#n "<" #a ">", n<a>)))
#define BENCHMARK_TEMPLATE2(n, a, b)                                 \
  BENCHMARK_PRIVATE_DECLARE(n) = (::benchmark::internal::RegisterBenchmarkInternal( \
      new ::benchmark::internal::FunctionBenchmark(#n "<" #a "," #b ">", n<a, b>)))
#define BENCHMARK_TEMPLATE(n, ...)                                   \
  BENCHMARK_PRIVATE_DECLARE(n) = (::benchmark::internal::RegisterBenchmarkInternal( \
      new ::benchmark::internal::FunctionBenchmark(#n "<" #__VA_ARGS__ ">", n<__VA_ARGS__>)))

#define BENCHMARK_PRIVATE_CONCAT_NAME(BaseClass, Method) BaseClass##_##Method##_Benchmark
#define BENCHMARK_PRIVATE_DECLARE_F(BaseClass, Method)                          \
  class BaseClass##_##Method##_Benchmark : public BaseClass {                   \
   public:                                                                      \
    BaseClass##_##Method##_Benchmark() { this->SetName(#BaseClass "/" #Method); } \
                                                                                \
   protected:                                                                   \
    void BenchmarkCase(::benchmark::State&) override;                           \
  };
#define BENCHMARK_DEFINE_F(BaseClass, Method) \
  BENCHMARK_PRIVATE_DECLARE_F(BaseClass, Method) \
  void BENCHMARK_PRIVATE_CONCAT_NAME(BaseClass, Method)::BenchmarkCase
#define BENCHMARK_PRIVATE_REGISTER_F(TestName) \
  BENCHMARK_PRIVATE_DECLARE(TestName) = (::benchmark::internal::RegisterBenchmarkInternal(new TestName()))
#define BENCHMARK_REGISTER_F(BaseClass, Method) \
  BENCHMARK_PRIVATE_REGISTER_F(BENCHMARK_PRIVATE_CONCAT_NAME(BaseClass, Method))
#define BENCHMARK_F(BaseClass, Method)           \
  BENCHMARK_PRIVATE_DECLARE_F(BaseClass, Method) \
  BENCHMARK_REGISTER_F(BaseClass, Method);       \
  void BENCHMARK_PRIVATE_CONCAT_NAME(BaseClass, Method)::BenchmarkCase

#define BENCHMARK_MAIN()                                              \
  int main(int argc, char** argv) {                                   \
    ::benchmark::Initialize(&argc, argv);                             \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    ::benchmark::RunSpecifiedBenchmarks();                            \
    ::benchmark::Shutdown();                                          \
    return 0;                                                         \
  }                                                                   \
  int main(int, char**)
