/*
 * Builds the points that finish the two ends of an open satin line. Both caps find the angle at
 * which the cap is wide enough to stitch, divide the rest of the quarter turn evenly, and
 * alternate sides so that the last point falls on baseSide; a profiled cap puts its tip in front
 * of these. withFoamBars instead wraps a finished run, whose first and last points are mirrored
 * through the given centres.
 */
#include "satin/internal/line_ends.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/width_profile.h"
#include "satin/internal/line_stations.h"

namespace tsr::satin::internal {

using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kQuarter = std::numbers::pi / 2;
constexpr double kRoundCapOffAxisMm = 0.3;
constexpr double kProfileCapNoneMm = 0.025;
constexpr double kProfileCapTipOnlyMm = 0.5;
constexpr double kProfileCapChordMm = 0.5;
constexpr double kProfileCapSpacingFloorMm = 0.05;
constexpr int kChordBisections = 40;

// The side of cap point k of count points so that the last lies on baseSide.
int sideOf(std::size_t k, std::size_t count, int baseSide) { return (count - 1 - k) % 2 == 0 ? baseSide : -baseSide; }

// At least one step, so the divisions by the step count are defined, and an upper bound on the
// points of a very dense cap.
double boundedSteps(double steps) { return std::min(std::max(1.0, steps), static_cast<double>(kMaxStations)); }

Point mirrored(Point p, Point centre) { return geometry::subtract(geometry::scale(centre, 2), p); }

void pushDistinct(Run& run, Point p) {
  if (run.empty() || !(run.back() == p)) run.push_back(p);
}

}  // namespace

Polyline roundCap(const EndFrame& end, double halfWidthMm, double spacingMm, int baseSide) {
  const double r = halfWidthMm;
  if (!(r > kRoundCapOffAxisMm)) return {};
  // The angle whose point lies 0.3 mm off the axis. For a half width of 1.5 it is 0.201 rad,
  // leaving an arc of 2.05 mm, which at 0.4 mm spacing makes 6 steps and 7 points.
  const double first = jsAtan2(kRoundCapOffAxisMm, std::sqrt(r * r - kRoundCapOffAxisMm * kRoundCapOffAxisMm));
  const double span = kQuarter - first;
  const double steps = boundedSteps(std::ceil(r * span / std::max(kSpacingFloorMm, spacingMm)));
  const std::size_t count = static_cast<std::size_t>(steps) + 1;
  Polyline cap;
  cap.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    const double theta = first + span * static_cast<double>(k) / steps;
    const double side = sideOf(k, count, baseSide);
    cap.push_back(geometry::add(geometry::add(end.centre, geometry::scale(end.outward, r * jsCos(theta))),
                                geometry::scale(end.normal, side * r * jsSin(theta))));
  }
  return cap;
}

Polyline profileCap(const EndFrame& end, double halfWidthMm, double slope, double spacingMm, int baseSide) {
  const double m = halfWidthMm;
  if (!(m > kProfileCapNoneMm)) return {};
  const geometry::Cap shape = geometry::capShape(m, slope);
  const Point tip = geometry::capPoint(end.centre, end.outward, end.normal, shape, 0, 1);
  if (m < kProfileCapTipOnlyMm) return {tip};
  // Where the outline's half chord reaches 0.5 mm: the stitches start where
  // the cap is a millimetre wide.
  auto halfChord = [&](double theta) {
    const double c = jsCos(theta);
    return m * std::sqrt(std::max(0.0, (1 - c) * (1 + shape.bend * c)));
  };
  double lo = 0;
  double hi = kQuarter;
  // The half chord is 0 at angle 0 and m at the quarter turn, and m is at least 0.5 here, so the
  // wanted chord lies between the two bounds.
  for (int step = 0; step < kChordBisections; ++step) {
    const double mid = (lo + hi) / 2;
    (halfChord(mid) < kProfileCapChordMm ? lo : hi) = mid;
  }
  const double from = (lo + hi) / 2;
  // The longer of the two stands in for a radius, so a long slender cap still gets enough steps.
  const double reach = std::max(m, shape.length);
  const double steps =
      boundedSteps(std::ceil(reach * (kQuarter - from) / std::max(kProfileCapSpacingFloorMm, spacingMm)));
  const std::size_t count = static_cast<std::size_t>(steps) + 1;
  Polyline cap{tip};
  for (std::size_t k = 0; k < count; ++k) {
    const double theta = from + (kQuarter - from) * static_cast<double>(k) / steps;
    cap.push_back(geometry::capPoint(end.centre, end.outward, end.normal, shape, theta, sideOf(k, count, baseSide)));
  }
  return cap;
}

Run withFoamBars(const Run& run, Point startCentre, Point endCentre) {
  if (run.empty()) return run;
  Run out;
  out.reserve(run.size() + 4);
  const Point first = run.front();
  // The run's own first point is then dropped as a duplicate, so a bar adds two points, or none
  // where the stitch end lies on the centre.
  for (Point p : {first, mirrored(first, startCentre), first}) pushDistinct(out, p);
  for (Point p : run) pushDistinct(out, p);
  const Point last = run.back();
  for (Point p : {last, mirrored(last, endCentre), last}) pushDistinct(out, p);
  return out;
}

}  // namespace tsr::satin::internal
