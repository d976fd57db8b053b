// Resizing the plain stitches of a stitch document's colour blocks, and the
// figures of a set of blocks that the resize dialog shows.
//
// A machine file holds only needle positions, so a scaled block would keep
// its stitch count and every stitch would grow or shrink with the factor:
// enlarged stitches get long and loose, shrunk ones pile up. Scaling
// therefore thins stitches that became too short and cuts those that became
// too long, within the longest stitch the block had before.
//
//   std::vector<StitchCommand> bigger = scaleStitches(block, {2, 2, {cx, cy}});
//   BlockFigures figures = blockFigures({block});
#pragma once

#include <span>
#include <vector>

#include "plan/stitch_plan.h"

namespace tsr::machine {

// A stitch closer than this to the last kept one is thinned out after scaling.
inline constexpr double kResampleMinStitchMm = 0.6;
// A thinned stitch may lie at most this far off the line that replaces it.
inline constexpr double kResampleToleranceMm = 0.2;
// The longest stitch after scaling is at least this, else 1.02 × the block's longest before.
inline constexpr double kResampleMaxStitchFloorMm = 5;

struct BlockScale {
  double fx = 1;
  double fy = 1;
  double cx = 0;  // the centre the block is scaled about
  double cy = 0;
};

// Every command scaled about the centre, then each run of consecutive stitch
// commands thinned and densified; every other command keeps its place in the
// list and breaks the runs.
std::vector<plan::StitchCommand> scaleStitches(std::span<const plan::StitchCommand> stitches, const BlockScale& scale);

struct BlockFigures {
  bool hasPoints = false;  // false: no command at all, the box is meaningless
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
  long stitchCount = 0;
  // Summed distances between consecutive stitch commands of a block; any
  // other command, and the start of the next block, breaks the chain.
  double threadMm = 0;
};

// The box over every command of the blocks, their stitch count and thread.
BlockFigures blockFigures(std::span<const std::span<const plan::StitchCommand>> blocks);

}  // namespace tsr::machine
