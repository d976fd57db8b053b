/*
 * Pins the cache's eviction order and weight arithmetic. An entry weighs two per UTF-16 unit of
 * its key plus the weight passed to set, so a one-letter key given 38 weighs 40. A successful get
 * reorders the entries, so a get placed before a keysOf check can change what that check sees.
 */
#include "common/lru_cache.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tsr {
namespace {

std::vector<std::string> keysOf(const LruCache<int>& cache) {
  std::vector<std::string> keys;
  for (const auto& entry : cache.entries()) keys.push_back(entry.key);
  return keys;
}

TEST(LruCache, DefaultsAndEntryWeight) {
  LruCache<int> cache = createLruCache<int>();
  EXPECT_EQ(cache.maxEntries(), 128u);
  EXPECT_EQ(cache.maxWeight(), 8u * 1024 * 1024);
  EXPECT_EQ(createLruCache<int>(16).maxWeight(), 8u * 1024 * 1024);

  cache.set("abc", 1, 10);
  EXPECT_EQ(cache.entries().front().weight, 16u) << "3 characters × 2 + 10";
  // Key length is counted in UTF-16 units: "é" is one, "𝄞" (outside the
  // Basic Multilingual Plane) two, whatever their UTF-8 byte counts.
  cache.set("\xC3\xA9\xF0\x9D\x84\x9E", 2, 0);
  EXPECT_EQ(cache.entries().back().weight, 6u);
  EXPECT_EQ(cache.weight(), 22u);
}

TEST(LruCache, GetMovesAHitToTheMostRecentPosition) {
  LruCache<int> cache(3);
  cache.set("a", 1, 0);
  cache.set("b", 2, 0);
  cache.set("c", 3, 0);
  EXPECT_EQ(cache.get("a"), 1);
  EXPECT_EQ(cache.get("missing"), std::nullopt);
  EXPECT_EQ(keysOf(cache), (std::vector<std::string>{"b", "c", "a"}));
  // Each entry weighs only 2 here, so it is the count limit of 3 that evicts.
  cache.set("d", 4, 0);
  EXPECT_EQ(keysOf(cache), (std::vector<std::string>{"c", "a", "d"})) << "b was least recent";
}

TEST(LruCache, SetReplacesAnExistingEntryAsTheMostRecent) {
  LruCache<int> cache;
  cache.set("a", 1, 100);
  cache.set("b", 2, 0);
  cache.set("a", 3, 10);
  EXPECT_EQ(keysOf(cache), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(cache.get("a"), 3);
  // b counts 2 and the new a 2 + 10; had the old a stayed, its 102 would show in the sum.
  EXPECT_EQ(cache.weight(), 2u + 12u) << "the old weight of a is gone";
}

TEST(LruCache, EvictsLeastRecentWhileOverWeight) {
  LruCache<int> cache(10, 100);
  cache.set("a", 1, 38);  // 40
  cache.set("b", 2, 38);  // 40
  cache.set("c", 3, 18);  // 20: exactly at the limit, nothing evicted
  EXPECT_EQ(cache.weight(), 100u);
  EXPECT_EQ(keysOf(cache).size(), 3u);
  // The total reaches 150; dropping a leaves 110, still over 100, and dropping b leaves 70.
  cache.set("d", 4, 48);  // 50: a and b must both go
  EXPECT_EQ(keysOf(cache), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(cache.weight(), 70u);
}

TEST(LruCache, EntryHeavierThanTheLimitIsNotStoredAndDropsTheOldValue) {
  LruCache<int> cache(10, 100);
  cache.set("a", 1, 10);
  cache.set("keep", 2, 10);
  cache.set("a", 3, 99);  // 2 + 99 > 100
  EXPECT_EQ(cache.get("a"), std::nullopt);
  EXPECT_EQ(keysOf(cache), (std::vector<std::string>{"keep"})) << "others are not evicted";
  // Only keep is left, at 4 × 2 + 10.
  EXPECT_EQ(cache.weight(), 18u);
  // The 18 of keep no longer fit beside these 100, so keep is evicted and b stays.
  cache.set("b", 4, 98);  // 2 + 98 = 100: at the limit, stored
  EXPECT_EQ(cache.get("b"), 4);
}

TEST(LruCache, ClearEmptiesAndResetsTheWeight) {
  LruCache<int> cache;
  cache.set("a", 1, 5);
  cache.set("b", 2, 5);
  cache.clear();
  EXPECT_TRUE(cache.entries().empty());
  EXPECT_EQ(cache.weight(), 0u);
  EXPECT_EQ(cache.get("a"), std::nullopt);
  // Setting a cleared key again shows that the index was emptied with the list; a leftover index
  // entry would point at an erased list node.
  cache.set("a", 7, 0);
  EXPECT_EQ(cache.get("a"), 7);
}

}  // namespace
}  // namespace tsr
