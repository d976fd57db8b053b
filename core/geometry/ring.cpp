#include "geometry/ring.h"

namespace tsr::geometry {

double ringArea(const Polyline& ring) {
  double twiceArea = 0;
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = ring[i];
    const Point b = ring[(i + 1) % n];
    twiceArea += a.x * b.y - b.x * a.y;
  }
  return twiceArea / 2;
}

bool pointInRing(Point point, const Polyline& ring) {
  bool inside = false;
  const std::size_t n = ring.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point a = ring[j];
    const Point b = ring[i];
    // A vertex at exactly the point's height counts as lying on the
    // smaller-y side, so a ray through a vertex crosses once, not twice.
    if ((a.y > point.y) != (b.y > point.y) &&
        point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

bool pointInRings(Point point, const std::vector<Polyline>& rings) {
  bool inside = false;
  for (const Polyline& ring : rings) {
    if (pointInRing(point, ring)) inside = !inside;
  }
  return inside;
}

}  // namespace tsr::geometry
