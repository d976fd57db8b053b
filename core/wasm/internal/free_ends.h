// The free-end index of a project record, built once while that record is
// the one asked: the preview asks for it once per object and a freehand
// stroke once per pointer move, over the same design. It is kept among the
// engine's caches ("wasm.freeEnds"), so the budget counts it and clearing
// the caches drops it.
//
//   const plan::FreeEndIndex& ends = internal::freeEndsOf(project);
#pragma once
#include <memory>

#include "model/project_view.h"
#include "plan/stitch_plan.h"

namespace tsr::wasm::internal {

// The index over every open line of the design.
const plan::FreeEndIndex& capFreeEnds(const std::shared_ptr<const model::ProjectView>& project);
// That index, or the neutral one unless a visible satin asks for automatic caps.
const plan::FreeEndIndex& freeEndsOf(const std::shared_ptr<const model::ProjectView>& project);

}  // namespace tsr::wasm::internal
