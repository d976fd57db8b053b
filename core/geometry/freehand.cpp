/*
 * Smooths a hand-drawn stroke and fits it with curves, in two halves that smoothFreehand joins.
 * smoothFreehandPoints lets detectClose cut a returning stroke into a ring and judge its seam,
 * then resamples and averages the points; fitSmoothedStroke turns them into anchors. The closed
 * and smoothSeam flags travel along and decide whether averaging and fitting run across the seam
 * or keep a corner there. One smoothing value sets the spacing, window, tolerance and corner
 * angle, so a caller running the halves separately should give both the same value.
 */
#include "geometry/freehand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/curve_fit.h"

namespace tsr::geometry {
namespace {

constexpr double kMinDiagonalMm = 1.5;

// std::clamp would pass NaN through, so anything not finite becomes 0 first; +∞ therefore means no
// smoothing, not full smoothing.
double clampSmoothing(double smoothing) { return std::clamp(std::isfinite(smoothing) ? smoothing : 0.0, 0.0, 1.0); }

double cornerDegFor(double n) { return 45 + 25 * n; }

double boxDiagonal(const Polyline& points) {
  if (points.empty()) return 0;
  double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const Point& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return std::hypot(maxX - minX, maxY - minY);
}

std::vector<double> arcLengths(const Polyline& points) {
  std::vector<double> arc(points.size(), 0);
  for (std::size_t i = 1; i < points.size(); ++i) arc[i] = arc[i - 1] + distance(points[i - 1], points[i]);
  return arc;
}

// The point at arc length s along the polyline, clamped to its ends.
Point pointAt(const Polyline& points, const std::vector<double>& arc, double s) {
  if (s <= 0) return points.front();
  if (s >= arc.back()) return points.back();
  // The returns above leave 0 < s < arc.back(), so an entry beyond s exists and i is at least 1.
  // Repeated points are stepped over: with arc {0, 2, 2, 5} and s = 2, i is 3 and the result is
  // point 2.
  const auto it = std::upper_bound(arc.begin(), arc.end(), s);
  const std::size_t i = static_cast<std::size_t>(it - arc.begin());
  const double span = arc[i] - arc[i - 1];
  return span > 0 ? lerp(points[i - 1], points[i], (s - arc[i - 1]) / span) : points[i];
}

double turnDeg(Point a, Point b) {
  // A missing direction counts as a full reversal, so it can't pass as a smooth seam.
  if (length(a) == 0 || length(b) == 0) return 180;
  return std::abs(std::atan2(cross(a, b), dot(a, b))) * 180 / std::numbers::pi;
}

// Directions leaving the ring's start and arriving at its end, both taken
// between arc lengths `from` and `to` from that end.
bool seamTurnBelow(const Polyline& ring, const std::vector<double>& arc, double from, double to, double limitDeg) {
  const double end = arc.back();
  const Point leaving = subtract(pointAt(ring, arc, to), pointAt(ring, arc, from));
  // Both differences point the way the stroke was drawn, so passing straight through the seam
  // gives 0° and a square's corner 90°.
  const Point arriving = subtract(pointAt(ring, arc, end - from), pointAt(ring, arc, end - to));
  return turnDeg(leaving, arriving) < limitDeg;
}

bool smoothSeam(const Polyline& ring, double diagonal, double cornerDeg) {
  std::vector<double> arc = arcLengths(ring);
  const double perimeter = arc.back() + distance(ring.back(), ring.front());
  // The probe length is 4% of the smaller of diagonal and perimeter, kept within 0.4 to 3 mm: a 20
  // mm square has a diagonal of 28.3 and gets 1.13. The arc ends at the last point, so the closing
  // gap is added to the perimeter.
  const double x = std::max(0.4, std::min({3.0, 0.04 * diagonal, 0.04 * perimeter}));
  if (seamTurnBelow(ring, arc, 0.5 * x, 1.5 * x, cornerDeg)) return true;
  if (seamTurnBelow(ring, arc, 0.25 * x, 0.75 * x, 0.8 * cornerDeg)) return true;
  // One-sided three-point derivatives at both ends.
  const double end = arc.back();
  const Point p0 = ring.front(), p1 = pointAt(ring, arc, x / 2), p2 = pointAt(ring, arc, x);
  const Point q0 = ring.back(), q1 = pointAt(ring, arc, end - x / 2), q2 = pointAt(ring, arc, end - x);
  // Both are the derivative times the probe length x; the factor is positive and left out, since
  // turnDeg only looks at directions.
  const Point atStart = add(add(scale(p0, -3), scale(p1, 4)), scale(p2, -1));
  const Point atEnd = add(add(scale(q0, 3), scale(q1, -4)), q2);
  return turnDeg(atStart, atEnd) < 30;
}

// A point on the stroke between input points `segment` and `segment` + 1, with its arc length from
// the start and its straight distance to the start.
struct Candidate {
  Point point;
  std::size_t segment;
  double arc;
  double gap;
};

// The tail's points nearest to the start, one per segment, none before arc length u.
std::vector<Candidate> tailCandidates(const Polyline& points, const std::vector<double>& arc, double u) {
  std::vector<Candidate> out;
  const Point first = points.front();
  for (std::size_t i = points.size() - 1; i >= 1 && arc[i] >= u; --i) {
    const Point a = points[i - 1], b = points[i];
    const double span = arc[i] - arc[i - 1];
    double t = 0;
    if (span > 0) t = std::clamp(dot(subtract(first, a), subtract(b, a)) / (span * span), 0.0, 1.0);
    // The segment that straddles u is only searched from u on: from arc 10 to 12 with u = 11.5, t
    // is at least 0.75.
    if (arc[i - 1] < u && span > 0) t = std::max(t, (u - arc[i - 1]) / span);
    const Point p = lerp(a, b, t);
    out.push_back({p, i - 1, arc[i - 1] + t * span, distance(p, first)});
  }
  return out;
}

Polyline resample(const Polyline& points, double spacing) {
  Polyline out{points.front()};
  double untilNext = spacing;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point a = points[i - 1], b = points[i];
    const double span = distance(a, b);
    double at = 0;
    while (span - at >= untilNext) {
      at += untilNext;
      out.push_back(lerp(a, b, at / span));
      untilNext = spacing;
    }
    // Spacing carries over corners and segment ends. With a spacing of 0.5, a 0.7 mm first segment
    // gives a point at 0.5 and leaves 0.2, so the next falls 0.3 into the following segment. The
    // rest stays above 0, which keeps zero-length segments out of the loop.
    untilNext -= span - at;
  }
  if (distance(out.back(), points.back()) > 1e-6) out.push_back(points.back());
  return out;
}

Polyline movingAverage(const Polyline& points, int half, bool wrap, bool keepLast) {
  const int count = static_cast<int>(points.size());
  Polyline out(points.size());
  for (int i = 0; i < count; ++i) {
    Point sum{};
    int taken = 0;
    for (int k = i - half; k <= i + half; ++k) {
      if (!wrap && (k < 0 || k >= count)) continue;
      // The remainder of a negative k is negative in C++, so count is added before the second one:
      // for 10 points, k = -1 gives 9.
      sum = add(sum, points[static_cast<std::size_t>(((k % count) + count) % count)]);
      ++taken;
    }
    out[static_cast<std::size_t>(i)] = scale(sum, 1.0 / taken);
  }
  if (!wrap) {
    out.front() = points.front();
    // On a ring with a corner only the first point is the corner; the last is an ordinary sample
    // before it and stays averaged.
    if (keepLast) out.back() = points.back();
  }
  return out;
}

}  // namespace

CloseTest detectClose(const Polyline& points, bool autoClose, double cornerDeg) {
  CloseTest open{points, false, false, boxDiagonal(points)};
  if (!autoClose || points.size() < 3) return open;
  const std::vector<double> arc = arcLengths(points);
  const double total = arc.back();
  // A 50 mm diagonal lets the ends be up to 3 mm apart. The search below covers the last 8 mm, or
  // the last fifth of a stroke shorter than 40 mm.
  const double c = std::max(2.0, 0.06 * open.diagonal);
  const double tail = std::min(8.0, 0.2 * total);
  const double u = std::max(total - tail, 0.6 * total);
  const std::vector<Candidate> candidates = tailCandidates(points, arc, u);
  if (candidates.empty()) return open;
  const Candidate nearest = *std::min_element(candidates.begin(), candidates.end(),
                                              [](const Candidate& a, const Candidate& b) { return a.gap < b.gap; });
  if (distance(points.back(), points.front()) >= c) {
    // The ends are too far apart, so only a stroke that ran past its start can close. Its nearest
    // point must lie beyond u, because one exactly at u may only be where the search was cut off.
    const bool overshot = total > 4 * c && nearest.arc > u && nearest.gap < std::min(c, 1.5);
    if (!overshot) return open;
  }
  const double reach = std::min(c, nearest.gap + 0.03);
  const Candidate* cut = nullptr;
  // Takes the earliest point about as near as the nearest, so a stroke that retraces its beginning
  // is cut at its first pass.
  for (const Candidate& candidate : candidates) {
    if (candidate.gap <= reach && (!cut || candidate.arc < cut->arc)) cut = &candidate;
  }
  if (!cut) return open;
  Polyline ring(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(cut->segment + 1));
  ring.push_back(cut->point);
  // The ring closes implicitly, so a cut point that falls on the start would only repeat it.
  if (distance(ring.back(), ring.front()) <= 1e-5) ring.pop_back();
  if (ring.size() < 3) return open;
  const bool smooth = smoothSeam(ring, open.diagonal, cornerDeg);
  return {std::move(ring), true, smooth, open.diagonal};
}

std::optional<SmoothedStroke> smoothFreehandPoints(const Polyline& points, const FreehandOptions& options) {
  const double n = clampSmoothing(options.smoothing);
  if (points.size() < 3) return std::nullopt;
  CloseTest shape = detectClose(points, options.autoClose, cornerDegFor(n));
  if (shape.diagonal < kMinDiagonalMm) return std::nullopt;
  const double spacing = 0.5 + 1.5 * n;
  Polyline samples = resample(shape.points, spacing);
  if (shape.closed && samples.size() > 3 && distance(samples.front(), samples.back()) < 0.25 * spacing) samples.pop_back();
  int half = static_cast<int>(std::lround(1 + 3 * n));
  const bool wrap = shape.closed && shape.smoothSeam;
  // Limits the window to a twelfth of the ring on either side, so small rings don't shrink away:
  // 30 samples at full smoothing use 2 instead of 4, and fewer than 12 are not averaged.
  if (wrap) half = std::min(half, static_cast<int>(samples.size() / 12));
  Polyline averaged = movingAverage(samples, half, wrap, !shape.closed);
  if (averaged.size() < 2) return std::nullopt;
  return SmoothedStroke{std::move(averaged), shape.closed, shape.closed && shape.smoothSeam};
}

FreehandFit freehandFit(double smoothing) {
  const double n = clampSmoothing(smoothing);
  return {0.15 + 1.35 * n, cornerDegFor(n)};
}

std::optional<Subpath> fitSmoothedStroke(const SmoothedStroke& stroke, double smoothing) {
  const FreehandFit fit = freehandFit(smoothing);
  Subpath fitted;
  if (!stroke.closed || stroke.smoothSeam) {
    fitted = fitSmoothPath(stroke.points, stroke.closed ? Closure::kClosed : Closure::kOpen, fit.tolerance, fit.cornerDeg);
  } else {
    // A seam with a corner: fitted as a line from the start round to the
    // start again, whose two ends then become one corner anchor.
    Polyline round = stroke.points;
    round.push_back(round.front());
    fitted = fitSmoothPath(round, Closure::kOpen, fit.tolerance, fit.cornerDeg);
    // Merging the ends of a two-anchor fit would leave a single anchor, which the size check below
    // rejects.
    if (fitted.anchors.size() > 2) {
      const Anchor last = fitted.anchors.back();
      fitted.anchors.pop_back();
      fitted.anchors.front().hIn = last.hIn;
      fitted.anchors.front().smooth = false;
    }
    fitted.closed = true;
  }
  if (fitted.anchors.size() < 2) return std::nullopt;
  return fitted;
}

std::optional<Subpath> smoothFreehand(const Polyline& points, const FreehandOptions& options) {
  std::optional<SmoothedStroke> stroke = smoothFreehandPoints(points, options);
  if (!stroke) return std::nullopt;
  return fitSmoothedStroke(*stroke, options.smoothing);
}

}  // namespace tsr::geometry
