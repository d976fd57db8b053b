// VP3: big-endian nested blocks, each with its length in front: a file
// header, one design block and one section per colour block, each section
// with its thread texts and a list of stitch deltas. Positions are 0.1 mm
// × 100; header and section positions count y upwards, stitch deltas
// downwards as in the plan. There is no jump record: the next stitch's delta
// covers a jump, so plans that need explicit jumps are refused.
//
//   Bytes file = TSR_TRY(writeVp3(plan, flags));
//   Vp3File read = readVp3(file);
#pragma once

#include <vector>

#include "machine/machine_encoding.h"

namespace tsr::machine {

// Fails with "ith.error.zipVp3" when the plan requires explicit jumps and
// with "VP3 thread text too long" for a thread text over 65535 bytes.
Result<Bytes> writeVp3(const plan::StitchPlan& plan, const MachinePlanFlags& flags = {});

// What a VP3 holds, as moves: a colour change before every section but the
// first, a jump to a section's start where the needle is not there yet, the
// stitches and trims; the trim that closes the last list is the end. One
// thread per section {id "file-" + k, hex, name}. Stops at the first damage
// with what was read before; no machine opens VP3 through here, it checks
// what the writer made.
struct Vp3File {
  std::vector<MachineRecord> records;
  std::vector<Json> threads;
  RecordsEnd end = RecordsEnd::kEndOfBytes;  // kCutRecord for any damage
};
Vp3File readVp3(const Bytes& bytes);

}  // namespace tsr::machine
