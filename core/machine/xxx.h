// XXX: a 256-byte little-endian header, 2- and 4-byte records with 0x7F
// escapes (y up in the file), and a colour table after the records.
//
//   Bytes file = writeXxx(plan);
//   XxxFile read = readXxx(file);
#pragma once

#include <vector>

#include "machine/machine_encoding.h"

namespace tsr::machine {

Bytes writeXxx(const plan::StitchPlan& plan);

// The records up to the trailer as moves (a colour change for every 0x7F 08,
// which the writer also gives a stop), and the colour table's entries as
// threads {id "file-" + k, hex, name}. Stops at the first damage with what
// was read before; it checks what the writer made.
struct XxxFile {
  std::vector<MachineRecord> records;
  std::vector<Json> threads;
  RecordsEnd end = RecordsEnd::kEndOfBytes;  // kCutRecord for any damage
};
XxxFile readXxx(const Bytes& bytes);

}  // namespace tsr::machine
