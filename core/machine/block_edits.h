// Edits of a stitch document's colour blocks that rework their commands:
// joining blocks with the trim that keeps the join from stitching across,
// cutting a block at its jumps, adding or taking away the trim before a
// jump, the runs of neighbouring blocks of one colour, and the order of a
// sort by colour.
//
//   std::vector<StitchCommand> joined = joinBlocks({a, b});
//   for (BlockPiece piece : jumpPieces(block)) ...
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "plan/stitch_plan.h"

namespace tsr::machine {

// The blocks' commands in order; between two blocks a trim at the end of
// the first and, unless the second begins with a jump, a jump to its first
// position. Empty blocks add nothing.
std::vector<plan::StitchCommand> joinBlocks(std::span<const std::span<const plan::StitchCommand>> blocks);

// The commands [begin, end) of one piece of a block cut at its jumps.
struct BlockPiece {
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const BlockPiece&, const BlockPiece&) = default;
};

// The block cut before every jump that follows another command; pieces
// without a single stitch are left out.
std::vector<BlockPiece> jumpPieces(std::span<const plan::StitchCommand> stitches);

struct TrimToggle {
  std::vector<plan::StitchCommand> stitches;
  // Where the jump stands now, less where it stood: minus the trims taken
  // away, or one for the trim put in.
  std::ptrdiff_t shift = 0;
};

// For a jump at `at` (at least 1): the trims directly before it removed, or
// when there are none, one trim at the previous command's position put in
// before it. Nothing for any other command.
std::optional<TrimToggle> toggleTrimBefore(std::span<const plan::StitchCommand> stitches, std::size_t at);

// A run of neighbouring visible blocks of one colour, at least two long.
struct ColorRun {
  std::size_t first = 0;
  std::size_t count = 0;
  friend bool operator==(const ColorRun&, const ColorRun&) = default;
};

// colors: the blocks' palette entries; a hidden block belongs to no run and
// parts the blocks around it.
std::vector<ColorRun> sameColorRuns(std::span<const Json> colors, const std::vector<bool>& hidden);

// The block indices in the order of their hex texts, lower-cased and
// compared as texts (a three-digit form is not expanded); equal texts keep
// their order.
std::vector<std::size_t> colorSortOrder(std::span<const std::string> hexes);

// A new thread palette for a stitch document. Each block colour finds the
// old entry of the same colour and takes the new entry that
// replacements[old id], or else the old id itself, names; blocks whose
// colour is in no old entry keep it. Fails with "invalid palette ids"
// (duplicate ids), "invalid replacement" (a target not in the new palette)
// or "used colour needs replacement", and with the validator's failures.
struct BlockPalette {
  Json palette;                      // the new entries as validated
  std::vector<std::optional<Json>> colors;  // a block's new colour, or nothing to keep its own
};
Result<BlockPalette> applyBlockPalette(std::span<const Json> colors, const Json& oldPalette, const Json& newPalette,
                                       const Json& replacements);

}  // namespace tsr::machine
