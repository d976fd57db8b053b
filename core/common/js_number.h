// Number texts exactly as JavaScript's String(x) writes them.
//
// Keys, hashes and JSON texts that the interface also produces must agree
// byte for byte, so every number text in core goes through these functions:
// the shortest decimal digits that read back as the same double, laid out by
// JavaScript's rules (plain digits while the decimal exponent is in
// [-7, 21), exponent form such as "1e+21" or "1.5e-7" outside it).
//
//   formatNumber(0.1 + 0.2);                       // "0.30000000000000004"
//   formatNumber(-0.0);                            // "0"
//   formatNumber(-0.0, NegativeZero::kMinusZero);  // "-0"
#pragma once

#include <string>

namespace tsr {

// How negative zero is written.
enum class NegativeZero {
  kAsZero,     // "0", as String(-0) gives.
  kMinusZero,  // "-0", for texts that must tell -0 from 0 apart.
};

std::string formatNumber(double value, NegativeZero negativeZero = NegativeZero::kAsZero);

// Appends the text of formatNumber to out, without a temporary string.
void appendNumber(std::string& out, double value,
                  NegativeZero negativeZero = NegativeZero::kAsZero);

}  // namespace tsr
