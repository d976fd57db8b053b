// The stitch planner operations the interface calls by name.
//
// compileProjectPlan answers the whole plan as JSON (small designs, tests);
// compileProjectPlanPacked answers the plan's fields and owner table with
// the commands as two attachments: xy (Float64Array x, y per command) and
// commands (Uint8Array, one code per command).
#include "model/project.h"
#include "plan/compile.h"
#include "wasm/internal/packed_answers.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using plan::StitchPlan;

namespace {

// The project as the planner reads it. A project the normaliser answered
// before is its record's view as the table keeps it; any other is
// normalised first, its known objects keeping their views.
Result<std::shared_ptr<const model::ProjectView>> normalizedProject(const CallArgs& a, std::size_t i) {
  if (a.isNormalizedProject(i)) return a.project(i);
  auto normalized = std::make_shared<const Json>(TSR_TRY(model::normalizeProject(*a.projectSource(i))));
  auto view = std::make_shared<model::ProjectView>();
  view->fields = normalized;
  const Json& objects = (*normalized)["objects"];
  view->objects.reserve(objects.size());
  for (const Json& object : objects) {
    if (isRecordMarker(object)) {
      view->objects.push_back(a.recordObject(recordMarkerNumber(object)));
    } else {
      view->objects.push_back(model::ObjectView::borrow(object));
    }
  }
  return std::shared_ptr<const model::ProjectView>(std::move(view));
}

Result<std::shared_ptr<const StitchPlan>> compileFromArgs(const CallArgs& a, OperationContext&) {
  const std::shared_ptr<const model::ProjectView> project = TSR_TRY(normalizedProject(a, 0));
  return compileProjectPlan(*project, plan::compileOptionsFromJson(arg(a, 1)),
                            plan::settingsSnapshotFromJson(arg(a, 2)));
}

Result<Json> runCompileProjectPlan(const CallArgs& a, OperationContext& c) {
  const std::shared_ptr<const StitchPlan> plan = TSR_TRY(compileFromArgs(a, c));
  return Json{{"plan", stitchPlanToJson(*plan)}, {"ownerRanges", ownerRangesToJson(ownerRanges(plan))}};
}

Result<Json> runCompileProjectPlanPacked(const CallArgs& a, OperationContext& c) {
  return internal::packedPlanJson(TSR_TRY(compileFromArgs(a, c)), c.buffers);
}

Result<Json> runSettingsKey(const CallArgs& a, OperationContext&) {
  return Json(settingsKey(plan::settingsSnapshotFromJson(arg(a, 0))));
}

constexpr Operation kPlanOperations[] = {
    {"compileProjectPlan", &runCompileProjectPlan},
    {"compileProjectPlanPacked", &runCompileProjectPlanPacked},
    {"settingsKey", &runSettingsKey},
};

}  // namespace

std::span<const Operation> planOperations() { return kPlanOperations; }

}  // namespace tsr::wasm
