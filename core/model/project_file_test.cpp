/*
 * Runs the project reader and writer against stored fixtures, edited copies of them and texts
 * built in place. Most tests read a fixture, write it back and look at the resulting JSON or at a
 * second read, so a fault in either direction shows as a difference. The small helpers turn a
 * Result into a plain value and record a failure on the way, which keeps the tests to one line per
 * step. Refusals are checked by their exact message, because callers and the interface depend on
 * that text. The last tests build texts of tens of megabytes to stand right at the size bounds.
 */
#include "model/project_file.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/js_string.h"

namespace tsr::model {
namespace {

// A fixture that cannot be opened comes back as an empty string, so a wrong name or a wrong
// TSR_CORE_TEST_DATA shows up later as "not valid JSON" and not as a file error.
std::string readFixture(const std::string& name) {
  std::ifstream file(std::string(TSR_CORE_TEST_DATA) + "/projects/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// EXPECT does not stop the test, so a failed read returns a null Json and the checks after it fail
// too; the first message is the one to follow. The error is touched just in the failing branch,
// where it exists.
Json parsed(const std::string& text, std::string_view fallback = {}) {
  Result<Json> project = parseProject(text, fallback);
  EXPECT_FALSE(project.isError()) << project.error().message;
  return project.isError() ? Json() : project.value();
}

// A refused write gives an empty string, by the same scheme as parsed().
std::string written(const Json& project) {
  Result<std::string> text = serializeProject(project);
  EXPECT_FALSE(text.isError()) << text.error().message;
  return text.isError() ? std::string() : text.value();
}

// The bracketed text stands in for a message when the read succeeds. It matches no expected
// message, so a damaged file that is wrongly accepted fails the comparison and says why.
std::string parseError(const std::string& text) {
  Result<Json> project = parseProject(text);
  return project.isError() ? project.error().message : "(read without error)";
}

// One file per stored version (4, 6, 11 and 14 were never written by the
// versions that carried those numbers, but files with them exist). Each is
// written back at the lowest version that holds what it uses.
TEST(ProjectFile, EveryStoredVersionOpensAndWritesBackStably) {
  // The number is what the writer must choose, not what the fixture carries. The file
  // v14-stitch-build.tsr comes back as 1, since its retired construction is migrated on reading
  // and nothing left in the project needs a later version.
  const struct {
    const char* file;
    int writtenVersion;
  } cases[] = {
      {"v01-fill.tsr", 1},          {"v01-two-objects.tsr", 1},        {"v02-redwork.tsr", 2},
      {"v03-quilt.tsr", 3},         {"v04-quilt-remembered.tsr", 3},   {"v05-pooled-letter.tsr", 5},
      {"v06-stitch-text.tsr", 5},   {"v07-ith.tsr", 7},                {"v08-placement.tsr", 8},     {"v08-copy-link.tsr", 8},
      {"v09-stop-and-aliases.tsr", 9}, {"v10-width-profile.tsr", 10},  {"v11-groups-and-hoops.tsr", 1},
      {"v12-position-compensation.tsr", 12}, {"v13-colour-order.tsr", 13}, {"v14-stitch-build.tsr", 1},
      {"v15-thread-and-moon.tsr", 15}, {"v16-joined-satin.tsr", 16}, {"v16-joined-links.tsr", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The same fallback name goes into both reads, so a name taken from it cannot be the cause of
    // a difference between them.
    const Json project = parsed(readFixture(c.file), "Datei");
    const std::string text = written(project);
    const Json file = Json::parse(text);
    EXPECT_EQ(file["kind"], "tessaryn-project");
    EXPECT_EQ(file["version"], c.writtenVersion);
    const Json again = parsed(text, "Datei");
    // Writing must reach a fixed point after one round: what was written, read and written again
    // has to give the same bytes, which also pins the order of members.
    EXPECT_EQ(written(again), text);
    // Only the stitch-text font loses glyphs its text does not use.
    if (!project.contains("generators") || project.dump().find("stitch-text") == std::string::npos) {
      // The test above is coarse: "stitch-text" anywhere in a project with generators skips this
      // comparison. Such a project is still covered by the byte comparison before it.
      EXPECT_EQ(again, project);
    }
  }
}

// The interface's JSON.stringify writes a lone surrogate (a name cut inside
// a pair) as an escape, which the file keeps through a read and a write.
TEST(ProjectFile, LoneSurrogatesOpenAndWriteBackAsWritten) {
  // A lone surrogate is held in memory as the three bytes UTF-8 would use for that code unit: D83C
  // becomes ED A0 BC. Strict UTF-8 forbids these bytes, so they must go back out as an escape.
  const Json project = parsed(readFixture("v01-lone-surrogates.tsr"));
  EXPECT_EQ(project["designName"], "Rose \xED\xA0\xBC");
  // Seven units for "Objekt " with its space, one for the lone half and two for " a" make 10. A
  // replacement by several characters, or a dropped half, would change the count.
  EXPECT_EQ(utf16Length(project["objects"][0]["name"].get<std::string>()), 10u);
  const std::string text = written(project);
  // The third name has a lone half directly before a real rose emoji. The half is escaped while
  // the complete character stays as its four UTF-8 bytes, so the writer must tell the two apart.
  for (const char* escaped : {R"("designName":"Rose \ud83c")", R"("name":"Objekt \udc00 a")",
                              "\"name\":\"Rot \\ud800\xF0\x9F\x8C\xB9\""}) {
    EXPECT_NE(text.find(escaped), std::string::npos) << escaped;
  }
  EXPECT_EQ(written(parsed(text)), text);
}

TEST(ProjectFile, MigrationsOfOlderFiles) {
  // The second argument is the file's base name, which the reader uses here as the design's name.
  const Json v1 = parsed(readFixture("v01-fill.tsr"), "Rose");
  EXPECT_EQ(v1["designName"], "Rose");
  EXPECT_FALSE(v1["objects"][0]["params"].contains("turnStyle"));

  const Json ith = parsed(readFixture("v07-ith.tsr"));
  EXPECT_EQ(ith["objects"][0]["params"]["frontSeamOffsetMm"], 3);

  const Json pooled = parsed(readFixture("v05-pooled-letter.tsr"));
  // In the file the objects name just a character; the reader puts the glyph from the pool back
  // into the object, so code working on a parsed project does not need the pool.
  EXPECT_EQ(pooled["objects"][1]["stitchSource"]["glyph"]["character"], "A");

  const Json build = parsed(readFixture("v14-stitch-build.tsr"));
  std::vector<std::string> ids;
  for (const Json& object : build["objects"]) ids.push_back(object["id"]);
  // The whole list is compared, so both the presence of the four objects and their places in it
  // count.
  EXPECT_EQ(ids, (std::vector<std::string>{"x", "built", "absorbed", "y"}));
  EXPECT_FALSE(build.contains("generators"));
  EXPECT_EQ(build["groupNames"], Json({{"og", "Original"}}));

  // A stored "Neues Design" gives way to the file's name; the registry comes back normalised.
  const Json linked = parsed(readFixture("v08-copy-link.tsr"), "Stern");
  EXPECT_EQ(linked["designName"], "Stern");
  ASSERT_EQ(linked["symmetryLinks"].size(), 1u);
  EXPECT_EQ(linked["symmetryAxes"]["ax"]["count"], 2);
  EXPECT_EQ(linked["objects"].size(), 4u);

  const Json aliases = parsed(readFixture("v09-stop-and-aliases.tsr"));
  EXPECT_EQ(aliases["generators"]["tx"]["glyphAliases"].size(), 1u);
  EXPECT_FALSE(aliases["generators"]["tx"].contains("align"));

  const Json stitchText = parsed(readFixture("v06-stitch-text.tsr"));
  EXPECT_FALSE(stitchText["generators"].contains("unused"));
  // The two reductions happen at different times. The unused generator is gone after reading, but
  // the font is cut down on writing, so it has to be looked at in the written text.
  const Json writtenFont = Json::parse(written(stitchText))["project"]["generators"]["g1"]["font"];
  EXPECT_EQ(writtenFont["glyphs"].size(), 1u);
}

TEST(ProjectFile, PooledGlyphsAreWrittenOnceAndObjectsNameTheirCharacter) {
  const Json file = Json::parse(written(parsed(readFixture("v05-pooled-letter.tsr"))));
  ASSERT_TRUE(file.contains("stitchGlyphs"));
  // The pool key is the font id and the content version joined by a slash. Objects 0 and 1 both
  // show "A" from this font, and still there is one entry under the key.
  EXPECT_EQ(file["stitchGlyphs"]["font-1/cv-1"].size(), 1u);
  const Json& source = file["project"]["objects"][0]["stitchSource"];
  EXPECT_FALSE(source.contains("glyph"));
  EXPECT_EQ(source["character"], "A");
}

TEST(ProjectFile, WrittenVersionFollowsTheFeatures) {
  Json project = parsed(readFixture("v01-fill.tsr"));
  EXPECT_EQ(projectFileVersion(project), 1);
  // Works on a copy so that the fixture's own project keeps its version of 1.
  Json withThread = project;
  withThread["palette"].push_back(
      Json{{"id", "t"}, {"name", "Gold"}, {"hex", "#e6a817"},
           {"thread", {{"manufacturer", "Acme"}, {"series", "40"}, {"code", "1"}}}});
  EXPECT_EQ(projectFileVersion(withThread), 15);
  // With the threaded colour gone the version falls from 15 back to 1: it is worked out from the
  // present content and not remembered from an earlier state.
  withThread["palette"].erase(withThread["palette"].size() - 1);
  EXPECT_EQ(projectFileVersion(withThread), 1);
}

TEST(ProjectFile, WriterRefusals) {
  Json letters = parsed(readFixture("v05-pooled-letter.tsr"));
  // Changes one of the two copies of "A" only. Both claim the same font and content version but
  // now differ in width, and the pool can hold a single glyph for that key.
  letters["objects"][1]["stitchSource"]["glyph"]["advanceMm"] = 6;
  Result<std::string> conflict = serializeProject(letters);
  ASSERT_TRUE(conflict.isError());
  EXPECT_EQ(conflict.error().message, "conflicting stitch font content version");

  Json fill = parsed(readFixture("v01-fill.tsr"));
  // An unknown turn style is refused, while a retired one such as "inset" is dropped without a
  // word. The next lines check both sides of that rule.
  fill["objects"][0]["params"]["turnStyle"] = "spiral-out";
  ASSERT_TRUE(serializeProject(fill).isError());
  EXPECT_EQ(serializeProject(fill).error().message, "invalid fill turn style");
  fill["objects"][0]["params"]["turnStyle"] = "inset";
  EXPECT_EQ(Json::parse(written(fill))["project"]["objects"][0]["params"].count("turnStyle"), 0u);

  Json compensated = parsed(readFixture("v12-position-compensation.tsr"));
  // A range of 0 fails the check of the settings, which the writer runs before it builds any text.
  // The message is a key for the interface.
  compensated["positionCompensation"]["rangeMm"] = 0;
  EXPECT_EQ(serializeProject(compensated).error().message, "position.error.settings");
}

TEST(ProjectFile, PreviewIsWrittenWhenGivenAndIgnoredOnRead) {
  const Json project = parsed(readFixture("v01-fill.tsr"));
  Result<std::string> text = serializeProject(project, "data:image/png;base64,AAAA");
  ASSERT_FALSE(text.isError());
  Json file = Json::parse(text.value());
  EXPECT_EQ(file["preview"], "data:image/png;base64,AAAA");
  // The preview lies beside "project" in the file and not inside it, so the project read back
  // equals the one without a preview.
  EXPECT_EQ(parsed(text.value()), project);
}

// A fixture and one edit of it, with the message the reader must give.
TEST(ProjectFile, DamagedFilesNameTheirFault) {
  // The fixtures are parsed as plain JSON and not through the reader. The edits must hit the
  // stored form, with its pooled glyphs and old fields, before any migration.
  const Json fill = Json::parse(readFixture("v01-two-objects.tsr"));
  const Json letter = Json::parse(readFixture("v05-pooled-letter.tsr"));
  const Json shape = Json::parse(readFixture("v08-placement.tsr"));
  const Json satin = Json::parse(readFixture("v10-width-profile.tsr"));
  // The file is taken by value, so one case cannot spoil the next. Writing through a pointer to a
  // missing last member creates it, which is how "stopAfter" gets into a file that had none.
  auto edit = [](Json file, const Json::json_pointer& at, const Json& value) {
    file[at] = value;
    return file.dump();
  };
  using P = Json::json_pointer;
  Json manyAnchors = fill;
  Json anchor = fill["project"]["objects"][0]["path"]["subpaths"][0]["anchors"][0];
  Json& anchors = manyAnchors["project"]["objects"][0]["path"]["subpaths"][0]["anchors"];
  anchors = Json::array();
  // One anchor over the limit of 1,000,000, all copies of a valid one, so that the count is the
  // sole reason for the refusal.
  for (int i = 0; i < 1'000'001; ++i) anchors.push_back(anchor);
  const std::string tooMany = manyAnchors.dump();
  const std::string whole = fill.dump();

  // Objects and colours are counted from one in the messages but from zero in the pointers:
  // "/project/objects/1/name" gives "invalid object 2". In a pointer "~1" stands for a slash, so
  // "font-1~1cv-1" reaches the pool key "font-1/cv-1". The version cases keep the feature and
  // lower the version, or add the feature to an older file.
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"truncated JSON", whole.substr(0, whole.size() / 2), "not valid JSON"},
      {"empty text", "", "not valid JSON"},
      {"NaN in a path", std::string(R"({"kind":"tessaryn-project","version":1,"project":{"objects":[{"id":"a","name":"a","colorId":"c","path":{"subpaths":[{"anchors":[{"p":{"x":NaN,"y":0}}]}]}}],"palette":[]}})"),
       "not valid JSON"},
      {"wrong kind", edit(fill, P("/kind"), "tessaryn-stitchdoc"), "not a Tessaryn project file"},
      {"future version", edit(fill, P("/version"), 17), "unsupported project version 17"},
      {"version as text", edit(fill, P("/version"), "3"), "unsupported project version 3"},
      {"no version", [&] { Json f = fill; f.erase("version"); return f.dump(); }(), "unsupported project version undefined"},
      {"project missing", [&] { Json f = fill; f.erase("project"); return f.dump(); }(), "missing project data"},
      {"objects not a list", edit(fill, P("/project/objects"), Json::object()), "missing objects/palette"},
      {"object name a number", edit(fill, P("/project/objects/1/name"), 5), "invalid object 2"},
      {"null point in a path", edit(fill, P("/project/objects/0/path/subpaths/0/anchors/0/p/x"), nullptr),
       "invalid point in object 1"},
      {"a million anchors and one", tooMany, "too many anchors in object 1 (at most 1000000)"},
      {"hoop without a name", edit(fill, P("/project/hoop/name"), 1), "invalid hoop"},
      {"palette colour without hex", edit(fill, P("/project/palette/1/hex"), nullptr), "invalid palette color 2"},
      {"pool in a version-4 file", edit(letter, P("/version"), 4), "invalid stitch font pool"},
      {"glyph under another key", edit(letter, P("/stitchGlyphs/font-1~1cv-1/A/character"), "B"),
       "invalid stitch font pool size"},
      {"pooled glyph missing", edit(letter, P("/project/objects/0/stitchSource/character"), "Z"),
       "missing stitch font glyph source"},
      {"letter in a fill object", edit(letter, P("/project/objects/0/params"), fill["project"]["objects"][0]["params"]),
       "invalid stitch font mode"},
      {"letter colour not in palette", edit(letter, P("/project/objects/0/stitchSource/threadIds/1"), "zz"),
       "missing stitch font colour"},
      {"scaled letter", edit(letter, P("/project/objects/0/path/subpaths/2/anchors/0/p/x"), 4.4), "fonts.originalSize"},
      {"shape placement in version 7", edit(shape, P("/version"), 7), "shape placement requires project version 8"},
      {"shape direction not a boolean", edit(shape, P("/project/generators/sh/pathReversed"), "yes"),
       "invalid shape direction"},
      {"singular shape placement", edit(shape, P("/project/generators/sh/placement"), Json::array({1, 2, 2, 4, 0, 0})),
       "singular affine transform"},
      {"width profile in version 8", edit(satin, P("/version"), 8), "satin width profiles require project version 10"},
      {"stop in version 8", edit(fill, P("/project/objects/0/stopAfter"), true),
       "object machine stops require project version 9"},
      {"compensation in version 11", edit(fill, P("/project/positionCompensation"), Json::object()),
       "position.error.settings"},
      {"bad fill turn style", edit(fill, P("/project/objects/0/params/turnStyle"), "spiral-out"),
       "invalid fill turn style in object 1"},
      {"stitch build in version 13",
       edit(Json::parse(readFixture("v14-stitch-build.tsr")), P("/version"), 13), "invalid retired stitch construction"},
      {"joined satin in version 15", edit(Json::parse(readFixture("v16-joined-satin.tsr")), P("/version"), 15),
       "joined satin requires project version 16"},
      {"moon in version 14", edit(Json::parse(readFixture("v15-thread-and-moon.tsr")), P("/version"), 14),
       "these shapes require project version 15"},
      {"colour order in version 12", edit(Json::parse(readFixture("v13-colour-order.tsr")), P("/version"), 12),
       "stitch colour ordering requires project version 13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole message is compared, so rewording one in the reader needs the same change in the
    // table.
    EXPECT_EQ(parseError(c.text), c.message);
  }
}

// Case does not matter, but the ending must be complete and include its dot: "Rose.tsrstitch"
// merely contains ".tsr", and "tsr" has no dot at all.
TEST(ProjectFile, FileNames) {
  EXPECT_TRUE(isProjectFileName("Rose.TSR"));
  EXPECT_TRUE(isProjectFileName("alt.hemforge"));
  EXPECT_FALSE(isProjectFileName("Rose.tsrstitch"));
  EXPECT_FALSE(isProjectFileName("tsr"));
}

// The bound keeps one reading within the module's memory budget: a text one
// byte over it is refused before any of it is parsed, one at it still opens.
TEST(ProjectFile, ATextOverTheMemoryBudgetIsRefusedUnread) {
  std::string text = R"({"kind":"tessaryn-project","version":1,"project":{"objects":[],"palette":[],"hoop":{"name":"100 x 100","widthMm":100,"heightMm":100}}})";
  // JSON allows blanks after the value, so padding brings a tiny valid project to exactly
  // 67,108,864 bytes without changing its content.
  text.resize(kMaxProjectFileBytes, ' ');
  EXPECT_FALSE(parseProject(text).isError()) << parseProject(text).error().message;
  text.push_back(' ');
  const Result<Json> refused = parseProject(text);
  ASSERT_TRUE(refused.isError());
  EXPECT_EQ(refused.error().message, "Project file too large (more than 64 MiB)");
  // Not even the envelope is read: a broken text says the same.
  EXPECT_EQ(parseProject(std::string(kMaxProjectFileBytes + 1, '[')).error().message,
            "Project file too large (more than 64 MiB)");
  // Values cost memory, not bytes: 24 million of them in 24 MB are too many.
  EXPECT_EQ(parseProject("[" + std::string(24'000'002, ',') + "]").error().message,
            "Project file too large for memory (more than 16 million values)");
  // Separators inside strings are text, not values.
  std::string pictured = R"({"kind":"tessaryn-project","version":1,"project":{"objects":[],"palette":[],)"
                         R"("hoop":{"name":"100 x 100","widthMm":100,"heightMm":100},"designName":")";
  // The same number of commas as in the refused text before, now within the design's name. A
  // counter that did not skip strings would refuse this file.
  pictured += std::string(24'000'002, ',') + R"("}})";
  EXPECT_FALSE(parseProject(pictured).isError()) << parseProject(pictured).error().message;
}

// The writer holds its text to the reader's bound, so that a saved design
// always opens again: the preview makes the file one byte over it, or at it.
TEST(ProjectFile, TheWriterRefusesATextTheReaderWouldRefuse) {
  const Json project = parsed(readFixture("v01-fill.tsr"));
  // An empty preview is passed, not none, so the length already includes the "preview" member and
  // its quotes. From there each "A" adds exactly one byte, as it needs no escape.
  const std::size_t bare = serializeProject(project, "").value().size();
  const std::string atBound(kMaxProjectFileBytes - bare, 'A');
  // One byte more than fits, so the text comes to kMaxProjectFileBytes + 1.
  const Result<std::string> refused = serializeProject(project, atBound + "A");
  ASSERT_TRUE(refused.isError());
  EXPECT_EQ(refused.error().message, "documents.tooLargeToSave");
  const Result<std::string> kept = serializeProject(project, atBound);
  ASSERT_FALSE(kept.isError()) << kept.error().message;
  // The exact size proves that the accepted text really lay on the bound and not somewhere below
  // it.
  EXPECT_EQ(kept.value().size(), kMaxProjectFileBytes);
  EXPECT_EQ(parsed(kept.value()), project);
}

}  // namespace
}  // namespace tsr::model
