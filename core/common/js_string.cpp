/*
 * Measures, tests, hashes and trims UTF-8 text in the units JavaScript uses. Apart from the ASCII
 * lower-casing, which works on bytes, the functions step through the text with decodeUtf8At and
 * advance by the length it returns. That length is at least 1, so the loops end on ill-formed
 * bytes too.
 */
#include "common/js_string.h"

#include "common/utf8.h"

namespace tsr {
namespace {

bool isJsWhiteSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char d = decodeUtf8At(text, at);
    units += utf16UnitsOf(d.codePoint);
    at += d.length;
  }
  return units;
}

std::uint32_t fnv1aUtf16(std::string_view text) {
  std::uint32_t h = 2166136261u;
  auto mix = [&](std::uint32_t unit) {
    h ^= unit;
    h *= 16777619u;
  };
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char d = decodeUtf8At(text, at);
    at += d.length;
    if (d.codePoint > 0xFFFF) {
      const std::uint32_t cp = d.codePoint - 0x10000;
      // A character above U+FFFF is hashed as its two surrogates: U+1F600 leaves 0xF600, which
      // mixes 0xD83D and then 0xDE00.
      mix(0xD800 + (cp >> 10));
      mix(0xDC00 + (cp & 0x3FF));
    } else {
      mix(d.codePoint);
    }
  }
  return h;
}

std::size_t codePointCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += decodeUtf8At(text, at).length) ++count;
  return count;
}

bool hasControlCharacter(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char d = decodeUtf8At(text, at);
    // The test needs decoded characters, because 0x80 to 0x9F are also continuation bytes of
    // ordinary ones, as in C3 80 for U+00C0.
    if (d.codePoint <= 0x1F || (d.codePoint >= 0x7F && d.codePoint <= 0x9F)) return true;
    at += d.length;
  }
  return false;
}

std::string jsTrim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Utf8Char d = decodeUtf8At(text, begin);
    if (!isJsWhiteSpace(d.codePoint)) break;
    begin += d.length;
  }
  // The end moves only past characters that are not white space, so inner spaces stay and an
  // all-white text gives an empty string.
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    const Utf8Char d = decodeUtf8At(text, at);
    at += d.length;
    if (!isJsWhiteSpace(d.codePoint)) end = at;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace tsr
