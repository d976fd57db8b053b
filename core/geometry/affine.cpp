#include "geometry/affine.h"

#include <cmath>
#include <numbers>

#include "common/js_math.h"

namespace tsr::geometry {

Point applyAffine(const Affine& m, Point p) {
  return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}

Affine composeAffine(const Affine& a, const Affine& b) {
  return {
      a[0] * b[0] + a[2] * b[1],
      a[1] * b[0] + a[3] * b[1],
      a[0] * b[2] + a[2] * b[3],
      a[1] * b[2] + a[3] * b[3],
      a[0] * b[4] + a[2] * b[5] + a[4],
      a[1] * b[4] + a[3] * b[5] + a[5],
  };
}

Result<Affine> invertAffine(const Affine& m) {
  const double det = m[0] * m[3] - m[1] * m[2];
  if (!std::isfinite(det) || std::abs(det) < 1e-12) {
    return Error{.message = "singular affine transform"};
  }
  const double a = m[3] / det;
  const double b = -m[1] / det;
  const double c = -m[2] / det;
  const double d = m[0] / det;
  return Affine{a, b, c, d, -a * m[4] - c * m[5], -b * m[4] - d * m[5]};
}

double transformAngle(const Affine& m, double degrees) {
  // Beyond about 5.7e307 degrees, degrees·π overflows: such an angle first
  // drops its whole turns (fmod is exact). Smaller ones keep the direct
  // product, whose last bits the answers have always had.
  const double turned = std::isfinite(degrees * std::numbers::pi) ? degrees : std::fmod(degrees, 360);
  const double theta = turned * std::numbers::pi / 180;
  const double cosTheta = jsCos(theta);
  const double sinTheta = jsSin(theta);
  const double mapped =
      jsAtan2(m[1] * cosTheta + m[3] * sinTheta, m[0] * cosTheta + m[2] * sinTheta) * 180 /
      std::numbers::pi;
  // Two steps, as ((x % 360) + 360) % 360: a tiny negative angle must come
  // out as 0, not 360.
  return std::fmod(std::fmod(mapped, 360) + 360, 360);
}

}  // namespace tsr::geometry
