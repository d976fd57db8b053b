// The heavy-design rule the preview and the canvas ask before they compute:
// designLoad(objects, includeHidden) → {stitches, rasterCells, needsWorker,
// complex, heavy}.
#include "plan/workload.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

Result<Json> runDesignLoad(const CallArgs& a, OperationContext&) {
  const Json& objects = arg(a, 0);
  if (!objects.is_array()) return internal::argumentFault("designLoad expects a list of design objects");
  const std::vector<model::ObjectViewRef> views = model::borrowObjects(objects);
  const plan::HiddenObjects hidden = arg(a, 1) == true ? plan::HiddenObjects::kInclude : plan::HiddenObjects::kSkip;
  const plan::DesignLoad load = plan::designLoad(views, hidden);
  Json out = jsonRecord(5);
  out["stitches"] = load.workload.stitches;
  out["rasterCells"] = load.workload.rasterCells;
  out["needsWorker"] = load.needsWorker;
  out["complex"] = load.complex;
  out["heavy"] = load.heavy;
  return out;
}

constexpr Operation kWorkloadOperations[] = {
    {"designLoad", runDesignLoad},
};

}  // namespace

std::span<const Operation> workloadOperations() { return kWorkloadOperations; }

}  // namespace tsr::wasm
