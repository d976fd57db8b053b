// Pieces shared by the functions of common/js_math.h: bit access to doubles,
// the argument reduction by π/2 and the data tables of exp and pow.
#pragma once

#include <cstdint>
#include <cstring>

namespace tsr::internal {

// Emscripten 3.1.6's libc++ has no std::bit_cast.
inline std::uint64_t bitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
inline double fromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}
inline std::uint32_t highWord(double x) { return static_cast<std::uint32_t>(bitsOf(x) >> 32); }
inline std::uint32_t lowWord(double x) { return static_cast<std::uint32_t>(bitsOf(x)); }
inline double withLowWord(double x, std::uint32_t low) {
  return fromBits((bitsOf(x) & 0xffffffff00000000ull) | low);
}

// x − n·π/2 as y[0] + y[1] with |y[0] + y[1]| ≲ π/4; answers n. Callers keep
// |x| ≲ π/4 (no reduction needed) away.
int remPio2(double x, double y[2]);

// The reduction of remPio2 for |x| ≥ 2^20·π/2, over x split into 24-bit
// pieces x[0..nx) scaled by 2^-e0.
int remPio2Large(const double* x, double* y, int e0, int nx);

inline constexpr int kExpTableBits = 7;
inline constexpr int kPowLogTableBits = 7;

struct ExpData {
  double invln2N;
  double shift;
  double negln2hiN;
  double negln2loN;
  double poly[4];
  std::uint64_t tab[2 * (1 << kExpTableBits)];
};

struct PowLogData {
  double ln2hi;
  double ln2lo;
  double poly[7];
  struct Entry {
    double invc, pad, logc, logctail;
  } tab[1 << kPowLogTableBits];
};

extern const ExpData kExpData;
extern const PowLogData kPowLogData;

}  // namespace tsr::internal
