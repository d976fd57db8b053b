// The quick reader against nlohmann's, which it stands in front of: every
// text it takes must read to the same value, type for type and bit for bit,
// and every text nlohmann's refuses it must leave alone.
#include "common/internal/quick_json_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/js_json.h"

namespace tsr::internal {
namespace {

// Types and bits, recursively: Json's own == takes 1 and 1.0 for equal.
::testing::AssertionResult sameValue(const Json& a, const Json& b) {
  if (a.type() != b.type()) return ::testing::AssertionFailure() << a.type_name() << " against " << b.type_name();
  if (a.is_number_float() && std::bit_cast<std::uint64_t>(a.get<double>()) != std::bit_cast<std::uint64_t>(b.get<double>())) {
    return ::testing::AssertionFailure() << a.dump(-1, ' ', false) << " against " << b.dump(-1, ' ', false);
  }
  if (a.is_array() || a.is_object()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j) {
      if (a.is_object() && i.key() != j.key()) return ::testing::AssertionFailure() << i.key() << " against " << j.key();
      if (auto same = sameValue(*i, *j); !same) return same;
    }
    return ::testing::AssertionSuccess();
  }
  if (a != b) return ::testing::AssertionFailure() << a.dump() << " against " << b.dump();
  return ::testing::AssertionSuccess();
}

// Whether the quick reader agrees with nlohmann's on text; taken says
// whether it read the text itself.
::testing::AssertionResult agrees(const std::string& text, bool& taken) {
  std::optional<Json> quick = readJsonQuickly(text);
  taken = quick.has_value();
  Json full;
  try {
    full = Json::parse(text);
  } catch (const Json::exception&) {  // a syntax error, or a number past the doubles
    if (quick) return ::testing::AssertionFailure() << "took what nlohmann refuses: " << text;
    return ::testing::AssertionSuccess();
  }
  if (!quick) return ::testing::AssertionSuccess();
  return sameValue(*quick, full) << " reading " << text;
}

// Numbers where a reader may go wrong, each with what JavaScript's
// JSON.stringify(JSON.parse(text)) writes.
TEST(QuickJsonReader, ReadsTrickyNumbersAsJavaScriptDoes) {
  struct Case {
    const char* text;
    const char* javaScript;
  };
  const Case cases[] = {
      {"0", "0"},
      {"-0", "0"},  // an integer to nlohmann, so no negative zero
      {"-0.0", "0"},
      {"0.1", "0.1"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"100e-2", "1"},
      {"1E+2", "100"},
      {"0.000001", "0.000001"},
      {"1e-7", "1e-7"},
      {"1e21", "1e+21"},
      {"123456789012345.6", "123456789012345.6"},    // 16 digits: past the exact-digit shortcut
      {"999999999999999e22", "9.99999999999999e+36"}, // 15 digits at the shortcut's largest power
      {"1e23", "1e+23"},                              // a power of ten no double holds
      {"9007199254740993", "9007199254740992"},       // 2^53 + 1, not representable by double
      {"9007199254740993.0", "9007199254740992"},
      {"9223372036854775807", "9223372036854776000"},
      {"9223372036854775808", "9223372036854776000"},
      {"18446744073709551615", "18446744073709552000"},  // the largest unsigned integer
      {"18446744073709551616", "18446744073709552000"},  // one more: read as a double
      {"-9223372036854775808", "-9223372036854776000"},
      {"-9223372036854775809", "-9223372036854776000"},
      {"12345678901234567890", "12345678901234567000"},
      {"2.2250738585072011e-308", "2.225073858507201e-308"},  // just below the smallest normal
      {"4.9e-324", "5e-324"},
      {"2.4703282292062327e-324", "0"},  // just below half the smallest subnormal
      {"2.4703282292062328e-324", "5e-324"},
      {"1e-400", "0"},
      {"-1e-400", "0"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"1.7976931348623158e308", "1.7976931348623157e+308"},  // rounds down to the largest double
      {"0.1000000000000000055511151231257827", "0.1"},
      {"3.14159265358979323846264338327950288", "3.141592653589793"},
      {"60.00000000000001", "60.00000000000001"},
      {"1e00000000000000000000001", "10"},
      {"0e999999999999999999", "0"},
      {"1.0000000000000001", "1"},              // 17 digits: below the half-ulp above 1
      {"1.0000000000000002", "1.0000000000000002"},
      {"100.12345678901234", "100.12345678901234"},
      {"0.0010000000000000000208", "0.001"},  // 20 digits: past the checked quotient
      {"4503599627370495.5", "4503599627370495.5"},  // 2^52 - 0.5, where the checked quotient stops
      {"4503599627370496.5", "4503599627370496"},    // a tie, to the even neighbour
      {"4503599627370497.5", "4503599627370498"},
      {"1.2345678901234567e-7", "1.2345678901234566e-7"},  // no double prints as the text
      {"9.999999999999999999", "10"},
  };
  for (const Case& c : cases) {
    bool taken = false;
    EXPECT_TRUE(agrees(c.text, taken));
    EXPECT_TRUE(taken) << c.text;
    std::optional<Json> read = readJsonQuickly(c.text);
    if (read) {
      EXPECT_EQ(toJsonText(*read), c.javaScript) << c.text;
    }
  }
}

// Texts both readers must take alike, and texts nlohmann's refuses.
TEST(QuickJsonReader, TakesAndRefusesWhatNlohmannsReaderDoes) {
  struct Case {
    std::string text;
    bool quick;  // whether the quick reader takes it itself
  };
  const std::vector<Case> cases = {
      {R"({"args":[{"\u0000n":1,"\u0000v":{"x":1.5,"y":-2}}],"release":[3,4]})", true},
      {" \t\r\n[1, 2 ,3]\n", true},
      {R"({"a":1,"b":2,"a":3})", true},  // the first place, the last value
      {R"({"":{},"k":[],"n":null,"t":true,"f":false})", true},
      {R"("\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac\u0000")", true},
      {"\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", true},
      {"\"\xEF\xBF\xBF\xF4\x8F\xBF\xBF\"", true},  // U+FFFF and U+10FFFF
      {"\"\xED\x9F\xBF\"", true},                  // U+D7FF, the last before the surrogates
      {R"("\ud83d\ude00")", false},  // a surrogate pair: nlohmann's reader decodes it
      {R"("\ud800")", false},        // a lone surrogate: refused by both, taken by the caller's mark
      {"\xEF\xBB\xBF[1]", false},    // a byte-order mark, which nlohmann's reader skips
      {"1e400", false},
      {"-1e400", false},
      {"", false},
      {" ", false},
      {"[1,]", false},
      {R"({"a":1,})", false},
      {"[1 2]", false},
      {"01", false},
      {"-", false},
      {"-01", false},
      {"1.", false},
      {".5", false},
      {"1e", false},
      {"1e+", false},
      {"+1", false},
      {"0x10", false},
      {"NaN", false},
      {"Infinity", false},
      {"tru", false},
      {"nul", false},
      {"truex", false},
      {"[true false]", false},
      {"{a:1}", false},
      {"{'a':1}", false},
      {R"({"a" 1})", false},
      {R"({"a":})", false},
      {R"("\x41")", false},
      {R"("\u00G1")", false},
      {R"("\u00)", false},
      {"\"tab\there\"", false},
      {std::string("\"nul\0byte\"", 10), false},
      {std::string("[1]\0", 4), false},
      {"\"\xC0\xAF\"", false},          // an overlong '/'
      {"\"\xE0\x80\xAF\"", false},      // an overlong three-byte form
      {"\"\xED\xA0\x80\"", false},      // a surrogate's raw bytes
      {"\"\xF4\x90\x80\x80\"", false},  // past U+10FFFF
      {"\"\xF5\x80\x80\x80\"", false},
      {"\"\x80\"", false},
      {"\"\xC3\"", false},
      {"\"open", false},
      {"[1] [2]", false},
      {"/* a comment */ 1", false},
      {"[\f1]", false},  // a form feed is no JSON white space
  };
  for (const Case& c : cases) {
    bool taken = false;
    EXPECT_TRUE(agrees(c.text, taken));
    EXPECT_EQ(taken, c.quick) << c.text;
  }
  // Nesting past the quick reader's depth is left whole to nlohmann's.
  bool taken = true;
  EXPECT_TRUE(agrees(std::string(300, '[') + std::string(300, ']'), taken));
  EXPECT_FALSE(taken);
  EXPECT_TRUE(agrees(std::string(200, '[') + std::string(200, ']'), taken));
  EXPECT_TRUE(taken);
}

// Random decimals of 16 to 19 digits, the interface's coordinates among
// them, read bit for bit as strtod reads them.
TEST(QuickJsonReader, ReadsLongDecimalsAsStrtodDoes) {
  std::mt19937_64 random(20261228);
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      // A double as JavaScript would print it at full length.
      const double value = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 90));
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.*g", 16 + static_cast<int>(random() % 4), value);
      text = buffer;
    } else {
      const int digits = 16 + static_cast<int>(random() % 4);
      for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + (k == 0 ? 1 + random() % 9 : random() % 10));
      text.insert(1 + random() % static_cast<std::uint64_t>(digits - 1), ".");
      if (random() % 3 == 0) text = "0.000" + text.erase(text.find('.'), 1);
    }
    bool taken = false;
    ASSERT_TRUE(agrees(text, taken));
    ASSERT_TRUE(taken) << text;
  }
}

// Random texts from JSON's own pieces and a few strays, and random single
// byte changes of valid documents: the readers agree on every one.
TEST(QuickJsonReader, AgreesOnRandomTexts) {
  const std::vector<std::string> pieces = {
      "{", "}", "[", "]", ",", ":", " ", "\"a\"", "\"\\u0000\"", "\"\\n\"", "\"\\ud800\"", "true", "false",
      "null", "0", "-0", "1", "-12", "3.25", "1e5", "2E-3", "-0.0", "18446744073709551616", "1e999",
      "0.1", "\"\xC3\xA9\"", "x", "\"", "\\", "01", ".", "-", "e", "\t", "\xFF"};
  std::mt19937 random(20261228);
  int taken = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
    bool took = false;
    ASSERT_TRUE(agrees(text, took));
    taken += took;
  }
  const std::string valid =
      R"({"p":{"x":100.12345678901234,"y":-0.5e-3},"hIn":null,"hOut":[1,2,3],"smooth":false,"name":"a\"b\u00e9"})";
  for (int round = 0; round < 20000; ++round) {
    std::string text = valid;
    text[random() % text.size()] = pieces[random() % pieces.size()][0];
    if (random() % 2) text.insert(random() % text.size(), pieces[random() % pieces.size()]);
    bool took = false;
    ASSERT_TRUE(agrees(text, took));
    taken += took;
  }
  EXPECT_GT(taken, 1000);  // the valid ones are many, so most of the agreement is the quick reader's own
}

}  // namespace
}  // namespace tsr::internal
