// EXP (a header-less stream of 2- and 4-byte records) and its two side
// files: the ".inf" thread list and the 100 × 100 ".bmp" picture.
//
//   Bytes design = writeExp(plan);
//   Bytes threads = writeInfSidecar(plan);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine_encoding.h"

namespace tsr::machine {

Bytes writeExp(const plan::StitchPlan& plan);
MachineRecords readExp(const Bytes& bytes);  // stitch, jump, trim, colorChange; EXP has no end record

// The thread of every colour block as the machine counts them: a machine
// stop repeats the thread before it.
std::vector<Json> colorSequence(const plan::StitchPlan& plan);

Bytes writeInfSidecar(const plan::StitchPlan& plan);
Bytes writeInfSidecar(const std::vector<Json>& entries, std::string_view defaultBrand = "");

struct InfRecord {
  int colorNumber = 0;
  int r = 0, g = 0, b = 0;
  int catalog = 0;
  std::string brand;
  std::string name;
  friend bool operator==(const InfRecord&, const InfRecord&) = default;
};
// A malformed file gives fewer records, never a failure.
std::vector<InfRecord> readInfSidecar(const Bytes& bytes);

// RGBA pixels, row by row from the top; each pixel becomes the index of the
// nearest entry of the 256-colour system palette.
Bytes writeBmpPreview(const std::vector<std::uint8_t>& rgba, int width, int height);
Rgb bmpPaletteColour(int index);

}  // namespace tsr::machine
