/*
 * Holds core's rounding, JSON text and string measures to literal answers, and checks the layout
 * of its uuids. Most JSON cases run reader and writer together, a text through readJsonText and
 * its value through toJsonText, so a failure may lie in either half. The tables assert that a text
 * was read before its value is used, which ends that test at the first refusal. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "common/js_json.h"
#include "common/js_round.h"
#include "common/js_string.h"
#include "common/uuid.h"

namespace tsr {
namespace {

// Ties go up, not away from zero: -2.5 gives -2 where std::round gives -3. The case
// 4503599627370497 is 2^52 + 1, where adding 0.5 is itself a tie that rounds to the even
// 4503599627370498.
TEST(JsRound, HalvesGoTowardsPlusInfinity) {
  struct Case {
    double value;
    double rounded;  // Math.round(value) in JavaScript
  };
  const Case cases[] = {
      {2.5, 3},   {-2.5, -2}, {0.5, 1}, {-0.5, -0.0}, {1.4999999999999998, 1},
      // The largest double below 0.5: floor(x + 0.5) would give 1.
      {0.49999999999999994, 0},
      {-1.5, -1}, {4503599627370497, 4503599627370497}, {-7.00001, -7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsRound(c.value), c.rounded) << c.value;
    // EXPECT_EQ takes -0.0 and 0.0 for equal, so the sign bit is compared apart; -0.5 must round
    // to -0.0.
    EXPECT_EQ(std::signbit(jsRound(c.value)), std::signbit(c.rounded)) << c.value;
  }
  EXPECT_TRUE(std::isnan(jsRound(NAN)));
}

// 4294967294 is the largest array index, so 4294967295 counts as an ordinary key and is written
// after it although it came first in the text.
TEST(JsJson, WritesAsJsonStringify) {
  struct Case {
    const char* input;
    const char* stringify;  // JSON.stringify(JSON.parse(input)) in node
  };
  const Case cases[] = {
      {R"({"b":1,"a":[1.0,-0.0,1e21,0.1]})", R"({"b":1,"a":[1,0,1e+21,0.1]})"},
      // Array-index keys come first, ascending; "01" and "-1" are ordinary.
      {R"({"z":1,"10":2,"2":3,"01":4,"-1":5})", R"({"2":3,"10":2,"z":1,"01":4,"-1":5})"},
      {R"(["\u0000\u001f\n\"\\/é😀\u2028"])", "[\"\\u0000\\u001f\\n\\\"\\\\/é😀\u2028\"]"},
      {"12345678901234567890", "12345678901234567000"},
      {R"({"4294967295":1,"4294967294":2})", R"({"4294967294":2,"4294967295":1})"},
  };
  for (const Case& c : cases) {
    Result<Json> value = readJsonText(c.input);
    ASSERT_FALSE(value.isError()) << c.input;
    EXPECT_EQ(toJsonText(value.value()), c.stringify) << c.input;
  }
}

TEST(JsJson, ReaderNamesTheBoundItHits) {
  EXPECT_EQ(readJsonText(std::string(100, '[') + std::string(100, ']')).error().message,
            "JSON text nests deeper than 64 levels");
  // The text is malformed too, so this message also shows that the size is checked before any
  // parsing.
  EXPECT_EQ(readJsonText("{", JsonTextLimits{.maxBytes = 0}).error().message,
            "JSON text is larger than 0 bytes");
  EXPECT_TRUE(readJsonText("{\"a\":").error().message.starts_with("invalid JSON: "));
}

// What JSON.stringify(JSON.parse(text)) gives in the interface.
TEST(JsonText, ReadsAndWritesLoneSurrogatesAsJavaScriptDoes) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {R"("\ud800")", R"("\ud800")"},
      {R"({"\udc00a":"x\uD83D"})", R"({"\udc00a":"x\ud83d"})"},
      {R"("\ud800\ud83d\ude00")", "\"\\ud800\xF0\x9F\x98\x80\""},
      {R"("\uDBFF\uDBFF\uDFFF")", "\"\\udbff\xF4\x8F\xBF\xBF\""},
      // The reader's own mark, U+FDD0, escaped and as it is.
      {R"(["\ufdd0\ud800", "\ufdd0\ufdd0"])", "[\"\xEF\xB7\x90\\ud800\",\"\xEF\xB7\x90\xEF\xB7\x90\"]"},
      {"[\"\xEF\xB7\x90\", \"\\udfff\"]", "[\"\xEF\xB7\x90\",\"\\udfff\"]"},
      {R"("\\ud800")", R"("\\ud800")"},
  };
  for (const Case& c : cases) {
    Result<Json> read = readJsonText(c.text);
    ASSERT_FALSE(read.isError()) << c.text << ": " << read.error().message;
    EXPECT_EQ(toJsonText(read.value()), c.written) << c.text;
    EXPECT_EQ(toJsonText(readJsonText(toJsonText(read.value())).value()), c.written) << c.text;
  }
  // The lone surrogate takes three bytes but counts as one UTF-16 unit, after one for the a.
  EXPECT_EQ(utf16Length(readJsonText(R"("a\ud800")").value().get<std::string>()), 2u);
  // A high and a low surrogate joined from two texts are one character.
  EXPECT_EQ(toJsonText(Json(std::string("\xED\xA0\xBD") + "\xED\xB8\x80")), "\"\xF0\x9F\x98\x80\"");
  // A surrogate escape earlier in the text must not hide the syntax error after it.
  EXPECT_TRUE(readJsonText(R"(["\ud800", tru])").error().message.starts_with("invalid JSON: "));
  EXPECT_TRUE(readJsonText("\"\xED\xA0\x80\"").isError());  // raw surrogate bytes are no UTF-8
  const Json parsed = parseJson(R"({"b":"\ud800","a":1})");
  EXPECT_EQ(parsed.begin().key(), "b");
  EXPECT_EQ(parsed["b"].get<std::string>(), "\xED\xA0\x80");
}

TEST(JsString, MeasuresAsJavaScript) {
  // 1 + 2 + 1: the emoji takes two UTF-16 units but is one code point.
  EXPECT_EQ(utf16Length("a😀é"), 4u);
  EXPECT_EQ(codePointCount("a😀é"), 3u);
  EXPECT_TRUE(hasControlCharacter("a\x7f"));
  EXPECT_TRUE(hasControlCharacter("a\xc2\x85"));  // U+0085, a C1 control
  EXPECT_FALSE(hasControlCharacter("Weiß"));
  EXPECT_EQ(jsTrim("\xc2\xa0\t Rose \xe3\x80\x80"), "Rose");  // no-break and ideographic spaces
  EXPECT_EQ(jsTrim("  "), "");
  EXPECT_EQ(jsTrim("a b"), "a b");
}

TEST(Uuid, VersionFourTextFromEitherSource) {
  RandomUuidSource random;
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = random.next();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    // The character at 19 opens the fourth group; its top two bits are fixed at 10, which leaves
    // 8, 9, a and b.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_TRUE(seen.insert(id).second);
  }
  SequenceUuidSource fixed;
  EXPECT_EQ(fixed.next(), "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(fixed.next(), "00000000-0000-4000-8000-000000000002");
  std::array<std::uint8_t, 16> ones{};
  // With all bits set, the 4 and the b in the answer show which bits are overwritten.
  ones.fill(0xFF);
  EXPECT_EQ(uuidFromBytes(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

}  // namespace
}  // namespace tsr
