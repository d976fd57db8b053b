/*
 * Public entry to the constructions: a request passes unchanged to constructionRuns together with
 * the hooks from rowCoreHooks(), so callers never supply hooks themselves, and its result or error
 * comes back as it is.
 */
#include "fill/constructions.h"

#include "fill/construction_dispatch.h"
#include "fill/fill_error.h"
#include "fill/row_core_hooks.h"

namespace tsr::fill {

std::string_view constructionName(Construction kind) {
  switch (kind) {
    case Construction::kContour: return "contour";
    case Construction::kGuideAcross: return "guide-across";
    case Construction::kGuideCurve: return "guide-curve";
    case Construction::kAngleLines: return "angle-line";
    case Construction::kSkeletonZigzag: return "skeleton-zigzag";
    case Construction::kEulerRowFill: return "euler-row";
  }
  return "unknown";
}

Result<Runs> runConstruction(const ConstructionRequest& request) {
  return constructionRuns(request, rowCoreHooks());
}

}  // namespace tsr::fill
