// Free satin ends: a satin whose cap is "auto" rounds an end off only where
// no open line of another object runs into it. The index holds the open
// lines of a design cut into short pieces on a grid, and its signature
// changes with them, so memoised satins are planned again when a line moves.
//
//   FreeEndIndex ends = freeEndIndexOf(project.objects);
//   if (ends.isFreeEnd(p, halfWidth, satin.id())) ...
#pragma once

#include "model/object_view.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

// The index over the open subpaths of the visible objects that stitch.
FreeEndIndex capFreeEndIndex(model::ObjectViews objects);
// Whether a visible satin asks for automatic caps.
bool asksFreeEnds(model::ObjectViews objects);
// The neutral index unless a visible satin asks for automatic caps.
FreeEndIndex freeEndIndexOf(model::ObjectViews objects);

}  // namespace tsr::plan
