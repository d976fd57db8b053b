// The stitch planner operations the interface calls by name.
//
// compileProjectPlan answers the whole plan as JSON (small designs, tests);
// compileProjectPlanPacked answers the plan's fields and owner table and
// keeps the bulk arrays for the facade export takePackedPlan, which hands
// them to JavaScript as typed arrays copied out of the heap.
#include <optional>

#include "model/project.h"
#include "plan/compile.h"
#include "plan/packed_plan.h"
#include "wasm/operations.h"

namespace tsr::wasm {

// The arrays of the last packed compile on this thread, taken once.
std::optional<PackedPlan> takePackedPlanSlot();

namespace {

thread_local std::optional<PackedPlan> packedSlot;


Result<std::shared_ptr<const StitchPlan>> compileFromArgs(const Json& a, OperationContext& c) {
  const Json project = TSR_TRY(model::normalizeProject(arg(a, 0), {}, c.known));
  return compileProjectPlan(project, compileOptionsFromJson(arg(a, 1)), settingsSnapshotFromJson(arg(a, 2)));
}

Result<Json> runCompileProjectPlan(const Json& a, OperationContext& c) {
  const std::shared_ptr<const StitchPlan> plan = TSR_TRY(compileFromArgs(a, c));
  return Json{{"plan", stitchPlanToJson(*plan)}, {"ownerRanges", ownerRangesToJson(ownerRanges(plan))}};
}

Result<Json> runCompileProjectPlanPacked(const Json& a, OperationContext& c) {
  packedSlot.reset();
  const std::shared_ptr<const StitchPlan> plan = TSR_TRY(compileFromArgs(a, c));
  PackedPlan packed = packStitchPlan(plan);
  Json answer{{"meta", std::move(packed.meta)},
              {"owners", ownerRangesToJson(packed.owners)},
              {"commandCount", packed.commands.size()}};
  packed.meta = Json();
  packedSlot = std::move(packed);
  return answer;
}

Result<Json> runSettingsKey(const Json& a, OperationContext&) {
  return Json(settingsKey(settingsSnapshotFromJson(arg(a, 0))));
}

constexpr Operation kPlanOperations[] = {
    {"compileProjectPlan", &runCompileProjectPlan},
    {"compileProjectPlanPacked", &runCompileProjectPlanPacked},
    {"settingsKey", &runSettingsKey},
};

}  // namespace

std::optional<PackedPlan> takePackedPlanSlot() {
  std::optional<PackedPlan> out = std::move(packedSlot);
  packedSlot.reset();
  return out;
}

std::span<const Operation> planOperations() { return kPlanOperations; }

}  // namespace tsr::wasm
