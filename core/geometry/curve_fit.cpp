/*
 * Thins polylines and fits smooth cubics to them. A smooth path is made by flagging corners,
 * cutting the line into stretches, fitting each stretch on its own and joining the cubics into
 * anchors. The fitter solves for two handle lengths along given end directions, adjusts the
 * points' parameters when the result is nearly good enough, and otherwise splits at the worst
 * point and recurses. Left parts are fitted before right ones, so the cubics come out in line
 * order. The simplifying functions are separate and only choose among the input points.
 */
#include "geometry/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "common/js_math.h"

namespace tsr::geometry {
namespace {

// simplifyRing depends on the zero-length case: its first span starts and ends on the same point.
double lineDistance(Point p, Point a, Point b) {
  const Point ab = subtract(b, a);
  const double len = length(ab);
  if (len == 0) return distance(p, a);
  return std::abs(cross(subtract(p, a), ab)) / len;
}

// Handles at the thirds make the cubic run at even speed: from (0, 0) to (3, 0) they sit at x = 1
// and x = 2.
CubicPoints straightCubic(Point a, Point b) {
  return {a, lerp(a, b, 1.0 / 3), lerp(a, b, 2.0 / 3), b};
}

Point cubicDerivative(const CubicPoints& c, double u) {
  const double v = 1 - u;
  return add(add(scale(subtract(c[1], c[0]), 3 * v * v), scale(subtract(c[2], c[1]), 6 * v * u)),
             scale(subtract(c[3], c[2]), 3 * u * u));
}

Point cubicSecondDerivative(const CubicPoints& c, double u) {
  const Point a = add(subtract(c[2], scale(c[1], 2)), c[0]);
  const Point b = add(subtract(c[3], scale(c[2], 2)), c[1]);
  return add(scale(a, 6 * (1 - u)), scale(b, 6 * u));
}

Point evaluate(const CubicPoints& c, double u) { return cubicPoint(c[0], c[1], c[2], c[3], u); }

// Fits the points between two indices and collects the cubics in m_cubics. The polyline is held by
// reference and must outlive the fitter. Call fit first, then take, which moves the result out.
class CubicFitter {
 public:
  CubicFitter(const Polyline& points, double tolerance) : m_points(points), m_tolerance(tolerance) {}

  // Needs first < last and neighbouring points that differ. Both tangents point into the curve, so
  // tEnd runs backwards from the last point.
  void fit(std::size_t first, std::size_t last, Point tStart, Point tEnd) {
    const Point p0 = m_points[first];
    const Point p3 = m_points[last];
    const double span = distance(p0, p3);
    if (last - first == 1) {
      // With no inner point to fit, the handles simply follow the given tangents for a third of
      // the span.
      m_cubics.push_back({p0, add(p0, scale(tStart, span / 3)), add(p3, scale(tEnd, span / 3)), p3});
      return;
    }
    std::vector<double> u = chordParameters(first, last);
    CubicPoints cubic = leastSquares(first, last, u, tStart, tEnd);
    auto [error, split] = maxError(first, last, cubic, u);
    if (error < m_tolerance) return accept(cubic);
    // At tolerance 0.1 an error of 0.3 gets up to six rounds of refitting, while 0.5 is split at
    // once. Each round also renews split, so a later cut uses the latest worst point.
    if (error < 4 * m_tolerance) {
      for (int pass = 0; pass < 6; ++pass) {
        reparameterise(first, cubic, u);
        cubic = leastSquares(first, last, u, tStart, tEnd);
        std::tie(error, split) = maxError(first, last, cubic, u);
        if (error < m_tolerance) return accept(cubic);
      }
    }
    // Each stretch still waiting adds at least one cubic of its own.
    if (m_cubics.size() + m_waiting + 2 > kMaxFitCubics) return accept(cubic);
    // The cut must lie strictly inside: centre reads the points on both sides of it, and each part
    // has to be shorter than the whole for the recursion to end.
    if (split <= first || split >= last) split = (first + last) / 2;
    // This points backwards along the line, as the left part's end tangent must. The right part
    // gets its negation, so both handles at the cut lie on one line.
    const Point centre = normalize(subtract(m_points[split - 1], m_points[split + 1]));
    // The right part counts as waiting while the left is fitted, which reserves a cubic for it.
    // With 2000 cubics made and 46 waiting, a split still fits the limit of 2048; with 47 the
    // stretch is accepted as it is.
    ++m_waiting;
    fit(first, split, tStart, centre);
    --m_waiting;
    fit(split, last, scale(centre, -1), tEnd);
  }

  std::vector<CubicPoints> take() { return std::move(m_cubics); }

 private:
  void accept(const CubicPoints& cubic) { m_cubics.push_back(cubic); }

  // Gives each point its share of the length walked so far: gaps of 1 and 3 become 0, 0.25 and 1.
  std::vector<double> chordParameters(std::size_t first, std::size_t last) const {
    std::vector<double> u{0};
    for (std::size_t i = first + 1; i <= last; ++i) {
      u.push_back(u.back() + distance(m_points[i - 1], m_points[i]));
    }
    // The divisor is read afresh each time. It is the last element to change, so the others are
    // all divided by the full length.
    for (double& value : u) value /= u.back();
    return u;
  }

  // The ends and handle directions are fixed, leaving two unknowns, the handle lengths. The sums
  // build the 2 × 2 normal equations for them.
  CubicPoints leastSquares(std::size_t first, std::size_t last, const std::vector<double>& u,
                           Point tStart, Point tEnd) const {
    const Point p0 = m_points[first];
    const Point p3 = m_points[last];
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (std::size_t i = 0; i < u.size(); ++i) {
      const double t = u[i];
      const double v = 1 - t;
      const double b0 = v * v * v, b1 = 3 * v * v * t, b2 = 3 * v * t * t, b3 = t * t * t;
      const Point a1 = scale(tStart, b1);
      const Point a2 = scale(tEnd, b2);
      c00 += dot(a1, a1);
      c01 += dot(a1, a2);
      c11 += dot(a2, a2);
      // What remains of the point once both handles are shrunk onto their anchors; the two handle
      // terms have to make up this rest.
      const Point rest = subtract(m_points[first + i], add(scale(p0, b0 + b1), scale(p3, b2 + b3)));
      x0 += dot(a1, rest);
      x1 += dot(a2, rest);
    }
    // Cramer's rule. A zero determinant leaves both lengths at 0, to be replaced below when the
    // span is not zero.
    const double det = c00 * c11 - c01 * c01;
    double alpha1 = det == 0 ? 0 : (x0 * c11 - x1 * c01) / det;
    double alpha2 = det == 0 ? 0 : (c00 * x1 - c01 * x0) / det;
    const double span = distance(p0, p3);
    // A negative length would turn a handle away from its tangent, and a tiny one would all but
    // remove it. Either case resets both: a span of 9 gives 3 and 3.
    if (alpha1 < 1e-6 * span || alpha2 < 1e-6 * span) alpha1 = alpha2 = span / 3;
    return {p0, add(p0, scale(tStart, alpha1)), add(p3, scale(tEnd, alpha2)), p3};
  }

  // The end points are skipped because the cubic passes through them. Starting at the middle index
  // gives a usable cut even when no gap exceeds 0.
  std::pair<double, std::size_t> maxError(std::size_t first, std::size_t last,
                                          const CubicPoints& cubic,
                                          const std::vector<double>& u) const {
    double worst = 0;
    std::size_t at = (first + last) / 2;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double gap = distance(evaluate(cubic, u[i - first]), m_points[i]);
      if (gap > worst) {
        worst = gap;
        at = i;
      }
    }
    return {worst, at};
  }

  // One Newton step per point towards the nearest place on the curve. On the even cubic from (0,
  // 0) to (3, 0), the point (1.2, 0) at u = 0.5 has offset 0.3 and derivative 3, so u drops by 0.9
  // / 9 to 0.4. At the two ends the offset is zero, so they stay at 0 and 1.
  void reparameterise(std::size_t first, const CubicPoints& cubic, std::vector<double>& u) const {
    for (std::size_t i = 0; i < u.size(); ++i) {
      const Point offset = subtract(evaluate(cubic, u[i]), m_points[first + i]);
      const Point d1 = cubicDerivative(cubic, u[i]);
      const Point d2 = cubicSecondDerivative(cubic, u[i]);
      const double denominator = dot(d1, d1) + dot(offset, d2);
      if (denominator != 0) u[i] -= dot(offset, d1) / denominator;
    }
  }

  const Polyline& m_points;
  double m_tolerance;
  std::vector<CubicPoints> m_cubics;
  // Right-hand parts split off whose fitting has not begun.
  std::size_t m_waiting = 0;
};

// 0 for going straight on, 90 for a square corner, 180 for doubling back. The clamp matters
// because rounding can push the dot product just past 1, where the arccosine is undefined.
double turnDegrees(Point previous, Point here, Point next) {
  const Point in = normalize(subtract(here, previous));
  const Point out = normalize(subtract(next, here));
  return jsAcos(std::clamp(dot(in, out), -1.0, 1.0)) * 180 / std::numbers::pi;
}

Subpath cornerSubpath(const Polyline& points, bool closed) {
  Subpath subpath{closed, {}};
  for (Point p : points) subpath.anchors.push_back(Anchor{.p = p});
  return subpath;
}


// Parallel lists: startsAtCorner[k] belongs to cubics[k], so both must grow together.
struct FittedCubics {
  std::vector<CubicPoints> cubics;
  std::vector<bool> startsAtCorner;
};

// Where the line turns by more than cornerDeg; never the ends of an open line.
std::vector<bool> cornerFlags(const Polyline& points, bool closed, double cornerDeg) {
  const std::size_t n = points.size();
  std::vector<bool> corner(n, false);
  // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero: for i = 0 and
  // n = 8 the previous point is 7.
  for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
    corner[i] = turnDegrees(points[(i + n - 1) % n], points[i], points[(i + 1) % n]) > cornerDeg;
  }
  return corner;
}

// A closed line with fewer than two corners is cut in quarters.
std::vector<std::size_t> splitPoints(const std::vector<bool>& corner, bool closed) {
  const std::size_t n = corner.size();
  std::vector<std::size_t> splits;
  if (!closed) splits.push_back(0);
  for (std::size_t i = 0; i < n; ++i) {
    if (corner[i]) splits.push_back(i);
  }
  if (closed && splits.size() < 2) {
    // 64 points are cut at 0, 16, 32 and 48. With 3 points integer division gives 0, 0, 1, 2, and
    // the repeated 0 is dropped so that no stretch runs from a point to itself.
    splits = {0, n / 4, n / 2, 3 * n / 4};
    splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
  }
  if (!closed) splits.push_back(n - 1);
  return splits;
}

// The points from index from to index to, both included, wrapping round.
Polyline stretchBetween(const Polyline& points, std::size_t from, std::size_t to) {
  Polyline stretch;
  // From 6 to 1 in a ring of 8 this takes 6, 7, 0, 1. The size test lets equal indices go once
  // round instead of stopping at the first point.
  for (std::size_t i = from;; i = (i + 1) % points.size()) {
    stretch.push_back(points[i]);
    if (i == to && stretch.size() > 1) break;
  }
  return stretch;
}

// At a cut that is not a corner the curve keeps the direction of the
// points around it; at a corner it leaves along its own chord.
FitTangents fixedTangents(const Polyline& points, const std::vector<bool>& corner,
                          std::size_t from, std::size_t to, const Polyline& stretch) {
  // Neighbours come from the whole ring because a stretch ends at its cut. The two stretches
  // meeting there get opposite directions from the same two points.
  const std::size_t n = points.size();
  const Point start = corner[from]
                          ? normalize(subtract(stretch[1], stretch[0]))
                          : normalize(subtract(points[(from + 1) % n], points[(from + n - 1) % n]));
  const Point end = corner[to]
                        ? normalize(subtract(stretch[stretch.size() - 2], stretch.back()))
                        : normalize(subtract(points[(to + n - 1) % n], points[(to + 1) % n]));
  return {start, end};
}

// Each anchor joins two cubics, taking hOut from the one it starts and hIn from the one before. A
// closed path wraps to the last cubic for its first hIn; an open one needs an extra final anchor,
// so 3 cubics give 4 anchors. The list must not be empty.
Subpath smoothAnchors(const FittedCubics& fitted, bool closed) {
  const std::vector<CubicPoints>& all = fitted.cubics;
  Subpath subpath{closed, {}};
  for (std::size_t k = 0; k < all.size(); ++k) {
    Anchor anchor{.p = all[k][0], .hOut = all[k][1], .smooth = !fitted.startsAtCorner[k]};
    if (k > 0) anchor.hIn = all[k - 1][2];
    else if (closed) anchor.hIn = all.back()[2];
    if (!closed && k == 0) anchor.smooth = false;
    subpath.anchors.push_back(anchor);
  }
  if (!closed) subpath.anchors.push_back(Anchor{.p = all.back()[3], .hIn = all.back()[2]});
  return subpath;
}

}  // namespace

Polyline simplifyPolyline(const Polyline& points, double tolerance) {
  if (points.size() < 3) return points;
  std::vector<bool> keep(points.size(), false);
  keep.front() = keep.back() = true;
  // Spans wait on an explicit stack, so long lines don't deepen the call stack. Their order is
  // irrelevant, as they only set flags in keep.
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, points.size() - 1}};
  while (!stack.empty()) {
    const auto [from, to] = stack.back();
    stack.pop_back();
    double worst = -1;
    std::size_t at = from;
    for (std::size_t i = from + 1; i < to; ++i) {
      const double gap = lineDistance(points[i], points[from], points[to]);
      if (gap > worst) {
        worst = gap;
        at = i;
      }
    }
    // at still equals from when the span has no inner point. The negated comparison also stops on
    // a NaN tolerance.
    if (at == from || !(worst > tolerance)) continue;
    keep[at] = true;
    stack.push_back({from, at});
    stack.push_back({at, to});
  }
  Polyline out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (keep[i]) out.push_back(points[i]);
  }
  return out;
}

// The first point always survives, being both ends of the closed polyline; its second copy is
// removed again at the end.
Polyline simplifyRing(const Polyline& ring, double tolerance) {
  if (ring.size() <= 3) return ring;
  Polyline closed = ring;
  closed.push_back(ring.front());
  Polyline out = simplifyPolyline(closed, tolerance);
  out.pop_back();
  return out;
}

Polyline removeNearDuplicates(const Polyline& ring, double d) {
  Polyline current = ring;
  for (int pass = 0; pass < 12 && current.size() > 3; ++pass) {
    // Each point against its neighbour in the ring as it stood before the
    // pass, so a run of close points goes down to its first point.
    const std::size_t n = current.size();
    Polyline spaced;
    for (std::size_t i = 0; i < n; ++i) {
      if (distance(current[i], current[(i + n - 1) % n]) > d) spaced.push_back(current[i]);
    }
    if (spaced.size() <= 3) return current;
    const std::size_t m = spaced.size();
    Polyline untipped;
    for (std::size_t i = 0; i < m; ++i) {
      if (distance(spaced[(i + m - 1) % m], spaced[(i + 1) % m]) > d) untipped.push_back(spaced[i]);
    }
    // Never fewer than three points, so the ring stays a ring.
    if (untipped.size() < 3) return spaced;
    // Removing a tip can leave its two neighbours side by side as near duplicates, so another pass
    // follows. A pass that removes no tip ends the work.
    if (untipped.size() == m) return untipped;
    current = std::move(untipped);
  }
  return current;
}

std::vector<CubicPoints> fitCubics(const Polyline& input, double tolerance,
                                   std::optional<FitTangents> tangents) {
  Polyline points;
  for (Point p : input) {
    // Dropping repeats keeps chord lengths above zero, which the end tangents and the parameter
    // division both need.
    if (points.empty() || distance(p, points.back()) >= 1e-9) points.push_back(p);
  }
  if (points.size() < 2) return {};
  if (points.size() == 2 && !tangents) return {straightCubic(points[0], points[1])};
  const std::size_t last = points.size() - 1;
  const Point tStart = tangents ? tangents->start : normalize(subtract(points[1], points[0]));
  const Point tEnd = tangents ? tangents->end : normalize(subtract(points[last - 1], points[last]));
  // The fitter accepts only errors strictly below its tolerance, so zero could never be met
  // without this floor.
  CubicFitter fitter(points, std::max(1e-4, tolerance));
  fitter.fit(0, last, tStart, tEnd);
  return fitter.take();
}

Subpath fitSmoothPath(const Polyline& input, Closure closure, double tolerance, double cornerDeg,
                      CutTangents cutTangents) {
  const bool closed = closure == Closure::kClosed;
  const Polyline points = dedupePolyline(input, closure, 1e-6);
  if (points.size() < 3) return cornerSubpath(points, closed);
  const std::vector<bool> corner = cornerFlags(points, closed, cornerDeg);
  const std::vector<std::size_t> splits = splitPoints(corner, closed);
  // A closed line has one stretch per cut, the last running back to the first cut; an open line
  // has one fewer.
  const std::size_t stretches = closed ? splits.size() : splits.size() - 1;
  FittedCubics fitted;
  for (std::size_t s = 0; s < stretches; ++s) {
    const std::size_t from = splits[s];
    const std::size_t to = splits[(s + 1) % splits.size()];
    const Polyline stretch = stretchBetween(points, from, to);
    std::optional<FitTangents> tangents;
    if (closed && cutTangents == CutTangents::kFixed) tangents = fixedTangents(points, corner, from, to, stretch);
    const std::vector<CubicPoints> cubics = fitCubics(stretch, tolerance, tangents);
    for (std::size_t k = 0; k < cubics.size(); ++k) {
      fitted.cubics.push_back(cubics[k]);
      // Only the first cubic of a stretch can start at a corner; later ones start at the fitter's
      // own cuts, where the direction carries through.
      fitted.startsAtCorner.push_back(k == 0 && corner[from]);
    }
  }
  if (fitted.cubics.empty()) return cornerSubpath(points, closed);
  return smoothAnchors(fitted, closed);
}

}  // namespace tsr::geometry
