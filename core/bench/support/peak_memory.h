// Heap use of a benchmark program: every benchmark program links
// peak_memory.cpp, whose operator new and delete keep these counts.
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
// Starts a new peak from the present live bytes.
void resetPeakBytes();

}  // namespace tsr::bench
