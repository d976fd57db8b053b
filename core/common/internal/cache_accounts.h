// The accounts of the registry's three kinds of cache, and the templates of
// cache_registry.h that make them. Included by cache_registry.h only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "common/cache_registry.h"

namespace tsr::internal {

// Puts three kinds of cache behind the CacheAccount interface, so the registry can count, evict
// from and clear them without knowing their value types. lru(), identity() and table() all go
// through obtain(), which finds the account by the name's slot or, on first use, builds it,
// attaches its use counters to m_ledger and hands it to adopt(). What comes back is a reference
// into the account, so sizes, weigher and retention given in later calls have no effect.
template <typename Value>
class LruAccount final : public CacheAccount {
 public:
  LruAccount(std::size_t maxEntries, std::size_t maxWeight) : cache(maxEntries, maxWeight) {}

  void refresh() override {}
  CacheCounters counters() const override {
    // The use counters are copied first; entries and weight are then overwritten with what the
    // cache holds at this moment.
    CacheCounters out = cache.use().counters();
    out.entries = cache.entries().size();
    out.weight = cache.weight();
    return out;
  }
  void resetCounters() override { cache.use().resetCounters(); }
  std::optional<std::uint64_t> oldestUse() const override { return cache.oldestUse(); }
  void evictOldest() override { cache.evictOldest(); }
  void clear() override { cache.clear(); }

  LruCache<Value> cache;
};

template <typename Key, typename Value>
class IdentityAccount final : public CacheAccount {
 public:
  IdentityAccount(Retention retention, typename IdentityCache<Key, Value>::Weigher weigher)
      : cache(weigher), retention(retention) {}

  void refresh() override { cache.refresh(); }
  CacheCounters counters() const override {
    CacheCounters out = cache.use().counters();
    out.entries = cache.size();
    out.weight = cache.weight();
    return out;
  }
  void resetCounters() override { cache.use().resetCounters(); }
  std::optional<std::uint64_t> oldestUse() const override {
    // Giving no age keeps a pinned cache out of a search for the oldest use; evictOldest() and
    // clear() leave its entries alone as well.
    if (retention == Retention::kPinned) return std::nullopt;
    return cache.oldestUse();
  }
  void evictOldest() override {
    if (retention == Retention::kMemo) cache.evictOldest();
  }
  void clear() override {
    if (retention == Retention::kMemo) cache.clear();
  }

  IdentityCache<Key, Value> cache;
  Retention retention;
};

// A table is weighed whole when the registry takes stock; the budget
// counts it but never takes from it, its own rule bounding it.
template <typename T>
class TableAccount final : public CacheAccount {
 public:
  explicit TableAccount(std::size_t (*weigher)(const T&)) : m_weigher(weigher) {}

  // weighs() gets the old weight and the new one, so m_weight may change only after the call: a
  // table going from 100 to 140 passes (100, 140).
  void refresh() override {
    const std::size_t weight = m_weigher(value);
    use.weighs(m_weight, weight);
    m_weight = weight;
  }
  // The weight is that of the last refresh(), so growth of the table since then does not show;
  // entries is 1 even for an empty table.
  CacheCounters counters() const override {
    CacheCounters out = use.counters();
    out.entries = 1;
    out.weight = m_weight;
    return out;
  }
  void resetCounters() override { use.resetCounters(); }
  std::optional<std::uint64_t> oldestUse() const override { return std::nullopt; }
  void evictOldest() override {}
  // The value is replaced in place, so references from table() stay valid, and weighed again at
  // once so m_weight does not keep the old size.
  void clear() override {
    value = T{};
    refresh();
  }

  T value{};
  CacheUse use;

 private:
  std::size_t (*m_weigher)(const T&);
  std::size_t m_weight = 0;
};

}  // namespace tsr::internal

namespace tsr {

template <typename Account, typename Make>
Account& CacheRegistry::obtain(const CacheName& name, Make make) {
  if (name.slot() < m_bySlot.size() && m_bySlot[name.slot()]) {
    // The name's kind is fixed for the whole program, so the account of
    // its slot is of this type.
    return static_cast<Account&>(*m_bySlot[name.slot()]);
  }
  std::unique_ptr<Account> account = make();
  // Taken before the move, which leaves account null; the object itself stays at its address.
  Account& made = *account;
  adopt(name, std::move(account));
  return made;
}

template <typename Value>
LruCache<Value>& CacheRegistry::lru(const CacheName& name, std::size_t maxEntries, std::size_t maxWeight) {
  using Account = internal::LruAccount<Value>;
  return obtain<Account>(name, [&] {
           auto account = std::make_unique<Account>(maxEntries, maxWeight);
           account->cache.use().attach(m_ledger, Retention::kMemo);
           return account;
         })
      .cache;
}

template <typename Key, typename Value>
IdentityCache<Key, Value>& CacheRegistry::identity(const CacheName& name, Retention retention,
                                                   typename IdentityCache<Key, Value>::Weigher weigher) {
  using Account = internal::IdentityAccount<Key, Value>;
  return obtain<Account>(name, [&] {
           auto account = std::make_unique<Account>(retention, weigher);
           // The account and the ledger get the same retention, so the two cannot disagree.
           account->cache.use().attach(m_ledger, retention);
           return account;
         })
      .cache;
}

template <typename T>
T& CacheRegistry::table(const CacheName& name, std::size_t (*weigher)(const T&)) {
  using Account = internal::TableAccount<T>;
  return obtain<Account>(name, [&] {
           auto account = std::make_unique<Account>(weigher);
           account->use.attach(m_ledger, Retention::kMemo);
           return account;
         })
      .value;
}

}  // namespace tsr
