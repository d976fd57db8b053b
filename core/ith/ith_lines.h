// The two lines an in-the-hoop item sews on its layers before the seam: the
// placement line on the cutting outline (the outline grown by the seam
// allowance) and the front fixing line just outside the seam.
//
// Both grow every outer ring of the outline and shrink every hole, keeping
// each ring whole, so the lines follow the outline at a constant distance.
//
//   geometry::PathRef cut = TSR_TRY(ithAllowanceLine(path, params));
#pragma once

#include "common/result.h"
#include "geometry/path.h"
#include "model/ith_params.h"

namespace tsr::ith {

inline constexpr double kMaxAllowanceMm = 100;
inline constexpr double kMaxFrontOffsetMm = 5;

// The outline grown by `allowanceMm`; the path itself at 0. Fails with
// "ith.error.allowance", or "ith.error.allowanceLimit" for an outline of too
// many points.
Result<geometry::PathRef> ithAllowanceLine(const geometry::PathRef& path, const model::IthParams& params);

// The outline grown by `frontSeamOffsetMm`, which must lie within the
// allowance; fails with "ith.error.frontOffset".
Result<geometry::PathRef> ithFrontLine(const geometry::PathRef& path, const model::IthParams& params);

}  // namespace tsr::ith
