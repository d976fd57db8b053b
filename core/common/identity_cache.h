// IdentityCache: results memoised per record object, like a JavaScript
// WeakMap keyed by the record.
//
// Records are immutable and shared through shared_ptr<const T>, so a result
// computed from a record stays valid for as long as that record lives. An
// entry is keyed by the record's address and remembers the record through a
// weak_ptr: once the record is gone the entry no longer answers, even if a
// new record is later allocated at the same address. Dead entries are swept
// out whenever the table has doubled since the last sweep, which keeps it
// within twice the number of live records (plus a small constant).
//
// Each entry is weighed (by cacheWeight unless the cache has a weigher of
// its own) so that the registry's budget can count it; as callers fill and
// change values through the reference they are handed, the entry handed out
// last is weighed again when the next one is handed out or the registry
// asks. That entry is also never taken by the budget, so a caller may keep
// its reference while it computes through other caches.
//
// The cache is not thread-safe; the engine makes its caches through the
// registry (cache_registry.h), one registry per thread.
//
//   static const NamedIdentityCache<Path, std::string> keys("geometry.pathKey");
//   if (const std::string* hit = keys.find(path)) return *hit;
//   return keys.emplace(path) = computeKey(*path);
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

#include "common/cache_use.h"
#include "common/cache_weight.h"

namespace tsr {

template <typename Key, typename Value>
class IdentityCache {
 public:
  using Weigher = std::size_t (*)(const Value&);

  explicit IdentityCache(Weigher weigher = &cacheWeight<Value>) : m_weigher(weigher) {}
  IdentityCache(const IdentityCache&) = delete;
  IdentityCache& operator=(const IdentityCache&) = delete;

  // The value stored for this very record, or nullptr. The pointer is valid
  // until the next call that changes the cache.
  Value* find(const std::shared_ptr<const Key>& record) {
    m_missed = nullptr;
    auto found = m_entries.find(record.get());
    if (found != m_entries.end() && !isSameRecord(found->second.record, record)) {
      eraseEntry(found);
      found = m_entries.end();
    }
    if (found == m_entries.end()) {
      m_use.miss();
      m_missed = record.get();
      return nullptr;
    }
    m_use.hit();
    return &handOut(found->second).value;
  }

  // The entry for this record, value-initialised when it had none. The
  // reference is valid until the next call that changes the cache. Right
  // after a find that missed this record it is the same lookup, counted once.
  Value& emplace(const std::shared_ptr<const Key>& record) {
    const bool counted = m_missed == record.get();
    m_missed = nullptr;
    auto found = m_entries.find(record.get());
    if (found != m_entries.end()) {
      if (isSameRecord(found->second.record, record)) {
        if (!counted) m_use.hit();
        return handOut(found->second).value;
      }
      eraseEntry(found);
    }
    if (!counted) m_use.miss();
    if (m_entries.size() >= m_sweepAt) sweep();
    Entry& entry = m_entries[record.get()];
    entry.record = record;
    m_order.push_back(record.get());
    entry.order = std::prev(m_order.end());
    handOut(entry);
    reweigh(entry);
    m_use.inserted();
    return entry.value;
  }

  void clear() {
    m_use.weighs(m_weight, 0);
    m_entries.clear();
    m_order.clear();
    m_weight = 0;
    m_handed = nullptr;
    m_missed = nullptr;
  }

  // The number of entries, dead ones not yet swept included.
  std::size_t size() const { return m_entries.size(); }
  std::size_t weight() const { return m_weight; }

  // Weighs the entry handed out last again, its caller being done with it.
  void refresh() {
    if (m_handed) reweigh(*m_handed);
  }

  // The use stamp of the least recently used entry the budget may take.
  std::optional<std::uint64_t> oldestUse() const {
    const Entry* entry = oldestTakeable();
    if (!entry) return std::nullopt;
    return entry->lastUse;
  }
  void evictOldest() {
    if (const Entry* entry = oldestTakeable()) {
      eraseEntry(m_entries.find(*entry->order));
      m_use.evicted();
    }
  }

  CacheUse& use() { return m_use; }
  const CacheUse& use() const { return m_use; }

 private:
  static constexpr std::size_t kMinSweepSize = 64;

  struct Entry {
    std::weak_ptr<const Key> record;
    Value value{};
    std::size_t weight = 0;
    std::uint64_t lastUse = 0;
    typename std::list<const Key*>::iterator order;  // place in m_order
  };
  using Entries = std::unordered_map<const Key*, Entry>;

  // Hash-map nodes and the recency list's node beside each value.
  static constexpr std::size_t kEntryOverhead = sizeof(Entry) + 64;

  // Same control block and not yet destroyed. The address alone is not
  // enough: a freed record's address is reused by later allocations.
  static bool isSameRecord(const std::weak_ptr<const Key>& stored,
                           const std::shared_ptr<const Key>& record) {
    return !stored.expired() && !stored.owner_before(record) && !record.owner_before(stored);
  }

  Entry& handOut(Entry& entry) {
    if (m_handed != &entry) {
      refresh();
      m_handed = &entry;
    }
    entry.lastUse = m_use.tick();
    m_order.splice(m_order.end(), m_order, entry.order);
    return entry;
  }

  void reweigh(Entry& entry) {
    const std::size_t weight = kEntryOverhead + m_weigher(entry.value);
    m_use.weighs(m_weight, m_weight - entry.weight + weight);
    m_weight = m_weight - entry.weight + weight;
    entry.weight = weight;
  }

  const Entry* oldestTakeable() const {
    for (const Key* key : m_order) {
      const Entry& entry = m_entries.find(key)->second;
      if (&entry != m_handed) return &entry;
    }
    return nullptr;
  }

  void eraseEntry(typename Entries::iterator found) {
    Entry& entry = found->second;
    if (&entry == m_handed) m_handed = nullptr;
    m_use.weighs(m_weight, m_weight - entry.weight);
    m_weight -= entry.weight;
    m_order.erase(entry.order);
    m_entries.erase(found);
  }

  void sweep() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      auto next = std::next(it);
      if (it->second.record.expired()) eraseEntry(it);
      it = next;
    }
    m_sweepAt = std::max(kMinSweepSize, m_entries.size() * 2);
  }

  Entries m_entries;
  std::list<const Key*> m_order;  // least recently used first
  Entry* m_handed = nullptr;
  const Key* m_missed = nullptr;  // the record the last find missed
  std::size_t m_weight = 0;
  std::size_t m_sweepAt = kMinSweepSize;
  Weigher m_weigher;
  CacheUse m_use;
};

}  // namespace tsr
