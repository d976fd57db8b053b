// Text measures and tests as the interface's JavaScript sees them. Core holds
// text as UTF-8, but limits such as "at most 512 characters" count UTF-16
// code units (String.prototype.length), and trimming follows
// String.prototype.trim's set of white space.
//
//   utf16Length("a😀");      // 3
//   codePointCount("a😀");   // 2
//   jsTrim("\u00a0 Rose ");  // "Rose"
//   fnv1aUtf16("");          // 2166136261
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tsr {

// An ill-formed part of the UTF-8 counts as the one U+FFFD that the
// interface's TextDecoder makes of it; a lone surrogate as one unit.
std::size_t utf16Length(std::string_view text);
std::size_t codePointCount(std::string_view text);

// True when the text holds a Unicode control character (category Cc:
// U+0000 to U+001F and U+007F to U+009F).
bool hasControlCharacter(std::string_view text);

// White space and line terminators removed from both ends, as trim() does.
std::string jsTrim(std::string_view text);

// The 32-bit FNV-1a hash of the text's UTF-16 code units, as JavaScript
// computes it over charCodeAt: start 2166136261, then for each unit XOR it
// in and multiply by 16777619 modulo 2^32.
std::uint32_t fnv1aUtf16(std::string_view text);

// Lower-cases ASCII letters only (hex digits, enumeration texts).
std::string asciiLower(std::string_view text);

}  // namespace tsr
