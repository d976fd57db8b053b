/*
 * Checks how retired stitch builds are dissolved and which texts count as one private glyph
 * character. The build tests start from one stored project: the first pins where the originals
 * land and what is cleaned up, the second damages one place at a time and expects the same error
 * each time. The glyph test runs a table of UTF-8 strings at the edges of the ranges.
 */
#include "model/generators.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace tsr::model {
namespace {

// Returns only the project member, so the file version has to be passed separately by each test.
// If the file cannot be opened the text stays empty and the parse throws, which fails the test.
Json buildFixture() {
  std::ifstream file(std::string(TSR_CORE_TEST_DATA) + "/projects/v14-stitch-build.tsr");
  std::stringstream text;
  text << file.rdbuf();
  return Json::parse(text.str())["project"];
}

std::vector<std::string> ids(const Json& project) {
  std::vector<std::string> out;
  for (const Json& object : project["objects"]) out.push_back(object["id"]);
  return out;
}

TEST(RetiredStitchBuilds, OriginalsReturnToTheirPlaces) {
  const Json project = buildFixture();
  Result<Json> out = dissolveRetiredStitchBuilds(project, 14);
  ASSERT_FALSE(out.isError()) << out.error().message;
  EXPECT_EQ(ids(out.value()), (std::vector<std::string>{"x", "built", "absorbed", "y"}));
  EXPECT_FALSE(out.value()["generators"].contains("sb"));
  EXPECT_EQ(out.value()["groupNames"]["og"], "Original");

  // With the kept neighbours gone from the stored order, originals fall back
  // to the last kept object before them, then to the end of the list.
  Json reordered = project;
  // Only y is missing here; x still precedes both originals, so the result equals that of the full
  // order.
  reordered["generators"]["sb"]["originalOrder"] = Json::array({"x", "built", "absorbed"});
  EXPECT_EQ(ids(dissolveRetiredStitchBuilds(reordered, 14).value()),
            (std::vector<std::string>{"x", "built", "absorbed", "y"}));
  // No kept object stands before the originals now, so they go after y.
  reordered["generators"]["sb"]["originalOrder"] = Json::array({"built", "absorbed"});
  EXPECT_EQ(ids(dissolveRetiredStitchBuilds(reordered, 14).value()),
            (std::vector<std::string>{"x", "y", "built", "absorbed"}));

  // Without builds the project comes back as it was, whatever the version.
  Json plain = project;
  // Version 1 is accepted here because there is no build to dissolve; with one, even version 13 is
  // refused, as the next test shows.
  plain.erase("generators");
  EXPECT_EQ(dissolveRetiredStitchBuilds(plain, 1).value(), plain);
}

// The unchanged project dissolves at version 14 in the test above, so a refusal here comes from
// the one change a row makes. The first row is about its version, not its edit.
TEST(RetiredStitchBuilds, EveryRuleBreakIsRefused) {
  using P = Json::json_pointer;
  const Json project = buildFixture();
  const struct {
    const char* name;
    const char* at;
    Json value;
    double version;
  } cases[] = {
      {"in a version-13 file", "/designName", "Rose", 13},
      {"no originals", "/generators/sb/originals", Json::array(), 14},
      {"overlap above 2", "/generators/sb/overlapMm", 2.5, 14},
      {"thin not a boolean", "/generators/sb/thin", "no", 14},
      {"order with a repeated id", "/generators/sb/originalOrder", Json::array({"x", "x", "built", "absorbed"}), 14},
      {"original missing from the order", "/generators/sb/originalOrder", Json::array({"x", "built"}), 14},
      {"original colour not in the palette", "/generators/sb/originals/1/colorId", "zz", 14},
      {"original owned by a generator", "/generators/sb/originals/1/genId", "g", 14},
      {"base not among its sources", "/generators/sb/assignments/0/baseId", "absorbed2", 14},
      {"cover not an original", "/generators/sb/assignments/0/coverIds", Json::array({"x"}), 14},
      {"built object outside the build group", "/objects/1/groupId", "other", 14},
      {"absorbed original still built", "/objects/1/id", "absorbed", 14},
      {"another object wears an original's id", "/objects/0/id", "absorbed", 14},
      {"group name of a group no original is in", "/generators/sb/originalGroupNames", Json{{"zz", "Z"}}, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json broken = project;
    // Assigning through a JSON pointer replaces the value or creates a missing member. The fresh
    // copy per row keeps edits from adding up.
    broken[P(c.at)] = c.value;
    Result<Json> out = dissolveRetiredStitchBuilds(broken, c.version);
    // Must be an ASSERT, since error() is only meaningful on a failed result; it also ends the
    // test at the first row that is accepted.
    ASSERT_TRUE(out.isError());
    EXPECT_EQ(out.error().message, "invalid retired stitch construction");
  }
}

// The two-character row is refused because decoding uses three of its six bytes, although each
// character alone is private.
TEST(GeneratorReader, PrivateGlyphCharacters) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"\xee\x80\x80", true},              // U+E000, first of the basic private area
      {"\xef\xa3\xbf", true},              // U+F8FF, its last
      {"\xef\xa4\x80", false},             // U+F900, just after it
      {"\xf3\xb0\x80\x80", true},          // U+F0000
      {"\xf3\xbf\xbf\xbe", false},         // U+FFFFE, not a character
      {"\xf4\x8f\xbf\xbd", true},          // U+10FFFD
      {"a", false},
      {"\xee\x80\x80\xee\x80\x81", false}, // two private characters
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isPrivateGlyphCharacter(c.text), c.expected);
  }
}

}  // namespace
}  // namespace tsr::model
