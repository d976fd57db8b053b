// Points, vectors and boxes in design space.
//
// Coordinates are millimetres with the origin at the hoop centre, x to the
// right and y pointing down; angles passed here are radians. A Point is also
// used as a vector (the difference of two points).
//
//   Point mid = lerp(a, b, 0.5);
//   Point normal = normalize(perpendicular(subtract(b, a)));
//   Box box;  // empty
//   extendBox(box, mid);
#pragma once

#include <cmath>
#include <limits>

#include "common/js_math.h"

namespace tsr::geometry {

struct Point {
  double x = 0;
  double y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

inline Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point subtract(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point scale(Point a, double factor) { return {a.x * factor, a.y * factor}; }
inline double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

// sqrt of the sum of squares rather than std::hypot: sqrt is correctly
// rounded on every platform, hypot differs in the last bit between the
// native and the WebAssembly C libraries.
inline double length(Point a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double distance(Point a, Point b) { return length(subtract(b, a)); }

inline Point lerp(Point a, Point b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The unit vector along a; the zero vector stays zero.
inline Point normalize(Point a) {
  const double len = length(a);
  if (len == 0) return {0, 0};
  return {a.x / len, a.y / len};
}

// a turned a quarter turn from +x towards +y.
inline Point perpendicular(Point a) { return {-a.y, a.x}; }

// point turned by radians about centre, from +x towards +y.
inline Point rotate(Point point, double radians, Point centre = {0, 0}) {
  const double c = jsCos(radians);
  const double s = jsSin(radians);
  const double dx = point.x - centre.x;
  const double dy = point.y - centre.y;
  return {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

// An axis-aligned box. The default box is empty: (+∞, +∞, −∞, −∞), so the
// first point extended into it becomes both corners.
struct Box {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  friend bool operator==(const Box&, const Box&) = default;
};

inline bool isEmptyBox(const Box& box) { return !(box.minX <= box.maxX && box.minY <= box.maxY); }

namespace internal {
// Math.min and Math.max: a NaN operand gives NaN, and -0 is below 0, so
// boxes agree with the interface's even for degenerate input.
inline double jsMin(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}
inline double jsMax(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}
}  // namespace internal

inline void extendBox(Box& box, Point p) {
  box.minX = internal::jsMin(box.minX, p.x);
  box.minY = internal::jsMin(box.minY, p.y);
  box.maxX = internal::jsMax(box.maxX, p.x);
  box.maxY = internal::jsMax(box.maxY, p.y);
}

}  // namespace tsr::geometry
