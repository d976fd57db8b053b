// The PEC stream and the pieces of a PES file built from it, shared by the
// PES writer, the reader and their tests.
#pragma once

#include <optional>
#include <vector>

#include "machine/machine_encoding.h"

namespace tsr::machine::internal {

struct PecBlock {
  Rgb colour;
  std::optional<Json> thread;         // the palette entry the colour came from
  std::vector<MachinePoint> points;   // stitch positions relative to the plan origin
};

struct PecEncoding {
  Bytes stream;  // the encoded plan after the leading move, closed by 0xFF
  std::vector<PecBlock> blocks;
  MachinePoint boxMin, boxMax;  // over all stitch positions; zero without stitches
};

long pecDistance(Rgb a, Rgb b);
// One axis of a PEC stitch record at `at`: the 12-bit long form (its flag
// bits added to `flags`) or the 7-bit short form; none when the bytes end.
std::optional<int> readPecValue(const Bytes& bytes, std::size_t& at, int& flags);
PecEncoding encodePecStitches(const plan::StitchPlan& plan);

// The leading move from the box's top-left corner to the plan origin, then the stream.
Bytes pecStitchPart(const PecEncoding& encoding);

// Empty when the stitch part yields no section.
Result<Bytes> writePesGeometry(const Bytes& stitchPart, const PecEncoding& encoding);

Result<void> pushPecSection(Bytes& out, std::string_view name, const PecEncoding& encoding,
                            const std::vector<int>& indices, const Bytes& stitchPart);

}  // namespace tsr::machine::internal
