// Affine: the 2×3 transform [a, b, c, d, e, f] of design space, with
//   x' = a·x + c·y + e,  y' = b·x + d·y + f.
//
//   Affine placed = composeAffine(translation, rotation);  // rotation first
//   Result<Affine> back = invertAffine(placed);
//   if (!back.isError()) Point local = applyAffine(back.value(), p);
#pragma once

#include <array>

#include "common/result.h"
#include "geometry/point.h"

namespace tsr::geometry {

using Affine = std::array<double, 6>;

inline constexpr Affine kIdentityAffine = {1, 0, 0, 1, 0, 0};

Point applyAffine(const Affine& m, Point p);

// The affine that applies b first, then a.
Affine composeAffine(const Affine& a, const Affine& b);

// Fails with "singular affine transform" when the determinant is not finite
// or its magnitude is below 1e-12.
Result<Affine> invertAffine(const Affine& m);

// The direction at `degrees` mapped by the linear part of m, as an angle in
// degrees in [0, 360).
double transformAngle(const Affine& m, double degrees);

}  // namespace tsr::geometry
