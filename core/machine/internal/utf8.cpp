#include "machine/internal/utf8.h"

#include "common/utf8.h"

namespace tsr::machine::internal {

// File bytes are strict UTF-8: the three-byte forms of surrogates, which
// core's own text may hold, are ill-formed here, and every byte of an
// ill-formed sequence becomes a U+FFFD of its own.
std::u32string decodeUtf8(std::string_view text, bool* valid) {
  std::u32string out;
  out.reserve(text.size());
  bool allValid = true;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = decodeUtf8At(text, at);
    if (c.valid && !isSurrogate(c.codePoint)) {
      out += c.codePoint;
      at += c.length;
    } else {
      out += kReplacementCharacter;
      allValid = false;
      ++at;
    }
  }
  if (valid) *valid = allValid;
  return out;
}

std::string encodeUtf8(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t cp : codePoints) appendUtf8(out, cp);
  return out;
}

}  // namespace tsr::machine::internal
