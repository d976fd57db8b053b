// CacheUse: what one cache tells the registry that owns it.
//
// The registry orders entries of all its caches by one clock, so that the
// memory budget can take the least recently used entry of any of them, and
// keeps their total weight. A cache holds a CacheUse and reports through it
// every use, weight change and insertion; a cache on its own (not created
// through a registry) keeps a clock of its own and tells no one.
//
//   m_use.hit();
//   entry.lastUse = m_use.tick();
//   m_use.weighs(oldWeight, newWeight);
//   m_use.inserted();  // the registry trims when over its budget
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tsr {

// Per named cache; entries and weight are the cache's state, the rest
// counts since the last reset.
struct CacheCounters {
  std::string name;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
  std::uint64_t evictions = 0;  // entries dropped by the cache's limits or the budget
  std::size_t entries = 0;
  std::size_t weight = 0;  // estimated bytes
};

class CacheRegistry;
// Takes least recently used entries until the registry is within its budget.
void trimBudget(CacheRegistry& registry);

// The registry's side: one per registry, shared by its caches.
struct CacheLedger {
  CacheRegistry* owner = nullptr;
  std::uint64_t clock = 0;
  std::size_t weight = 0;  // of the caches the budget counts
  std::size_t budget = 0;
};

// What the registry may drop of a cache.
enum class Retention {
  kMemo,    // results computed again when asked: counted against the budget, dropped by it and by clearAll
  kPinned,  // data kept beside records that nothing computes again: reported, never dropped
};

class CacheUse {
 public:
  void attach(CacheLedger& ledger, Retention retention) {
    m_ledger = &ledger;
    m_counted = retention == Retention::kMemo;
  }

  // The next use stamp: later uses have larger stamps, across all caches of
  // one registry.
  std::uint64_t tick() { return m_ledger ? ++m_ledger->clock : ++m_clock; }

  void hit() { ++m_hits; }
  void miss() { ++m_misses; }
  void evicted() { ++m_evictions; }

  void weighs(std::size_t before, std::size_t after) {
    if (m_ledger && m_counted) m_ledger->weight = m_ledger->weight - before + after;
  }

  void inserted() {
    if (m_ledger && m_counted && m_ledger->weight > m_ledger->budget) trimBudget(*m_ledger->owner);
  }

  bool counted() const { return m_counted; }

  // Hits, misses and evictions; the caller adds entries and weight.
  CacheCounters counters() const {
    CacheCounters out;
    out.hits = m_hits;
    out.misses = m_misses;
    out.evictions = m_evictions;
    return out;
  }

  void resetCounters() { m_hits = m_misses = m_evictions = 0; }

 private:
  CacheLedger* m_ledger = nullptr;
  bool m_counted = true;
  std::uint64_t m_clock = 0;
  std::uint64_t m_hits = 0;
  std::uint64_t m_misses = 0;
  std::uint64_t m_evictions = 0;
};

}  // namespace tsr
