#include "fill/construction_dispatch.h"

#include "fill/angle_line_fill.h"
#include "fill/contour_fill.h"
#include "fill/guide_curve_fill.h"
#include "fill/skeleton_fill.h"

namespace tsr::fill {

Result<Runs> constructionRuns(const ConstructionRequest& request, const RowCoreHooks& hooks) {
  if (!request.rings || !request.params) return Runs{};
  const Rings& rings = *request.rings;
  const FillParams& params = *request.params;
  const tsr::RowOffset offset{request.offset.phase, request.offset.jitterMm};
  auto lines = [](const std::vector<fill::AngleLine>& in) {
    std::vector<tsr::AngleLine> out;
    for (const fill::AngleLine& l : in) out.push_back({l.start, l.end});
    return out;
  };
  const tsr::FanDensity fan = request.fanDensity == "off"      ? tsr::FanDensity::kOff
                              : request.fanDensity == "strong" ? tsr::FanDensity::kStrong
                                                               : tsr::FanDensity::kNormal;
  const tsr::AngleLineFillParams angle{.spacing = request.spacingMm, .stitchLength = request.stitchLenMm,
                                       .offset = offset, .pullCompMm = request.pullCompMm,
                                       .pullCompPct = request.pullCompPct,
                                       .splitLength = request.splitLenMm.value_or(0), .fanDensity = fan};
  switch (request.kind) {
    case Construction::kContour:
      return contourFill(rings, request.holes, request.spacingMm, request.stitchLenMm, hooks);
    case Construction::kGuideAcross: {
      std::vector<tsr::AngleLine> across = TSR_TRY(guideAcrossLines(params.guideCurve, rings));
      if (across.size() < 2) return Runs{};
      return angleLineFill(rings, across, angle, hooks);
    }
    case Construction::kGuideCurve:
      return guideCurveFill(rings, params.guideCurve,
                            {.spacing = request.spacingMm, .stitchLength = request.stitchLenMm, .offset = offset,
                             .pullCompMm = request.pullCompMm, .pullCompPct = request.pullCompPct,
                             .gradient = params.gradient.has_value()},
                            hooks);
    case Construction::kAngleLines:
      return angleLineFill(rings, lines(params.fillAngleLines), angle, hooks);
    case Construction::kSkeletonZigzag: {
      const Rings& inset = request.insetRings ? *request.insetRings : rings;
      std::optional<Runs> runs = skeletonZigzag(rings, inset,
                                                {.angleDeg = request.angleDeg, .spacing = request.spacingMm,
                                                 .stitchLength = request.stitchLenMm,
                                                 .endNear = request.endNear.value_or(Point{}),
                                                 .skeleton = rasterSkeleton(request.rings,
                                                                            {.pxPerMm = kSkeletonPlanningPxPerMm})},
                                                hooks);
      return runs.value_or(Runs{});
    }
    case Construction::kEulerRowFill:
      return eulerRowFill(rings, {.angleDeg = request.angleDeg, .spacing = request.spacingMm,
                                  .stitchLength = request.stitchLenMm, .offset = offset,
                                  .pullCompMm = request.pullCompMm, .pullCompPct = request.pullCompPct},
                          hooks);
  }
  return Runs{};
}

}  // namespace tsr::fill
