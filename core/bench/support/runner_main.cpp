// The default main of a benchmark program built against our runner, as
// benchmark_main is for the library: files without BENCHMARK_MAIN get it.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
