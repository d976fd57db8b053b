/*
 * Derives a guide curve from the shape itself and judges whether a given curve suits a shape.
 * guideCurveFromShape takes the raster skeleton of the rings, picks its longest open branch,
 * rejects shapes that are too small, round or branched, and smooths the branch into a path. It
 * then passes that path to guideFitCheck, which can also be called on its own with any candidate.
 * The check looks for problems in a fixed order, length and closedness first, then corners, then
 * bends, and returns only the first kind it meets. Both functions start by dropping rings of fewer
 * than three points.
 */
#include "fill/guide_from_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/curve_fit.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"
#include "geometry/skeleton.h"

namespace tsr::fill {

using geometry::Closure;
using geometry::Path;
using geometry::Point;
using geometry::Polyline;
using geometry::Subpath;

namespace {

constexpr double kCheckFlattenMm = 0.02;
constexpr double kCheckSampleMm = 0.4;
constexpr double kCheckMinLengthMm = 1;
// With samples 0.4 mm apart, each bend is measured over about 1.2 mm of curve on either side.
constexpr size_t kBendSpan = 3;
constexpr double kReachStepMm = 0.25;

double turnDeg(Point in, Point out) {
  const double a = std::atan2(in.y, in.x);
  const double b = std::atan2(out.y, out.x);
  double d = std::fabs(b - a) * 180 / std::numbers::pi;
  // The difference of two atan2 angles can reach 360°. Directions of 170° and −170° differ by
  // 340°, which folds to the real turn of 20°.
  return d > 180 ? 360 - d : d;
}

// Looks at inner anchors only, as an end has no turn. The direction on each side comes from the
// handle, or from the neighbouring anchor where there is no handle. The result is the first corner
// along the path, not the sharpest.
std::optional<GuideFitReport> firstCorner(const Subpath& subpath) {
  const auto& anchors = subpath.anchors;
  for (size_t i = 1; i + 1 < anchors.size(); ++i) {
    const Point p = anchors[i].p;
    const Point before = anchors[i].hIn.value_or(anchors[i - 1].p);
    const Point after = anchors[i].hOut.value_or(anchors[i + 1].p);
    const Point in{p.x - before.x, p.y - before.y};
    const Point out{after.x - p.x, after.y - p.y};
    // A direction of zero length has no angle to compare.
    if (std::hypot(in.x, in.y) == 0 || std::hypot(out.x, out.y) == 0) continue;
    const double angle = turnDeg(in, out);
    if (angle > kGuideCornerDeg) return GuideFitReport{.kind = GuideFitKind::kCorner, .at = p, .angleDeg = angle};
  }
  return std::nullopt;
}

struct Circle {
  Point centre;
  double radius;
};

std::optional<Circle> circleThrough(Point a, Point b, Point c) {
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  // d is four times the signed area of the triangle, so it vanishes when the points are in line
  // and no circle exists. For (0, 0), (1, 1), (2, 0) it is −4, which gives the centre (1, 0) and
  // radius 1.
  if (std::fabs(d) < 1e-12) return std::nullopt;
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  const Point centre{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                     (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
  return Circle{centre, std::hypot(a.x - centre.x, a.y - centre.y)};
}

// Measures from the origin, so position counts as well as size: a 5 mm square centred on (100,
// 100) gives 102.5.
double largestMagnitude(const std::vector<Polyline>& rings) {
  double out = 0;
  for (const Polyline& ring : rings) {
    for (Point p : ring) out = std::max({out, std::fabs(p.x), std::fabs(p.y)});
  }
  return out;
}

// Walks in steps of kReachStepMm towards the centre, and on past it, until a step lands outside
// the rings or would exceed the limit. The result is rounded down to a whole step: with the edge
// 1.1 mm away it is 1.0.
double reachTowards(Point from, Point centre, double limit, const std::vector<Polyline>& rings) {
  const double distance = std::hypot(centre.x - from.x, centre.y - from.y);
  if (distance == 0) return 0;
  const Point step{(centre.x - from.x) / distance * kReachStepMm, (centre.y - from.y) / distance * kReachStepMm};
  double reach = 0;
  Point at = from;
  while (reach + kReachStepMm <= limit) {
    at = {at.x + step.x, at.y + step.y};
    if (!geometry::pointInRings(at, rings)) break;
    reach += kReachStepMm;
  }
  return reach;
}

// Applies no threshold to the radius: any sampled bend whose centre of curvature lies inside the
// shape can be reported, and the smallest radius wins. Judging whether it matters is left to the
// caller.
std::optional<GuideFitReport> tightestBend(const Polyline& samples, const std::vector<Polyline>& rings) {
  std::optional<GuideFitReport> best;
  const double magnitude = largestMagnitude(rings);
  // From the third sample to the third-last, each with the samples three steps either side.
  for (size_t i = kBendSpan; i + kBendSpan < samples.size(); ++i) {
    if (!geometry::pointInRings(samples[i], rings)) continue;
    const std::optional<Circle> circle = circleThrough(samples[i - kBendSpan], samples[i], samples[i + kBendSpan]);
    // Rows parallel to a bend converge at its centre, so a bend centred outside the shape is
    // passed over, as is a straight stretch, which has no circle.
    if (!circle || !geometry::pointInRings(circle->centre, rings)) continue;
    // Tested before the reach is computed, to spare the walk through the rings for bends that
    // cannot win. On equal radii the earlier one stays.
    if (best && circle->radius >= best->radiusMm) continue;
    // A radius of 2 mm allows a walk of 12 mm. For nearly straight stretches the radius is huge,
    // and the first term keeps the number of steps bounded.
    const double limit = std::min(2 * magnitude, 4 * circle->radius + 4);
    best = GuideFitReport{.kind = GuideFitKind::kTight,
                          .at = samples[i],
                          .radiusMm = circle->radius,
                          .reachMm = reachTowards(samples[i], circle->centre, limit, rings)};
  }
  return best;
}

std::vector<Polyline> usableRings(const std::vector<Polyline>& rings) {
  std::vector<Polyline> out;
  for (const Polyline& ring : rings) {
    if (ring.size() >= 3) out.push_back(ring);
  }
  return out;
}

}  // namespace

const char* guideFitKindName(GuideFitKind kind) {
  switch (kind) {
    case GuideFitKind::kTooShort:
      return "tooShort";
    case GuideFitKind::kClosed:
      return "closed";
    case GuideFitKind::kCorner:
      return "corner";
    case GuideFitKind::kTight:
      return "tight";
  }
  return "tooShort";
}

// An empty result means nothing to object to, which includes a shape without usable rings. Only
// the first subpath of the candidate is examined.
std::optional<GuideFitReport> guideFitCheck(const std::vector<Polyline>& allRings, const Path& candidate) {
  const std::vector<Polyline> rings = usableRings(allRings);
  if (rings.empty()) return std::nullopt;
  if (candidate.subpaths.empty() || candidate.subpaths[0].anchors.size() < 2) return GuideFitReport{};
  const Subpath& first = candidate.subpaths[0];
  if (first.closed) return GuideFitReport{.kind = GuideFitKind::kClosed};
  const Polyline flat = geometry::subpathPolyline(first, kCheckFlattenMm);
  const Polyline samples = geometry::resamplePolyline(flat, kCheckSampleMm);
  if (samples.size() < 3 || geometry::polylineLength(flat) < kCheckMinLengthMm) return GuideFitReport{};
  // Comes before the bend search because the samples around a sharp corner also fit a small
  // circle, and the corner would otherwise be reported as a tight bend.
  if (std::optional<GuideFitReport> corner = firstCorner(first)) return corner;
  return tightestBend(samples, rings);
}

GuideFromShape guideCurveFromShape(const std::vector<Polyline>& allRings) {
  const std::vector<Polyline> rings = usableRings(allRings);
  if (rings.empty()) return {.reason = "tooSmall"};
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const Polyline& ring : rings) {
    for (Point p : ring) {
      minX = std::min(minX, p.x), minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
  }
  const double side = std::max(maxX - minX, maxY - minY);
  geometry::SkeletonOptions options;
  // Larger shapes get a coarser raster: 8 px/mm up to 150 mm, 4 at 300 mm, and 2 from 600 mm on.
  // The 1e-9 avoids a division by zero when all points coincide.
  options.pxPerMm = std::min(8.0, std::max(2.0, 1200 / std::max(side, 1e-9)));
  const std::vector<geometry::SkeletonBranch> branches = geometry::computeRasterSkeleton(rings, options);
  double total = 0;
  double longest = 0;
  const geometry::SkeletonBranch* main = nullptr;
  for (const geometry::SkeletonBranch& branch : branches) {
    const double length = geometry::polylineLength(branch.points, branch.closed ? Closure::kClosed : Closure::kOpen);
    total += length;
    longest = std::max(longest, length);
    // Closed branches count towards total and longest but cannot become the guide. A ring-shaped
    // outline may thus pass the size test below and still leave main null, which is answered with
    // "round".
    if (!branch.closed && (!main || length > geometry::polylineLength(main->points))) main = &branch;
  }
  if (longest < kGuideMinBranchMm) return {.reason = "tooSmall"};
  if (!main) return {.reason = "round"};
  const double length = geometry::polylineLength(main->points);
  double width = 0;
  for (double w : main->widths) width += w;
  width = main->widths.empty() ? 0 : width / static_cast<double>(main->widths.size());
  if (length < kGuideMinSlenderness * width) return {.reason = "round"};
  // Closed loops and side branches all weigh against the main one: 30 mm out of 60 mm of skeleton
  // is a share of 0.5.
  if (length < kGuideMainBranchShare * total) return {.reason = "branched"};
  Subpath smooth = geometry::fitSmoothPath(main->points, Closure::kOpen, kGuideSmoothing);
  if (smooth.anchors.size() < 2) return {.reason = "unstable"};
  Path path{{smooth}};
  // A tight bend is accepted here, while every other finding rejects the smoothed path.
  if (std::optional<GuideFitReport> report = guideFitCheck(rings, path); report && report->kind != GuideFitKind::kTight) {
    return {.reason = "unstable"};
  }
  // The length is that of the smoothed curve, which can differ from the skeleton branch measured
  // above.
  return {.path = path, .lengthMm = geometry::polylineLength(geometry::subpathPolyline(smooth))};
}

}  // namespace tsr::fill
