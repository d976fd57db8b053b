#include "model/thread_match.h"

#include <gtest/gtest.h>

#include <string>

namespace tsr::model {
namespace {

// The 34 pairs of the published CIEDE2000 test table (Sharma, Wu and Dalal,
// 2005): L1 a1 b1, L2 a2 b2, the difference to four decimals. Pairs 7 to 16
// hold a zero chroma or hues on either side of the 180-degree wrap, where
// the mean hue and the hue difference need their own rules.
struct Pair {
  Lab first, second;
  double expected;
};
constexpr Pair kSharmaPairs[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(Ciede2000, MatchesThePublishedPairsBothWays) {
  int number = 1;
  for (const Pair& pair : kSharmaPairs) {
    EXPECT_NEAR(ciede2000(pair.first, pair.second), pair.expected, 5e-5) << "pair " << number;
    EXPECT_NEAR(ciede2000(pair.second, pair.first), pair.expected, 5e-5) << "pair " << number << " swapped";
    ++number;
  }
  EXPECT_EQ(ciede2000({50, 2.5, 0}, {50, 2.5, 0}), 0);
  // The interface's parity test asks the module for the same pair.
  EXPECT_NEAR(ciede2000(*labOfHex("#ff0000"), *labOfHex("#0000ff")), 52.8814, 5e-5);
}

TEST(LabOfHex, ConvertsThroughTheSrgbMatrixAndWhitePoint) {
  struct Case {
    const char* hex;
    Lab expected;
  };
  // The dark grey lies below the cube-root threshold, so it takes the
  // linear branch of f; the short form is the long one.
  const Case cases[] = {
      {"#ffffff", {100.0, 0.0, 0.0}},
      {"#000000", {0, 0, 0}},
      {"#ff0000", {53.2408, 80.0925, 67.2032}},
      {"#0000FF", {32.2970, 79.1875, -107.8602}},
      {"#030303", {0.8225, 0.0000, 0.0000}},
      {"#abc", {75.1050, -2.2921, -10.5283}},
  };
  for (const Case& c : cases) {
    const std::optional<Lab> lab = labOfHex(c.hex);
    ASSERT_TRUE(lab) << c.hex;
    EXPECT_NEAR(lab->l, c.expected.l, 1e-3) << c.hex;
    EXPECT_NEAR(lab->a, c.expected.a, 1e-3) << c.hex;
    EXPECT_NEAR(lab->b, c.expected.b, 1e-3) << c.hex;
  }
  EXPECT_FALSE(labOfHex("red"));
  EXPECT_FALSE(labOfHex("#12345"));
}

TEST(HueFamily, FollowsTheLightnessSaturationAndHueRules) {
  // Lightness decides first: a deep navy (#0c082d) is black, and an off-white
  // too saturated for white (#f4f0e8, s 0.35) falls to its hue, orange.
  const std::pair<const char*, const char*> cases[] = {
      {"#000000", "black"}, {"#1a1a1a", "black"},  {"#ffffff", "white"}, {"#fafafa", "white"}, {"#f4f0e8", "orange"},
      {"#808080", "gray"},  {"#8b5a2b", "brown"},  {"#d2b48c", "brown"}, {"#ff69b4", "pink"},
      {"#ff0000", "red"},   {"#dc143c", "red"},    {"#ff8c00", "orange"}, {"#ffd700", "yellow"},
      {"#228b22", "green"}, {"#00ced1", "cyan"},   {"#1e90ff", "blue"},  {"#800080", "purple"},
      {"#c71585", "purple"}, {"#efc810", "yellow"}, {"#0c082d", "black"}, {"#2a2a8a", "blue"},
  };
  for (const auto& [hex, family] : cases) {
    EXPECT_EQ(hueFamilyName(hueFamily(*hslOfHex(hex))), family) << hex;
  }
}

TEST(ColorSortKey, PutsUnsaturatedColoursApartAndBucketsTheRest) {
  const ColorSortKey grey = colorSortKey(*hslOfHex("#404040"));
  EXPECT_TRUE(grey.neutral);
  EXPECT_NEAR(grey.lightness, 64.0 / 255, 1e-12);
  const ColorSortKey orange = colorSortKey(*hslOfHex("#ff8000"));  // hue 30.1
  EXPECT_FALSE(orange.neutral);
  EXPECT_EQ(orange.hueBucket, 2);
}

Json thread(const char* code, const char* hex) {
  return {{"id", std::string("catalog:isacord-40:") + code},
          {"name", ""},
          {"hex", hex},
          {"thread", {{"manufacturer", "AMANN"}, {"series", "Isacord 40"}, {"code", code}}}};
}

TEST(ThreadSuggestions, RanksByDifferenceKeepsListOrderOnTiesAndSkipsTheSameColour) {
  const Json candidates = Json::array({
      {{"id", "free"}, {"name", ""}, {"hex", "#FFFFFF"}},  // the colour itself, as a free colour
      thread("0020", "#000000"),
      thread("0010", "#ffffff"),
      thread("0015", "#ffffff"),
      thread("0017", "#fefefe"),
      thread("0030", "#fff"),
  });
  const Json white = {{"id", "c1"}, {"name", "Weiß"}, {"hex", "#ffffff"}};
  EXPECT_EQ(threadSuggestions(white, candidates), (std::vector<std::size_t>{2, 3, 5}));
  // A thread is not suggested for itself, though its equal-hex twins are.
  EXPECT_EQ(threadSuggestions(candidates[2], candidates), (std::vector<std::size_t>{0, 3, 5}));
  EXPECT_EQ(threadSuggestions(white, Json::array({thread("0020", "#000000"), {{"hex", "nope"}}})),
            (std::vector<std::size_t>{0}));
  EXPECT_TRUE(threadSuggestions({{"hex", "nope"}}, candidates).empty());
  EXPECT_EQ(threadSuggestionsFor(Json::array({white, candidates[1]}), candidates),
            (std::vector<std::vector<std::size_t>>{{2, 3, 5}, {4, 0, 2}}));
}

}  // namespace
}  // namespace tsr::model
