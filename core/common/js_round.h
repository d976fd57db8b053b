// Rounding to the nearest integer exactly as JavaScript's Math.round does:
// halves go towards +infinity (-2.5 gives -2, 2.5 gives 3), which neither
// std::round (halves away from zero) nor std::nearbyint (halves to even)
// does. Every "round to the nearest" in core goes through this one helper.
//
//   jsRound(2.5);   // 3
//   jsRound(-2.5);  // -2
#pragma once

#include <cmath>

namespace tsr {

inline double jsRound(double value) {
  if (!std::isfinite(value) || value == 0) return value;
  // floor(x + 0.5) is wrong for 0.49999999999999994 (the sum rounds up to 1)
  // and loses the sign of zero for inputs in [-0.5, 0).
  const double down = std::floor(value);
  const double rounded = (value - down >= 0.5) ? down + 1 : down;
  if (rounded == 0 && value < 0) return -0.0;
  return rounded;
}

}  // namespace tsr
