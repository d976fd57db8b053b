// The runner's reports: one record per run (or aggregate of repetitions),
// written as Google Benchmark's JSON or as a console table.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/runner.h"

namespace benchmark::internal {

struct RunReport {
  std::string name;
  int familyIndex = 0;
  int indexInFamily = 0;
  int repetitionIndex = 0;
  int repetitions = 1;
  // Aggregates of repetitions carry "mean", "median", "stddev" or "cv".
  std::string aggregateName;
  IterationCount iterations = 0;
  // Over all iterations of the run (for "cv" the coefficient itself).
  double realSeconds = 0;
  double cpuSeconds = 0;
  TimeUnit timeUnit = kNanosecond;
  std::vector<std::pair<std::string, double>> counters;
  std::string label;
  bool error = false;
  std::string errorMessage;
  std::optional<MemoryManager::Result> memory;
  double allocsPerIteration = 0;
};

std::vector<RunReport> RunSelected(const RunOptions& options, const std::function<void(const RunReport&)>& onReport);
std::vector<RunReport> AggregateReports(const std::vector<RunReport>& runs);
std::string JsonReport(const std::vector<RunReport>& reports, const std::string& executable);

}  // namespace benchmark::internal
