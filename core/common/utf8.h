// UTF-8 decoding and encoding, for every part of core that walks text by
// characters.
//
// Core holds text as UTF-8, and a JavaScript string may hold a lone
// surrogate (JSON.parse('"\ud800"') does), which core keeps as the
// three-byte form of its code point (ED A0 80): decoding accepts those as
// characters. Anything else that is not UTF-8 decodes as the interface's
// TextDecoder does: each maximal ill-formed part is one U+FFFD.
//
//   for (std::size_t at = 0; at < text.size();) {
//     const Utf8Char c = decodeUtf8At(text, at);
//     at += c.length;
//   }
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tsr {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Char {
  char32_t codePoint;  // U+FFFD for an ill-formed part
  std::size_t length;  // bytes taken, at least 1
  bool valid;          // false for an ill-formed part
};

// The character that starts at byte `at` (< text.size()).
Utf8Char decodeUtf8At(std::string_view text, std::size_t at);

void appendUtf8(std::string& out, char32_t codePoint);

inline bool isSurrogate(char32_t codePoint) { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }

// The UTF-16 code units a JavaScript string spends on the character.
inline std::size_t utf16UnitsOf(char32_t codePoint) { return codePoint > 0xFFFF ? 2 : 1; }

}  // namespace tsr
