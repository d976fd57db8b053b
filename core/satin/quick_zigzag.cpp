/*
 * Lays a zigzag in one pass: the line is resampled at even steps, each sample gets a direction and
 * a position, and the needle is moved half the width to one side or the other. Caps are then
 * joined to the finished column, the start cap in front and the end cap behind. Both read their
 * half width from the same function as the column, so the widths agree where they meet.
 */
#include "satin/quick_zigzag.h"

#include <algorithm>
#include <cmath>

#include "geometry/path.h"
#include "geometry/polyline.h"
#include "satin/internal/line_ends.h"

namespace tsr::satin {

using geometry::Point;
using geometry::Polyline;

namespace {

// Shorter segments give no direction of their own: the needle keeps the last.
constexpr double kDegenerateMm = 1e-9;

// The tangent has unit length; position is the share of the line walked so far, 0 to 1, by which a
// width profile is read.
struct Needle {
  Point p{};
  Point tangent{};
  double position = 0;
};

// The needle places along the line with the direction of the segment each lies on.
std::vector<Needle> needles(const Polyline& line, double step) {
  const Polyline samples = geometry::resamplePolyline(line, step);
  const double total = geometry::polylineLength(line);
  std::vector<Needle> out;
  out.reserve(samples.size());
  Point tangent{1, 0};
  double travelled = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (i > 0) travelled += geometry::distance(samples[i - 1], samples[i]);
    // The direction runs from the needle before to the one after, so at a corner it lies between
    // the two segments; the end needles use their single neighbour.
    const Point ahead = i + 1 < samples.size() ? samples[i + 1] : samples[i];
    const Point behind = i > 0 ? samples[i - 1] : samples[i];
    const Point d = geometry::subtract(ahead, behind);
    if (geometry::length(d) > kDegenerateMm) tangent = geometry::normalize(d);
    out.push_back({samples[i], tangent, total > 0 ? std::min(1.0, travelled / total) : 0});
  }
  return out;
}

}  // namespace

Run quickZigzag(const Polyline& points, const QuickZigzagOptions& options) {
  const Polyline line = geometry::dedupePolyline(points, geometry::Closure::kOpen);
  // Also ensures that stations has a first and a last needle to read below.
  if (line.size() < 2 || geometry::polylineLength(line) <= kDegenerateMm) return {};
  const double step = std::max(kQuickZigzagMinStepMm, options.spacingMm);
  const std::vector<Needle> stations = needles(line, step);
  WidthFunction width;
  if (options.profile && options.profile->size() >= 2) width = geometry::satinWidthProfile(*options.profile);
  const double constant = std::max(kQuickZigzagMinWidthMm, options.widthMm);
  auto halfAt = [&](double position) { return (width ? width(position) : constant) / 2; };
  Run run;
  run.reserve(stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const Needle& s = stations[i];
    const double h = halfAt(s.position);
    run.push_back(geometry::add(s.p, geometry::scale(geometry::perpendicular(s.tangent), i % 2 == 0 ? -h : h)));
  }
  const double length = geometry::polylineLength(line);
  auto cap = [&](const internal::EndFrame& frame, double position, geometry::LineEnd end, int baseSide) {
    const double h = halfAt(position);
    if (!width) return internal::roundCap(frame, h, options.spacingMm, baseSide);
    const double slope = geometry::profileEndSlope(*options.profile, length, end);
    return internal::profileCap(frame, h, slope, options.spacingMm, baseSide);
  };
  const Needle& first = stations.front();
  const Needle& last = stations.back();
  if (options.caps.start) {
    // The outward direction is turned round but the normal is not, so side 1 means the same as in
    // the column. The first needle lies on side -1, hence the cap's base side 1.
    const internal::EndFrame frame{first.p, geometry::scale(first.tangent, -1), geometry::perpendicular(first.tangent)};
    Polyline start = cap(frame, 0, geometry::LineEnd::kStart, 1);
    start.insert(start.end(), run.begin(), run.end());
    run = std::move(start);
  }
  if (options.caps.end) {
    // The last needle lies on the side of its parity; the cap ends opposite it.
    const int lastSide = (stations.size() - 1) % 2 == 0 ? -1 : 1;
    const internal::EndFrame frame{last.p, last.tangent, geometry::perpendicular(last.tangent)};
    // With 21 needles the last index is 20, so it lies on side -1 and the cap's base on side 1.
    // The cap is listed from far side to base and so goes in backwards.
    const Polyline end = cap(frame, 1, geometry::LineEnd::kEnd, -lastSide);
    run.insert(run.end(), end.rbegin(), end.rend());
  }
  return run;
}

}  // namespace tsr::satin
