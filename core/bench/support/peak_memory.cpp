#include "bench/support/peak_memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace tsr::bench {
namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};
// Counted only while asked for: two more atomic additions an allocation
// would weigh on the timed runs of allocating benchmarks.
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> allocated{0};

// Each block carries its size in front, so that delete knows what it frees.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  if (counting.load(std::memory_order_relaxed)) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocated.fetch_add(size, std::memory_order_relaxed);
  }
  const std::size_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t high = peak.load(std::memory_order_relaxed);
  while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void release(void* pointer) noexcept {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  live.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

std::size_t liveBytes() { return live.load(std::memory_order_relaxed); }
std::size_t peakBytes() { return peak.load(std::memory_order_relaxed); }
void countAllocations(bool on) { counting.store(on, std::memory_order_relaxed); }
std::size_t allocationCount() { return allocations.load(std::memory_order_relaxed); }
std::size_t allocatedBytes() { return allocated.load(std::memory_order_relaxed); }
void resetPeakBytes() { peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace tsr::bench

// Over-aligned new keeps the library's own operators: core allocates none.
void* operator new(std::size_t size) { return tsr::bench::allocate(size); }
void* operator new[](std::size_t size) { return tsr::bench::allocate(size); }
void operator delete(void* pointer) noexcept { tsr::bench::release(pointer); }
void operator delete[](void* pointer) noexcept { tsr::bench::release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { tsr::bench::release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { tsr::bench::release(pointer); }
