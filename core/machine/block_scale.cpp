/*
 * Resizes stitch blocks while keeping stitch lengths workable, and measures blocks. scaleStitches
 * moves every command, then passes each unbroken run of stitches through thinned and
 * appendDensified, in that order, so points that crowd together go and gaps that grew too long are
 * filled. Jumps and trims are moved but not resampled. blockFigures works separately and gathers
 * bounds, stitch count and thread length over several blocks.
 */
#include "machine/block_scale.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchCommand;

namespace {

double distance(const StitchCommand& a, const StitchCommand& b) { return jsHypot(b.x - a.x, b.y - a.y); }

// Distance of p from the line through a and b; from a itself when they coincide.
double offLine(const StitchCommand& p, const StitchCommand& a, const StitchCommand& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = jsHypot(dx, dy);
  if (length == 0) return distance(p, a);
  // The cross product is the area of the parallelogram on a-b and a-p, and dividing by the base
  // leaves its height. For a = (0, 0), b = (3, 4) and p = (3, 0) that is 12 / 5 = 2.4.
  return std::abs(dx * (p.y - a.y) - dy * (p.x - a.x)) / length;
}

double longestStitch(std::span<const StitchCommand> stitches) {
  double longest = 0;
  for (std::size_t i = 1; i < stitches.size(); ++i) {
    // Both ends must be stitches, so travel to or from a jump or trim does not raise the limit.
    if (stitches[i].cmd == StitchCmd::kStitch && stitches[i - 1].cmd == StitchCmd::kStitch) {
      longest = std::max(longest, distance(stitches[i - 1], stitches[i]));
    }
  }
  return longest;
}

// A point that lies too close to the last kept one goes when the next point
// is still within reach and the line to it passes close by the dropped one.
std::vector<StitchCommand> thinned(std::span<const StitchCommand> run, double maxStitch) {
  // The run must not be empty. Its first and last points are always kept, so the joins to the
  // commands around it stay where they are.
  std::vector<StitchCommand> kept;
  kept.reserve(run.size());
  kept.push_back(run.front());
  for (std::size_t i = 1; i < run.size(); ++i) {
    const bool last = i + 1 == run.size();
    const StitchCommand& anchor = kept.back();
    // The test for the last point comes first because the others read run[i + 1]. Keeping the
    // widened gap within maxStitch means that dropping a point never forces a new one in when the
    // run is densified.
    if (!last && distance(anchor, run[i]) < kResampleMinStitchMm && distance(anchor, run[i + 1]) <= maxStitch &&
        offLine(run[i], anchor, run[i + 1]) <= kResampleToleranceMm) {
      continue;
    }
    kept.push_back(run[i]);
  }
  return kept;
}

void appendDensified(std::vector<StitchCommand>& out, const std::vector<StitchCommand>& kept, double maxStitch) {
  out.push_back(kept.front());
  for (std::size_t i = 1; i < kept.size(); ++i) {
    const StitchCommand& a = kept[i - 1];
    const StitchCommand& b = kept[i];
    const double length = distance(a, b);
    if (length > maxStitch) {
      // Rounding up keeps every piece within the limit: a length of 10 with a limit of 4 gives 3
      // pieces of about 3.33, so two points are added. The end point itself is copied, not
      // computed.
      const int pieces = static_cast<int>(std::ceil(length / maxStitch));
      for (int k = 1; k < pieces; ++k) {
        const double t = static_cast<double>(k) / pieces;
        out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, StitchCmd::kStitch});
      }
    }
    out.push_back(b);
  }
}

}  // namespace

std::vector<StitchCommand> scaleStitches(std::span<const StitchCommand> stitches, const BlockScale& scale) {
  // Measured before scaling, so the block's own longest stitch sets the limit once it exceeds the
  // floor. The 2 percent spare keeps rounding from splitting that stitch at unchanged size. With a
  // longest stitch of 5 the limit is 5.1, and doubled to 10 it becomes two pieces.
  const double maxStitch = std::max(kResampleMaxStitchFloorMm, 1.02 * longestStitch(stitches));
  std::vector<StitchCommand> scaled;
  scaled.reserve(stitches.size());
  for (const StitchCommand& s : stitches) {
    scaled.push_back({scale.cx + (s.x - scale.cx) * scale.fx, scale.cy + (s.y - scale.cy) * scale.fy, s.cmd});
  }
  std::vector<StitchCommand> out;
  out.reserve(scaled.size());
  // No step in the loop header: i moves by one past another command, or to the end of a run, which
  // holds at least one stitch.
  for (std::size_t i = 0; i < scaled.size();) {
    if (scaled[i].cmd != StitchCmd::kStitch) {
      out.push_back(scaled[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < scaled.size() && scaled[end].cmd == StitchCmd::kStitch) ++end;
    appendDensified(out, thinned(std::span(scaled).subspan(i, end - i), maxStitch), maxStitch);
    i = end;
  }
  return out;
}

BlockFigures blockFigures(std::span<const std::span<const StitchCommand>> blocks) {
  BlockFigures figures;
  for (std::span<const StitchCommand> block : blocks) {
    for (std::size_t i = 0; i < block.size(); ++i) {
      const StitchCommand& s = block[i];
      if (!figures.hasPoints) {
        // The first point sets both corners, so the origin does not slip into the bounds. Count
        // and thread length are carried over because the whole record is replaced.
        figures = {true, s.x, s.y, s.x, s.y, figures.stitchCount, figures.threadMm};
      } else {
        figures.minX = std::min(figures.minX, s.x);
        figures.minY = std::min(figures.minY, s.y);
        figures.maxX = std::max(figures.maxX, s.x);
        figures.maxY = std::max(figures.maxY, s.y);
      }
      // Jumps and trims widen the bounds but add neither count nor thread. Stitches at (0, 0) and
      // (3, 4), a jump to (10, 4) and a stitch at (10, 10) give 3 stitches and 5 mm. Thread is not
      // measured from one block to the next.
      if (s.cmd != StitchCmd::kStitch) continue;
      ++figures.stitchCount;
      if (i > 0 && block[i - 1].cmd == StitchCmd::kStitch) figures.threadMm += distance(block[i - 1], s);
    }
  }
  return figures;
}

}  // namespace tsr::machine
