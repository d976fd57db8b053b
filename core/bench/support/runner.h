// The inside of our benchmark runner (include/benchmark/benchmark.h), open
// to its tests: the argument lists, the instance names, the counter
// arithmetic and a run into a JSON report, without going through main.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace benchmark::internal {

struct RunOptions {
  std::string filter = ".";
  double minTime = 0.5;
  double minWarmUpTime = 0;
  int repetitions = 1;
  bool aggregatesOnly = false;
};

// lo, then the powers of mult strictly between lo and hi, then hi; the
// values Range and Ranges give.
void AddRange(std::vector<std::int64_t>* dst, std::int64_t lo, std::int64_t hi, int mult);

// The reported value of a counter after a run of the given iterations and
// seconds (CPU, or wall time under UseRealTime).
double FinishCounter(const Counter& counter, IterationCount iterations, double seconds);

// The names of the instances that the filter selects, in running order.
// Fails (answers false) on a filter that is not a valid regular expression.
bool SelectedNames(const std::string& filter, std::vector<std::string>* names);

// Runs the selected instances and answers the JSON report; the number of
// instances run goes to *count.
std::string RunToJson(const RunOptions& options, std::size_t* count = nullptr);

}  // namespace benchmark::internal
