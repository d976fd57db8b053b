/*
 * Checks that a cached value answers only for the record it was stored under, and that entries of
 * dead records do not pile up. The caches here stand alone, attached to no registry, so no budget
 * evicts anything and entries leave only when found stale or swept.
 */
#include "common/identity_cache.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tsr {
namespace {

struct Record {
  int value;
};

TEST(IdentityCache, AnswersPerRecordNotPerContent) {
  IdentityCache<Record, int> cache;
  const auto a = std::make_shared<const Record>(Record{1});
  // Both records are alive at once, so equal content still means two addresses and two keys.
  const auto twin = std::make_shared<const Record>(Record{1});
  EXPECT_EQ(cache.find(a), nullptr);
  cache.emplace(a) = 10;
  ASSERT_NE(cache.find(a), nullptr);
  EXPECT_EQ(*cache.find(a), 10);
  EXPECT_EQ(cache.find(twin), nullptr);
  const std::shared_ptr<const Record> copy = a;
  EXPECT_EQ(*cache.find(copy), 10) << "a copy of the pointer is the same record";
}

TEST(IdentityCache, FreedRecordsAddressReusedByANewRecordIsAMiss) {
  alignas(Record) unsigned char storage[sizeof(Record)];
  auto place = [&](int value) {
    // The deleter does nothing because the storage is on the stack; building each record there
    // makes the address reuse certain instead of leaving it to the allocator.
    return std::shared_ptr<const Record>(new (storage) Record{value}, [](const Record*) {});
  };
  IdentityCache<Record, int> cache;
  auto first = place(1);
  cache.emplace(first) = 100;
  first.reset();
  const auto second = place(2);
  ASSERT_EQ(static_cast<const void*>(second.get()), static_cast<const void*>(storage));
  // The weak_ptr kept in the entry has expired, so find erases the entry, and emplace then builds
  // a value-initialised one.
  EXPECT_EQ(cache.find(second), nullptr);
  EXPECT_EQ(cache.emplace(second), 0) << "a fresh value, not the freed record's";
}

TEST(IdentityCache, AliasOfAnotherOwnerAtTheSameAddressIsAMiss) {
  // An aliasing shared_ptr can point at a live address under a different
  // owner; matching by address alone would then answer for the wrong record.
  struct Holder {
    Record record;
  };
  IdentityCache<Record, int> cache;
  const auto holder = std::make_shared<Holder>(Holder{{5}});
  const std::shared_ptr<const Record> viaHolder(holder, &holder->record);
  // This pointer has its own control block while the holder keeps the record alive. Neither has
  // expired, so only the owner comparison can tell them apart.
  const std::shared_ptr<const Record> unowned(&holder->record, [](const Record*) {});
  cache.emplace(viaHolder) = 1;
  EXPECT_EQ(cache.find(unowned), nullptr);
}

TEST(IdentityCache, SweepsDeadEntriesSoItStaysBounded) {
  IdentityCache<Record, std::string> cache;
  const auto survivor = std::make_shared<const Record>(Record{0});
  cache.emplace(survivor) = "kept";
  for (int i = 0; i < 10'000; ++i) {
    const auto temporary = std::make_shared<const Record>(Record{i});
    cache.emplace(temporary) = "dropped";
  }
  // A sweep runs when an insertion meets 64 entries, and by then every temporary has died. Only
  // the survivor remains and the threshold stays at 64, so the bound leaves room to spare.
  EXPECT_LE(cache.size(), 130u);
  ASSERT_NE(cache.find(survivor), nullptr);
  EXPECT_EQ(*cache.find(survivor), "kept");

  // Holding the pointers keeps these records alive, so sweeps must pass over them and raise the
  // threshold to twice the entries left.
  std::vector<std::shared_ptr<const Record>> live;
  for (int i = 0; i < 1'000; ++i) {
    live.push_back(std::make_shared<const Record>(Record{i}));
    cache.emplace(live.back()) = "live";
  }
  for (const auto& record : live) EXPECT_NE(cache.find(record), nullptr);
}

}  // namespace
}  // namespace tsr
