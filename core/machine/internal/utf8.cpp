#include "machine/internal/utf8.h"

namespace tsr::machine_internal {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence a lead byte opens and its payload bits; 0 for a
// byte that cannot open one.
int sequenceLength(unsigned char lead, char32_t& bits) {
  if (lead < 0x80) return bits = lead, 1;
  if (lead >= 0xC2 && lead <= 0xDF) return bits = lead & 0x1F, 2;
  if (lead >= 0xE0 && lead <= 0xEF) return bits = lead & 0x0F, 3;
  if (lead >= 0xF0 && lead <= 0xF4) return bits = lead & 0x07, 4;
  return 0;
}

bool inRange(char32_t cp, int length) {
  if (length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
  if (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
  return true;
}

}  // namespace

std::u32string decodeUtf8(std::string_view text, bool* valid) {
  std::u32string out;
  out.reserve(text.size());
  bool allValid = true;
  for (std::size_t at = 0; at < text.size();) {
    char32_t cp = 0;
    const int length = sequenceLength(static_cast<unsigned char>(text[at]), cp);
    bool ok = length > 0 && at + length <= text.size();
    for (int k = 1; ok && k < length; ++k) {
      const unsigned char byte = static_cast<unsigned char>(text[at + k]);
      ok = isContinuation(byte);
      cp = (cp << 6) | (byte & 0x3F);
    }
    if (ok && inRange(cp, length)) {
      out += cp;
      at += length;
    } else {
      out += U'\uFFFD';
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
  for (char32_t cp : codePoints) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace tsr::machine_internal
