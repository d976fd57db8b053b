// The runner's flags and reports: Google Benchmark's JSON shape (context,
// then benchmarks[] with name, iterations, real_time, cpu_time, time_unit,
// the counters and the heap figures) and a console table.
#include "bench/support/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

namespace benchmark {
namespace internal {
namespace {

using Json = nlohmann::ordered_json;

// Each setting is kept as text, so one table of member pointers can fill them all from the
// environment or the command line. They are converted only when RunSpecifiedBenchmarks runs, and a
// default here holds unless something overwrites it.
struct Flags {
  std::string filter = ".";
  std::string minTime = "0.5";
  std::string minWarmUpTime = "0";
  std::string format = "console";
  std::string out;
  std::string outFormat = "json";
  std::string repetitions = "1";
  std::string aggregatesOnly = "false";
  std::string listTests = "false";
};

Flags flags;
std::string executable;
// Sorted by key, so custom entries reach the report in key order, not in the order they were
// added.
std::map<std::string, std::string> customContext;

// Pairs a flag's name with the Flags member it fills. isBool also admits the bare form without a
// value.
struct FlagSlot {
  const char* name;
  std::string Flags::* value;
  bool isBool;
};
constexpr FlagSlot kFlags[] = {
    {"benchmark_filter", &Flags::filter, false},
    {"benchmark_min_time", &Flags::minTime, false},
    {"benchmark_min_warmup_time", &Flags::minWarmUpTime, false},
    {"benchmark_format", &Flags::format, false},
    {"benchmark_out", &Flags::out, false},
    {"benchmark_out_format", &Flags::outFormat, false},
    {"benchmark_repetitions", &Flags::repetitions, false},
    {"benchmark_report_aggregates_only", &Flags::aggregatesOnly, true},
    {"benchmark_list_tests", &Flags::listTests, true},
};
// Console-only settings of the library: accepted, without effect here.
constexpr const char* kIgnoredFlags[] = {"benchmark_color", "benchmark_counters_tabular",
                                         "benchmark_display_aggregates_only", "benchmark_enable_random_interleaving"};

// "benchmark_filter" gives "BENCHMARK_FILTER". The cast to unsigned char is needed because toupper
// is undefined for negative char values.
std::string environmentName(const char* flag) {
  std::string name = flag;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// "--name=value" or, for a bool flag, "--name"; one or two leading dashes.
bool parseFlag(const char* arg, const char* name, bool isBool, std::string* value) {
  // On a false return *value is left untouched, so a caller can offer the same argument to each
  // slot in turn.
  if (arg[0] != '-') return false;
  const char* at = arg + (arg[1] == '-' ? 2 : 1);
  const std::size_t length = std::strlen(name);
  if (std::strncmp(at, name, length) != 0) return false;
  at += length;
  if (*at == '=') {
    *value = at + 1;
    return true;
  }
  // The name must end here or at '='. This keeps "benchmark_out" from taking
  // "--benchmark_out_format=json", where the text left after the prefix is "_format=json".
  if (*at == '\0' && isBool) {
    *value = "true";
    return true;
  }
  return false;
}

bool isTrue(const std::string& text) { return text == "true" || text == "1" || text == "yes" || text == "on"; }

// Seconds, with or without a trailing "s".
double seconds(std::string text) {
  // "0.5s" and "0.5" both give 0.5. Text that does not start with a number gives 0, since strtod
  // reports no error here.
  if (!text.empty() && text.back() == 's') text.pop_back();
  return std::strtod(text.c_str(), nullptr);
}

// Factor from seconds to the given unit. Nanoseconds leave the switch and share the final return,
// which also covers a value outside the enum.
double unitMultiplier(TimeUnit unit) {
  switch (unit) {
    case kSecond: return 1;
    case kMillisecond: return 1e3;
    case kMicrosecond: return 1e6;
    case kNanosecond: break;
  }
  return 1e9;
}

const char* unitName(TimeUnit unit) {
  switch (unit) {
    case kSecond: return "s";
    case kMillisecond: return "ms";
    case kMicrosecond: return "us";
    case kNanosecond: break;
  }
  return "ns";
}

// Turns a run's total seconds into time per iteration in its own unit: 0.002 s over 1000
// iterations in microseconds is 0.002 * 1e6 / 1000 = 2. A "cv" is a ratio without a unit and
// passes through unchanged, and zero iterations give 0 instead of a division by zero.
double perIteration(const RunReport& r, double seconds) {
  if (r.aggregateName == "cv") return seconds;
  return r.iterations == 0 ? 0 : seconds * unitMultiplier(r.timeUnit) / static_cast<double>(r.iterations);
}

std::string timeText() {
  const std::time_t now = std::time(nullptr);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", std::localtime(&now));
  return text;
}

std::string hostName() {
#ifdef __EMSCRIPTEN__
  return "node";
#else
  // The zeroed buffer and the length one short keep the name terminated even if gethostname
  // truncates it.
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
#endif
}

Json context(const std::string& program) {
  Json c = {{"date", timeText()},
            {"host_name", hostName()},
            {"executable", program},
            {"num_cpus", static_cast<int>(std::thread::hardware_concurrency())},
            {"mhz_per_cpu", 0},
            {"cpu_scaling_enabled", false},
            {"caches", Json::array()},
            {"load_avg", Json::array()},
            {"library_build_type", "release"},
#ifdef __EMSCRIPTEN__
            {"runner", "tessaryn-wasm"}
#else
            {"runner", "tessaryn-native"}
#endif
  };
  // Written after the built-in entries, so a custom key with the same name replaces the built-in
  // value.
  for (const auto& [key, value] : customContext) c[key] = value;
  return c;
}

// The ordered JSON type keeps insertion order, so the order of the statements here is the order of
// the fields in the report.
Json runJson(const RunReport& r) {
  const bool aggregate = !r.aggregateName.empty();
  Json j = {{"name", aggregate ? r.name + "_" + r.aggregateName : r.name},
            {"family_index", r.familyIndex},
            {"per_family_instance_index", r.indexInFamily},
            {"run_name", r.name},
            {"run_type", aggregate ? "aggregate" : "iteration"},
            {"repetitions", r.repetitions}};
  if (!aggregate) j["repetition_index"] = r.repetitionIndex;
  j["threads"] = 1;
  if (aggregate) {
    j["aggregate_name"] = r.aggregateName;
    j["aggregate_unit"] = r.aggregateName == "cv" ? "percentage" : "time";
  }
  if (r.error) {
    j["error_occurred"] = true;
    j["error_message"] = r.errorMessage;
  }
  j["iterations"] = r.iterations;
  j["real_time"] = perIteration(r, r.realSeconds);
  j["cpu_time"] = perIteration(r, r.cpuSeconds);
  j["time_unit"] = unitName(r.timeUnit);
  // Counters sit beside the fixed fields, not in an object of their own, so one named like a field
  // already written replaces that field's value.
  for (const auto& [key, value] : r.counters) j[key] = value;
  if (r.memory) {
    j["allocs_per_iter"] = r.allocsPerIteration;
    j["max_bytes_used"] = r.memory->max_bytes_used;
    // The tombstone marks a figure that was not measured. The field is then left out, so that
    // readers do not take the marker for a byte count.
    if (r.memory->total_allocated_bytes != MemoryManager::TombstoneValue) {
      j["total_allocated_bytes"] = r.memory->total_allocated_bytes;
    }
    if (r.memory->net_heap_growth != MemoryManager::TombstoneValue) j["net_heap_growth"] = r.memory->net_heap_growth;
  }
  if (!r.label.empty()) j["label"] = r.label;
  return j;
}

std::string humanCount(double value) {
  static const char* const kPrefixes[] = {"", "k", "M", "G", "T"};
  int p = 0;
  while (std::fabs(value) >= 1000 && p < 4) {
    value /= 1000;
    ++p;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.4g%s", value, kPrefixes[p]);
  return text;
}

// Whole units from 100 up, then one and two decimals, as the library prints.
std::string timeFigure(double value) {
  char text[64];
  std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
  return text;
}

// The column widths match printConsoleRun: 13 is a 10-wide time, a space and a 2-wide unit, and 15
// is the same with a 12-wide time. Change both together.
void printConsoleHeader(std::ostream& out, std::size_t width) {
  const std::string rule(width + 44, '-');
  char line[256];
  std::snprintf(line, sizeof line, "%-*s %13s %15s %12s", static_cast<int>(width), "Benchmark", "Time", "CPU",
                "Iterations");
  out << rule << '\n' << line << '\n' << rule << '\n';
}

void printConsoleRun(std::ostream& out, const RunReport& r, std::size_t width) {
  const std::string name = r.aggregateName.empty() ? r.name : r.name + "_" + r.aggregateName;
  char line[512];
  if (r.error) {
    std::snprintf(line, sizeof line, "%-*s ERROR OCCURRED: '%s'", static_cast<int>(width), name.c_str(),
                  r.errorMessage.c_str());
    out << line << '\n';
    return;
  }
  // A cv is stored as a ratio but shown as a percentage, so 0.05 prints as "5.00 %". The JSON
  // report keeps the ratio.
  const char* unit = r.aggregateName == "cv" ? "%" : unitName(r.timeUnit);
  const double scale = r.aggregateName == "cv" ? 100 : 1;
  std::snprintf(line, sizeof line, "%-*s %10s %-2s %12s %-2s %12lld", static_cast<int>(width), name.c_str(),
                timeFigure(perIteration(r, r.realSeconds) * scale).c_str(), unit,
                timeFigure(perIteration(r, r.cpuSeconds) * scale).c_str(), unit,
                static_cast<long long>(r.iterations));
  out << line;
  // Counters go straight to the stream, so their number is not bounded by the line buffer, which
  // cuts off a very long name.
  for (const auto& [key, value] : r.counters) out << ' ' << key << '=' << humanCount(value);
  if (r.memory) out << " max_bytes_used=" << humanCount(static_cast<double>(r.memory->max_bytes_used));
  if (!r.label.empty()) out << ' ' << r.label;
  out << '\n';
}

// Needs at least one value, as does median. AggregateReports meets this: it has two or more good
// runs, and a counter's list exists only once a value was added.
double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}
// Takes its own copy because it sorts. An even count averages the middle two: 4, 1, 3, 2 gives (2
// + 3) / 2 = 2.5.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
// The sample standard deviation, as the library reports it.
double stddev(const std::vector<double>& v) {
  // A single value would divide by zero below. That happens when only one repetition reported a
  // given counter.
  if (v.size() < 2) return 0;
  const double m = mean(v);
  double sum = 0;
  for (double x : v) sum += (x - m) * (x - m);
  return std::sqrt(sum / static_cast<double>(v.size() - 1));
}
double cv(const std::vector<double>& v) { return v.size() < 2 ? 0 : stddev(v) / mean(v); }

}  // namespace

// Expects the repetitions of one benchmark. Failed runs are dropped, and with fewer than two good
// ones there is nothing to aggregate, so the result is empty.
std::vector<RunReport> AggregateReports(const std::vector<RunReport>& runs) {
  std::vector<const RunReport*> good;
  for (const RunReport& r : runs) {
    if (!r.error) good.push_back(&r);
  }
  if (good.size() < 2) return {};
  using Statistic = double (*)(const std::vector<double>&);
  // median takes its vector by value and so does not fit the Statistic signature; the lambda
  // adapts it.
  const std::pair<const char*, Statistic> statistics[] = {
      {"mean", mean}, {"median", [](const std::vector<double>& v) { return median(v); }}, {"stddev", stddev}, {"cv", cv}};
  std::vector<double> real, cpu;
  std::map<std::string, std::vector<double>> counters;
  for (const RunReport* r : good) {
    real.push_back(r->realSeconds);
    cpu.push_back(r->cpuSeconds);
    for (const auto& [key, value] : r->counters) counters[key].push_back(value);
  }
  // As the library reports them: over the repetitions, so iterations is
  // their count and the times are scaled to give the per-iteration figure.
  const double count = static_cast<double>(good.size());
  // Undoes the division by the repetition count that perIteration will make. With 3 runs of 1000
  // iterations and a mean of 0.002 s, the stored time is 0.002 * 3 / 1000 = 6e-6 s; divided by 3
  // iterations that is 2 us, the true time per iteration. The first good run's iteration count
  // stands for all of them.
  const double rescale = count / static_cast<double>(std::max<IterationCount>(1, good.front()->iterations));
  std::vector<RunReport> aggregates;
  for (const auto& [name, statistic] : statistics) {
    // The copy supplies the name, indexes, unit and label. Everything that belongs to that one run
    // is overwritten or cleared below.
    RunReport a = *good.front();
    a.aggregateName = name;
    a.iterations = static_cast<IterationCount>(good.size());
    const double scale = a.aggregateName == "cv" ? 1 : rescale;
    a.realSeconds = statistic(real) * scale;
    a.cpuSeconds = statistic(cpu) * scale;
    a.counters.clear();
    for (const auto& [key, values] : counters) a.counters.emplace_back(key, statistic(values));
    // Heap figures describe a single run, so aggregates carry none and runJson leaves those fields
    // out.
    a.memory.reset();
    aggregates.push_back(std::move(a));
  }
  return aggregates;
}

// The context is gathered at this moment, so custom entries must be added before the report is
// built. Invalid UTF-8 in a string is replaced, where the default handler would throw.
std::string JsonReport(const std::vector<RunReport>& reports, const std::string& program) {
  Json benchmarks = Json::array();
  for (const RunReport& r : reports) benchmarks.push_back(runJson(r));
  const Json document = {{"context", context(program)}, {"benchmarks", std::move(benchmarks)}};
  // NaN and infinite counters become null, which JSON can carry.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace internal

void AddCustomContext(const std::string& key, const std::string& value) { internal::customContext[key] = value; }

void PrintDefaultHelp() {
  std::fprintf(stdout,
               "benchmark [--benchmark_list_tests={true|false}]\n"
               "          [--benchmark_filter=<regex>]\n"
               "          [--benchmark_min_time=<min_time>]\n"
               "          [--benchmark_min_warmup_time=<min_warmup_time>]\n"
               "          [--benchmark_repetitions=<num_repetitions>]\n"
               "          [--benchmark_report_aggregates_only={true|false}]\n"
               "          [--benchmark_format=<console|json>]\n"
               "          [--benchmark_out=<filename>]\n"
               "          [--benchmark_out_format=<json|console>]\n");
}

// The environment is read first and the command line second, so an argument overrides a variable.
// Recognised flags are removed from argv and *argc shrinks to match, leaving the rest for the
// caller or ReportUnrecognizedArguments.
void Initialize(int* argc, char** argv, void (*helpPrinter)()) {
  using namespace internal;
  executable = *argc > 0 ? argv[0] : "";
  for (int i = 1; i < *argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      if (helpPrinter) helpPrinter();
      std::exit(0);
    }
  }
  for (const FlagSlot& slot : kFlags) {
    if (const char* value = std::getenv(environmentName(slot.name).c_str())) flags.*slot.value = value;
  }
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    bool known = false;
    for (const FlagSlot& slot : kFlags) {
      if (parseFlag(argv[i], slot.name, slot.isBool, &(flags.*slot.value))) known = true;
    }
    std::string ignored;
    for (const char* name : kIgnoredFlags) {
      // Passing true for isBool accepts these names with or without a value, which is then thrown
      // away.
      if (parseFlag(argv[i], name, true, &ignored)) known = true;
    }
    // Compacts in place: kept never passes i, so no unread argument is overwritten. From "prog
    // --benchmark_filter=A --foo", "prog --foo" remains and *argc becomes 2.
    if (!known) argv[kept++] = argv[i];
  }
  *argc = kept;
  argv[kept] = nullptr;
}

// Call after Initialize, which has removed the known flags by then. Whatever is left counts as
// unrecognised, plain words included, and the caller decides whether to stop.
bool ReportUnrecognizedArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::fprintf(stderr, "%s: error: unrecognized command-line flag: %s\n", argv[0], argv[i]);
  }
  return argc > 1;
}

std::string GetBenchmarkFilter() { return internal::flags.filter; }
void SetBenchmarkFilter(std::string value) { internal::flags.filter = std::move(value); }

// The filter is stored, not just used once, so GetBenchmarkFilter returns it afterwards.
std::size_t RunSpecifiedBenchmarks(std::string filter) {
  internal::flags.filter = std::move(filter);
  return RunSpecifiedBenchmarks();
}

// Returns the number of names when listing, and otherwise the number of reports. An invalid filter
// ends the program, while one that matches nothing returns 0.
std::size_t RunSpecifiedBenchmarks() {
  using namespace internal;
  if (isTrue(flags.listTests)) {
    std::vector<std::string> names;
    if (!SelectedNames(flags.filter, &names)) {
      std::fprintf(stderr, "invalid --benchmark_filter: %s\n", flags.filter.c_str());
      std::exit(1);
    }
    for (const std::string& name : names) std::cout << name << '\n';
    return names.size();
  }
  RunOptions options;
  options.filter = flags.filter;
  options.minTime = seconds(flags.minTime);
  options.minWarmUpTime = seconds(flags.minWarmUpTime);
  // atoi gives 0 for text that is not a number, so such input, like zero or a negative count,
  // means one repetition.
  options.repetitions = std::max(1, std::atoi(flags.repetitions.c_str()));
  options.aggregatesOnly = isTrue(flags.aggregatesOnly);

  std::vector<std::string> names;
  if (!SelectedNames(options.filter, &names)) {
    std::fprintf(stderr, "invalid --benchmark_filter: %s\n", options.filter.c_str());
    std::exit(1);
  }
  if (names.empty()) {
    std::fprintf(stderr, "Failed to match any benchmarks against regex: %s\n", options.filter.c_str());
    return 0;
  }
  std::size_t width = 10;
  // Seven characters leave room for the longest aggregate suffixes, "_median" and "_stddev".
  for (const std::string& name : names) width = std::max(width, name.size() + 7);

  const bool consoleOut = flags.format != "json";
  // Goes to stderr so that stdout holds nothing but the document when the format is json.
  std::cerr << timeText() << "\nRunning " << executable << "\n";
  if (consoleOut) printConsoleHeader(std::cout, width);
  // Console rows are printed and flushed as each report arrives, so progress shows during long
  // runs. JSON has to wait for the complete list.
  const std::vector<RunReport> reports = RunSelected(options, [&](const RunReport& r) {
    if (consoleOut) {
      printConsoleRun(std::cout, r, width);
      std::cout.flush();
    }
  });
  const std::string json = JsonReport(reports, executable);
  if (!consoleOut) std::cout << json << std::flush;
  if (!flags.out.empty()) {
    std::ofstream file(flags.out);
    if (flags.outFormat == "console") {
      printConsoleHeader(file, width);
      for (const RunReport& r : reports) printConsoleRun(file, r, width);
    } else {
      file << json;
    }
    // A file that failed to open leaves the stream in a failed state and the writes above do
    // nothing, so this one check covers opening as well as writing.
    if (!file) {
      std::fprintf(stderr, "cannot write %s\n", flags.out.c_str());
      std::exit(1);
    }
  }
  return reports.size();
}

void Shutdown() {}

}  // namespace benchmark
