// Heap use of a benchmark program: every benchmark program links
// peak_memory.cpp, whose operator new and delete keep these counts, and
// heap_report.cpp, which reports them for every benchmark (max_bytes_used,
// allocs_per_iter) natively and in WebAssembly alike. A benchmark that wants
// the peak of one step only reads it itself:
//
//   tsr::bench::resetPeakBytes();
//   runTheWork();
//   state.counters["peak_bytes"] = static_cast<double>(tsr::bench::peakBytes());
#pragma once

#include <cstddef>

namespace tsr::bench {

// Bytes allocated through operator new and not yet freed.
std::size_t liveBytes();
// The highest liveBytes() since the last reset.
std::size_t peakBytes();
// Blocks and bytes allocated, freed or not, while counting was on.
void countAllocations(bool on);
std::size_t allocationCount();
std::size_t allocatedBytes();
// Starts a new peak from the present live bytes.
void resetPeakBytes();

}  // namespace tsr::bench
