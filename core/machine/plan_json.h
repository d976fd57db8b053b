// A stitch plan as the interface hands it to the machine writers: the
// commands, the thread order and the one planner flag the writers read.
//
//   MachinePlanInput input = TSR_TRY(machinePlanFromJson(json));
//   Bytes file = TSR_TRY(machineFileBytes("vp3", input.plan, name, input.flags));
#pragma once

#include "machine/machine_encoding.h"

namespace tsr {

struct MachinePlanInput {
  StitchPlan plan;
  MachinePlanFlags flags;
};

// Reads {stitches: [{x, y, cmd}], threadOrder?: [entry], requiresExplicitJumps?};
// other members (stats, stop hints) are not needed by the writers. Fails with
// "invalid stitch plan: " and what is wrong.
Result<MachinePlanInput> machinePlanFromJson(const Json& value);

}  // namespace tsr
