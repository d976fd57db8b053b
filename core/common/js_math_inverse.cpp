// jsAtan, jsAtan2 and jsAcos: fdlibm's algorithms as revised in FreeBSD's
// msun and shipped by musl, operation for operation.
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
#include <cmath>
#include <cstdint>

#include "common/internal/js_math_kernels.h"
#include "common/js_math.h"

namespace tsr {
namespace {

using internal::highWord;
using internal::lowWord;
using internal::withLowWord;

constexpr double kPi = 3.1415926535897931160E+00;
constexpr double kPiLo = 1.2246467991473531772E-16;
constexpr double kPio2Hi = 1.57079632679489655800e+00;
constexpr double kPio2Lo = 6.12323399573676603587e-17;

// The rational approximation of (asin(√z)/√z − 1)/z that acos is built on.
double acosRational(double z) {
  constexpr double pS0 = 1.66666666666666657415e-01;
  constexpr double pS1 = -3.25565818622400915405e-01;
  constexpr double pS2 = 2.01212532134862925881e-01;
  constexpr double pS3 = -4.00555345006794114027e-02;
  constexpr double pS4 = 7.91534994289814532176e-04;
  constexpr double pS5 = 3.47933107596021167570e-05;
  constexpr double qS1 = -2.40339491173441421878e+00;
  constexpr double qS2 = 2.02094576023350569471e+00;
  constexpr double qS3 = -6.88283971605453293030e-01;
  constexpr double qS4 = 7.70381505559019352791e-02;
  const double p = z * (pS0 + z * (pS1 + z * (pS2 + z * (pS3 + z * (pS4 + z * pS5)))));
  const double q = 1.0 + z * (qS1 + z * (qS2 + z * (qS3 + z * qS4)));
  return p / q;
}

// atan(x) = atan(c) + atan((x − c)/(1 + x·c)) for the c of its interval
// (0.5, 1, 1.5 or infinity; none below 7/16): id −1 to 3.
struct Reduced {
  double x;
  int id;
};

Reduced reduceAtan(double x, std::uint32_t ix) {
  x = std::fabs(x);
  if (ix < 0x3ff30000) {                                   // |x| < 1.1875
    if (ix < 0x3fe60000) return {(2.0 * x - 1.0) / (2.0 + x), 0};  // 7/16 <= |x| < 11/16
    return {(x - 1.0) / (x + 1.0), 1};
  }
  if (ix < 0x40038000) return {(x - 1.5) / (1.0 + 1.5 * x), 2};  // |x| < 2.4375
  return {-1.0 / x, 3};
}

}  // namespace

double jsAtan(double x) {
  static constexpr double atanhi[] = {
      4.63647609000806093515e-01, 7.85398163397448278999e-01,
      9.82793723247329054082e-01, 1.57079632679489655800e+00,
  };
  static constexpr double atanlo[] = {
      2.26987774529616870924e-17, 3.06161699786838301793e-17,
      1.39033110312309984516e-17, 6.12323399573676603587e-17,
  };
  static constexpr double aT[] = {
      3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
      -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
      6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
      -3.65315727442169155270e-02, 1.62858201153657823623e-02,
  };
  std::uint32_t ix = highWord(x);
  const bool negative = (ix >> 31) != 0;
  ix &= 0x7fffffff;
  if (ix >= 0x44100000) {  // |x| >= 2^66
    if (std::isnan(x)) return x;
    const double z = atanhi[3] + 0x1p-120f;
    return negative ? -z : z;
  }
  Reduced r{x, -1};
  if (ix < 0x3fdc0000) {             // |x| < 0.4375
    if (ix < 0x3e400000) return x;  // |x| < 2^-27
  } else {
    r = reduceAtan(x, ix);
  }
  x = r.x;
  double z = x * x;
  const double w = z * z;
  // The sum of aT[i]·z^(i+1) as an odd and an even polynomial.
  const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
  const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
  if (r.id < 0) return x - x * (s1 + s2);
  z = atanhi[r.id] - (x * (s1 + s2) - atanlo[r.id] - x);
  return negative ? -z : z;
}

double jsAtan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  std::uint32_t ix = highWord(x);
  const std::uint32_t lx = lowWord(x);
  std::uint32_t iy = highWord(y);
  const std::uint32_t ly = lowWord(y);
  if (((ix - 0x3ff00000) | lx) == 0) return jsAtan(y);  // x = 1.0
  const std::uint32_t m = ((iy >> 31) & 1) | ((ix >> 30) & 2);  // 2·sign(x) + sign(y)
  ix &= 0x7fffffff;
  iy &= 0x7fffffff;

  if ((iy | ly) == 0) {
    switch (m) {
      case 0:
      case 1: return y;  // atan(±0, +anything) = ±0
      case 2: return kPi;
      default: return -kPi;
    }
  }
  if ((ix | lx) == 0) return (m & 1) ? -kPi / 2 : kPi / 2;
  if (ix == 0x7ff00000) {
    if (iy == 0x7ff00000) {
      switch (m) {
        case 0: return kPi / 4;
        case 1: return -kPi / 4;
        case 2: return 3 * kPi / 4;
        default: return -3 * kPi / 4;
      }
    }
    switch (m) {
      case 0: return 0.0;
      case 1: return -0.0;
      case 2: return kPi;
      default: return -kPi;
    }
  }
  // |y/x| > 2^64
  if (ix + (64 << 20) < iy || iy == 0x7ff00000) return (m & 1) ? -kPi / 2 : kPi / 2;

  // atan(|y/x|) without spurious underflow when |y/x| < 2^-64 and x < 0.
  const double z = ((m & 2) && iy + (64 << 20) < ix) ? 0 : jsAtan(std::fabs(y / x));
  switch (m) {
    case 0: return z;
    case 1: return -z;
    case 2: return kPi - (z - kPiLo);
    default: return (z - kPiLo) - kPi;
  }
}

double jsAcos(double x) {
  const std::uint32_t hx = highWord(x);
  const std::uint32_t ix = hx & 0x7fffffff;
  if (ix >= 0x3ff00000) {  // |x| >= 1 or NaN
    if (((ix - 0x3ff00000) | lowWord(x)) == 0) {
      if (hx >> 31) return 2 * kPio2Hi + 0x1p-120f;  // acos(-1) = π
      return 0;
    }
    return 0 / (x - x);
  }
  if (ix < 0x3fe00000) {                                 // |x| < 0.5
    if (ix <= 0x3c600000) return kPio2Hi + 0x1p-120f;  // |x| < 2^-57
    return kPio2Hi - (x - (kPio2Lo - x * acosRational(x * x)));
  }
  if (hx >> 31) {  // x < -0.5
    const double z = (1.0 + x) * 0.5;
    const double s = std::sqrt(z);
    const double w = acosRational(z) * s - kPio2Lo;
    return 2 * (kPio2Hi - (s + w));
  }
  const double z = (1.0 - x) * 0.5;
  const double s = std::sqrt(z);
  const double df = withLowWord(s, 0);
  const double c = (z - df * df) / (s + df);
  const double w = acosRational(z) * s + c;
  return 2 * (df + w);
}

}  // namespace tsr
