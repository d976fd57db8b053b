// CacheRegistry: the engine's caches, each under a stable dotted name, with
// one memory budget over them all.
//
// An engine copy (natively a thread, in WebAssembly the module instance:
// the page and each worker have their own) has one registry, which owns
// every cache the engine made on it. A cache is declared once where it is
// used, by a static handle naming it; the handle reaches this engine
// copy's cache, made on first use with the limits the declaration gives:
//
//   static const NamedLruCache<RegionRef> regions("geometry.erosion", 64);
//   if (auto hit = regions.get(key)) return *hit;
//   regions.set(key, region, pointCount(*region) * 16);
//
//   static const NamedIdentityCache<Path, Box> boxes("geometry.pathBox");
//   if (const Box* hit = boxes.find(path)) return *hit;
//
// Three kinds: LRU caches by key text (bounded by entries and weight, see
// lru_cache.h), identity caches by record (identity_cache.h), and tables, a
// value of the caller's own shape bounded by the caller's own rule. The
// registry weighs them all; while the weight of its memos is over the
// budget (128 MiB unless set) it takes the least recently used entry of
// any LRU or identity cache. Tables and pinned identity caches are not
// taken from: the budget counts the first and leaves out the second.
//
// clearAll drops every memo (for tests, and when memory runs short); the
// counters tell per cache its hits, misses, evictions, entries and weight.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "common/cache_use.h"
#include "common/cache_weight.h"
#include "common/identity_cache.h"
#include "common/lru_cache.h"

namespace tsr {

inline constexpr std::size_t kDefaultCacheBudget = 128 * 1024 * 1024;

// A cache's name and its number among all names of the program. A name is
// two or more dot-separated words of letters and digits, each starting
// with a lower-case letter ("geometry.flatten"), and means one kind of cache
// everywhere.
class CacheName {
 public:
  // Throws std::logic_error for a malformed name or one already given to
  // another kind: both are faults of the program, found by its tests.
  static CacheName of(std::string_view name, std::type_index kind);

  const std::string& text() const { return m_text; }
  std::size_t slot() const { return m_slot; }

 private:
  CacheName(std::string text, std::size_t slot) : m_text(std::move(text)), m_slot(slot) {}
  std::string m_text;
  std::size_t m_slot;
};

// What the registry asks of each cache it owns, whatever its kind. Other
// accounts (a design tab's plans and pictures) can join through adopt.
class CacheAccount {
 public:
  virtual ~CacheAccount() = default;
  // Weighs again whatever may have changed since it was last weighed.
  virtual void refresh() = 0;
  // Entries and weight as they stand, hits, misses and evictions since the
  // last reset; the name is filled in by the registry.
  virtual CacheCounters counters() const = 0;
  virtual void resetCounters() = 0;
  // The use stamp of the least recently used entry the budget may take.
  virtual std::optional<std::uint64_t> oldestUse() const = 0;
  virtual void evictOldest() = 0;
  // Drops what clearAll drops.
  virtual void clear() = 0;
};

class CacheRegistry {
 public:
  // This engine copy's registry.
  static CacheRegistry& current();

  CacheRegistry();
  ~CacheRegistry();
  CacheRegistry(const CacheRegistry&) = delete;
  CacheRegistry& operator=(const CacheRegistry&) = delete;

  // The cache of that name, made with these limits when it is first asked
  // for; later requests answer the same cache.
  template <typename Value>
  LruCache<Value>& lru(std::string_view name, std::size_t maxEntries = kLruDefaultMaxEntries,
                       std::size_t maxWeight = kLruDefaultMaxWeight) {
    return lru<Value>(CacheName::of(name, typeid(LruCache<Value>)), maxEntries, maxWeight);
  }

  template <typename Key, typename Value>
  IdentityCache<Key, Value>& identity(
      std::string_view name, Retention retention = Retention::kMemo,
      typename IdentityCache<Key, Value>::Weigher weigher = &cacheWeight<Value>) {
    return identity<Key, Value>(CacheName::of(name, typeid(IdentityCache<Key, Value>)), retention, weigher);
  }

  template <typename T>
  T& table(std::string_view name, std::size_t (*weigher)(const T&) = &cacheWeight<T>) {
    return table<T>(CacheName::of(name, typeid(T)), weigher);
  }

  // Takes over an account under a name of its own kind; answers it. The
  // account reports its uses and weight to ledger() through a CacheUse.
  CacheAccount& adopt(const CacheName& name, std::unique_ptr<CacheAccount> account);
  CacheLedger& ledger() { return m_ledger; }
  // The account of that name, or null when this registry has none.
  CacheAccount* find(const CacheName& name) const;

  // Drops every memo and table; pinned caches keep their entries.
  void clearAll();

  // Every cache of this registry by name, weighed afresh.
  std::vector<CacheCounters> counters();
  // One cache's; all zeros when this registry has none of that name.
  CacheCounters counters(std::string_view name);
  void resetCounters();

  std::size_t budget() const { return m_ledger.budget; }
  // Trims at once when the caches weigh more.
  void setBudget(std::size_t bytes);
  // The weight the budget counts, weighed afresh.
  std::size_t weight();
  // Takes least recently used entries until the weight is within budget.
  void trim();

 private:
  template <typename>
  friend class NamedLruCache;
  template <typename, typename>
  friend class NamedIdentityCache;
  template <typename>
  friend class NamedTable;

  // The handles' road: the name was made for this kind of cache.
  template <typename Value>
  LruCache<Value>& lru(const CacheName& name, std::size_t maxEntries, std::size_t maxWeight);
  template <typename Key, typename Value>
  IdentityCache<Key, Value>& identity(const CacheName& name, Retention retention,
                                      typename IdentityCache<Key, Value>::Weigher weigher);
  template <typename T>
  T& table(const CacheName& name, std::size_t (*weigher)(const T&));
  template <typename Account, typename Make>
  Account& obtain(const CacheName& name, Make make);
  void refreshAll();

  CacheLedger m_ledger;
  std::vector<std::unique_ptr<CacheAccount>> m_bySlot;  // by the name's slot; null where none
  std::vector<std::string> m_names;                     // likewise
};

// Handles declared where a cache is used (a function's static): each call
// reaches the cache of the engine copy it runs in.
template <typename Value>
class NamedLruCache {
 public:
  explicit NamedLruCache(std::string_view name, std::size_t maxEntries = kLruDefaultMaxEntries,
                         std::size_t maxWeight = kLruDefaultMaxWeight)
      : m_name(CacheName::of(name, typeid(LruCache<Value>))),
        m_maxEntries(maxEntries),
        m_maxWeight(maxWeight) {}

  LruCache<Value>& instance() const {
    return CacheRegistry::current().lru<Value>(m_name, m_maxEntries, m_maxWeight);
  }
  std::optional<Value> get(const std::string& key) const { return instance().get(key); }
  void set(const std::string& key, Value value, std::size_t weight) const {
    instance().set(key, std::move(value), weight);
  }

 private:
  CacheName m_name;
  std::size_t m_maxEntries;
  std::size_t m_maxWeight;
};

template <typename Key, typename Value>
class NamedIdentityCache {
 public:
  using Weigher = typename IdentityCache<Key, Value>::Weigher;

  explicit NamedIdentityCache(std::string_view name, Weigher weigher = &cacheWeight<Value>)
      : NamedIdentityCache(name, Retention::kMemo, weigher) {}
  NamedIdentityCache(std::string_view name, Retention retention, Weigher weigher = &cacheWeight<Value>)
      : m_name(CacheName::of(name, typeid(IdentityCache<Key, Value>))),
        m_retention(retention),
        m_weigher(weigher) {}

  IdentityCache<Key, Value>& instance() const {
    return CacheRegistry::current().identity<Key, Value>(m_name, m_retention, m_weigher);
  }
  Value* find(const std::shared_ptr<const Key>& record) const { return instance().find(record); }
  Value& emplace(const std::shared_ptr<const Key>& record) const { return instance().emplace(record); }

 private:
  CacheName m_name;
  Retention m_retention;
  Weigher m_weigher;
};

template <typename T>
class NamedTable {
 public:
  using Weigher = std::size_t (*)(const T&);

  explicit NamedTable(std::string_view name, Weigher weigher = &cacheWeight<T>)
      : m_name(CacheName::of(name, typeid(T))), m_weigher(weigher) {}

  T& instance() const { return CacheRegistry::current().table<T>(m_name, m_weigher); }

 private:
  CacheName m_name;
  Weigher m_weigher;
};

// A count of work the caches exist to spare (paths read from their JSON,
// say), kept per engine copy among the caches and reported in counters()
// as that name's misses, so a test or benchmark reads it beside them.
//
//   static const NamedCounter reads("geometry.pathReads");
//   reads.count();
class NamedCounter {
 public:
  explicit NamedCounter(std::string_view name) : m_name(CacheName::of(name, typeid(NamedCounter))) {}

  void count() const;
  // Counted since the registry's counters were last reset.
  std::uint64_t value() const;

 private:
  CacheName m_name;
};

}  // namespace tsr

#include "common/internal/cache_accounts.h"
