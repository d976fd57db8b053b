#include "common/js_number.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tsr {
namespace {

struct NumberCase {
  double value;
  const char* js;  // String(value) in JavaScript
};

// Expected texts were taken from node: console.log(String(x)).
const NumberCase kNumberCases[] = {
    {0.1 + 0.2, "0.30000000000000004"},
    {0.1, "0.1"},
    {1.0 / 3.0, "0.3333333333333333"},
    {0.5, "0.5"},
    {25, "25"},
    {100, "100"},
    {123.456, "123.456"},
    {-1.5, "-1.5"},
    {-123456789.125, "-123456789.125"},
    {4.35, "4.35"},
    {2147483648.0, "2147483648"},
    // 2^53 + 2: an integer above 2^53 that is exactly representable.
    {9007199254740994.0, "9007199254740994"},
    // 12345678901234567 is not representable; the nearest double prints
    // with its shortest digits, not the literal's.
    {12345678901234567.0, "12345678901234568"},
    {1e16, "10000000000000000"},
    // Plain digits up to and including 21 integer places ...
    {1e20, "100000000000000000000"},
    {123456789012345680000.0, "123456789012345680000"},
    {9.999999999999999e20, "999999999999999900000"},
    {18446744073709551616.0, "18446744073709552000"},
    // ... exponent form from 1e21 on.
    {1e21, "1e+21"},
    {1.5e300, "1.5e+300"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    // Plain digits down to 1e-6, exponent form from 1e-7 on.
    {0.000001, "0.000001"},
    {0.0000012, "0.0000012"},
    {0.000001234, "0.000001234"},
    {1e-7, "1e-7"},
    {-1e-7, "-1e-7"},
    {1.5e-7, "1.5e-7"},
    {1.234e-7, "1.234e-7"},
    {1e-300, "1e-300"},
    {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
    // The smallest subnormal: one significant digit only.
    {5e-324, "5e-324"},
    {0.0, "0"},
    {-0.0, "0"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {std::numeric_limits<double>::infinity(), "Infinity"},
    {-std::numeric_limits<double>::infinity(), "-Infinity"},
};

TEST(FormatNumber, MatchesJavaScriptString) {
  for (const NumberCase& c : kNumberCases) {
    EXPECT_EQ(formatNumber(c.value), c.js) << "value " << c.js;
  }
}

TEST(FormatNumber, MinusZeroModeDiffersOnlyForNegativeZero) {
  EXPECT_EQ(formatNumber(-0.0, NegativeZero::kMinusZero), "-0");
  EXPECT_EQ(formatNumber(0.0, NegativeZero::kMinusZero), "0");
  for (const NumberCase& c : kNumberCases) {
    if (c.value == 0) continue;
    EXPECT_EQ(formatNumber(c.value, NegativeZero::kMinusZero), c.js) << "value " << c.js;
  }
}

TEST(FormatNumber, TextReadsBackAsTheSameDouble) {
  // Walk a wide range of magnitudes, including every layout boundary.
  for (double base : {1.0, 1.0 / 3.0, 0.7, 9.999999999999998}) {
    for (int exponent = -320; exponent <= 308; ++exponent) {
      const double value = base * std::pow(10.0, exponent);
      if (!std::isfinite(value) || value == 0) continue;
      const std::string text = formatNumber(value);
      EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
  }
}

TEST(AppendNumber, AppendsWithoutDisturbingTheText) {
  std::string text = "x=";
  appendNumber(text, -0.0, NegativeZero::kMinusZero);
  text += ',';
  appendNumber(text, 1.5e-7);
  EXPECT_EQ(text, "x=-0,1.5e-7");
}

}  // namespace
}  // namespace tsr
