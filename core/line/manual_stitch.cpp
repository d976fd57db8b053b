#include "line/manual_stitch.h"

#include <cmath>

namespace tsr::line {

using geometry::Point;
using geometry::Polyline;

namespace {

// Appends the points that cut the stitch from `from` to `to` into equal
// pieces no longer than maxLen. A gap that is not finite (a node at
// infinity) has no equal pieces and is left whole rather than looping.
void appendSplitPoints(Polyline& out, Point from, Point to, double maxLen) {
  const double gap = distance(from, to);
  if (!(gap > maxLen) || !std::isfinite(gap)) return;
  const double pieces = std::ceil(gap / maxLen);
  for (double k = 1; k < pieces; ++k) out.push_back(lerp(from, to, k / pieces));
}

Polyline subpathNodes(const geometry::Subpath& subpath, bool split, double maxLen) {
  Polyline nodes;
  nodes.reserve(subpath.anchors.size() + 1);
  for (const geometry::Anchor& anchor : subpath.anchors) nodes.push_back(anchor.p);
  if (subpath.closed && !nodes.empty()) nodes.push_back(nodes.front());
  Polyline kept;
  kept.reserve(nodes.size());
  for (Point p : nodes) {
    if (!kept.empty() && distance(kept.back(), p) <= kManualDuplicateMm) continue;
    if (split && !kept.empty()) appendSplitPoints(kept, kept.back(), p, maxLen);
    kept.push_back(p);
  }
  return kept;
}

}  // namespace

std::vector<Polyline> manualStitchRuns(const geometry::Path& path, const ManualParams& params, double splitLengthMm) {
  const bool split = params.splitLong && std::isfinite(splitLengthMm) && splitLengthMm > 0;
  std::vector<Polyline> runs;
  for (const geometry::Subpath& subpath : path.subpaths) {
    Polyline run = subpathNodes(subpath, split, splitLengthMm);
    if (run.size() >= 2) runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace tsr::line
