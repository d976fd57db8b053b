#include "lettering/glyph_alias.h"

#include <gtest/gtest.h>

namespace tsr::lettering {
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

// A box outline from (x0, y0) to (x1, y1).
Json box(double x0, double y0, double x1, double y1) {
  return Json::array({{{"type", "M"}, {"x", x0}, {"y", y0}},
                      {{"type", "L"}, {"x", x1}, {"y", y0}},
                      {{"type", "Q"}, {"x1", x1}, {"y1", y1}, {"x", x0}, {"y", y1}},
                      {{"type", "Z"}}});
}

TEST(GlyphAlias, GlyphListOffersDrawnGlyphsWithTheirOwnCharacters) {
  const Json flat = Json::array({{{"type", "M"}, {"x", 0}, {"y", 0}}, {{"type", "L"}, {"x", 5}, {"y", 0}}});
  const Json broken = Json::array({{{"type", "M"}, {"x", 0}, {"y", nullptr}}, {{"type", "L"}, {"x", 5}, {"y", 5}}});
  const Json font = {
      {"glyphCount", 11},
      {"cmap", {{"65", 1}, {"66", 9}, {"160", 2}, {"128", 3}, {"983040", 4}}},
      {"names", {".notdef", "A", "nbsp", "ctrl", "swash", ".null", "empty", "flat", "tofu", "B", "broken"}},
      // Glyph 9 is typed as "B"; glyph 2 has a usable code point the font maps elsewhere first.
      {"unicodes", {Json::array(), {65}, {160}, {128}, {983040}, Json::array(), Json::array(), Json::array(),
                    Json::array(), {66}, Json::array()}},
      {"outlines", {box(0, 0, 1, 1), box(0, 0, 10, 10), box(1, 1, 2, 3), box(0, 0, 4, 4), box(0, 0, 7, 9),
                    box(0, 0, 5, 5), Json::array(), flat, box(0, 0, 1, 1), box(0, 0, 6, 8), broken}},
  };
  const Json list = fontGlyphList(font);
  std::vector<std::pair<int, Json>> seen;
  for (const Json& glyph : list) seen.emplace_back(glyph["index"].get<int>(), glyph["character"]);
  EXPECT_EQ(seen, (std::vector<std::pair<int, Json>>{
                      {1, "A"},
                      {2, "\xc2\xa0"},
                      {3, nullptr},  // U+0080 is a control character
                      {4, "\xf3\xb0\x80\x80"},
                      {9, "B"},
                  }));
  EXPECT_EQ(list[0]["name"], "A");
  EXPECT_TRUE(fontGlyphList(Json::object()).empty());
  EXPECT_TRUE(fontGlyphList({{"glyphCount", 1e12}, {"outlines", Json::array()}}).empty());
}

}  // namespace
}  // namespace tsr::lettering
