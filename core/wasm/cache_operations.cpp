// The operations over the caches of the engine copy that runs them (the
// page's instance or a worker's): the counters, clearing every memo (for
// tests, and when memory runs short) and the memory budget.
//
// cacheCounters answers {budget, weight, caches: [{name, hits, misses,
// evictions, entries, weight}]}, the caches by name, weights in bytes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/cache_registry.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

using internal::argumentFault;

// The largest whole number JavaScript holds exactly: a budget beyond it
// would not read back as it was set.
constexpr double kMaxBudgetBytes = 9007199254740991.0;

Json countersJson(const CacheCounters& counters) {
  Json out = jsonRecord(6);
  out["name"] = counters.name;
  out["hits"] = counters.hits;
  out["misses"] = counters.misses;
  out["evictions"] = counters.evictions;
  out["entries"] = counters.entries;
  out["weight"] = counters.weight;
  return out;
}

Result<Json> runCacheCounters(const CallArgs&, OperationContext&) {
  CacheRegistry& registry = CacheRegistry::current();
  Json caches = Json::array();
  for (const CacheCounters& counters : registry.counters()) caches.push_back(countersJson(counters));
  Json out = jsonRecord(3);
  out["budget"] = registry.budget();
  out["weight"] = registry.weight();
  out["caches"] = std::move(caches);
  return out;
}

Result<Json> runResetCacheCounters(const CallArgs&, OperationContext&) {
  CacheRegistry::current().resetCounters();
  return Json();
}

Result<Json> runClearCaches(const CallArgs&, OperationContext&) {
  CacheRegistry::current().clearAll();
  return Json();
}

Result<Json> runSetCacheBudget(const CallArgs& a, OperationContext&) {
  const Json& bytes = arg(a, 0);
  const double value = bytes.is_number() ? bytes.get<double>() : -1;
  if (!(value >= 0 && value <= kMaxBudgetBytes && std::floor(value) == value)) {
    return argumentFault("the cache budget must be a whole number of bytes from 0 to 2^53 - 1");
  }
  // A 32-bit heap cannot hold more than its addresses reach anyway.
  const double reach = static_cast<double>(std::numeric_limits<std::size_t>::max());
  CacheRegistry::current().setBudget(static_cast<std::size_t>(std::min(value, reach)));
  return Json();
}

constexpr Operation kCacheOperations[] = {
    {"cacheCounters", runCacheCounters},
    {"resetCacheCounters", runResetCacheCounters},
    {"clearCaches", runClearCaches},
    {"setCacheBudget", runSetCacheBudget},
};

}  // namespace

std::span<const Operation> cacheOperations() { return kCacheOperations; }

}  // namespace tsr::wasm
