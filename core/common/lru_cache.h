// LruCache: a least-recently-used cache bounded by entry count and weight.
//
// The engine's geometry caches hold results keyed by content texts (such as
// pathKey). Each entry weighs its key's length × 2 (a UTF-16 text, as the
// interface holds it) plus the weight the caller gives for the value, an
// estimate of its size in bytes. Store large values as shared_ptr<const T>,
// since get returns a copy.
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
  };

  explicit LruCache(std::size_t maxEntries = kLruDefaultMaxEntries,
                    std::size_t maxWeight = kLruDefaultMaxWeight)
      : m_maxEntries(maxEntries), m_maxWeight(maxWeight) {}

  // Returns a copy of the value under key and makes it the most recent.
  std::optional<Value> get(const std::string& key) {
    auto found = m_index.find(key);
    if (found == m_index.end()) return std::nullopt;
    m_entries.splice(m_entries.end(), m_entries, found->second);
    return found->second->value;
  }

  void set(const std::string& key, Value value, std::size_t weight) {
    erase(key);
    const std::size_t entryWeight = utf16Length(key) * 2 + weight;
    // Too heavy to keep: storing it would evict everything else and then
    // itself, so it is dropped along with the value it replaced.
    if (entryWeight > m_maxWeight) return;
    m_entries.push_back(Entry{key, std::move(value), entryWeight});
    m_index.emplace(key, std::prev(m_entries.end()));
    m_weight += entryWeight;
    while (!m_entries.empty() &&
           (m_entries.size() > m_maxEntries || m_weight > m_maxWeight)) {
      eraseEntry(m_index.find(m_entries.front().key));
    }
  }

  void clear() {
    m_index.clear();
    m_entries.clear();
    m_weight = 0;
  }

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
};

template <typename Value>
LruCache<Value> createLruCache(std::size_t maxEntries = kLruDefaultMaxEntries) {
  return LruCache<Value>(maxEntries, kLruDefaultMaxWeight);
}

}  // namespace tsr
