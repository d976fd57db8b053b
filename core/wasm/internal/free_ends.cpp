#include "wasm/internal/free_ends.h"

#include "common/cache_registry.h"
#include "plan/free_end_index.h"

namespace tsr::wasm::internal {
namespace {

// The index's grid hides inside its test, out of reach of a weigher: it
// grows with the design's open lines, so it is weighed by the objects.
constexpr std::size_t kBytesPerObject = 512;

struct Kept {
  plan::FreeEndIndex index;
  std::size_t weight = 0;
};

std::size_t keptWeight(const Kept& kept) { return kept.weight; }

}  // namespace

const plan::FreeEndIndex& capFreeEnds(const std::shared_ptr<const model::ProjectView>& project) {
  static const NamedIdentityCache<model::ProjectView, Kept> kept("wasm.freeEnds", &keptWeight);
  if (const Kept* hit = kept.find(project)) return hit->index;
  Kept& made = kept.emplace(project);
  made.index = plan::capFreeEndIndex(project->objects);
  made.weight = sizeof(Kept) + made.index.signature.size() + project->objects.size() * kBytesPerObject;
  IdentityCache<model::ProjectView, Kept>& cache = kept.instance();
  cache.refresh();
  // Only the record asked last is kept: the entry just handed out is never the one taken.
  while (cache.size() > 1) cache.evictOldest();
  return made.index;
}

const plan::FreeEndIndex& freeEndsOf(const std::shared_ptr<const model::ProjectView>& project) {
  static const plan::FreeEndIndex kNeutral;
  return plan::asksFreeEnds(project->objects) ? capFreeEnds(project) : kNeutral;
}

}  // namespace tsr::wasm::internal
