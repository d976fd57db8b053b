// One construction request of the fill driver or the underlays answered by
// the construction it names: the request's row offset, angle lines and fan
// density turned into each construction's own parameters.
#include "fill/angle_line_fill.h"
#include "fill/constructions.h"
#include "fill/contour_fill.h"
#include "fill/guide_curve_fill.h"
#include "fill/skeleton_fill.h"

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
  // Reached only by a value outside the enumerators; without a default case the compiler can warn
  // when a new kind has no name here.
  return "unknown";
}

// Matches the density text exactly, so any spelling other than "off" or "strong", the empty string
// included, gives the normal density rather than an error.
AngleLineFillParams angleLineParams(const ConstructionRequest& request) {
  const FanDensity fan = request.fanDensity == "off"      ? FanDensity::kOff
                         : request.fanDensity == "strong" ? FanDensity::kStrong
                                                          : FanDensity::kNormal;
  // Spacing and stitch length go on as requested, with no floor applied here; an absent split
  // length becomes 0.
  return {.spacing = request.spacingMm, .stitchLength = request.stitchLenMm, .offset = request.offset,
          .pullCompMm = request.pullCompMm, .pullCompPct = request.pullCompPct,
          .splitLength = request.splitLenMm.value_or(0), .fanDensity = fan};
}

// Dereferences params unchecked, and rings too for kGuideAcross, so a direct caller must have set
// them; runConstruction tests both before it calls.
Result<std::vector<AngleLine>> angleLinesOf(const ConstructionRequest& request) {
  const FillParams& params = *request.params;
  if (request.kind == Construction::kGuideAcross) return guideAcrossLines(params.guideCurve, *request.rings);
  return params.fillAngleLines;
}

Result<Runs> runConstruction(const ConstructionRequest& request) {
  // A request without rings or params succeeds with no runs, so callers cannot tell it from a
  // shape that took no stitches. The references below rely on this test.
  if (!request.rings || !request.params) return Runs{};
  const Rings& rings = *request.rings;
  const FillParams& params = *request.params;
  switch (request.kind) {
    case Construction::kContour:
      return contourFill(rings, request.holes, request.spacingMm, request.stitchLenMm);
    case Construction::kGuideAcross:
    case Construction::kAngleLines: {
      std::vector<AngleLine> lines = TSR_TRY(angleLinesOf(request));
      // A straight guide curve gives fewer than two lines across.
      if (request.kind == Construction::kGuideAcross && lines.size() < 2) return Runs{};
      return angleLineFill(rings, lines, angleLineParams(request));
    }
    case Construction::kGuideCurve:
      // The gradient is passed on only as present or absent; its values are not handed over.
      return guideCurveFill(rings, params.guideCurve,
                            {.spacing = request.spacingMm, .stitchLength = request.stitchLenMm,
                             .offset = request.offset, .pullCompMm = request.pullCompMm,
                             .pullCompPct = request.pullCompPct, .gradient = params.gradient.has_value()});
    case Construction::kSkeletonZigzag: {
      // Both names may refer to the same rings, so a request without an inset fills right up to
      // the outline.
      const Rings& inset = request.insetRings ? *request.insetRings : rings;
      // The skeleton is built from the outline, never from the inset. Without endNear the zigzag
      // gets a default-constructed point as its end target, not a marker for "no preference".
      std::optional<Runs> runs = skeletonZigzag(rings, inset,
                                                {.angleDeg = request.angleDeg, .spacing = request.spacingMm,
                                                 .stitchLength = request.stitchLenMm,
                                                 .endNear = request.endNear.value_or(geometry::Point{}),
                                                 .skeleton = rasterSkeleton(request.rings,
                                                                            {.pxPerMm = kSkeletonPlanningPxPerMm})});
      // An absent result becomes an empty success, so finding nothing is not reported as an error.
      return runs.value_or(Runs{});
    }
    case Construction::kEulerRowFill:
      return eulerRowFill(rings, {.angleDeg = request.angleDeg, .spacing = request.spacingMm,
                                  .stitchLength = request.stitchLenMm, .offset = request.offset,
                                  .pullCompMm = request.pullCompMm, .pullCompPct = request.pullCompPct});
  }
  return Runs{};
}

}  // namespace tsr::fill
