// Reports the heap of every benchmark through the library's memory manager
// hook: after the timed runs, one short run (at most 16 iterations) counts
// the blocks allocated, the peak of live bytes above those live at its start
// and the net growth. The same file serves Google Benchmark natively and our
// runner in WebAssembly, so both columns of a heap figure mean the same.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/peak_memory.h"

namespace tsr::bench {
namespace {

class HeapReport final : public benchmark::MemoryManager {
 public:
  void Start() override {
    m_allocations = allocationCount();
    m_allocated = allocatedBytes();
    m_live = liveBytes();
    resetPeakBytes();
    countAllocations(true);
  }
  void Stop(Result& result) override {
    countAllocations(false);
    result.num_allocs = static_cast<std::int64_t>(allocationCount() - m_allocations);
    result.max_bytes_used = static_cast<std::int64_t>(peakBytes() - m_live);
    result.total_allocated_bytes = static_cast<std::int64_t>(allocatedBytes() - m_allocated);
    result.net_heap_growth = static_cast<std::int64_t>(liveBytes()) - static_cast<std::int64_t>(m_live);
  }
  // The library's older entry point.
  void Stop(Result* result) override { Stop(*result); }

 private:
  std::size_t m_allocations = 0;
  std::size_t m_allocated = 0;
  std::size_t m_live = 0;
};

HeapReport heapReport;
[[maybe_unused]] const bool registered = (benchmark::RegisterMemoryManager(&heapReport), true);

}  // namespace
}  // namespace tsr::bench
