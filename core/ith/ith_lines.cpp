#include "ith/ith_lines.h"

#include <cmath>
#include <memory>

#include "common/calculation_error.h"
#include "geometry/contour.h"

namespace tsr::ith {

namespace {

// The offset line with the failure codes of its caller: the one for a
// distance out of range or an outline that cannot grow, and the one for an
// outline beyond the point budget.
struct OffsetCodes {
  const char* invalid;
  const char* limit;
};

Result<geometry::PathRef> offsetLine(const geometry::PathRef& path, double d, double maxMm, OffsetCodes codes) {
  if (!std::isfinite(d) || d < 0 || d > maxMm) return ithError(codes.invalid);
  if (d == 0) return path;
  const geometry::AllowanceResult grown = geometry::allowanceOutline(path, d);
  if (grown.error) return ithError(*grown.error == "limit" ? codes.limit : codes.invalid);
  return std::make_shared<const geometry::Path>(geometry::ringsPath(grown.rings));
}

}  // namespace

Result<geometry::PathRef> ithAllowanceLine(const geometry::PathRef& path, const model::IthParams& params) {
  return offsetLine(path, params.allowanceMm, kMaxAllowanceMm, {"allowance", "allowanceLimit"});
}

Result<geometry::PathRef> ithFrontLine(const geometry::PathRef& path, const model::IthParams& params) {
  if (params.frontSeamOffsetMm > params.allowanceMm) return ithError("frontOffset");
  return offsetLine(path, params.frontSeamOffsetMm, kMaxFrontOffsetMm, {"frontOffset", "frontOffset"});
}

}  // namespace tsr::ith
