// The sweep behind common/js_math.h: every function over millions of
// arguments (the ranges core uses, random bit patterns, multiples of π/4,
// π/6 and of a degree with their neighbours, zeros, subnormals, huge values,
// infinities and NaN), each answer written as raw bits so that two builds can
// be compared byte for byte. scripts/check-js-math.sh builds it natively and
// with Emscripten, once over our functions and once over the C library's
// (-DTSR_SWEEP_LIBC, which in the WebAssembly build is the module's musl).
//
//   js_math_sweep <folder> [cases per set]
//
// writes <folder>/<function>.bin: per case the two arguments (the second 0
// for unary functions) and the answer, as little-endian doubles; every NaN
// as one pattern, since WebAssembly does not fix the bits of a NaN.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "common/js_math.h"

namespace {

#ifdef TSR_SWEEP_LIBC
#define TSR_SWEPT(libc, ours) libc
#else
#define TSR_SWEPT(libc, ours) ours
#endif
double sinOf(double x) { return TSR_SWEPT(std::sin, tsr::jsSin)(x); }
double cosOf(double x) { return TSR_SWEPT(std::cos, tsr::jsCos)(x); }
double tanOf(double x) { return TSR_SWEPT(std::tan, tsr::jsTan)(x); }
double atanOf(double x) { return TSR_SWEPT(std::atan, tsr::jsAtan)(x); }
double acosOf(double x) { return TSR_SWEPT(std::acos, tsr::jsAcos)(x); }
double expOf(double x) { return TSR_SWEPT(std::exp, tsr::jsExp)(x); }
double atan2Of(double y, double x) { return TSR_SWEPT(std::atan2, tsr::jsAtan2)(y, x); }
double powOf(double x, double y) { return TSR_SWEPT(std::pow, tsr::jsPow)(x, y); }
double hypotOf(double x, double y) { return TSR_SWEPT(std::hypot, tsr::jsHypot)(x, y); }

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  double in(double low, double high) { return low + (high - low) * unit(); }
  // Any double but NaN, every bit pattern as likely.
  double anyFinite() {
    for (;;) {
      double x;
      const std::uint64_t bits = next();
      std::memcpy(&x, &bits, sizeof x);
      if (std::isfinite(x)) return x;
    }
  }
  // A magnitude spread evenly over the exponents, either sign.
  double anyScale() {
    // One call per statement: the order of a call's arguments is the
    // compiler's choice, and the builds must draw the same values.
    const double mantissa = 1 + unit();
    const int exponent = static_cast<int>(next() % 2100) - 1075;
    const double m = std::ldexp(mantissa, exponent);
    return next() & 1 ? -m : m;
  }
};

double neighbour(double x, int steps) {
  for (; steps > 0; --steps) x = std::nextafter(x, kInf);
  for (; steps < 0; ++steps) x = std::nextafter(x, -kInf);
  return x;
}

// Values every function meets: signed zeros, subnormals, limits, ±1, NaN.
std::vector<double> specialValues() {
  const double min = std::numeric_limits<double>::min();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double max = std::numeric_limits<double>::max();
  std::vector<double> out;
  for (double v : {0.0, tiny, 2 * tiny, min / 3, neighbour(min, -1), min, 1e-300, 1e-30, 1e-17, 2e-9,
                   0.5, 1.0, neighbour(1.0, -1), neighbour(1.0, 1), 2.0, 10.0, 1e22, 1e300, max, kInf}) {
    out.push_back(v);
    out.push_back(-v);
  }
  out.push_back(std::numeric_limits<double>::quiet_NaN());
  return out;
}

// Angles as core forms them: multiples of π/4, π/6, π/12 and of a degree,
// the steps 2πk/n of symmetries and discs, each with its neighbours.
std::vector<double> angleValues() {
  std::vector<double> base;
  for (int k = -4000; k <= 4000; ++k) {
    base.push_back(k * kPi / 4);
    base.push_back(k * kPi / 6);
    base.push_back(k * kPi / 12);
    base.push_back(k * kPi / 180);
    base.push_back(k * (kPi / 180));
    base.push_back(k / 10.0 * kPi / 180);
  }
  for (int n = 1; n <= 64; ++n) {
    for (int k = -n; k <= 2 * n; ++k) base.push_back(2 * kPi * k / n);
  }
  std::vector<double> out;
  for (double a : base) {
    for (int step = -2; step <= 2; ++step) out.push_back(neighbour(a, step));
  }
  return out;
}

class Writer {
 public:
  Writer(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {
    if (!m_file) {
      std::perror(path.c_str());
      std::exit(1);
    }
  }
  ~Writer() { std::fclose(m_file); }
  void put(double a, double b, double r) {
    if (std::isnan(r)) r = std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(a)) a = std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(b)) b = std::numeric_limits<double>::quiet_NaN();
    const double row[3] = {a, b, r};
    std::fwrite(row, sizeof row, 1, m_file);
  }

 private:
  std::FILE* m_file;
};

using Unary = double (*)(double);
using Binary = double (*)(double, double);

void sweepUnary(const std::string& path, Unary f, long n, const std::vector<std::pair<double, double>>& ranges,
                const std::vector<double>& extra) {
  Writer out(path);
  Random random{0x9E3779B97F4A7C15ull};
  for (const auto& [low, high] : ranges) {
    for (long i = 0; i < n; ++i) {
      const double x = random.in(low, high);
      out.put(x, 0, f(x));
    }
  }
  for (long i = 0; i < n; ++i) {
    const double x = random.anyFinite();
    out.put(x, 0, f(x));
  }
  for (long i = 0; i < n; ++i) {
    const double x = random.anyScale();
    out.put(x, 0, f(x));
  }
  for (double x : extra) out.put(x, 0, f(x));
}

void sweepBinary(const std::string& path, Binary f, long n, const std::vector<std::pair<double, double>>& ranges,
                 const std::vector<std::pair<double, double>>& extra) {
  Writer out(path);
  Random random{0xD1B54A32D192ED03ull};
  for (const auto& [low, high] : ranges) {
    for (long i = 0; i < n; ++i) {
      const double a = random.in(low, high);
      const double b = random.in(low, high);
      out.put(a, b, f(a, b));
    }
  }
  for (long i = 0; i < n; ++i) {
    const double a = random.anyFinite();
    const double b = random.anyFinite();
    out.put(a, b, f(a, b));
  }
  for (long i = 0; i < n; ++i) {
    const double a = random.anyScale();
    const double b = random.anyScale();
    out.put(a, b, f(a, b));
  }
  const std::vector<double> specials = specialValues();
  for (double a : specials) {
    for (double b : specials) out.put(a, b, f(a, b));
  }
  for (const auto& [a, b] : extra) out.put(a, b, f(a, b));
}

std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [cases per set]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const long n = argc > 2 ? std::atol(argv[2]) : 1'000'000;
  const std::vector<double> specials = specialValues();
  const std::vector<double> angles = joined(angleValues(), specials);

  const std::vector<std::pair<double, double>> trigRanges{
      {-2 * kPi, 2 * kPi}, {-1e3, 1e3}, {-1e6, 1e6}, {-1e9, 1e9}};
  sweepUnary(dir + "/sin.bin", sinOf, n, trigRanges, angles);
  sweepUnary(dir + "/cos.bin", cosOf, n, trigRanges, angles);
  sweepUnary(dir + "/tan.bin", tanOf, n, trigRanges, angles);

  std::vector<double> nearOne;
  for (int step = -2000; step <= 2000; ++step) {
    nearOne.push_back(neighbour(1.0, step));
    nearOne.push_back(neighbour(-1.0, step));
    nearOne.push_back(neighbour(0.5, step));
    nearOne.push_back(neighbour(-0.5, step));
  }
  sweepUnary(dir + "/acos.bin", acosOf, n, {{-1, 1}, {-1.5, 1.5}}, joined(nearOne, specials));
  sweepUnary(dir + "/atan.bin", atanOf, n, {{-3, 3}, {-1e4, 1e4}}, joined(nearOne, specials));
  sweepUnary(dir + "/exp.bin", expOf, n, {{-1, 1}, {-40, 40}, {-760, 720}}, specials);

  // Differences of coordinates on the 0.1 mm and 0.05 mm lattices.
  std::vector<std::pair<double, double>> directions;
  for (int i = -120; i <= 120; ++i) {
    for (int j = -120; j <= 120; ++j) {
      directions.emplace_back(i * 0.1, j * 0.1);
      directions.emplace_back(i * 0.05 - 0.3, j * 0.05 + 0.7);
    }
  }
  sweepBinary(dir + "/atan2.bin", atan2Of, n, {{-1, 1}, {-100, 100}, {-1e6, 1e6}}, directions);

  std::vector<std::pair<double, double>> powers;
  Random random{42};
  for (long i = 0; i < n; ++i) powers.emplace_back(random.unit(), 2.4);  // sRGB decoding
  for (long i = 0; i < n; ++i) {
    const double base = -random.in(0, 10);
    powers.emplace_back(base, std::floor(random.in(-40, 40)));
  }
  for (int e = -330; e <= 310; ++e) powers.emplace_back(10.0, e);
  sweepBinary(dir + "/pow.bin", powOf, n, {{0, 2}, {0, 100}, {-20, 20}}, powers);

  sweepBinary(dir + "/hypot.bin", hypotOf, n, {{-1, 1}, {-500, 500}}, directions);
  return 0;
}
