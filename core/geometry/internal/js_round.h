// Rounding to the nearest integer as the interface's Math.round does it:
// halves go towards +infinity (2.5 → 3, −2.5 → −2), unlike std::round.
#pragma once
#include <cmath>

namespace tsr::internal {

inline double jsRound(double value) {
  if (!std::isfinite(value)) return value;
  const double down = std::floor(value);
  return value - down >= 0.5 ? down + 1 : down;
}

}  // namespace tsr::internal
