// The row fill core as the hooks of the fill constructions: every member of
// RowCoreHooks answered by the row engine itself (segmentInside, needle
// placement, row generation and blocks, the crossing grid, the row hash),
// by the driver's outline run and by the underlay's point thinning, so the
// constructions stitch exactly as the plain row fill does.
//
//   const RowCoreHooks hooks = rowCoreHooks();
//   Result<std::vector<Polyline>> runs = contourFill(rings, holes, 0.4, 3, hooks);
//
// The hooks keep small per-thread caches (the segment index of the ring
// list last asked about, the crossing grid of the run being built), checked
// against the caller's data on every query, so one hooks value may be kept
// and reused freely.
#pragma once

#include "fill/construction_support.h"

namespace tsr {

RowCoreHooks rowCoreHooks();

}  // namespace tsr
