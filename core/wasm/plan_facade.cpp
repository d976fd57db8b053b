// The packed plan's bulk arrays for JavaScript: after the operation
// compileProjectPlanPacked, takePackedPlan answers {ok, xy: Float64Array,
// commands: Uint8Array}, copies out of the heap that stay valid when memory
// grows. The arrays are handed out once.
#include <emscripten/bind.h>

#include "plan/packed_plan.h"
#include "wasm/js_values.h"

namespace tsr::wasm {

std::optional<PackedPlan> takePackedPlanSlot();

namespace {

val takePackedPlanExport() {
  return guarded("takePackedPlan", [] {
    std::optional<PackedPlan> packed = takePackedPlanSlot();
    if (!packed) return errorValue(Error{.message = "no packed plan to take", .stage = "facade"});
    val answer = okValue();
    answer.set("xy", copyToTypedArray(packed->xy));
    answer.set("commands", copyToTypedArray(packed->commands));
    return answer;
  });
}

}  // namespace
}  // namespace tsr::wasm

EMSCRIPTEN_BINDINGS(tessaryn_plan) { emscripten::function("takePackedPlan", &tsr::wasm::takePackedPlanExport); }
