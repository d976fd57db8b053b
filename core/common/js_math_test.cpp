/*
 * Checks the js math functions against fixed answers, with no tolerance: a result that is off in
 * its last bit fails. One test sends a table of arguments through a shared two-argument function
 * pointer, so a single loop serves functions of one and of two arguments. The other covers signed
 * zeros, NaN and overflow, asking isnan and signbit where equality cannot tell. The expectations
 * are non-fatal, so one run reports each mismatch instead of stopping at the first.
 */
#include "common/js_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace tsr {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Adapters that give the one-argument functions the signature of Case::f; the second argument is
// dropped. jsAtan2, jsPow and jsHypot already fit and go into the table directly.
double sinOf(double x, double) { return jsSin(x); }
double cosOf(double x, double) { return jsCos(x); }
double tanOf(double x, double) { return jsTan(x); }
double atanOf(double x, double) { return jsAtan(x); }
double acosOf(double x, double) { return jsAcos(x); }
double expOf(double x, double) { return jsExp(x); }

struct Case {
  const char* name;
  double (*f)(double, double);
  // Passed in the order of the function's own parameters, so in a jsAtan2 row x holds the ordinate
  // and y the abscissa. One-argument rows put 0 in y.
  double x, y;
  // Seventeen significant digits determine a double uniquely, so the literal parses back to the
  // exact bits. NaN cannot stand here, as it never compares equal to itself.
  double expected;  // the WebAssembly module's C library, printed with 17 digits
};

// The first cases of each function are arguments where glibc rounds the
// other way in the last place (sin(4π/3) natively is -0.8660254037844384):
// answered so here, the native build would differ from the module again.
// scripts/check-js-math.sh compares millions more.
TEST(JsMath, AnswersBitForBitAsTheWebAssemblyModule) {
  const Case cases[] = {
      {"sin", sinOf, 4 * kPi / 3, 0, -0.86602540378443849},
      {"sin", sinOf, -1.2126127080203393, 0, -0.9365351437555709},
      {"sin", sinOf, 4.4571961639460174, 0, -0.96761464063953306},
      {"sin", sinOf, kPi / 6, 0, 0.49999999999999994},
      {"sin of a huge argument", sinOf, 1e300, 0, -0.81788191211590855},
      {"sin", sinOf, 1e22, 0, -0.85220084976718879},
      {"sin of the least subnormal", sinOf, 4.9406564584124654e-324, 0, 4.9406564584124654e-324},
      {"cos", cosOf, 2.0786639851162789, 0, -0.48631514896324035},
      {"cos", cosOf, 0.71753683020167447, 0, 0.75342762322924817},
      {"cos", cosOf, 2 * kPi / 3, 0, -0.49999999999999978},
      {"cos", cosOf, kPi / 2, 0, 6.123233995736766e-17},
      {"cos of a huge argument", cosOf, 1e300, 0, -0.57538611195754907},
      {"tan", tanOf, 0.71753683020167447, 0, 0.87271932710597522},
      {"tan", tanOf, 5.380845324698635, 0, -1.2662320104181126},
      {"tan", tanOf, kPi / 4, 0, 0.99999999999999989},
      {"atan", atanOf, 0.7378949603489029, 0, 0.63570876343092597},
      {"atan", atanOf, -1.149777204732912, 0, -0.85495679747153197},
      {"atan", atanOf, -kInf, 0, -1.5707963267948966},
      {"acos", acosOf, 0.24596498678296763, 0, 1.3222811877879188},
      {"acos", acosOf, -0.85152372728689629, 0, 2.5896809223311115},
      {"acos", acosOf, -1, 0, 3.1415926535897931},
      {"exp", expOf, -0.9062011363032314, 0, 0.40405626686387675},
      {"exp", expOf, -0.25238058931592899, 0, 0.7769489833098957},
      {"exp near overflow", expOf, 709.7, 0, 1.6549840276802644e+308},
      {"exp into the subnormals", expOf, -745.1, 0, 4.9406564584124654e-324},
      {"exp", expOf, -kInf, 0, 0},
      {"atan2", jsAtan2, -0.29376236425206104, -0.33775213622495381, -2.4257397336011666},
      {"atan2", jsAtan2, 0.27925169903167801, 0.50485068643743025, 0.50524862455857311},
      {"atan2 of +0 and -0", jsAtan2, 0, -0.0, 3.1415926535897931},
      {"atan2 of -0 and -1", jsAtan2, -0.0, -1, -3.1415926535897931},
      {"atan2 of infinities", jsAtan2, kInf, -kInf, 2.3561944901923448},
      {"pow", jsPow, 1.2716167446268789, 1.2881246800104627, 1.3627740206301113},
      {"pow as sRGB decoding takes it", jsPow, 0.5, 2.4, 0.18946457081379978},
      {"pow of a negative base", jsPow, -2, 3, -8},
      {"pow of -0 to an odd negative power", jsPow, -0.0, -3, -kInf},
      {"pow into the subnormals", jsPow, 2, -1074, 4.9406564584124654e-324},
      {"hypot", jsHypot, -0.13790115219708343, 0.67043002567348853, 0.6844655923432803},
      {"hypot", jsHypot, 0.20106468000476441, -0.8870382325880346, 0.90954045078727674},
      {"hypot of infinity and NaN", jsHypot, kInf, kNan, kInf},
      {"hypot beyond the square of the largest double", jsHypot, 1e300, 1e300, 1.4142135623730952e+300},
  };
  for (const Case& c : cases) {
    const double answer = c.f(c.x, c.y);
    EXPECT_EQ(answer, c.expected) << c.name << "(" << c.x << ", " << c.y << ")";
    // 0.0 == -0.0 holds, so the comparison above would accept a zero of the wrong sign, as in the
    // row for exp(-inf), which must give +0.
    EXPECT_EQ(std::signbit(answer), std::signbit(c.expected)) << c.name << "(" << c.x << ", " << c.y << ")";
  }
}

TEST(JsMath, KeepsSignedZerosAndAnswersNanOutsideTheDomain) {
  EXPECT_TRUE(std::signbit(jsSin(-0.0)));
  EXPECT_TRUE(std::signbit(jsTan(-0.0)));
  EXPECT_TRUE(std::signbit(jsAtan(-0.0)));
  EXPECT_EQ(jsCos(-0.0), 1);
  EXPECT_FALSE(std::signbit(jsAcos(1)));
  // An infinity has no place within a period: the functions return x - x, and inf - inf is NaN, as
  // is NaN - NaN.
  for (double x : {kInf, -kInf, kNan}) {
    EXPECT_TRUE(std::isnan(jsSin(x))) << x;
    EXPECT_TRUE(std::isnan(jsCos(x))) << x;
    EXPECT_TRUE(std::isnan(jsTan(x))) << x;
  }
  EXPECT_TRUE(std::isnan(jsAcos(1.5)));
  // 1.0 / 3 is no integer as a double, so the negative base gives NaN and not the real cube root
  // -2.
  EXPECT_TRUE(std::isnan(jsPow(-8, 1.0 / 3)));
  EXPECT_TRUE(std::isnan(jsAtan2(kNan, 1)));
  // An exponent of zero is tested before the base is looked at for NaN, so the answer is 1.
  EXPECT_EQ(jsPow(kNan, 0), 1);
  // The exponent passed on is 1024·ln 2, about 709.78, below the early cut-off at 1024. The
  // overflow comes only in scaleSpecialCase, where 2^15 times 2^1009 exceeds the largest double.
  EXPECT_EQ(jsPow(2, 1024), kInf);
}

}  // namespace
}  // namespace tsr
