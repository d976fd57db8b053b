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
// The cache is not thread-safe; give each thread its own (thread_local).
//
//   thread_local IdentityCache<Path, std::string> keys;
//   if (const std::string* hit = keys.find(path)) return *hit;
//   return keys.emplace(path) = computeKey(*path);
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>

namespace tsr {

template <typename Key, typename Value>
class IdentityCache {
 public:
  // The value stored for this very record, or nullptr. The pointer is valid
  // until the next call that changes the cache.
  Value* find(const std::shared_ptr<const Key>& record) {
    auto found = m_entries.find(record.get());
    if (found == m_entries.end()) return nullptr;
    if (!isSameRecord(found->second.record, record)) {
      m_entries.erase(found);
      return nullptr;
    }
    return &found->second.value;
  }

  // The entry for this record, value-initialised when it had none. The
  // reference is valid until the next call that changes the cache.
  Value& emplace(const std::shared_ptr<const Key>& record) {
    if (Value* existing = find(record)) return *existing;
    if (m_entries.size() >= m_sweepAt) sweep();
    Entry& entry = m_entries[record.get()];
    entry.record = record;
    return entry.value;
  }

  void clear() { m_entries.clear(); }

  // The number of entries, dead ones not yet swept included.
  std::size_t size() const { return m_entries.size(); }

 private:
  static constexpr std::size_t kMinSweepSize = 64;

  struct Entry {
    std::weak_ptr<const Key> record;
    Value value;
  };

  // Same control block and not yet destroyed. The address alone is not
  // enough: a freed record's address is reused by later allocations.
  static bool isSameRecord(const std::weak_ptr<const Key>& stored,
                           const std::shared_ptr<const Key>& record) {
    return !stored.expired() && !stored.owner_before(record) && !record.owner_before(stored);
  }

  void sweep() {
    std::erase_if(m_entries, [](const auto& item) { return item.second.record.expired(); });
    m_sweepAt = std::max(kMinSweepSize, m_entries.size() * 2);
  }

  std::unordered_map<const Key*, Entry> m_entries;
  std::size_t m_sweepAt = kMinSweepSize;
};

}  // namespace tsr
