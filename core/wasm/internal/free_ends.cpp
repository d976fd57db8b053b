#include "wasm/internal/free_ends.h"

#include <algorithm>

#include "plan/free_end_index.h"

namespace tsr::wasm::internal {
namespace {

struct Kept {
  std::weak_ptr<const model::ProjectView> project;
  plan::FreeEndIndex index;
};

}  // namespace

const plan::FreeEndIndex& capFreeEnds(const std::shared_ptr<const model::ProjectView>& project) {
  thread_local Kept kept;
  // A record that was collected never compares equal, even at the same address.
  if (kept.project.lock() != project) {
    kept.index = plan::capFreeEndIndex(project->objects);
    kept.project = project;
  }
  return kept.index;
}

const plan::FreeEndIndex& freeEndsOf(const std::shared_ptr<const model::ProjectView>& project) {
  static const plan::FreeEndIndex kNeutral;
  return plan::asksFreeEnds(project->objects) ? capFreeEnds(project) : kNeutral;
}

}  // namespace tsr::wasm::internal
