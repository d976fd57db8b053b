// jsSin, jsCos and jsTan, and their reduction of the argument by π/2:
// fdlibm's algorithms as revised in FreeBSD's msun and shipped by musl,
// operation for operation, so that both builds round every step alike.
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunSoft, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
//
// The tangent kernel: Copyright 2004 Sun Microsystems, Inc. All Rights
// Reserved, under the same permission. The medium reduction was optimized by
// Bruce D. Evans.
#include <cfloat>
#include <cstdint>

#include "common/internal/js_math_kernels.h"
#include "common/js_math.h"

namespace tsr {
namespace {

using internal::bitsOf;
using internal::fromBits;
using internal::highWord;
using internal::withLowWord;

// Whether a kernel's argument x comes with a tail y (x + y being the
// reduced argument).
enum class Tail {
  kZero,   // x is the whole argument; y is 0 and not read.
  kGiven,  // y holds the bits of the reduction below x.
};

// sin on [-π/4, π/4] of x + y: a polynomial of degree 13, error below 2^-58.

double sinKernel(double x, double y, Tail tail) {
  constexpr double S1 = -1.66666666666666324348e-01;
  constexpr double S2 = 8.33333333332248946124e-03;
  constexpr double S3 = -1.98412698298579493134e-04;
  constexpr double S4 = 2.75573137070700676789e-06;
  constexpr double S5 = -2.50507602534068634195e-08;
  constexpr double S6 = 1.58969099521155010221e-10;
  const double z = x * x;
  const double w = z * z;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  const double v = z * x;
  if (tail == Tail::kZero) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos on [-π/4, π/4] of x + y: 1 − x²/2 split into w and a tiny correction
// so the sum keeps the precision of x.
double cosKernel(double x, double y) {
  constexpr double C1 = 4.16666666666666019037e-02;
  constexpr double C2 = -1.38888888888741095749e-03;
  constexpr double C3 = 2.48015872894767294178e-05;
  constexpr double C4 = -2.75573143513906633035e-07;
  constexpr double C5 = 2.08757232129817482790e-09;
  constexpr double C6 = -1.13596475577881948265e-11;
  const double z = x * x;
  double w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// tan (odd false) or −1/tan (odd true) on [-π/4, π/4] of x + y.
double tanKernel(double x, double y, bool odd) {
  static constexpr double T[] = {
      3.33333333333334091986e-01,  1.33333333333201242699e-01, 5.39682539762260521377e-02,
      2.18694882948595424599e-02,  8.86323982359930005737e-03, 3.59207910759131235356e-03,
      1.45620945432529025516e-03,  5.88041240820264096874e-04, 2.46463134818469906812e-04,
      7.81794442939557092300e-05,  7.14072491382608190305e-05, -1.85586374855275456654e-05,
      2.59073051863633712884e-05,
  };
  constexpr double pio4 = 7.85398163397448278999e-01;
  constexpr double pio4lo = 3.06161699786838301793e-17;
  const std::uint32_t hx = highWord(x);
  const bool big = (hx & 0x7fffffff) >= 0x3FE59428;  // |x| >= 0.6744
  const bool negative = (hx >> 31) != 0;
  if (big) {
    if (negative) {
      x = -x;
      y = -y;
    }
    x = (pio4 - x) + (pio4lo - y);
    y = 0.0;
  }
  const double z = x * x;
  double w = z * z;
  double r = T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * (T[9] + w * T[11]))));
  double v = z * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * (T[10] + w * T[12])))));
  double s = z * x;
  r = y + z * (s * (r + v) + y) + s * T[0];
  w = x + r;
  if (big) {
    s = 1 - 2 * static_cast<int>(odd);
    v = s - 2.0 * (x + (r - w * w / (w + s)));
    return negative ? -v : v;
  }
  if (!odd) return w;
  // -1/(x + r) has up to 2 ulp error: computed in two pieces instead.
  const double w0 = withLowWord(w, 0);
  v = r - (w0 - x);
  const double a = -1.0 / w;
  const double a0 = withLowWord(a, 0);
  return a0 + a * (1.0 + a0 * w0 + a0 * v);
}

// x − n·π/2 with n = rint(x·2/π), in up to three rounds of 33 bits of π/2
// each as cancellation requires.
int remPio2Medium(double x, std::uint32_t ix, double y[2]) {
  constexpr double toint = 1.5 / DBL_EPSILON;
  constexpr double pio4 = 0x1.921fb54442d18p-1;
  constexpr double invpio2 = 6.36619772367581382433e-01;
  constexpr double pio2_1 = 1.57079632673412561417e+00;
  constexpr double pio2_1t = 6.07710050650619224932e-11;
  constexpr double pio2_2 = 6.07710050630396597660e-11;
  constexpr double pio2_2t = 2.02226624879595063154e-21;
  constexpr double pio2_3 = 2.02226624871116645580e-21;
  constexpr double pio2_3t = 8.47842766036889956997e-32;
  double fn = x * invpio2 + toint - toint;
  int n = static_cast<std::int32_t>(fn);
  double r = x - fn * pio2_1;
  double w = fn * pio2_1t;
  if (r - w < -pio4) {
    n--;
    fn--;
    r = x - fn * pio2_1;
    w = fn * pio2_1t;
  } else if (r - w > pio4) {
    n++;
    fn++;
    r = x - fn * pio2_1;
    w = fn * pio2_1t;
  }
  y[0] = r - w;
  const int ex = static_cast<int>(ix >> 20);
  int ey = static_cast<int>(bitsOf(y[0]) >> 52 & 0x7ff);
  if (ex - ey > 16) {
    double t = r;
    w = fn * pio2_2;
    r = t - w;
    w = fn * pio2_2t - ((t - r) - w);
    y[0] = r - w;
    ey = static_cast<int>(bitsOf(y[0]) >> 52 & 0x7ff);
    if (ex - ey > 49) {
      t = r;
      w = fn * pio2_3;
      r = t - w;
      w = fn * pio2_3t - ((t - r) - w);
      y[0] = r - w;
    }
  }
  y[1] = (r - y[0]) - w;
  return n;
}

// x − k·π/2 for the small multiples k = ±1…±4 in one subtraction.
int remPio2Small(double x, int k, double y[2]) {
  constexpr double pio2_1 = 1.57079632673412561417e+00;
  constexpr double pio2_1t = 6.07710050650619224932e-11;
  const double z = x - k * pio2_1;
  y[0] = z - k * pio2_1t;
  y[1] = (z - y[0]) - k * pio2_1t;
  return k;
}

// Which small multiple of π/2 is nearest x, or 0 where the medium path must
// serve (|x| near a multiple of π/2, where the subtraction cancels).
int smallMultiple(std::uint32_t ix, bool negative) {
  const int sign = negative ? -1 : 1;
  if (ix <= 0x400f6a7a) {  // |x| ~<= 5π/4
    if ((ix & 0xfffff) == 0x921fb) return 0;
    return sign * (ix <= 0x4002d97c ? 1 : 2);
  }
  if (ix <= 0x401c463b) {  // |x| ~<= 9π/4
    if (ix <= 0x4015fdbc) return ix == 0x4012d97c ? 0 : sign * 3;
    return ix == 0x401921fb ? 0 : sign * 4;
  }
  return 0;
}

int remPio2Huge(double x, std::uint32_t ix, double y[2]) {
  // z = scalbn(|x|, -ilogb(x) + 23), cut into 24-bit pieces.
  double z = fromBits((bitsOf(x) & (~0ull >> 12)) | (static_cast<std::uint64_t>(0x3ff + 23) << 52));
  double tx[3];
  int i = 0;
  for (; i < 2; i++) {
    tx[i] = static_cast<double>(static_cast<std::int32_t>(z));
    z = (z - tx[i]) * 0x1p24;
  }
  tx[i] = z;
  while (tx[i] == 0.0) i--;
  double ty[2];
  const int n = internal::remPio2Large(tx, ty, static_cast<int>(ix >> 20) - (0x3ff + 23), i + 1);
  const bool negative = (bitsOf(x) >> 63) != 0;
  y[0] = negative ? -ty[0] : ty[0];
  y[1] = negative ? -ty[1] : ty[1];
  return negative ? -n : n;
}

}  // namespace

namespace internal {

int remPio2(double x, double y[2]) {
  const std::uint32_t ix = static_cast<std::uint32_t>(bitsOf(x) >> 32) & 0x7fffffff;
  if (ix <= 0x401c463b) {
    if (const int k = smallMultiple(ix, (bitsOf(x) >> 63) != 0); k != 0) return remPio2Small(x, k, y);
    return remPio2Medium(x, ix, y);
  }
  if (ix < 0x413921fb) return remPio2Medium(x, ix, y);  // |x| ~< 2^20·π/2
  if (ix >= 0x7ff00000) {
    y[0] = y[1] = x - x;
    return 0;
  }
  return remPio2Huge(x, ix, y);
}

}  // namespace internal

double jsSin(double x) {
  const std::uint32_t ix = highWord(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {             // |x| ~< π/4
    if (ix < 0x3e500000) return x;  // |x| < 2^-26
    return sinKernel(x, 0.0, Tail::kZero);
  }
  if (ix >= 0x7ff00000) return x - x;
  double y[2];
  switch (static_cast<unsigned>(internal::remPio2(x, y)) & 3) {
    case 0: return sinKernel(y[0], y[1], Tail::kGiven);
    case 1: return cosKernel(y[0], y[1]);
    case 2: return -sinKernel(y[0], y[1], Tail::kGiven);
    default: return -cosKernel(y[0], y[1]);
  }
}

double jsCos(double x) {
  const std::uint32_t ix = highWord(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {
    if (ix < 0x3e46a09e) return 1.0;  // |x| < 2^-27·√2
    return cosKernel(x, 0);
  }
  if (ix >= 0x7ff00000) return x - x;
  double y[2];
  switch (static_cast<unsigned>(internal::remPio2(x, y)) & 3) {
    case 0: return cosKernel(y[0], y[1]);
    case 1: return -sinKernel(y[0], y[1], Tail::kGiven);
    case 2: return -cosKernel(y[0], y[1]);
    default: return sinKernel(y[0], y[1], Tail::kGiven);
  }
}

double jsTan(double x) {
  const std::uint32_t ix = highWord(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {
    if (ix < 0x3e400000) return x;  // |x| < 2^-27
    return tanKernel(x, 0.0, false);
  }
  if (ix >= 0x7ff00000) return x - x;
  double y[2];
  const int n = internal::remPio2(x, y);
  return tanKernel(y[0], y[1], (static_cast<unsigned>(n) & 1) != 0);
}

}  // namespace tsr
