/*
 * Numbers cache names for the whole program and keeps, per registry, the accounts found under
 * those numbers. CacheName::of checks a name and fixes its slot and kind under a lock; after that
 * a registry reaches the account by plain indexing, with no lock, because current() gives each
 * thread its own. Accounts report weight to the registry's ledger, and trim evicts across all of
 * them by use stamp until the budget holds. Readings of weight refresh the accounts first, since
 * contents can change through references that callers hold.
 */
#include "common/cache_registry.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tsr {
namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isWordCharacter(char c) { return isLower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Walks the words between dots. "test." is refused because start becomes 5, equal to the size, and
// the loop runs once more on an empty word; the empty string fails the same way.
// "geometry.flatten" counts two words and stops with start at 17, past its 16 characters.
bool isCacheName(std::string_view name) {
  std::size_t words = 0;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('.', start), name.size());
    const std::string_view word = name.substr(start, end - start);
    if (word.empty() || !isLower(word.front()) || !std::all_of(word.begin(), word.end(), isWordCharacter)) {
      return false;
    }
    ++words;
    start = end + 1;
  }
  return words >= 2;
}

struct NamedSlot {
  std::size_t slot;
  std::type_index kind;
};

// Names are numbered for the whole program, so that a handle finds its
// cache in any thread's registry by index. Handles are made by the first
// call of each function on any thread, hence the lock.
class NameTable {
 public:
  // The first caller's kind is stored and later callers get that one back, so CacheName::of can
  // detect a clash. Slots run 0, 1, 2 in order of first naming and are not given back. The answer
  // is a copy, good after the lock is released.
  NamedSlot slotOf(std::string_view name, std::type_index kind) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_slots.find(name);
    if (found == m_slots.end()) {
      found = m_slots.emplace(std::string(name), NamedSlot{m_slots.size(), kind}).first;
    }
    return found->second;
  }

 private:
  std::mutex m_mutex;
  std::map<std::string, NamedSlot, std::less<>> m_slots;
};

// Built on first use, so a static handle in another source file can be constructed before main.
NameTable& names() {
  static NameTable table;
  return table;
}

}  // namespace

CacheName CacheName::of(std::string_view name, std::type_index kind) {
  // Checked before numbering, so a malformed name takes up no slot.
  if (!isCacheName(name)) throw std::logic_error("not a cache name: \"" + std::string(name) + "\"");
  const NamedSlot slot = names().slotOf(name, kind);
  if (slot.kind != kind) {
    throw std::logic_error("cache \"" + std::string(name) + "\" is already a cache of another kind");
  }
  return CacheName(std::string(name), slot.slot);
}

void trimBudget(CacheRegistry& registry) { registry.trim(); }

// The registry dies with its thread, so references to its caches must not outlive that thread or
// be used from another.
CacheRegistry& CacheRegistry::current() {
  // Natively each thread is an engine copy; the WebAssembly module is built
  // without threads, so there this is the one registry of the instance.
  thread_local CacheRegistry registry;
  return registry;
}

CacheRegistry::CacheRegistry() {
  // The ledger points back at this object, which therefore must stay at one address; the deleted
  // copy operations rule out moving too.
  m_ledger.owner = this;
  m_ledger.budget = kDefaultCacheBudget;
}

CacheRegistry::~CacheRegistry() = default;

// Both vectors grow together: slot 5 in an empty registry leaves 0 to 4 null. Growing moves the
// pointers, not the accounts, so references stay good. An account already in the slot is
// destroyed, so look with find first.
CacheAccount& CacheRegistry::adopt(const CacheName& name, std::unique_ptr<CacheAccount> account) {
  if (name.slot() >= m_bySlot.size()) {
    m_bySlot.resize(name.slot() + 1);
    m_names.resize(name.slot() + 1);
  }
  m_bySlot[name.slot()] = std::move(account);
  m_names[name.slot()] = name.text();
  return *m_bySlot[name.slot()];
}

CacheAccount* CacheRegistry::find(const CacheName& name) const {
  return name.slot() < m_bySlot.size() ? m_bySlot[name.slot()].get() : nullptr;
}

void CacheRegistry::clearAll() {
  for (const auto& account : m_bySlot) {
    if (account) account->clear();
  }
}

void CacheRegistry::refreshAll() {
  for (const auto& account : m_bySlot) {
    if (account) account->refresh();
  }
}

std::vector<CacheCounters> CacheRegistry::counters() {
  refreshAll();
  std::vector<CacheCounters> out;
  for (std::size_t slot = 0; slot < m_bySlot.size(); ++slot) {
    if (!m_bySlot[slot]) continue;
    out.push_back(m_bySlot[slot]->counters());
    out.back().name = m_names[slot];
  }
  // Slot order depends on which name was used first; sorting makes the report independent of that.
  std::sort(out.begin(), out.end(),
            [](const CacheCounters& a, const CacheCounters& b) { return a.name < b.name; });
  return out;
}

// Searches by text instead of through CacheName::of, so asking needs no kind and registers
// nothing.
CacheCounters CacheRegistry::counters(std::string_view name) {
  for (std::size_t slot = 0; slot < m_bySlot.size(); ++slot) {
    if (m_bySlot[slot] && m_names[slot] == name) {
      m_bySlot[slot]->refresh();
      CacheCounters out = m_bySlot[slot]->counters();
      out.name = m_names[slot];
      return out;
    }
  }
  CacheCounters none;
  none.name = std::string(name);
  return none;
}

void CacheRegistry::resetCounters() {
  for (const auto& account : m_bySlot) {
    if (account) account->resetCounters();
  }
}

void CacheRegistry::setBudget(std::size_t bytes) {
  m_ledger.budget = bytes;
  trim();
}

std::size_t CacheRegistry::weight() {
  refreshAll();
  return m_ledger.weight;
}

// Each round compares the oldest entry every account offers and evicts one, so stamps must come
// from one common sequence. An account that offers a stamp must lose weight when evicted, or the
// loop would not end.
void CacheRegistry::trim() {
  refreshAll();
  while (m_ledger.weight > m_ledger.budget) {
    CacheAccount* oldest = nullptr;
    std::uint64_t oldestUse = std::numeric_limits<std::uint64_t>::max();
    for (const auto& account : m_bySlot) {
      if (!account) continue;
      const std::optional<std::uint64_t> use = account->oldestUse();
      if (use && *use < oldestUse) {
        oldest = account.get();
        oldestUse = *use;
      }
    }
    // Nothing left may be taken, tables for instance, so the weight stays over budget.
    if (!oldest) return;
    oldest->evictOldest();
  }
}

namespace {

// Counts and nothing else: no entries, no weight, nothing to drop.
class CounterAccount final : public CacheAccount {
 public:
  void refresh() override {}
  CacheCounters counters() const override { return use.counters(); }
  void resetCounters() override { use.resetCounters(); }
  std::optional<std::uint64_t> oldestUse() const override { return std::nullopt; }
  void evictOldest() override {}
  void clear() override {}

  CacheUse use;
};

CounterAccount& counterAccount(const CacheName& name) {
  CacheRegistry& registry = CacheRegistry::current();
  // The name belongs to counters alone (CacheName fixes its kind), so the
  // account under it is a counter's.
  if (CacheAccount* found = registry.find(name)) return static_cast<CounterAccount&>(*found);
  return static_cast<CounterAccount&>(registry.adopt(name, std::make_unique<CounterAccount>()));
}

}  // namespace

// Counted as a miss because value() and the registry's report read it back from there.
void NamedCounter::count() const { counterAccount(m_name).use.miss(); }

std::uint64_t NamedCounter::value() const { return counterAccount(m_name).counters().misses; }

}  // namespace tsr
