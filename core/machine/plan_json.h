// A stitch plan as the interface hands it to the machine writers: the
// commands, the thread order and the one planner flag the writers read.
//
//   MachinePlanInput input = TSR_TRY(machinePlanFromJson(json));
//   Bytes file = TSR_TRY(machineFileBytes("vp3", input.plan, name, input.flags));
#pragma once

#include "machine/machine_encoding.h"

namespace tsr::machine {

struct MachinePlanInput {
  plan::StitchPlan plan;
  MachinePlanFlags flags;
};

// Reads {stitches: [{x, y, cmd}], threadOrder?: [entry], requiresExplicitJumps?};
// other members (stats, stop hints) are not needed by the writers. Fails with
// "invalid stitch plan: " and what is wrong.
Result<MachinePlanInput> machinePlanFromJson(const Json& value);

// The same from the packed form that crosses the facade: x0, y0, x1, y1, …
// and one command code per command (StitchCmd's order: 0 stitch … 5 end),
// with the thread order as a JSON list.
Result<MachinePlanInput> machinePlanFromPacked(const std::vector<double>& coords, const std::vector<std::uint8_t>& cmds,
                                               const Json& threadOrder, bool requiresExplicitJumps);

}  // namespace tsr::machine
