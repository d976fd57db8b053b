// Colour comparison for picking real threads: the CIELAB form of a screen
// colour, the CIEDE2000 difference between two colours, the hue family a
// colour word names, the keys the catalogue's colour order sorts by, and the
// nearest catalogue threads for a design's colour.
//
//   std::optional<Lab> a = labOfHex("#efc810");
//   double d = ciede2000(*a, *labOfHex("#f9e6ca"));
//   std::vector<std::size_t> best = threadSuggestions(colour, candidates);
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "common/js_json.h"

namespace tsr::model {

struct Lab {
  double l = 0, a = 0, b = 0;
};

// Hue in degrees [0, 360), saturation and lightness in [0, 1].
struct Hsl {
  double h = 0, s = 0, l = 0;
};

// sRGB (D65) through CIE XYZ; nullopt for a text that is not a hex colour.
std::optional<Lab> labOfHex(std::string_view hex);
std::optional<Hsl> hslOfHex(std::string_view hex);

// All weighting factors 1.
double ciede2000(const Lab& first, const Lab& second);

// The families the search's colour words name, in the order of the word table.
enum class HueFamily { kRed, kOrange, kYellow, kGreen, kCyan, kBlue, kPurple, kPink, kBrown, kWhite, kGray, kBlack };
HueFamily hueFamily(const Hsl& colour);
std::string_view hueFamilyName(HueFamily family);

// What the colour order compares before the codes: unsaturated colours first
// by lightness, then the others by 15-degree hue bucket and lightness.
struct ColorSortKey {
  bool neutral = false;
  int hueBucket = 0;  // 0 for neutral colours
  double lightness = 0;
};
ColorSortKey colorSortKey(const Hsl& colour);

// Positions in `candidates` (palette entries) of at most three threads
// nearest to `colour`, nearest first, ties in list order. Candidates of the
// colour's own identity, and those without a readable hex, never qualify.
std::vector<std::size_t> threadSuggestions(const Json& colour, const Json& candidates);

// The same for many colours against one list, which is read once.
std::vector<std::vector<std::size_t>> threadSuggestionsFor(const Json& colours, const Json& candidates);

}  // namespace tsr::model
