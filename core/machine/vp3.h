// VP3: big-endian nested blocks, each with its length in front: a file
// header, one design block and one section per colour block, each section
// with its thread texts and a list of stitch deltas. Positions are 0.1 mm
// × 100; header and section positions count y upwards, stitch deltas
// downwards as in the plan. There is no jump record: the next stitch's delta
// covers a jump, so plans that need explicit jumps are refused.
//
//   Bytes file = TSR_TRY(writeVp3(plan, flags));
#pragma once

#include "machine/machine_encoding.h"

namespace tsr::machine {

// Fails with "ith.error.zipVp3" when the plan requires explicit jumps and
// with "VP3 thread text too long" for a thread text over 65535 bytes.
Result<Bytes> writeVp3(const plan::StitchPlan& plan, const MachinePlanFlags& flags = {});

}  // namespace tsr::machine
