// XXX: a 256-byte little-endian header, 2- and 4-byte records with 0x7F
// escapes (y up in the file), and a colour table after the records.
//
//   Bytes file = writeXxx(plan);
#pragma once

#include "machine/machine_encoding.h"

namespace tsr::machine {

Bytes writeXxx(const plan::StitchPlan& plan);

}  // namespace tsr::machine
