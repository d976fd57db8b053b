// LruCache: a least-recently-used cache bounded by entry count and weight.
//
// The engine's geometry caches hold results keyed by content texts (such as
// pathKey). Each entry weighs its key's length × 2 (a UTF-16 text, as the
// interface holds it) plus the weight the caller gives for the value, an
// estimate of its size in bytes. Store large values as shared_ptr<const T>,
// since get returns a copy.
//
// Caches of the engine are made through the registry (cache_registry.h),
// which orders the entries of all its caches by one clock and takes the
// least recently used of them when their total is over its budget.
//
//   auto regions = createLruCache<std::shared_ptr<const Region>>(64);
//   if (auto hit = regions.get(key)) return *hit;
//   regions.set(key, region, region->points.size() * 16);
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/cache_use.h"
#include "common/js_string.h"

namespace tsr {

inline constexpr std::size_t kLruDefaultMaxEntries = 128;
inline constexpr std::size_t kLruDefaultMaxWeight = 8 * 1024 * 1024;

template <typename Value>
class LruCache {
 public:
  struct Entry {
    std::string key;
    Value value;
    std::size_t weight;  // key length × 2 plus the weight given to set
    std::uint64_t lastUse = 0;
  };

  explicit LruCache(std::size_t maxEntries = kLruDefaultMaxEntries,
                    std::size_t maxWeight = kLruDefaultMaxWeight)
      : m_maxEntries(maxEntries), m_maxWeight(maxWeight) {}

  // Returns a copy of the value under key and makes it the most recent.
  std::optional<Value> get(const std::string& key) {
    auto found = m_index.find(key);
    if (found == m_index.end()) {
      m_use.miss();
      return std::nullopt;
    }
    m_use.hit();
    found->second->lastUse = m_use.tick();
    m_entries.splice(m_entries.end(), m_entries, found->second);
    return found->second->value;
  }

  void set(const std::string& key, Value value, std::size_t weight) {
    erase(key);
    const std::size_t entryWeight = utf16Length(key) * 2 + weight;
    // Too heavy to keep: storing it would evict everything else and then
    // itself, so it is dropped along with the value it replaced.
    if (entryWeight > m_maxWeight) return;
    m_entries.push_back(Entry{key, std::move(value), entryWeight, m_use.tick()});
    m_index.emplace(key, std::prev(m_entries.end()));
    m_use.weighs(m_weight, m_weight + entryWeight);
    m_weight += entryWeight;
    while (!m_entries.empty() &&
           (m_entries.size() > m_maxEntries || m_weight > m_maxWeight)) {
      evictOldest();
    }
    m_use.inserted();
  }

  void clear() {
    m_use.weighs(m_weight, 0);
    m_index.clear();
    m_entries.clear();
    m_weight = 0;
  }

  // The use stamp of the least recently used entry.
  std::optional<std::uint64_t> oldestUse() const {
    if (m_entries.empty()) return std::nullopt;
    return m_entries.front().lastUse;
  }
  void evictOldest() {
    if (m_entries.empty()) return;
    eraseEntry(m_index.find(m_entries.front().key));
    m_use.evicted();
  }

  CacheUse& use() { return m_use; }
  const CacheUse& use() const { return m_use; }

  // The entries from least to most recently used.
  const std::list<Entry>& entries() const { return m_entries; }
  std::size_t weight() const { return m_weight; }
  std::size_t maxEntries() const { return m_maxEntries; }
  std::size_t maxWeight() const { return m_maxWeight; }

 private:
  using Index = std::unordered_map<std::string, typename std::list<Entry>::iterator>;

  void erase(const std::string& key) {
    auto found = m_index.find(key);
    if (found != m_index.end()) eraseEntry(found);
  }

  void eraseEntry(typename Index::iterator found) {
    m_use.weighs(m_weight, m_weight - found->second->weight);
    m_weight -= found->second->weight;
    auto entry = found->second;
    m_index.erase(found);
    m_entries.erase(entry);
  }

  std::list<Entry> m_entries;
  Index m_index;
  std::size_t m_weight = 0;
  std::size_t m_maxEntries;
  std::size_t m_maxWeight;
  CacheUse m_use;
};

template <typename Value>
LruCache<Value> createLruCache(std::size_t maxEntries = kLruDefaultMaxEntries) {
  return LruCache<Value>(maxEntries, kLruDefaultMaxWeight);
}

}  // namespace tsr
