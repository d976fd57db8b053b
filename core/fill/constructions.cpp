#include "fill/constructions.h"

#include "fill/fill_error.h"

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
  switch (request.kind) {
    // Each construction answers here once it is part of the program.
    case Construction::kContour:
    case Construction::kGuideAcross:
    case Construction::kGuideCurve:
    case Construction::kAngleLines:
    case Construction::kSkeletonZigzag:
    case Construction::kEulerRowFill:
      break;
  }
  return fillFailure("fill type " + std::string(constructionName(request.kind)) +
                     " is not available in this build");
}

}  // namespace tsr::fill
