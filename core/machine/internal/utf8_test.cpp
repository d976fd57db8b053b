#include "machine/internal/utf8.h"

#include <gtest/gtest.h>

namespace tsr::machine::internal {
namespace {

// Bytes from a machine file are strict UTF-8, replaced byte by byte, unlike
// core's own text (common/utf8.h), where a lone surrogate is a character and
// an ill-formed part one U+FFFD.
TEST(MachineUtf8, ReplacesEachByteOfAnIllFormedSequence) {
  bool valid = true;
  EXPECT_EQ(decodeUtf8("\xE2\x82" "A", &valid), U"\uFFFD\uFFFDA");
  EXPECT_FALSE(valid);
  EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(decodeUtf8("Wei\xC3\x9F \xF0\x9F\xA7\xB5", &valid), U"Wei\u00DF \U0001F9F5");
  EXPECT_TRUE(valid);
  EXPECT_EQ(utf8WithReplacement("a\xFF"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tsr::machine::internal
