#include "model/glyph_alias.h"

#include <gtest/gtest.h>

namespace tsr::model {
namespace {

const Json kFont = {{"glyphCount", 10}, {"cmap", {{"65", 1}, {"983040", 2}}}, {"names", {".notdef", "A", "x", "swash"}}};

TEST(GlyphAlias, OwnCharacterReuseAndFreshAlias) {
  // A glyph with a character of its own needs no alias.
  auto own = allocateGlyphAlias(kFont, {{"index", 1}, {"character", "A"}, {"name", "A"}}, Json::object(), "");
  ASSERT_FALSE(own.isError());
  EXPECT_EQ(own.value().character, "A");
  EXPECT_TRUE(own.value().aliases.empty());
  // U+F0000 is mapped by the font, so the first free one is U+F0001.
  auto fresh = allocateGlyphAlias(kFont, {{"index", 3}, {"character", nullptr}, {"name", "swash"}}, Json::object(), "");
  ASSERT_FALSE(fresh.isError());
  EXPECT_EQ(fresh.value().character, "\xf3\xb0\x80\x81");
  EXPECT_EQ(fresh.value().aliases[fresh.value().character], Json({{"index", 3}, {"name", "swash"}}));
  // The same glyph again reuses its alias; a text already holding the next one is skipped.
  auto again = allocateGlyphAlias(kFont, {{"index", 3}, {"name", "swash"}}, fresh.value().aliases, "");
  EXPECT_EQ(again.value().character, fresh.value().character);
  auto other = allocateGlyphAlias(kFont, {{"index", 4}}, fresh.value().aliases, "\xf3\xb0\x80\x82");
  EXPECT_EQ(other.value().character, "\xf3\xb0\x80\x83");
}

TEST(GlyphAlias, IndexThroughTheFontOrTheAlias) {
  EXPECT_EQ(glyphIndexFor(kFont, "A", nullptr), 1);
  EXPECT_EQ(glyphIndexFor(kFont, "B", nullptr), 0);
  const std::string pua = "\xee\x80\x81";
  const Json alias = {{"index", 3}, {"name", "swash"}};
  EXPECT_EQ(glyphIndexFor(kFont, pua, &alias), 3);
  const Json renamed = {{"index", 3}, {"name", "other"}};
  EXPECT_EQ(glyphIndexFor(kFont, pua, &renamed), 0);
  const Json beyond = {{"index", 10}};
  EXPECT_EQ(glyphIndexFor(kFont, pua, &beyond), 0);
  EXPECT_EQ(glyphIndexFor(kFont, "a", &alias), 0);
}

}  // namespace
}  // namespace tsr::model
