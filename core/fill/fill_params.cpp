/*
 * Reduces the three ways of giving a row direction to one angle in degrees. A guide curve goes
 * before angle lines, and these before the fixed angle; a source that does not suit the pattern or
 * has no usable direction falls through to the next.
 */
#include "fill/fill_params.h"

#include <cmath>
#include <numbers>

#include "common/js_math.h"

namespace tsr::fill {
namespace {

// Walks the curve by length, not by point count. The curve must not be empty, as its last point is
// the fallback when rounding leaves the target unreached.
std::optional<geometry::Point> pointAtFraction(const std::vector<geometry::Point>& curve, double fraction,
                                               double total) {
  const double target = fraction * total;
  double walked = 0;
  for (std::size_t i = 1; i < curve.size(); ++i) {
    const double len = distance(curve[i - 1], curve[i]);
    if (walked + len >= target && len > 0) return lerp(curve[i - 1], curve[i], (target - walked) / len);
    walked += len;
  }
  return curve.back();
}

}  // namespace

double fillAngle(const FillParams& params) {
  const bool guidePattern = params.pattern == FillPattern::kStandard ||
                            params.pattern == FillPattern::kBrick ||
                            params.pattern == FillPattern::kDiagonal;
  if (params.guideCurve.size() >= 2 && guidePattern) {
    double total = 0;
    for (std::size_t i = 1; i < params.guideCurve.size(); ++i) {
      total += distance(params.guideCurve[i - 1], params.guideCurve[i]);
    }
    if (total >= 1e-6) {
      auto a = pointAtFraction(params.guideCurve, 0.45, total);
      auto b = pointAtFraction(params.guideCurve, 0.55, total);
      if (a && b && !(*a == *b)) {
        // The sign turns screen y, which grows downwards, into the row angle: a guide from (0, 0)
        // to (10, 3) gives about -16.7.
        const double angle = -jsAtan2(b->y - a->y, b->x - a->x) * 180 / std::numbers::pi;
        return params.guideAcross ? angle + 90 : angle;
      }
    }
  }
  const bool linePattern = params.pattern == FillPattern::kStandard || params.pattern == FillPattern::kSatin;
  if (params.fillAngleLines.size() >= 2 && linePattern) {
    double sumCos = 0, sumSin = 0;
    for (const AngleLine& line : params.fillAngleLines) {
      // The row direction of an angle θ is (cos θ, −sin θ), so a line
      // pointing (dx, dy) on screen stands for −atan2(dy, dx).
      const double a = -jsAtan2(line.end.y - line.start.y, line.end.x - line.start.x);
      // Doubling makes opposite directions equal: 10 and 190 degrees become 20 and 380, and their
      // mean halves back to 10.
      sumCos += jsCos(2 * a);
      sumSin += jsSin(2 * a);
    }
    // Lines at 0 and 90 degrees cancel out and have no mean direction.
    if (std::abs(sumCos) < 1e-12 && std::abs(sumSin) < 1e-12) return params.angleDeg;
    return jsAtan2(sumSin, sumCos) / 2 * 180 / std::numbers::pi;
  }
  return params.angleDeg;
}

}  // namespace tsr::fill
