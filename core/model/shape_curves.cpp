// The two shapes that are computed rather than written down: the drop (a
// tip joined to a round end by tangents, optionally bent sideways) and the
// cloud (the outline of a smooth union of a capsule and three discs).
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/js_math.h"
#include "model/shape.h"

namespace tsr::model {

using geometry::Anchor;
using geometry::Path;
using geometry::Point;

namespace {

constexpr double kPi = std::numbers::pi;

// One Bézier segment: p0 and p3 are its ends, p1 and p2 its control points.
struct Cubic {
  Point p0, p1, p2, p3;
};

Point bezierAt(const Cubic& c, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
  return {a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x, a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y};
}

// Derivative by t, not normalised: fitBent needs its length as well as its direction to size the
// handles.
Point bezierDerivative(const Cubic& c, double t) {
  const double u = 1 - t;
  const double a = 3 * u * u, b = 6 * u * t, d = 3 * t * t;
  return {a * (c.p1.x - c.p0.x) + b * (c.p2.x - c.p1.x) + d * (c.p3.x - c.p2.x),
          a * (c.p1.y - c.p0.y) + b * (c.p2.y - c.p1.y) + d * (c.p3.y - c.p2.y)};
}

// A cubic stays within the hull of its control points, so holding the handles inside the box holds
// the curve inside too.
Point clampInto(Point p, const ShapeBox& box) {
  return {std::clamp(p.x, box.x, box.x + box.w), std::clamp(p.y, box.y, box.y + box.h)};
}

// ---- drop -----------------------------------------------------------------

Point circleAt(double a) { return {0.5 + 0.5 * jsCos(a), 1 + 0.5 * jsSin(a)}; }
// Unit direction in which circleAt moves as the angle grows, clockwise on screen. The circle has
// centre (0.5, 1) and radius 0.5, in a frame 1 wide and 1.5 high.
Point tangentAt(double a) { return {-jsSin(a), jsCos(a)}; }
// Handle length for an arc of radius 0.5, from the usual 4/3 * tan(arc / 4) * radius. A quarter
// arc gives about 0.276.
double arcHandle(double arc) { return 2.0 / 3.0 * jsTan(arc / 4); }

// The unit-frame outline: tip, R, round end, L.
std::vector<Anchor> unitDrop(double curve, double tip) {
  const Point t{tip, 0};
  // The points where tangents from the tip touch the circle: i is the squared distance from tip to
  // centre, m the right point and a the left one. A centred tip has q = 0, i = 1 and s = 0.433, so
  // m = (0.933, 0.75) and a = (0.067, 0.75). Since i is at least 1, the root is never of a
  // negative number.
  const double q = tip - 0.5, i = q * q + 1, s = 0.5 * std::sqrt(i - 0.25) / i;
  const Point m{0.5 + 0.25 * q / i + s, 1 - 0.25 / i + s * q};
  const Point a{0.5 + 0.25 * q / i - s, 1 - 0.25 / i - s * q};
  // The curve value works in two stages. Up to 0.3, e grows from 0 to 1 and moves the side joints
  // up to the tangent points; from there to 1, n grows and blunts the tip. A curve of 0.65 gives e
  // = 1 and n = 0.5.
  const double e = std::min(1.0, curve / 0.3), n = std::max(0.0, (curve - 0.3) / 0.7);
  const double aR = jsAtan2(m.y - 1, m.x - 0.5) * e;
  // Shifting by pi measures the left joint onwards from the leftmost point, so the angles keep
  // rising from aR to aL. For a centred tip and e = 1, aR is -30 degrees and aL is 210.
  const double aL = kPi + (jsAtan2(a.y - 1, a.x - 0.5) + kPi) * e;
  const Point r = circleAt(aR), l = circleAt(aL);

  // Starts a third of the way towards the joint, which gives a straight side. As n grows the
  // handle moves outwards and up to y = 0, so at n = 1 both tip handles are horizontal and the tip
  // can count as smooth.
  auto tipHandle = [&](Point p) {
    const Point g{t.x + (p.x - t.x) / 3, p.y / 3};
    const double h = std::clamp(t.x + (p.x - t.x) * 1.2, 0.0, 1.0);
    return Point{std::clamp(g.x + (h - g.x) * n, 0.0, 1.0), g.y * (1 - n)};
  };
  // The handle follows the circle's tangent, so side and arc meet without a kink. At e = 0 its
  // length is zero and it sits on the joint; at e = 1 and n = 0 it lies on the line to the tip.
  auto sideHandle = [&](Point p, double angle, double sigma) {
    const double d = distance(p, t) / 3 * e * (1 + 0.2 * n);
    return add(p, scale(tangentAt(angle), sigma * d));
  };

  // Besides the joints, the round end gets anchors at its right, bottom and left extremes. The
  // 1e-9 margins leave out an extreme that coincides with a joint, as at curve 0.
  std::vector<double> angles{aR};
  if (aR < -1e-9) angles.push_back(0);
  angles.push_back(kPi / 2);
  if (aL > kPi + 1e-9) angles.push_back(kPi);
  angles.push_back(aL);

  std::vector<Anchor> out;
  out.push_back(Anchor{.p = t, .hIn = tipHandle(l), .hOut = tipHandle(r), .smooth = curve == 1});
  for (std::size_t k = 0; k < angles.size(); ++k) {
    const double angle = angles[k];
    const Point p = circleAt(angle);
    Anchor anchor{.p = p};
    if (k > 0) anchor.hIn = subtract(p, scale(tangentAt(angle), arcHandle(angle - angles[k - 1])));
    if (k + 1 < angles.size()) anchor.hOut = add(p, scale(tangentAt(angle), arcHandle(angles[k + 1] - angle)));
    anchor.smooth = k > 0 && k + 1 < angles.size();
    // The outer handles of the first and last arc anchors belong to the sides, so they are not
    // sized by an arc.
    if (k == 0) anchor.hIn = sideHandle(r, aR, -1);
    if (k + 1 == angles.size()) anchor.hOut = sideHandle(l, aL, 1);
    out.push_back(anchor);
  }
  return out;
}

// The sideways bend of the upper two thirds and its derivative.
struct Bend {
  ShapeBox box;
  double amount;

  // The shift is largest at a third of the height on the centre line and falls to zero at the top,
  // at two thirds of the height and at both side edges. In a box 20 by 30 with amount 1, the point
  // (10, 10) has rel = 0.5 and t = 0.5 and moves by 0.2 * 20 = 4. The squared sine also has no
  // slope at either end, so the bent part joins the rest smoothly.
  double shift(Point p) const {
    const double rel = (p.y - box.y) / (2 * box.h / 3);
    if (!(rel > 0 && rel < 1)) return 0;
    const double t = (p.x - box.x) / box.w;
    const double s = jsSin(kPi * rel);
    return 0.2 * amount * s * s * 4 * t * (1 - t) * box.w;
  }
  // d shift / dx and d shift / dy at p.
  Point gradient(Point p) const {
    const double rel = (p.y - box.y) / (2 * box.h / 3);
    if (!(rel > 0 && rel < 1)) return {0, 0};
    const double t = (p.x - box.x) / box.w;
    const double s = jsSin(kPi * rel), c = jsCos(kPi * rel);
    const double k = 0.2 * amount * box.w;
    const double dx = k * s * s * 4 * (1 - 2 * t) / box.w;
    const double dy = k * 2 * s * c * kPi / (2 * box.h / 3) * 4 * t * (1 - t);
    return {dx, dy};
  }
  Point at(const Cubic& c, double u) const {
    const Point p = bezierAt(c, u);
    return {p.x + shift(p), p.y};
  }
  // Chain rule for x + shift(x, y); y is never moved, so its derivative stays as it was.
  Point derivative(const Cubic& c, double u) const {
    const Point p = bezierAt(c, u);
    const Point d = bezierDerivative(c, u);
    const Point g = gradient(p);
    return {d.x + g.x * d.x + g.y * d.y, d.y};
  }
};

Cubic segmentCubic(const Anchor& a, const Anchor& b) {
  // Controls at the thirds give a line of even speed. Controls on the end points would make the
  // end derivatives zero and leave fitBent without handles.
  if (!a.hOut && !b.hIn) return {a.p, lerp(a.p, b.p, 1.0 / 3), lerp(a.p, b.p, 2.0 / 3), b.p};
  return {a.p, a.hOut.value_or(a.p), b.hIn.value_or(b.p), b.p};
}

// Hermite pieces of the bent segment between u0 and u1, appended as
// (first control, second control, end point).
void fitBent(const Bend& bend, const Cubic& c, double u0, double u1, int depth, std::vector<Cubic>& out) {
  const Point p0 = bend.at(c, u0), p3 = bend.at(c, u1);
  // A Bézier handle is a third of the end derivative, scaled by the share of the parameter range
  // covered: 1/3 for the whole segment, 1/6 for a half.
  const double span = (u1 - u0) / 3;
  const Cubic piece{p0, add(p0, scale(bend.derivative(c, u0), span)), subtract(p3, scale(bend.derivative(c, u1), span)),
                    p3};
  const double lo = bend.box.x - 1e-10, hi = bend.box.x + bend.box.w + 1e-10;
  bool ok = piece.p1.x >= lo && piece.p1.x <= hi && piece.p2.x >= lo && piece.p2.x <= hi;
  // Samples three inner points; a piece further than 0.0005 from the true bent curve is split in
  // two.
  for (double f : {0.25, 0.5, 0.75}) {
    if (!ok) break;
    ok = distance(bezierAt(piece, f), bend.at(c, u0 + (u1 - u0) * f)) < 0.0005;
  }
  // The depth limit ends the recursion whatever the error, so one segment yields at most 4096
  // pieces.
  if (ok || depth >= 12) {
    out.push_back(piece);
    return;
  }
  const double mid = (u0 + u1) / 2;
  // The first half goes first, because bendOutline reads the pieces in path order.
  fitBent(bend, c, u0, mid, depth + 1, out);
  fitBent(bend, c, mid, u1, depth + 1, out);
}

std::vector<Anchor> bendOutline(const std::vector<Anchor>& anchors, const Bend& bend) {
  const double top = bend.box.y + 2 * bend.box.h / 3;
  std::vector<Anchor> out;
  for (const Anchor& a : anchors) out.push_back(Anchor{.p = {a.p.x + bend.shift(a.p), a.p.y}, .hIn = a.hIn,
                                                       .hOut = a.hOut, .smooth = a.smooth});
  // Each output anchor i is followed by the joints of segment i.
  std::vector<std::vector<Anchor>> joints(anchors.size());
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    const Anchor& a = anchors[i];
    const Anchor& b = anchors[(i + 1) % anchors.size()];
    // Built from the unbent anchors, because fitBent applies the bend itself; the shifted ones
    // would be bent twice.
    const Cubic c = segmentCubic(a, b);
    // If no control point lies above the zone's lower edge, the curve cannot enter it either.
    const bool reaches = c.p0.y < top || c.p1.y < top || c.p2.y < top || c.p3.y < top;
    Anchor& start = out[i];
    Anchor& end = out[(i + 1) % anchors.size()];
    if (!reaches) {
      // Unbent handles of points below the bend are unchanged.
      continue;
    }
    std::vector<Cubic> pieces;
    fitBent(bend, c, 0, 1, 0, pieces);
    start.hOut = pieces.front().p1;
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
      joints[i].push_back(Anchor{.p = pieces[k].p3, .hIn = pieces[k].p2, .hOut = pieces[k + 1].p1, .smooth = true});
    }
    end.hIn = pieces.back().p2;
  }
  std::vector<Anchor> merged;
  for (std::size_t i = 0; i < out.size(); ++i) {
    merged.push_back(out[i]);
    merged.insert(merged.end(), joints[i].begin(), joints[i].end());
  }
  return merged;
}

// ---- cloud ----------------------------------------------------------------

double cloudDistance(Point p) {
  // Smooth minimum: values at least k apart give the plain minimum, closer ones blend a little
  // below it. Two equal values come out k / 4 = 0.026 lower, which fills the notches between the
  // discs.
  auto smoothMin = [](double a, double b) {
    constexpr double k = 0.104;
    const double hm = std::clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    return b + (a - b) * hm - k * hm * (1 - hm);
  };
  // The capsule is the distance to the segment from (0.2, 0.8) to (1.615, 0.8), less 0.2. The
  // result is negative inside the cloud.
  const double px = std::clamp(p.x, 0.2, 1.615);
  double d = distance(p, {px, 0.8}) - 0.2;
  constexpr std::array<std::array<double, 3>, 3> discs = {{{0.329, 0.563, 0.213}, {0.873, 0.37, 0.38},
                                                          {1.376, 0.514, 0.266}}};
  // Smooth minima depend on their order, so reordering the discs would change the outline
  // slightly.
  for (const auto& disc : discs) d = smoothMin(d, distance(p, {disc[0], disc[1]}) - disc[2]);
  return d;
}

std::vector<Point> cloudEdge() {
  const Point centre{0.9075, 0.82};
  constexpr int kRays = 192, kSteps = 32;
  constexpr double kStep = 1.815 / kSteps;
  std::vector<Point> edge;
  for (int i = 0; i < kRays; ++i) {
    const double a = -kPi / 2 + 2 * kPi * i / kRays;
    const Point dir{jsCos(a), jsSin(a)};
    double inside = 0, outside = kSteps * kStep;
    // Walks outwards to the first sample outside the cloud, which brackets the edge within one
    // step; this relies on the centre being inside.
    for (int s = 1; s <= kSteps; ++s) {
      if (cloudDistance(add(centre, scale(dir, s * kStep))) > 0) {
        outside = s * kStep;
        break;
      }
      inside = s * kStep;
    }
    // Fourteen halvings shrink a step of about 0.057 to roughly 0.0000035.
    for (int h = 0; h < 14; ++h) {
      const double mid = (inside + outside) / 2;
      (cloudDistance(add(centre, scale(dir, mid))) > 0 ? outside : inside) = mid;
    }
    edge.push_back(add(centre, scale(dir, (inside + outside) / 2)));
  }
  return edge;
}

// count points at equal arc length along the closed polyline.
std::vector<Point> resampleClosed(const std::vector<Point>& ring, int count) {
  // Running lengths: at[i] is the distance from the start to ring[i], and the extra last entry
  // includes the closing edge. The ring must not be empty.
  std::vector<double> at{0};
  for (std::size_t i = 0; i < ring.size(); ++i) at.push_back(at.back() + distance(ring[i], ring[(i + 1) % ring.size()]));
  const double total = at.back();
  std::vector<Point> out;
  // Targets only rise, so the segment index never has to go back.
  std::size_t seg = 0;
  for (int k = 0; k < count; ++k) {
    const double target = total * k / count;
    while (seg + 1 < ring.size() && at[seg + 1] < target) ++seg;
    const double len = at[seg + 1] - at[seg];
    const double f = len > 0 ? (target - at[seg]) / len : 0;
    out.push_back(lerp(ring[seg], ring[(seg + 1) % ring.size()], f));
  }
  return out;
}

}  // namespace

Path dropShape(const ShapeBox& box, double curve, double tipPosition, double bend) {
  auto toBox = [&](Point p) { return Point{box.x + p.x * box.w, box.y + p.y * box.h / 1.5}; };
  std::vector<Anchor> anchors = unitDrop(curve, tipPosition);
  for (Anchor& a : anchors) {
    a.p = toBox(a.p);
    if (a.hIn) a.hIn = toBox(*a.hIn);
    if (a.hOut) a.hOut = toBox(*a.hOut);
  }
  // Bending runs in box coordinates, so its tolerance applies at final size. It divides by width
  // and height, hence the checks, and a bend of 0 leaves the anchors exactly as built.
  if (bend != 0 && box.w > 0 && box.h > 0) anchors = bendOutline(anchors, Bend{box, bend});
  Path path;
  path.subpaths.push_back(geometry::Subpath{.closed = true, .anchors = std::move(anchors)});
  return path;
}

Path cloudShape(const ShapeBox& box) {
  // Tracing the edge is costly and does not depend on the box, so it is done once and reused by
  // later calls.
  static const std::vector<Point> unit = [] { return resampleClosed(cloudEdge(), 64); }();
  geometry::Box bounds;
  for (Point p : unit) extendBox(bounds, p);
  // Scales each axis on its own so that the outline fills the box; an outline without extent on an
  // axis gets scale 0 instead of a division by zero.
  const double sx = bounds.maxX > bounds.minX ? box.w / (bounds.maxX - bounds.minX) : 0;
  const double sy = bounds.maxY > bounds.minY ? box.h / (bounds.maxY - bounds.minY) : 0;
  std::vector<Point> points;
  for (Point p : unit) points.push_back({box.x + (p.x - bounds.minX) * sx, box.y + (p.y - bounds.minY) * sy});
  geometry::Subpath subpath{.closed = true};
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Handles run parallel to the chord between the two neighbours, and the opposite signs put
    // them on either side of the anchor.
    const Point d = scale(subtract(points[(i + 1) % n], points[(i + n - 1) % n]), 0.16);
    subpath.anchors.push_back(Anchor{.p = points[i], .hIn = clampInto(subtract(points[i], d), box),
                                     .hOut = clampInto(add(points[i], d), box), .smooth = true});
  }
  Path path;
  path.subpaths.push_back(std::move(subpath));
  return path;
}

}  // namespace tsr::model
