#include "common/js_number.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/compile.h>
#include <fmt/format.h>

namespace tsr {
namespace {

// The shortest round-trip digits of a positive finite double, without
// leading or trailing zeros, and the position n of the decimal point:
// value = 0.d1d2...dk × 10^n.
struct Digits {
  char digits[32];
  int count = 0;
  int pointPosition = 0;
};

// The digits and decimal exponent of fmt's shortest round-trip text of a
// positive double, whatever layout fmt chose for it.
Digits digitsOf(const char* text, const char* end) {
  const char* exponentMark = std::find(text, end, 'e');
  Digits result;
  int integerPlaces = 0;
  bool seenPoint = false;
  for (const char* c = text; c != exponentMark; ++c) {
    if (*c == '.') {
      seenPoint = true;
      continue;
    }
    if (!seenPoint) ++integerPlaces;
    if (*c == '0' && result.count == 0) {
      --integerPlaces;  // a leading zero holds no place of the digits
    } else {
      result.digits[result.count++] = *c;
    }
  }
  while (result.count > 0 && result.digits[result.count - 1] == '0') --result.count;
  int exponent = 0;
  if (exponentMark != end) {
    const bool negative = exponentMark[1] == '-';
    for (const char* c = exponentMark + 2; c != end; ++c) exponent = exponent * 10 + (*c - '0');
    if (negative) exponent = -exponent;
  }
  result.pointPosition = integerPlaces + exponent;
  return result;
}

void appendExponent(std::string& out, int exponent) {
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  char text[8];
  out.append(text, fmt::format_to(text, FMT_COMPILE("{}"), exponent < 0 ? -exponent : exponent));
}

// JavaScript's layout of the digits: plain while 0.000001 <= value < 1e21,
// exponent form outside.
void appendLayout(std::string& out, const Digits& d) {
  const std::string_view digits(d.digits, d.count);
  const int k = d.count;
  const int n = d.pointPosition;
  if (k <= n && n <= 21) {
    out += digits;
    out.append(n - k, '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, n);
    out += '.';
    out += digits.substr(n);
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(-n, '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    appendExponent(out, n - 1);
  }
}

void appendPositive(std::string& out, double value) {
  char text[64];
  char* end = fmt::format_to(text, FMT_COMPILE("{}"), value);
  // fmt writes plain digits for values from 1e-4 to below 1e16, exactly as
  // JavaScript does there; only its exponent forms need laying out anew.
  if (std::find(text, end, 'e') == end) {
    out.append(text, end);
  } else {
    appendLayout(out, digitsOf(text, end));
  }
}

}  // namespace

void appendNumber(std::string& out, double value, NegativeZero negativeZero) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (value == 0) {
    out += std::signbit(value) && negativeZero == NegativeZero::kMinusZero ? "-0" : "0";
  } else if (value < 0) {
    out += '-';
    appendNumber(out, -value, negativeZero);
  } else if (std::isinf(value)) {
    out += "Infinity";
  } else {
    appendPositive(out, value);
  }
}

std::string formatNumber(double value, NegativeZero negativeZero) {
  std::string out;
  appendNumber(out, value, negativeZero);
  return out;
}

}  // namespace tsr
