#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "common/js_string.h"
#include "common/lru_cache.h"

namespace tsr {
namespace {

std::u32string decodeAll(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = decodeUtf8At(text, at);
    out += c.codePoint;
    at += c.length;
  }
  return out;
}

// The expected characters are what new TextDecoder().decode(bytes) gives in
// the interface, save the lone surrogate, which core keeps as JSON.parse
// gave it.
TEST(Utf8, DecodesIllFormedTextAsTheInterfaceDoes) {
  struct Case {
    const char* name;
    std::string text;
    std::u32string characters;
  };
  const Case cases[] = {
      {"a truncated three-byte sequence", "\xE2\x82", U"\uFFFD"},
      {"a truncated sequence before a letter", "\xE2\x82" "A", U"\uFFFDA"},
      {"a truncated four-byte sequence", "\xF0\x9F\x98", U"\uFFFD"},
      {"a lone continuation byte", "\x80", U"\uFFFD"},
      {"a byte that never starts a sequence", "a\xFF" "b", U"a\uFFFDb"},
      {"an overlong two-byte form", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"an overlong three-byte form", "\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a lone surrogate", "\xED\xA0\x80", std::u32string(1, 0xD800)},
      {"the last character before the surrogates", "\xED\x9F\xBF", U"\uD7FF"},
      {"a character outside the first plane", "\xF0\x9F\x98\x80", U"\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeAll(c.text), c.characters) << c.name;
    std::size_t units = 0;
    for (char32_t character : c.characters) units += utf16UnitsOf(character);
    EXPECT_EQ(utf16Length(c.text), units) << c.name;
    EXPECT_EQ(codePointCount(c.text), c.characters.size()) << c.name;
  }
}

// The cache weighs its keys by the same count: a truncated sequence is one
// unit, not the two that counting lead bytes gave.
TEST(Utf8, CacheKeysWeighTheirUtf16Length) {
  LruCache<int> cache;
  cache.set("\xF0\x9F", 1, 0);
  EXPECT_EQ(cache.weight(), 2u);
  cache.set("a\xF0\x9F\x98\x80", 2, 0);
  EXPECT_EQ(cache.weight(), 2u + 6u);
}

TEST(Utf8, EncodesWhatItDecodes) {
  for (char32_t c : {0x0u, 0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD800u, 0xDFFFu, 0xFFFDu, 0xFFFFu, 0x10000u,
                     0x1F600u, 0x10FFFFu}) {
    std::string text;
    appendUtf8(text, c);
    const Utf8Char decoded = decodeUtf8At(text, 0);
    EXPECT_TRUE(decoded.valid) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(decoded.codePoint, c);
    EXPECT_EQ(decoded.length, text.size()) << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace tsr
