// jsExp and jsPow (Arm's optimized routines) and jsHypot (musl's own), as
// musl ships them, operation for operation and without fused multiply-adds.
//
// exp and pow: Copyright (c) 2018, Arm Limited. SPDX-License-Identifier: MIT.
// hypot: Copyright © 2005-2020 Rich Felker, et al. (musl), MIT licence.
// Both under the MIT licence, whose text is in
// common/internal/js_math_tables.cpp.
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "common/internal/js_math_kernels.h"
#include "common/js_math.h"

namespace tsr {
namespace {

using internal::bitsOf;
using internal::fromBits;
using internal::kExpData;
using internal::kPowLogData;

constexpr int kExpN = 1 << internal::kExpTableBits;
constexpr int kPowLogN = 1 << internal::kPowLogTableBits;
constexpr std::uint64_t kInfinityBits = 0x7ff0000000000000ull;
constexpr std::uint64_t kOneBits = 0x3ff0000000000000ull;
// The sign of an odd power of a negative base, added to the exponent bits.
constexpr std::uint32_t kSignBias = 0x800 << internal::kExpTableBits;

std::uint32_t top12(double x) { return static_cast<std::uint32_t>(bitsOf(x) >> 52); }

double overflowTo(std::uint32_t sign, double y) { return (sign ? -y : y) * y; }
double overflow(std::uint32_t sign) { return overflowTo(sign, 0x1p769); }
double underflow(std::uint32_t sign) { return overflowTo(sign, 0x1p-767); }

// scale·(1 + tmp) where the exponent of scale (bits sbits) over- or
// underflowed: positive k may overflow, negative k reaches the subnormals.
double scaleSpecialCase(double tmp, std::uint64_t sbits, std::uint64_t ki) {
  if ((ki & 0x80000000) == 0) {
    sbits -= 1009ull << 52;
    const double scale = fromBits(sbits);
    return 0x1p1009 * (scale + scale * tmp);
  }
  sbits += 1022ull << 52;
  const double scale = fromBits(sbits);
  double y = scale + scale * tmp;
  if (std::fabs(y) < 1.0) {
    // Rounded to double before it is scaled into the subnormals, avoiding a
    // double rounding.
    const double one = y < 0.0 ? -1.0 : 1.0;
    double lo = scale - y + scale * tmp;
    const double hi = one + y;
    lo = one - hi + y + lo;
    y = (hi + lo) - one;
    if (y == 0.0) y = fromBits(sbits & 0x8000000000000000ull);
  }
  return 0x1p-1022 * y;
}

// sign·exp(x + xtail), with |xtail| < 2^-8/N and |xtail| ≤ |x|; signBias is
// kSignBias or 0.
double expInline(double x, double xtail, std::uint32_t signBias) {
  std::uint32_t abstop = top12(x) & 0x7ff;
  if (abstop - top12(0x1p-54) >= top12(512.0) - top12(0x1p-54)) {
    if (abstop - top12(0x1p-54) >= 0x80000000) {
      const double one = 1.0 + x;
      return signBias ? -one : one;
    }
    if (abstop >= top12(1024.0)) return (bitsOf(x) >> 63) ? underflow(signBias) : overflow(signBias);
    abstop = 0;  // large x: scaleSpecialCase below
  }
  // exp(x) = 2^(k/N)·exp(r), with int k and r in [-ln2/2N, ln2/2N].
  const double z = kExpData.invln2N * x;
  double kd = z + kExpData.shift;
  const std::uint64_t ki = bitsOf(kd);
  kd -= kExpData.shift;
  double r = x + kd * kExpData.negln2hiN + kd * kExpData.negln2loN;
  r += xtail;
  const std::uint64_t idx = 2 * (ki % kExpN);
  const std::uint64_t top = (ki + signBias) << (52 - internal::kExpTableBits);
  const double tail = fromBits(kExpData.tab[idx]);
  const std::uint64_t sbits = kExpData.tab[idx + 1] + top;
  const double* c = kExpData.poly;
  const double r2 = r * r;
  const double tmp = tail + r + r2 * (c[0] + r * c[1]) + r2 * r2 * (c[2] + r * c[3]);
  if (abstop == 0) return scaleSpecialCase(tmp, sbits, ki);
  const double scale = fromBits(sbits);
  return scale + scale * tmp;
}

// log(x) as y + tail, the tail holding about 15 bits more. ix is the bit
// pattern of x, subnormals normalised with the sign bit in the exponent.
double logInline(std::uint64_t ix, double* tail) {
  constexpr std::uint64_t off = 0x3fe6955500000000ull;
  const std::uint64_t tmp = ix - off;
  const int i = static_cast<int>((tmp >> (52 - internal::kPowLogTableBits)) % kPowLogN);
  const int k = static_cast<int>(static_cast<std::int64_t>(tmp) >> 52);
  const std::uint64_t iz = ix - (tmp & 0xfffull << 52);
  const double z = fromBits(iz);
  const double kd = k;

  const double invc = kPowLogData.tab[i].invc;
  const double logc = kPowLogData.tab[i].logc;
  const double logctail = kPowLogData.tab[i].logctail;

  // r = z/c − 1 exactly, split so that rhi·rhi is exact too.
  const double zhi = fromBits((iz + (1ull << 31)) & (~0ull << 32));
  const double zlo = z - zhi;
  const double rhi = zhi * invc - 1.0;
  const double rlo = zlo * invc;
  const double r = rhi + rlo;

  const double t1 = kd * kPowLogData.ln2hi + logc;
  const double t2 = t1 + r;
  const double lo1 = kd * kPowLogData.ln2lo + logctail;
  const double lo2 = t1 - t2 + r;

  const double* A = kPowLogData.poly;
  const double ar = A[0] * r;
  const double ar2 = r * ar;
  const double ar3 = r * ar2;
  const double arhi = A[0] * rhi;
  const double arhi2 = rhi * arhi;
  const double hi = t2 + arhi2;
  const double lo3 = rlo * (ar + arhi);
  const double lo4 = t2 - hi + arhi2;
  const double p = (ar3 * (A[1] + r * A[2] + ar2 * (A[3] + r * A[4] + ar2 * (A[5] + r * A[6]))));
  const double lo = lo1 + lo2 + lo3 + lo4 + p;
  const double y = hi + lo;
  *tail = hi - y + lo;
  return y;
}

// 0 when not an integer, 1 odd, 2 even; iy the bits of a non-zero finite value.
int integerKind(std::uint64_t iy) {
  const int e = static_cast<int>(iy >> 52 & 0x7ff);
  if (e < 0x3ff) return 0;
  if (e > 0x3ff + 52) return 2;
  if (iy & ((1ull << (0x3ff + 52 - e)) - 1)) return 0;
  if (iy & (1ull << (0x3ff + 52 - e))) return 1;
  return 2;
}

bool isZeroInfNan(std::uint64_t i) { return 2 * i - 1 >= 2 * kInfinityBits - 1; }

// pow when y is 0, ±inf or NaN.
double powOfSpecialY(std::uint64_t ix, std::uint64_t iy, double x, double y) {
  if (2 * iy == 0) return 1.0;
  if (ix == kOneBits) return 1.0;
  if (2 * ix > 2 * kInfinityBits || 2 * iy > 2 * kInfinityBits) return x + y;
  if (2 * ix == 2 * kOneBits) return 1.0;
  if ((2 * ix < 2 * kOneBits) == !(iy >> 63)) return 0.0;  // |x|<1 && y==inf or |x|>1 && y==-inf
  return y * y;
}

// pow when x is 0, ±inf or NaN.
double powOfSpecialX(std::uint64_t ix, std::uint64_t iy, double x) {
  double x2 = x * x;
  if ((ix >> 63) && integerKind(iy) == 1) x2 = -x2;
  return (iy >> 63) ? 1 / x2 : x2;
}

}  // namespace

double jsExp(double x) {
  // Arm's exp is expInline with these cases of |x| >= 1024 in front.
  if ((top12(x) & 0x7ff) >= top12(1024.0)) {
    if (bitsOf(x) == bitsOf(-std::numeric_limits<double>::infinity())) return 0.0;
    if ((top12(x) & 0x7ff) >= top12(std::numeric_limits<double>::infinity())) return 1.0 + x;
    return (bitsOf(x) >> 63) ? underflow(0) : overflow(0);
  }
  return expInline(x, 0.0, 0);
}

double jsPow(double x, double y) {
  std::uint32_t signBias = 0;
  std::uint64_t ix = bitsOf(x);
  const std::uint64_t iy = bitsOf(y);
  std::uint32_t topx = top12(x);
  const std::uint32_t topy = top12(y);
  // x subnormal, zero, infinite, NaN or negative; or |y| < 2^-65, |y| >= 2^63, NaN.
  if (topx - 0x001 >= 0x7ff - 0x001 || (topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
    if (isZeroInfNan(iy)) return powOfSpecialY(ix, iy, x, y);
    if (isZeroInfNan(ix)) return powOfSpecialX(ix, iy, x);
    if (ix >> 63) {
      const int yint = integerKind(iy);
      if (yint == 0) return (x - x) / (x - x);
      if (yint == 1) signBias = kSignBias;
      ix &= 0x7fffffffffffffffull;
      topx &= 0x7ff;
    }
    if ((topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
      if (ix == kOneBits) return 1.0;
      if ((topy & 0x7ff) < 0x3be) return ix > kOneBits ? 1.0 + y : 1.0 - y;  // x^y ≈ 1 + y·log(x)
      return (ix > kOneBits) == (topy < 0x800) ? overflow(0) : underflow(0);
    }
    if (topx == 0) {  // subnormal x: normalised so the exponent goes negative
      ix = bitsOf(x * 0x1p52);
      ix &= 0x7fffffffffffffffull;
      ix -= 52ull << 52;
    }
  }
  double lo;
  const double hi = logInline(ix, &lo);
  const double yhi = fromBits(iy & ~0ull << 27);
  const double ylo = y - yhi;
  const double lhi = fromBits(bitsOf(hi) & ~0ull << 27);
  const double llo = hi - lhi + lo;
  const double ehi = yhi * lhi;
  const double elo = ylo * lhi + y * llo;
  return expInline(ehi, elo, signBias);
}

double jsHypot(double x, double y) {
  std::uint64_t ux = bitsOf(x) & (~0ull >> 1);
  std::uint64_t uy = bitsOf(y) & (~0ull >> 1);
  if (ux < uy) std::swap(ux, uy);  // |x| >= |y|
  const int ex = static_cast<int>(ux >> 52);
  const int ey = static_cast<int>(uy >> 52);
  x = fromBits(ux);
  y = fromBits(uy);
  if (ey == 0x7ff) return y;  // hypot(inf, NaN) is inf
  if (ex == 0x7ff || uy == 0) return x;
  if (ex - ey > 64) return x + y;

  // Scaled so that the squares neither overflow nor lose bits to underflow.
  double z = 1;
  if (ex > 0x3ff + 510) {
    z = 0x1p700;
    x *= 0x1p-700;
    y *= 0x1p-700;
  } else if (ey < 0x3ff - 450) {
    z = 0x1p-700;
    x *= 0x1p700;
    y *= 0x1p700;
  }
  // Each square exactly as hi + lo, x split into halves of 26 bits.
  auto square = [](double v, double& hi, double& lo) {
    const double vc = v * (0x1p27 + 1);
    const double vh = v - vc + vc;
    const double vl = v - vh;
    hi = v * v;
    lo = vh * vh - hi + 2 * vh * vl + vl * vl;
  };
  double hx, lx, hy, ly;
  square(x, hx, lx);
  square(y, hy, ly);
  return z * std::sqrt(ly + lx + hy + hx);
}

}  // namespace tsr
