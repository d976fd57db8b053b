// The fill parameters as the fill generators read them. The record and its
// reader belong to the model (model/fill_params.h), which makes them once
// per design object; fill adds what it derives from them.
//
//   const FillParams& params = object.params<FillParams>();
//   const double rows = fillAngle(params);
#pragma once

#include "model/fill_params.h"

namespace tsr::fill {

using model::AngleLine;
using model::FillParams;
using model::FillPattern;
using model::FillUnderlay;
using model::GradientSpec;
using model::fillParamsFrom;
using model::gradientIgnoredBy;
using model::patternName;

// The effective row angle in degrees: the direction of the guide curve
// around its middle (patterns standard, brick, diagonal; plus 90 across),
// else the doubled-angle mean of the angle lines (standard, satin), else
// angleDeg. The underlays and the gradient use it.
double fillAngle(const FillParams& params);

}  // namespace tsr::fill
