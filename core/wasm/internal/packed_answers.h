// The transfer form of plans that several operations answer and read: the
// commands as two attachments beside the plan's other fields. Stitch jobs
// cross between page and worker in this form, so their buffers can be moved
// instead of copied.
//
//   out["value"] = packedPlanJson(plan, c.buffers);
//   std::shared_ptr<const StitchPlan> plan = TSR_TRY(packedPlanArg(payload["plan"], c.buffers));
#pragma once

#include <memory>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "plan/stitch_plan.h"
#include "wasm/buffers.h"

namespace tsr::wasm::internal {

// {meta, owners, xy, commands}: xy a Float64Array of x, y per command,
// commands a Uint8Array of packed command codes.
Json packedPlanJson(const std::shared_ptr<const plan::StitchPlan>& plan, CallBuffers& buffers);
// The plan a request brought in that form; a malformed one fails at the facade.
Result<std::shared_ptr<const plan::StitchPlan>> packedPlanArg(const Json& raw, CallBuffers& buffers);

}  // namespace tsr::wasm::internal
