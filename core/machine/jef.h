// JEF: a 116-byte little-endian header with hoop-fit data, a table of thread
// colours as indices into a fixed 78-colour palette, then 2- and 4-byte
// records closed by 80 10.
//
//   Bytes file = writeJef(plan);
//   JefFile read = readJef(file);
#pragma once

#include <array>
#include <vector>

#include "machine/machine_encoding.h"

namespace tsr::machine {

// Width and height in 0.1 mm; 1 (50 × 50 mm), 3 (126 × 110), 2 (140 × 200),
// 4 (200 × 200) or 0 when the design fits none.
int jefHoopCode(int width, int height);
// Entry 0 is unused; entries 1 to 78 are the thread colours.
const std::array<Rgb, 79>& jefPalette();

Bytes writeJef(const plan::StitchPlan& plan);

struct JefFile {
  std::vector<MachineRecord> records;
  std::vector<Json> threads;  // {id "file-" + k, hex, name}
  RecordsEnd end = RecordsEnd::kEndOfBytes;
};
JefFile readJef(const Bytes& bytes);

}  // namespace tsr::machine
