// Shapes shared by the geometry tests.
#pragma once
#include <cmath>
#include <memory>
#include <numbers>

#include "common/js_math.h"
#include "geometry/path.h"

namespace tsr::geometry::testing {

// A circle of four smooth anchors with the usual quarter-arc handles.
inline PathRef bezierCircle(Point centre, double r) {
  // Handle length of a quarter arc, 4/3·(√2 − 1) of the radius, which keeps the curve within about
  // 0.03 % of a true circle.
  const double k = 0.5522847498307936 * r;
  const Point c = centre;
  Subpath subpath{true, {}};
  // The anchors go round from +x towards +y, so each incoming handle points back to the anchor
  // before and each outgoing one on to the next.
  subpath.anchors = {
      Anchor{{c.x + r, c.y}, Point{c.x + r, c.y - k}, Point{c.x + r, c.y + k}, true},
      Anchor{{c.x, c.y + r}, Point{c.x + k, c.y + r}, Point{c.x - k, c.y + r}, true},
      Anchor{{c.x - r, c.y}, Point{c.x - r, c.y + k}, Point{c.x - r, c.y - k}, true},
      Anchor{{c.x, c.y - r}, Point{c.x - k, c.y - r}, Point{c.x + k, c.y - r}, true},
  };
  return std::make_shared<const Path>(Path{{subpath}});
}

// The corners turn from +x towards +y like the circles here, and the first is not repeated at the
// end.
inline Polyline rectangleRing(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline PathRef rectanglePath(double x0, double y0, double x1, double y1) {
  return std::make_shared<const Path>(ringsPath({rectangleRing(x0, y0, x1, y1)}));
}

inline Polyline sampledCircle(Point centre, double r, int count) {
  Polyline ring;
  for (int i = 0; i < count; ++i) {
    // Dividing by count leaves the closing point out: a count of 4 gives 0, 90, 180 and 270
    // degrees.
    const double angle = 2 * std::numbers::pi * i / count;
    ring.push_back({centre.x + r * jsCos(angle), centre.y + r * jsSin(angle)});
  }
  return ring;
}

}  // namespace tsr::geometry::testing
