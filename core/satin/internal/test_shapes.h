// Small shapes for the rail and column tests: ellipses, bands and bends as
// rings or open lines (circles, discs and the outside measures come from
// geometry's and fill's test shapes).
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/js_math.h"
#include "satin/satin_types.h"

namespace tsr::satin::testing {

using geometry::Path;
using geometry::Point;
using geometry::Polyline;

inline Polyline ellipse(Point c, double rx, double ry, int n = 180) {
  Polyline ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    ring.push_back({c.x + rx * jsCos(a), c.y + ry * jsSin(a)});
  }
  return ring;
}

// A straight band with round ends: length between the end centres, width.
inline Polyline stadium(Point start, double length, double width, int arcPoints = 24) {
  const double r = width / 2;
  Polyline ring;
  for (int i = 0; i <= arcPoints; ++i) {
    const double a = -std::numbers::pi / 2 + std::numbers::pi * i / arcPoints;
    ring.push_back({start.x + length + r * jsCos(a), start.y + r * jsSin(a)});
  }
  for (int i = 0; i <= arcPoints; ++i) {
    const double a = std::numbers::pi / 2 + std::numbers::pi * i / arcPoints;
    ring.push_back({start.x + r * jsCos(a), start.y + r * jsSin(a)});
  }
  return ring;
}

// A square U of legs `leg` wide with a gap between them, open at the top
// (y grows downwards, so the legs stand up from the bottom bar at y0).
inline Polyline squareU(double leg, double gap, double height) {
  const double w = 2 * leg + gap;
  return {{0, 0}, {w, 0}, {w, height}, {w - leg, height}, {w - leg, leg}, {leg, leg}, {leg, height}, {0, height}};
}

inline Path ringsShape(const std::vector<Polyline>& rings) { return geometry::ringsPath(rings); }

inline Path openLines(const std::vector<Polyline>& lines) {
  Path path;
  for (const Polyline& line : lines) {
    const Path one = geometry::polylinePath(line);
    path.subpaths.insert(path.subpaths.end(), one.subpaths.begin(), one.subpaths.end());
  }
  return path;
}

inline double longestStitch(const Polyline& run) {
  double longest = 0;
  for (std::size_t i = 1; i < run.size(); ++i) longest = std::max(longest, geometry::distance(run[i - 1], run[i]));
  return longest;
}

// An open arc from angle `from` to `to` (radians), steps segments long.
inline Polyline arcLine(Point centre, double radius, double from, double to, int steps) {
  Polyline points;
  for (int k = 0; k <= steps; ++k) {
    const double t = from + (to - from) * k / steps;
    points.push_back({centre.x + radius * jsCos(t), centre.y + radius * jsSin(t)});
  }
  return points;
}

// A quarter of a ring band between two radii about the origin, as a ring,
// with the rungs across it at every step.
struct QuarterBand {
  Polyline ring;
  Column column;
};
inline QuarterBand quarterBand(double inner, double outer, int steps) {
  QuarterBand band;
  for (int k = 0; k <= steps; ++k) {
    const double t = std::numbers::pi / 2 * k / steps;
    const Point u{jsCos(t), jsSin(t)};
    band.ring.push_back(geometry::scale(u, outer));
    band.column.push_back({geometry::scale(u, outer), geometry::scale(u, inner),
                           geometry::scale(u, (inner + outer) / 2), outer - inner});
  }
  for (int k = steps; k >= 0; --k) {
    const double t = std::numbers::pi / 2 * k / steps;
    band.ring.push_back({inner * jsCos(t), inner * jsSin(t)});
  }
  return band;
}

}  // namespace tsr::satin::testing
