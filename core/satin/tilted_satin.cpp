#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "common/js_round.h"
#include "satin/along_line.h"
#include "satin/internal/line_stations.h"

namespace tsr::satin {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;
using internal::Station;

namespace {

constexpr double kLargestTiltDeg = 75;
constexpr double kFarWeightFloor = 0.01;

}  // namespace

// The rope: each stitch's far end lies p stations back (forward for a
// negative tilt), so the stitches lean along the line; on an open line the
// far ends fold onto the near side where the shift runs out of line.
Run tiltedSatin(const Polyline& points, Closure closure, double widthMm, double spacingMm, double tiltDeg,
                const WidthFunction& width) {
  const std::optional<internal::PreparedLine> line = internal::prepareLine(points, closure, widthMm);
  if (!line) return {};
  std::vector<Station> stations = internal::lineStations(*line, widthMm / 2, spacingMm, width);
  // A closed line's last station repeats its first.
  if (line->closed() && !stations.empty()) stations.pop_back();
  const std::size_t n = stations.size();
  if (n < 3) return {};
  const double tilt = std::clamp(std::isfinite(tiltDeg) ? tiltDeg : 0.0, -kLargestTiltDeg, kLargestTiltDeg);
  const double spacing = std::max(internal::kSpacingFloorMm, spacingMm);
  const double shift = std::min(
      std::max(1.0, jsRound(widthMm * jsTan(std::abs(tilt) * std::numbers::pi / 180) / spacing)),
      static_cast<double>(internal::kMaxStations));
  const long long p = static_cast<long long>(shift);
  const long long direction = tilt >= 0 ? -1 : 1;
  auto sidePoint = [&](std::size_t i, double side) {
    const Station& s = stations[i];
    const double h = internal::halfWidthAt(width, widthMm, s.position);
    return geometry::add(s.p, geometry::scale(geometry::perpendicular(s.tangent), side * h));
  };
  const long long count = static_cast<long long>(n);
  Run run;
  run.reserve(3 * n + 1);
  for (long long i = 0; i < count; ++i) {
    const Point near = sidePoint(static_cast<std::size_t>(i), -1);
    long long far = i + direction * p;
    double weight = 1;
    if (line->closed()) {
      far = ((far % count) + count) % count;
    } else {
      far = std::clamp(far, 0LL, count - 1);
      const double left = static_cast<double>(direction < 0 ? i : count - 1 - i);
      weight = std::min(1.0, left / shift);
    }
    run.push_back(near);
    if (weight > kFarWeightFloor) {
      run.push_back(sidePoint(static_cast<std::size_t>(far), 2 * weight - 1));
      run.push_back(near);
    }
  }
  if (line->closed()) run.push_back(sidePoint(0, -1));
  return run;
}

}  // namespace tsr::satin
