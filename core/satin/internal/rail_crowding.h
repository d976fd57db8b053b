// Keeps the penetrations on each side of a column from crowding: on an
// inner curve successive stitches land almost on one spot, and the needle
// would cut the fabric there. A penetration that comes within 0.25 mm of
// the last one on its side moves in along its stitch, 0.125 mm at a time
// (four steps at most), and every second such move on a side goes 0.4 mm
// further, so the ends stagger instead of piling up.
//
//   RailCrowding crowding;
//   Point p = crowding.place(RailSide::kA, rung.a, inward, rungLength / 4);
#pragma once

#include <array>
#include <optional>

#include "satin/satin_types.h"

namespace tsr::satin::internal {

enum class RailSide {
  kA,  // the first rail (the outer ring of a pair)
  kB,  // the second
};

inline constexpr double kCrowdingMm = 0.25;
inline constexpr double kCrowdingStepMm = 0.125;
inline constexpr int kCrowdingSteps = 4;
inline constexpr double kCrowdingExtraMm = 0.4;

class RailCrowding {
 public:
  // Where the penetration at point goes: moved along the unit vector inward
  // by at most maxShift when it crowds the last penetration on its side.
  geometry::Point place(RailSide side, geometry::Point point, geometry::Point inward, double maxShift);

 private:
  std::array<std::optional<geometry::Point>, 2> m_last{};
  std::array<int, 2> m_shifts{};
};

}  // namespace tsr::satin::internal
