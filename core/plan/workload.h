// How heavy a design is to compile, estimated from its paths without
// compiling: the preview decides by it whether a compile may run on the page
// (where a long one would freeze the window) or must go to the stitch worker,
// and the canvas whether missing stitch runs may be computed at once.
//
//   DesignLoad load = designLoad(objects, HiddenObjects::kSkip);
//   if (load.heavy) submitToWorker();
#pragma once

#include <span>

#include "model/object_view.h"

namespace tsr::plan {

// Which objects an estimate counts.
enum class HiddenObjects {
  kSkip,     // only visible objects, as the compile sees them
  kInclude,  // hidden objects too
};

struct Workload {
  double stitches = 0;
  double rasterCells = 0;  // cells of the coverage rasters the generators build
};

inline constexpr double kHeavyStitches = 8000;
inline constexpr double kHeavyRasterCells = 100000;

// Summed over the counted objects not of mode "none"; a sum that is not
// finite is infinity in both.
Workload estimateWorkload(std::span<const model::ObjectViewRef> objects, HiddenObjects hidden);

struct DesignLoad {
  Workload workload{};
  // Quilt, in-the-hoop or redwork objects, or a workload at the thresholds:
  // only the worker may compile it.
  bool needsWorker = false;
  // Worker modes, or 12 visible objects or 600 anchors: the page computes
  // it after the next paint at the earliest.
  bool complex = false;
  // Any of those, or 80 anchors over the visible fill, satin and appliqué
  // objects.
  bool heavy = false;
};

DesignLoad designLoad(std::span<const model::ObjectViewRef> objects, HiddenObjects hidden);

}  // namespace tsr::plan
