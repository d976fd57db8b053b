// The stitch planner operations the interface calls by name.
//
// compileProjectPlan answers the whole plan as JSON (small designs, tests);
// compileProjectPlanPacked answers the plan's fields and owner table with
// the commands as two attachments: xy (Float64Array x, y per command) and
// commands (Uint8Array, one code per command).
#include "model/project.h"
#include "plan/compile.h"
#include "plan/packed_plan.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

Result<std::shared_ptr<const StitchPlan>> compileFromArgs(const Json& a, OperationContext& c) {
  const Json project = TSR_TRY(model::normalizeProject(arg(a, 0), {}, c.known));
  return compileProjectPlan(project, compileOptionsFromJson(arg(a, 1)), settingsSnapshotFromJson(arg(a, 2)));
}

Result<Json> runCompileProjectPlan(const Json& a, OperationContext& c) {
  const std::shared_ptr<const StitchPlan> plan = TSR_TRY(compileFromArgs(a, c));
  return Json{{"plan", stitchPlanToJson(*plan)}, {"ownerRanges", ownerRangesToJson(ownerRanges(plan))}};
}

Result<Json> runCompileProjectPlanPacked(const Json& a, OperationContext& c) {
  const std::shared_ptr<const StitchPlan> plan = TSR_TRY(compileFromArgs(a, c));
  PackedPlan packed = packStitchPlan(plan);
  Json answer = jsonRecord(4);
  answer["meta"] = std::move(packed.meta);
  answer["owners"] = ownerRangesToJson(packed.owners);
  answer["xy"] = c.buffers.attach(std::move(packed.xy));
  answer["commands"] = c.buffers.attach(std::move(packed.commands));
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

std::span<const Operation> planOperations() { return kPlanOperations; }

}  // namespace tsr::wasm
