// Moving and turning the plain stitches of a stitch document's blocks, and
// finding blocks on the stitch-file canvas: the block under a press and the
// blocks a marquee catches. Scaling goes through scaleStitches, so a block
// resized by the frame and by the resize dialog comes out stitch for stitch
// the same.
//
//   std::vector<StitchCommand> turned = transformStitches(block, BlockTransform::rotate(0.5, {cx, cy}));
//   std::optional<std::size_t> hit = nearestBlock(blocks, {x, y}, kBlockHitRadiusMm);
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "geometry/point.h"
#include "machine/block_scale.h"
#include "plan/stitch_plan.h"

namespace tsr::machine {

// A press hits a block when one of its needle positions lies this close.
inline constexpr double kBlockHitRadiusMm = 5;

enum class BlockTransformKind {
  kMove,    // by (dx, dy)
  kRotate,  // by ang radians about the centre
  kScale,   // by (fx, fy) about the centre, then resampled
};

struct BlockTransform {
  BlockTransformKind kind = BlockTransformKind::kMove;
  double dx = 0;
  double dy = 0;
  double ang = 0;
  BlockScale scale{};  // fx, fy and the centre of a scale; the centre of a turn

  static BlockTransform move(double dx, double dy) { return {BlockTransformKind::kMove, dx, dy, 0, {}}; }
  static BlockTransform rotate(double ang, geometry::Point centre) { return {BlockTransformKind::kRotate, 0, 0, ang, {1, 1, centre.x, centre.y}}; }
  static BlockTransform scaled(const BlockScale& scale) { return {BlockTransformKind::kScale, 0, 0, 0, scale}; }
};

// Every command carried by the transform; a scale also thins and densifies
// the runs of stitches (scaleStitches). Jumps, trims and stops keep their
// place in the list.
std::vector<plan::StitchCommand> transformStitches(std::span<const plan::StitchCommand> stitches, const BlockTransform& transform);

// The index of the block owning the stitch command nearest to p within the
// radius; on a tie the later block wins, as it is sewn over the earlier.
// Jumps and trims are no thread and never hit.
std::optional<std::size_t> nearestBlock(std::span<const std::span<const plan::StitchCommand>> blocks, geometry::Point p, double radiusMm);

struct Rect {
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
};

// The indices, in order, of the blocks with at least one stitch command
// inside the rectangle (edges included).
std::vector<std::size_t> blocksInRect(std::span<const std::span<const plan::StitchCommand>> blocks, const Rect& rect);

}  // namespace tsr::machine
