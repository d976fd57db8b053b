/*
 * Moves, turns or scales a block's commands and finds blocks by their stitch positions. A scale
 * goes to scaleStitches and may change the number of commands; a move or turn yields one command
 * for each input, in order and of the same kind. Both searches look at stitch commands alone.
 */
#include "machine/block_transform.h"

#include "common/js_math.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchCommand;

std::vector<StitchCommand> transformStitches(std::span<const StitchCommand> stitches, const BlockTransform& t) {
  if (t.kind == BlockTransformKind::kScale) return scaleStitches(stitches, t.scale);
  std::vector<StitchCommand> out;
  out.reserve(stitches.size());
  if (t.kind == BlockTransformKind::kMove) {
    for (const StitchCommand& s : stitches) out.push_back({s.x + t.dx, s.y + t.dy, s.cmd});
    return out;
  }
  const double cos = jsCos(t.ang);
  const double sin = jsSin(t.ang);
  const double cx = t.scale.cx;
  const double cy = t.scale.cy;
  for (const StitchCommand& s : stitches) {
    const double x = s.x - cx;
    const double y = s.y - cy;
    // A quarter turn carries the offset (3, 0) to (0, 3).
    out.push_back({cx + x * cos - y * sin, cy + x * sin + y * cos, s.cmd});
  }
  return out;
}

std::optional<std::size_t> nearestBlock(std::span<const std::span<const StitchCommand>> blocks, geometry::Point p, double radiusMm) {
  std::optional<std::size_t> best;
  double bestDistance = radiusMm;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    for (const StitchCommand& s : blocks[b]) {
      if (s.cmd != StitchCmd::kStitch) continue;
      const double d = jsHypot(s.x - p.x, s.y - p.y);
      // The limit starts at the radius, so the equality also admits a stitch exactly that far
      // away.
      if (d <= bestDistance) {
        bestDistance = d;
        best = b;
      }
    }
  }
  return best;
}

std::vector<std::size_t> blocksInRect(std::span<const std::span<const StitchCommand>> blocks, const Rect& r) {
  std::vector<std::size_t> out;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    for (const StitchCommand& s : blocks[b]) {
      if (s.cmd == StitchCmd::kStitch && s.x >= r.minX && s.x <= r.maxX && s.y >= r.minY && s.y <= r.maxY) {
        out.push_back(b);
        // Stopping at the first hit keeps a block from being listed twice.
        break;
      }
    }
  }
  return out;
}

}  // namespace tsr::machine
