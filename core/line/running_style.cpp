/*
 * Turns the needle points of a run into the points of a decorated one. runningStyle picks the
 * style. The three wide styles then share one route: resampleForStyle lays evenly pitched
 * stations, centralTangents gives each station a direction, and side points are set off along the
 * perpendicular. Nothing is kept between calls, so equal input gives equal stitches.
 */
#include "line/running_style.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "common/js_math.h"
#include "common/js_round.h"
#include "geometry/polyline.h"

namespace tsr::line {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kCoincident = 1e-9;

Point along(Point p, Point direction, double by) { return add(p, scale(direction, by)); }

// Where segment ab crosses segment cd, when both crossing parameters lie
// strictly between 0.05 and 0.95.
std::optional<Point> innerCrossing(Point a, Point b, Point c, Point d) {
  // With a + t·r = c + u·s, crossing both sides with s or r leaves one unknown each. For
  // (0,0)-(1,1) against (0,1)-(1,0) both t and u come out as 0.5. A zero denominator means
  // parallel or empty segments, which have no single crossing.
  const Point r = subtract(b, a), s = subtract(d, c);
  const double denom = cross(r, s);
  if (denom == 0) return std::nullopt;
  const Point ac = subtract(c, a);
  const double t = cross(ac, s) / denom, u = cross(ac, r) / denom;
  if (!(t > 0.05 && t < 0.95 && u > 0.05 && u < 0.95)) return std::nullopt;
  return lerp(a, b, t);
}

// Last guard behind the styles: a result too short to hold one stitch gives way to the original
// points.
Polyline atLeastTwo(Polyline styled, const Polyline& points) {
  return styled.size() < 2 ? points : styled;
}

}  // namespace

double hashNoise(double a, double b) {
  // The sine is blown up so that neighbouring inputs land far apart, and only its fraction is
  // kept. The fraction lies in [0, 1), which the next line stretches to [−1, 1).
  const double x = jsSin(12.9898 * a + 78.233 * b) * 43758.5453;
  return (x - std::floor(x)) * 2 - 1;
}

std::vector<Point> centralTangents(const Polyline& points, Closure closure) {
  const std::size_t n = points.size();
  const bool closed = closure == geometry::Closure::kClosed;
  std::vector<Point> out(n, Point{1, 0});
  for (std::size_t i = 0; i < n; ++i) {
    // Adding n before taking 1 away keeps the unsigned index from wrapping below zero at i = 0.
    // The closed case expects the repeated last point to be gone already, otherwise the seam would
    // count one place twice.
    const Point prev = closed ? points[(i + n - 1) % n] : points[i == 0 ? 0 : i - 1];
    const Point next = closed ? points[(i + 1) % n] : points[std::min(i + 1, n - 1)];
    if (distance(prev, next) > kCoincident) out[i] = normalize(subtract(next, prev));
  }
  return out;
}

Polyline resampleForStyle(const Polyline& points, double step, Closure closure) {
  Polyline stations = resamplePolyline(points, step);
  if (closure == geometry::Closure::kClosed && stations.size() > 1 &&
      distance(stations.back(), stations.front()) <= 1e-6) {
    stations.pop_back();
  }
  return stations;
}

Polyline turnPoints(const Polyline& points, double minDeg) {
  const double limit = minDeg * std::numbers::pi / 180;
  Polyline out;
  for (std::size_t k = 1; k + 1 < points.size(); ++k) {
    const Point in = subtract(points[k], points[k - 1]);
    const Point outDir = subtract(points[k + 1], points[k]);
    if (length(in) <= kCoincident || length(outDir) <= kCoincident) continue;
    // Rounding can push the dot product of two unit vectors just past ±1, where the arc cosine is
    // NaN. NaN fails the comparison below, so a full reversal would be missed without the clamp.
    const double c = std::clamp(dot(normalize(in), normalize(outDir)), -1.0, 1.0);
    if (jsAcos(c) >= limit) out.push_back(points[k]);
  }
  return out;
}

Polyline handStyle(const Polyline& points, double strength) {
  // The negated comparison also sends a NaN strength back to the plain points.
  if (points.size() < 2 || !(strength > 0)) return points;
  const double e = std::min(1.0, strength);
  Polyline out = points;
  // The first and last points stay put, so the run still meets whatever it joins. Offsets are
  // taken from the original points rather than from out, so one shift never feeds into the next.
  for (std::size_t k = 1; k + 1 < points.size(); ++k) {
    const Point prev = points[k - 1], next = points[k + 1];
    if (distance(prev, next) <= kCoincident) continue;
    const Point a = normalize(subtract(next, prev));
    const Point n = perpendicular(a);
    const double f = distance(prev, points[k]);
    const double index = static_cast<double>(k);
    // The shift scales with the distance to the previous point. At strength 0.5 and a distance of
    // 2 it stays within 0.25 along the line and 0.12 across it. The second argument, 1 or 2, keeps
    // the two shifts of one point independent.
    const double h = hashNoise(index, 1) * 0.25 * e * f;
    const double u = hashNoise(index, 2) * 0.12 * e * f;
    out[k] = add(add(points[k], scale(a, h)), scale(n, u));
  }
  return out;
}

Polyline crossStyle(const Polyline& points, double width, double pitch, Closure closure) {
  const Polyline stations = resampleForStyle(points, std::max(pitch, 0.5), closure);
  if (stations.size() < 2 || !(width > 0)) return points;
  const double h = width / 2;
  const std::vector<Point> t = centralTangents(stations, closure);
  // The four corners of the X at one station: a and b are the ends of one diagonal, c and d those
  // of the other. a and d lie on one side of the line, b and c on the other.
  struct Arms { Point a, b, c, d; };
  std::vector<Arms> arms;
  for (std::size_t k = 0; k < stations.size(); ++k) {
    const Point q = stations[k], n = perpendicular(t[k]);
    const Point back = scale(t[k], -h), ahead = scale(t[k], h);
    arms.push_back({add(add(q, back), scale(n, -h)), add(add(q, ahead), scale(n, h)),
                    add(add(q, back), scale(n, h)), add(add(q, ahead), scale(n, -h))});
  }
  Polyline out;
  for (const Arms& x : arms) out.insert(out.end(), {x.a, x.b});
  if (closure == geometry::Closure::kOpen) {
    // The way back sews the second diagonals from the last station to the first, so an open run
    // ends near where it began.
    for (auto x = arms.rbegin(); x != arms.rend(); ++x) out.insert(out.end(), {x->d, x->c});
    return atLeastTwo(std::move(out), points);
  }
  // Between stations the thread changes sides, from b to the next a and from d to the next c. At
  // the seam both links would cross, and going through that crossing on each pass gives the seam
  // the same X. Without a clear crossing the point is left out.
  const auto middle = innerCrossing(arms.back().b, arms.front().a, arms.back().d, arms.front().c);
  if (middle) out.push_back(*middle);
  for (const Arms& x : arms) out.insert(out.end(), {x.c, x.d});
  if (middle) out.push_back(*middle);
  out.push_back(arms.front().a);
  return atLeastTwo(std::move(out), points);
}

Polyline ropeStyle(const Polyline& points, double width, double pitch, Closure closure) {
  const double s = std::clamp(pitch, 0.2, 0.5);
  const Polyline stations = resampleForStyle(points, s, closure);
  const long n = static_cast<long>(stations.size());
  if (n < 4 || !(width > 0)) return points;
  const bool closed = closure == geometry::Closure::kClosed;
  // How many stations back each side stitch leans. Width 2 at a step of 0.5 gives 4.
  const long reach = std::max(2L, static_cast<long>(jsRound(width / s)));
  const std::vector<Point> t = centralTangents(stations, closure);
  Polyline out;
  for (long k = 0; k < n; ++k) {
    out.push_back(stations[k]);
    // An open rope has no stations before its start to lean on, so its side stitches grow from
    // nothing to full width over the first reach stations. A closed one is full width throughout.
    const double ramp = closed ? 1 : std::min(1.0, static_cast<double>(k) / static_cast<double>(reach));
    if (!(ramp > 0.01)) continue;
    // The remainder of a negative number is negative in C++, hence the second wrap: with n = 10,
    // reach = 4 and k = 1, −3 becomes 7. The signed type of n is needed for this.
    const long j = closed ? ((k - reach) % n + n) % n : std::max(0L, k - reach);
    out.push_back(along(stations[j], perpendicular(t[j]), width * ramp));
    out.push_back(stations[k]);
  }
  if (closed) out.push_back(stations[0]);
  return atLeastTwo(std::move(out), points);
}

Polyline chainStyle(const Polyline& points, double width, double pitch, Closure closure) {
  const double s = std::clamp(pitch, 0.3, 1.6);
  const Polyline stations = resampleForStyle(points, s, closure);
  const long n = static_cast<long>(stations.size());
  if (n < 7 || !(width > 0)) return points;
  const bool closed = closure == geometry::Closure::kClosed;
  const double c = width / 2;
  const std::vector<Point> t = centralTangents(stations, closure);
  auto side = [&](long k, double f) {
    const long i = closed ? k % n : std::min(k, n - 1);
    return along(stations[i], perpendicular(t[i]), c * f);
  };
  Polyline out;
  if (!closed) out.push_back(along(stations[0], t[0], -s));
  // Each link looks five stations ahead, so an open run starts its last link at n − 6, where k + 5
  // is the final station. With the minimum of 7 stations that makes two links, k = 0 and 1.
  const long last = closed ? n - 1 : n - 6;
  for (long k = 0; k <= last; ++k) {
    // One link leaves the line, touches one side, swings across through a point one station
    // further on and ends on the far side, 1.5 half-widths out. The next link starts back on the
    // line one station on, so the links overlap.
    out.insert(out.end(), {stations[k], side(k + 4, -0.5), side(k + 5, 0.86), side(k + 4, 1.5)});
  }
  if (closed) {
    out.push_back(stations[0]);
  } else {
    out.push_back(stations[n - 1]);
    out.push_back(along(stations[n - 1], t[n - 1], s * 0.6));
  }
  return atLeastTwo(std::move(out), points);
}

Polyline runningStyle(const Polyline& points, const RunningStyleParams& style, Closure closure) {
  switch (style.style) {
    case RunningStyle::kPlain: return points;
    case RunningStyle::kBean: return atLeastTwo(beanStitch(points), points);
    case RunningStyle::kHand: return atLeastTwo(handStyle(points, style.handStrength), points);
    case RunningStyle::kCross: return crossStyle(points, style.widthMm, style.pitchMm, closure);
    case RunningStyle::kRope: return ropeStyle(points, style.widthMm, style.pitchMm, closure);
    case RunningStyle::kChain: return chainStyle(points, style.widthMm, style.pitchMm, closure);
  }
  // Reached only when the style holds a value outside the enumeration.
  return points;
}

}  // namespace tsr::line
