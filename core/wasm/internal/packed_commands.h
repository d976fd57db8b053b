// Stitch commands crossing the facade packed: coords (Float64Array x0, y0,
// x1, y1, …) and cmds (Uint8Array of core's command codes), one block's
// commands or several laid end to end.
//
//   std::vector<StitchCommand> block = TSR_TRY(packedCommandsArg(arg(a, 0), arg(a, 1), c.buffers));
//   out["coords"] = …; attachPackedCommands(out, block, c.buffers);
#pragma once

#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "plan/stitch_plan.h"
#include "wasm/buffers.h"

namespace tsr::wasm::internal {

// Fails when the two lists disagree in length, a code is unknown or a point is not finite.
Result<std::vector<plan::StitchCommand>> packedCommandsArg(const Json& coords, const Json& cmds, CallBuffers& buffers);

// Sets out["coords"] and out["cmds"] to attachments of the commands.
void attachPackedCommands(Json& out, const std::vector<plan::StitchCommand>& stitches, CallBuffers& buffers);

}  // namespace tsr::wasm::internal
