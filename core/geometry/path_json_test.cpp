/*
 * Checks the JSON reader and writer against each other and against fixed texts: the accepted form,
 * exact round trips, the message for each kind of malformed input, and the limits. Most tests go
 * through readPathJson and so cover the text checks, the parser and the tree reader together.
 * Non-finite coordinates are given to pathFromJson as a tree, past the parser. Failures are
 * recognised by message parts, so rewording an error in the reader means changing the tables here.
 */
#include "geometry/path_json.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

// Covers what may be left out: the second anchor has no handles and no smooth flag, the last
// subpath no closed flag. The large y is an integer in the text, 2^64 - 1, which the reader must
// accept as a number and round to the nearest double, as the literal in the expected path does.
TEST(ReadPathJson, ReadsTheDocumentForm) {
  const Result<Path> path = readPathJson(R"({"subpaths": [
      {"closed": true, "anchors": [
          {"p": {"x": 1, "y": -2.5}, "hIn": null, "hOut": {"x": 3, "y": 4}, "smooth": true},
          {"p": {"x": 1e-7, "y": 18446744073709551615}}]},
      {"anchors": []}]})");
  ASSERT_FALSE(path.isError()) << path.error().message;
  const Path expected{
      {Subpath{.closed = true,
               .anchors = {Anchor{.p = {1, -2.5}, .hOut = Point{3, 4}, .smooth = true},
                           Anchor{.p = {1e-7, 18446744073709551615.0}}}},
       Subpath{}}};
  EXPECT_EQ(path.value(), expected);
}

// Values that JavaScript would treat as true, "true" and 1, give false and no error.
TEST(ReadPathJson, TakesFlagsAsTrueOnlyWhenTheyAreTrue) {
  const Result<Path> path = readPathJson(R"({"subpaths": [
      {"closed": "true", "anchors": [{"p": {"x": 0, "y": 0}, "smooth": 1}]},
      {"closed": 1, "anchors": []}]})");
  ASSERT_FALSE(path.isError()) << path.error().message;
  EXPECT_FALSE(path.value().subpaths[0].closed);
  EXPECT_FALSE(path.value().subpaths[0].anchors[0].smooth);
  EXPECT_FALSE(path.value().subpaths[1].closed);
}

// The coordinates need exact digits to come back: 0.1 + 0.2 is not 0.3, and 5e-324 is the smallest
// positive double. As -0.0 == 0.0 holds for doubles, comparing values cannot show a lost sign, so
// the sign bit is checked on its own.
TEST(ReadPathJson, RoundTripsThroughPathToJson) {
  const Path path{{Subpath{.closed = true,
                           .anchors = {Anchor{.p = {0.1 + 0.2, -0.0}, .hIn = Point{5e-324, 1e300}},
                                       Anchor{.p = {-1.5, 2}, .hOut = Point{3, 4}, .smooth = true}}}}};
  const Result<Path> back = readPathJson(pathToJson(path).dump());
  ASSERT_FALSE(back.isError()) << back.error().message;
  EXPECT_EQ(back.value(), path);
  EXPECT_TRUE(std::signbit(back.value().subpaths[0].anchors[0].p.y)) << "-0 survives";
}

TEST(ReadPathJson, RejectsMalformedInputNamingTheProblem) {
  struct Case {
    const char* name;
    std::string text;
    const char* messagePart;
  };
  // The cases go from the whole document inwards to single coordinates. The last one has 40
  // brackets against the default depth of 32; it is also no object, so its message shows that
  // nesting is checked before structure.
  const Case cases[] = {
      {"not JSON", "{\"subpaths\": [", "invalid JSON"},
      {"not an object", "[]", "path is not a JSON object"},
      {"no subpaths", "{}", "subpaths is not an array"},
      {"subpath not an object", R"({"subpaths": [3]})", "subpaths[0] is not a subpath object"},
      {"anchors missing", R"({"subpaths": [{"closed": true}]})",
       "subpaths[0].anchors is not an array"},
      {"anchor not an object", R"({"subpaths": [{"anchors": [null]}]})",
       "subpaths[0].anchors[0] is not an anchor object"},
      {"p missing", R"({"subpaths": [{"anchors": [{"hIn": null}]}]})",
       "subpaths[0].anchors[0].p is missing"},
      {"coordinate missing", R"({"subpaths": [{"anchors": [{"p": {"x": 1}}]}]})",
       "subpaths[0].anchors[0].p.y is missing"},
      {"coordinate a string",
       R"({"subpaths": [{"anchors": [{"p": {"x": 0, "y": 0}}, {"p": {"x": "1", "y": 0}}]}]})",
       "subpaths[0].anchors[1].p.x is not a number"},
      {"coordinate a boolean", R"({"subpaths": [{"anchors": [{"p": {"x": true, "y": 0}}]}]})",
       "p.x is not a number"},
      {"coordinate overflows", R"({"subpaths": [{"anchors": [{"p": {"x": 0, "y": 1e400}}]}]})",
       "invalid JSON: number overflow parsing '1e400'"},
      {"handle not a point",
       R"({"subpaths": [{"anchors": []}, {"anchors": [{"p": {"x": 0, "y": 0}, "hOut": [1, 2]}]}]})",
       "subpaths[1].anchors[0].hOut is not a point object"},
      {"handle with bad coordinate",
       R"({"subpaths": [{"anchors": [{"p": {"x": 0, "y": 0}, "hIn": {"x": 0, "y": null}}]}]})",
       "subpaths[0].anchors[0].hIn.y is not a number"},
      {"nested too deep", std::string(40, '[') + std::string(40, ']'), "nests deeper than 32"},
  };
  for (const Case& c : cases) {
    const Result<Path> path = readPathJson(c.text);
    // ASSERT, since the lines below read the error, which a successful result does not have.
    ASSERT_TRUE(path.isError()) << c.name;
    EXPECT_NE(path.error().message.find(c.messagePart), std::string::npos)
        << c.name << ": " << path.error().message;
    EXPECT_EQ(path.error().stage, kPathJsonStage) << c.name;
  }
}

TEST(PathFromJson, RejectsNonFiniteCoordinates) {
  // Text cannot carry them, but a tree built in code can.
  for (double bad : {INFINITY, -INFINITY, NAN}) {
    // The extra braces around an object make it the only element of an array. Text made from this
    // tree would not do for the test, because dump() writes non-finite numbers as null, which
    // fails as "is not a number".
    const Json document = {
        {"subpaths", {{{"anchors", {{{"p", {{"x", 0}, {"y", 0}}}, {"hOut", {{"x", bad}, {"y", 1}}}}}}}}}};
    const Result<Path> path = pathFromJson(document);
    ASSERT_TRUE(path.isError()) << bad;
    EXPECT_EQ(path.error().message, "subpaths[0].anchors[0].hOut.x is not a finite number");
  }
}

// The 100 brackets would pass the default depth of 32 if they were counted. The escaped quote
// after them must not be taken for the end of the string. The unknown member "note" is ignored.
TEST(ReadPathJson, BracketsInsideStringsDoNotCountAsNesting) {
  const std::string text =
      R"({"note": ")" + std::string(100, '[') + R"(\"", "subpaths": []})";
  const Result<Path> path = readPathJson(text);
  EXPECT_FALSE(path.isError()) << path.error().message;
}

// JSON.stringify writes a lone surrogate in some member as an escape.
TEST(ReadPathJson, ReadsTextWithALoneSurrogate) {
  // One escape is in a member name and one in a value, so both places have to get through the
  // parser.
  const Result<Path> path = readPathJson(R"({"note \ud800": "\udfff", "subpaths": [{"anchors": []}]})");
  ASSERT_FALSE(path.isError()) << path.error().message;
  EXPECT_EQ(path.value().subpaths.size(), 1u);
}

TEST(ReadPathJson, EnforcesItsLimits) {
  const std::string anchor = R"({"p":{"x":0,"y":0}})";
  // Two anchors and then one, three in all, at six levels: document, subpaths, subpath, anchors,
  // anchor, p.
  const std::string text = R"({"subpaths":[{"anchors":[)" + anchor + "," + anchor +
                           R"(]},{"anchors":[)" + anchor + "]}]}";
  struct Case {
    const char* name;
    PathJsonLimits limits;
    const char* message;  // empty when the text is within the limits
  };
  // A case changes at most one limit and keeps the other defaults, so a failure can only come from
  // that one. With maxAnchors = 2 the first subpath uses up the budget and the second is refused.
  const Case cases[] = {
      {"defaults", {}, ""},
      {"anchors at the limit", {.maxAnchors = 3}, ""},
      // The anchor limit counts over all subpaths together.
      {"anchors over the limit", {.maxAnchors = 2}, "path has more than 2 anchors"},
      {"subpaths over the limit", {.maxSubpaths = 1}, "path has more than 1 subpaths"},
      {"text over the limit", {.maxBytes = text.size() - 1}, "larger than"},
      {"nesting over the limit", {.maxDepth = 5}, "nests deeper than 5 levels"},
      {"nesting at the limit", {.maxDepth = 6}, ""},
  };
  for (const Case& c : cases) {
    const Result<Path> path = readPathJson(text, c.limits);
    if (*c.message == 0) {
      EXPECT_FALSE(path.isError()) << c.name << ": " << path.error().message;
    } else {
      ASSERT_TRUE(path.isError()) << c.name;
      EXPECT_NE(path.error().message.find(c.message), std::string::npos)
          << c.name << ": " << path.error().message;
    }
  }
  // Pins the default, so a change of it in the header has to be made here too.
  EXPECT_EQ(PathJsonLimits{}.maxAnchors, 1'000'000u);
}

}  // namespace
}  // namespace tsr::geometry
