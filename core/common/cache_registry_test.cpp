/*
 * Checks the registry's naming, budget, counters and clearing through its public calls. Most tests
 * build a registry of their own, so weights and counts start from nothing, but names are shared by
 * the whole program, hence a distinct "test." name for each cache. The tests of handles use the
 * current thread's registry instead. Many expectations depend on the order of earlier calls, since
 * a find, get or emplace is itself a use that changes which entry is oldest.
 */
#include "common/cache_registry.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tsr {
namespace {

struct Record {
  int value;
};
using RecordRef = std::shared_ptr<const Record>;

// Each call makes a new object, so two records of equal value are still two keys to an identity
// cache.
RecordRef record(int value) { return std::make_shared<const Record>(Record{value}); }

// Every identity entry weighs this much beside its value.
std::size_t fixedWeight(const int&) { return 1000; }

TEST(CacheName, TakesDottedWordsAndRefusesAnythingElse) {
  // The kind is one no cache has, so these names stay out of the engine's way.
  for (const char* name : {"test.flatten", "test.segmentIndex.record", "test.row2"}) {
    EXPECT_NO_THROW(CacheName::of(name, typeid(void))) << name;
  }
  // One fault each: too few words, an empty word at the end, start or middle, a capital first
  // letter in either word, a character outside letters and digits, and a word starting with a
  // digit.
  for (const char* name : {"", "flatten", "test.", ".flatten", "test..flatten", "Test.flatten",
                           "test.Flatten", "test.flat-ten", "test.2d"}) {
    EXPECT_THROW(CacheName::of(name, typeid(void)), std::logic_error) << name;
  }
}

TEST(CacheRegistry, ANameAnswersOneCacheOfOneKind) {
  CacheRegistry registry;
  LruCache<int>& cache = registry.lru<int>("test.naming.shared", 4);
  EXPECT_EQ(&registry.lru<int>("test.naming.shared"), &cache);
  EXPECT_EQ(cache.maxEntries(), 4u) << "the first request's limits stay";
  // The kind is the full cache type, so even an LRU cache of another value type clashes. The extra
  // parentheses on the next check keep the comma between template arguments from splitting the
  // macro's argument.
  EXPECT_THROW(registry.lru<std::string>("test.naming.shared"), std::logic_error);
  EXPECT_THROW((registry.identity<Record, int>("test.naming.shared")), std::logic_error);
  EXPECT_THROW(registry.table<int>("test.naming.shared"), std::logic_error);
  EXPECT_NE(&registry.lru<int>("test.naming.other"), &cache);
}

TEST(CacheRegistry, EachThreadHasItsOwnRegistry) {
  static const NamedLruCache<int> cache("test.threads.lru");
  cache.set("here", 1, 0);
  // Starts as a value, so that finding nullopt later proves the worker's lookup ran and missed.
  std::optional<int> seenThere = 0;
  std::thread worker([&] {
    seenThere = cache.get("here");
    cache.set("there", 2, 0);
  });
  worker.join();
  EXPECT_EQ(seenThere, std::nullopt);
  EXPECT_EQ(cache.get("here"), 1);
  EXPECT_EQ(cache.get("there"), std::nullopt);
}

// The get of "a" makes "b" the older entry, so the limit of two pushes out "b" when "c" arrives.
TEST(CacheRegistry, CountsHitsMissesEntriesWeightAndEvictions) {
  CacheRegistry registry;
  LruCache<int>& lru = registry.lru<int>("test.counters.lru", 2);
  lru.set("a", 1, 10);
  lru.set("b", 2, 10);
  EXPECT_EQ(lru.get("a"), 1);
  EXPECT_EQ(lru.get("missing"), std::nullopt);
  lru.set("c", 3, 10);  // over two entries: "b" goes

  IdentityCache<Record, int>& byRecord = registry.identity<Record, int>("test.counters.identity");
  const RecordRef a = record(1);
  EXPECT_EQ(byRecord.find(a), nullptr);
  byRecord.emplace(a) = 5;  // fills what the find missed: the same lookup
  EXPECT_EQ(*byRecord.find(a), 5);
  byRecord.emplace(a);

  const std::vector<CacheCounters> all = registry.counters();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "test.counters.identity") << "by name";
  const CacheCounters& lruCounters = all[1];
  EXPECT_EQ(lruCounters.hits, 1u);
  EXPECT_EQ(lruCounters.misses, 1u);
  EXPECT_EQ(lruCounters.evictions, 1u);
  EXPECT_EQ(lruCounters.entries, 2u);
  // 24 is twice 12: the 10 given to set and 2 for the key.
  EXPECT_EQ(lruCounters.weight, 24u) << "two entries of one character and 10";
  // The two hits are the second find and the second emplace; the first emplace completes the
  // lookup already counted as a miss.
  EXPECT_EQ(all[0].hits, 2u);
  EXPECT_EQ(all[0].misses, 1u);
  EXPECT_EQ(all[0].entries, 1u);
  EXPECT_GT(all[0].weight, sizeof(int));
  EXPECT_EQ(registry.weight(), lruCounters.weight + all[0].weight);

  registry.resetCounters();
  const CacheCounters after = registry.counters("test.counters.lru");
  EXPECT_EQ(after.hits + after.misses + after.evictions, 0u);
  EXPECT_EQ(after.entries, 2u) << "entries are the cache's state, not a count";
  // Asking for a name no cache has answers zeros instead of throwing.
  EXPECT_EQ(registry.counters("test.counters.none").entries, 0u);
}

// Uses run "old", first, "new", second, and then "old" again through the get, which leaves the
// first record oldest and "new" next.
TEST(CacheRegistry, BudgetTakesTheLeastRecentlyUsedEntryOfAnyCache) {
  CacheRegistry registry;
  LruCache<int>& lru = registry.lru<int>("test.budget.lru");
  IdentityCache<Record, int>& byRecord =
      registry.identity<Record, int>("test.budget.identity", Retention::kMemo, fixedWeight);
  const RecordRef first = record(1), second = record(2), third = record(3);
  lru.set("old", 1, 998);  // 1000 with its key
  byRecord.emplace(first) = 1;
  lru.set("new", 2, 998);
  byRecord.emplace(second) = 2;
  // Both entries weigh the same, so half the total is one entry: the weigher's 1000 and the
  // cache's own share.
  const std::size_t entryWeight = registry.counters("test.budget.identity").weight / 2;
  ASSERT_GT(entryWeight, 1000u);
  EXPECT_EQ(lru.get("old"), 1) << "now the most recent of its cache";

  // Room for three: the oldest, the first record, goes.
  registry.setBudget(2000 + 2 * entryWeight - 1);
  EXPECT_EQ(byRecord.find(first), nullptr);
  // This find is a use too, which puts the second record behind "new" in the order of eviction.
  EXPECT_NE(byRecord.find(second), nullptr);
  EXPECT_EQ(lru.entries().size(), 2u);

  // Inserting trims as well: now "new" is the least recently used.
  byRecord.emplace(third) = 3;
  EXPECT_EQ(lru.get("new"), std::nullopt);
  EXPECT_EQ(lru.get("old"), 1);
  EXPECT_EQ(registry.counters("test.budget.lru").evictions, 1u);
  EXPECT_EQ(registry.counters("test.budget.identity").evictions, 1u);
  EXPECT_LE(registry.weight(), registry.budget());
}

// The weight of 500 alone is over the budget of 100, so trim has to take something. The record's
// entry is older but was handed out last and is not offered, so the newer LRU entry goes.
TEST(CacheRegistry, BudgetLeavesTheEntryACallerWasLastHanded) {
  // A caller may fill an identity entry after computing through other
  // caches; the reference it holds must stay good meanwhile.
  CacheRegistry registry;
  IdentityCache<Record, int>& byRecord =
      registry.identity<Record, int>("test.handed.identity", Retention::kMemo, fixedWeight);
  LruCache<int>& lru = registry.lru<int>("test.handed.lru");
  const RecordRef held = record(1);
  int& slot = byRecord.emplace(held);
  registry.setBudget(100);
  lru.set("computed", 7, 500);
  // Writes through the reference taken before the trim; had the entry been evicted, this would
  // write to freed memory.
  slot = 7;
  EXPECT_EQ(*byRecord.find(held), 7);
  EXPECT_EQ(lru.entries().size(), 0u) << "the LRU entry was the one the budget could take";
}

// Pinned weight shows in the cache's own counters but not in the ledger's total, so a budget of 0
// is already met and trim has nothing to do. clearAll passes over the entries as well.
TEST(CacheRegistry, PinnedCachesAreReportedButNeverDropped) {
  CacheRegistry registry;
  IdentityCache<Record, int>& pinned =
      registry.identity<Record, int>("test.pinned.identity", Retention::kPinned, fixedWeight);
  const RecordRef a = record(1), b = record(2);
  pinned.emplace(a) = 1;
  pinned.emplace(b) = 2;
  EXPECT_GT(registry.counters("test.pinned.identity").weight, 2000u);
  EXPECT_EQ(registry.weight(), 0u) << "not counted against the budget";
  registry.setBudget(0);
  registry.clearAll();
  EXPECT_EQ(*pinned.find(a), 1);
  EXPECT_EQ(*pinned.find(b), 2);
}

TEST(CacheRegistry, TablesAreWeighedCountedAndCleared) {
  CacheRegistry registry;
  using Table = std::map<std::string, std::string>;
  Table& table = registry.table<Table>("test.table.map");
  table["key"] = std::string(4000, 'x');
  const std::size_t tableWeight = registry.counters("test.table.map").weight;
  EXPECT_GT(tableWeight, 4000u);

  // The budget counts the table and makes room for it elsewhere.
  LruCache<int>& lru = registry.lru<int>("test.table.lru");
  // Leaves 500 beside the table: one entry of 400 and its key fits, two do not, so setting "b"
  // evicts "a".
  registry.setBudget(tableWeight + 500);
  lru.set("a", 1, 400);
  lru.set("b", 2, 400);
  EXPECT_EQ(lru.entries().size(), 1u);
  EXPECT_EQ(table.size(), 1u) << "tables keep to their own bounds";

  registry.clearAll();
  // The table is emptied in place, so the reference taken at the start still holds.
  EXPECT_TRUE(table.empty());
  EXPECT_TRUE(lru.entries().empty());
  EXPECT_EQ(registry.weight(), cacheWeight(Table{})) << "an empty table weighs itself";
}

// An account of another kind: one block of bytes, taken whole.
class Block final : public CacheAccount {
 public:
  // Attaching comes first, because the stamp and the weight report must reach this ledger. The
  // stamp then ranks the block by age against entries of the registry's other caches.
  Block(CacheLedger& ledger, std::size_t bytes) : m_bytes(bytes) {
    m_use.attach(ledger, Retention::kMemo);
    m_stamp = m_use.tick();
    m_use.weighs(0, bytes);
  }
  void refresh() override {}
  CacheCounters counters() const override {
    CacheCounters out = m_use.counters();
    out.entries = m_bytes ? 1 : 0;
    out.weight = m_bytes;
    return out;
  }
  void resetCounters() override { m_use.resetCounters(); }
  std::optional<std::uint64_t> oldestUse() const override {
    // An emptied block must stop offering its stamp: trim would otherwise pick it again and again
    // without the weight falling.
    if (!m_bytes) return std::nullopt;
    return m_stamp;
  }
  void evictOldest() override { clear(); }
  void clear() override {
    // Reports the change from old weight to new, so it must run before m_bytes is zeroed or the
    // ledger would keep the 5000. Clearing twice reports 0 to 0, which does no harm.
    m_use.weighs(m_bytes, 0);
    m_bytes = 0;
  }

 private:
  CacheUse m_use;
  std::size_t m_bytes;
  std::uint64_t m_stamp = 0;
};

TEST(CacheRegistry, AnAdoptedAccountSharesTheBudget) {
  CacheRegistry registry;
  const CacheName name = CacheName::of("test.adopted.block", typeid(Block));
  // The block has to report to the ledger of the registry that adopts it, or its weight would not
  // count in that budget.
  CacheAccount& block = registry.adopt(name, std::make_unique<Block>(registry.ledger(), 5000));
  EXPECT_EQ(registry.find(name), &block);
  EXPECT_EQ(registry.weight(), 5000u);

  LruCache<int>& lru = registry.lru<int>("test.adopted.lru");
  registry.setBudget(6000);
  // 5000 and 2000 exceed 6000. Evicting the block removes its whole weight at once and leaves room
  // for "a".
  lru.set("a", 1, 2000);  // the block is older, so it goes
  EXPECT_EQ(registry.counters("test.adopted.block").weight, 0u);
  EXPECT_EQ(lru.get("a"), 1);
}

TEST(CacheRegistry, ClearAllDropsEveryMemoAndKeepsTheCounters) {
  CacheRegistry registry;
  LruCache<int>& lru = registry.lru<int>("test.clear.lru");
  IdentityCache<Record, int>& byRecord = registry.identity<Record, int>("test.clear.identity");
  const RecordRef a = record(1);
  lru.set("a", 1, 0);
  byRecord.emplace(a) = 1;
  registry.clearAll();
  EXPECT_EQ(lru.get("a"), std::nullopt);
  EXPECT_EQ(byRecord.find(a), nullptr);
  EXPECT_EQ(registry.weight(), 0u);
  // The miss is the get made after clearAll; counting goes on over the emptied cache.
  EXPECT_EQ(registry.counters("test.clear.lru").misses, 1u);
}

// A counter lives in this engine copy's registry, among the caches: it
// survives clearAll (it spares work, it holds none) and starts again with
// the counters.
TEST(CacheRegistry, ACounterCountsBesideTheCaches) {
  static const NamedCounter reads("test.counter.reads");
  // This thread's registry is shared with other code run on the thread, so the test compares with
  // a starting value instead of assuming zero.
  const std::uint64_t before = reads.value();
  reads.count();
  reads.count();
  EXPECT_EQ(reads.value(), before + 2);
  CacheRegistry& registry = CacheRegistry::current();
  EXPECT_EQ(registry.counters("test.counter.reads").misses, before + 2);
  EXPECT_EQ(registry.counters("test.counter.reads").weight, 0u);
  registry.clearAll();
  EXPECT_EQ(reads.value(), before + 2);
  // Resets the counts of every cache in this thread's registry, not just this counter.
  registry.resetCounters();
  EXPECT_EQ(reads.value(), 0u);
  std::thread([] { EXPECT_EQ(reads.value(), 0u); }).join();
}

}  // namespace
}  // namespace tsr
