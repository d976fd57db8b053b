// Angle-line fill: rows whose direction follows two or more lines the user
// drew across a shape.
#pragma once
#include "geometry/point.h"

namespace tsr {

// One user-drawn direction line of a fill.
struct AngleLine {
  Point start;
  Point end;

  friend bool operator==(const AngleLine&, const AngleLine&) = default;
};

}  // namespace tsr
