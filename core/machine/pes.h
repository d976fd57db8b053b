// PES: a version-6 header with the design name and thread list, the
// "CEmbOne"/"CSewSeg" geometry block, then the PEC section that machines
// stitch from (label, colour indices into a fixed 64-colour palette, the
// stitch stream, monochrome thumbnails) and a colour trailer. PEC
// coordinates are 0.1 mm with y down, like the plan.
//
//   Bytes file = TSR_TRY(writePes(plan, "Rose"));
//   PesFile read = readPes(file);
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "machine/machine_encoding.h"

namespace tsr::machine {

// Entry 0 is unused; entries 1 to 64 are the PEC thread colours.
const std::array<Rgb, 65>& pecPalette();

struct PesFile {
  std::vector<MachineRecord> records;  // stitch, jump, trim, colorChange, end
  std::vector<Json> threads;
  RecordsEnd end = RecordsEnd::kEndOfBytes;
};
PesFile readPes(const Bytes& bytes);

// The thread list of a "#PES0060" header; empty for other versions or a
// header that runs past the PEC section or the file.
std::vector<Json> readPesThreadHeader(const Bytes& bytes, std::size_t pecOffset);

// One PEC index per colour block: distinct colours take the nearest free
// palette entries in block order, then every block the nearest taken one.
std::vector<int> assignPecPalette(const std::vector<Rgb>& blockColours);

Result<Bytes> writePes(const plan::StitchPlan& plan, std::string_view name = "Untitled");

}  // namespace tsr::machine
