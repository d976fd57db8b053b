/*
 * Compares colours given as hex texts and ranks candidate threads by how close they look. A hex
 * text becomes sRGB channels, which lead either to Lab for ciede2000 or to HSL for the hue
 * families and the sort key. For suggestions, the candidate list is converted once, then each
 * colour is measured against it and the positions of the nearest entries are returned. Unreadable
 * input gives nullopt or an empty list along the way, so one bad entry does not stop a ranking.
 */
#include "model/thread_match.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "model/palette.h"

namespace tsr::model {
namespace {

constexpr double kPi = std::numbers::pi;

std::optional<std::array<double, 3>> channelsOfHex(std::string_view hex) {
  // This check has to come first, since std::stoi throws on text that holds no hex digits.
  if (!isHexColor(hex)) return std::nullopt;
  const std::string full = expandHexColor(hex);
  std::array<double, 3> out{};
  // After expansion the pairs start at positions 1, 3 and 5. In #efc810 the first pair is ef, 239,
  // which gives 239 / 255 = 0.937.
  for (int i = 0; i < 3; ++i) out[i] = std::stoi(full.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
  return out;
}

// Undoes the sRGB transfer curve, because the XYZ matrix works on linear light. Dark channels take
// the straight part: 3 / 255 = 0.0118 becomes 0.00091.
double linearised(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double labF(double t) {
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  // Both branches meet at the threshold: the cube root of 216/24389 is 6/29, and the line gives (8
  // + 16) / 116, the same 0.2069. The line avoids the cube root's steep slope near black.
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116;
}

double degrees(double radians) { return radians * 180 / kPi; }
double radians(double degrees) { return degrees * kPi / 180; }

// atan2 in degrees, [0, 360); a zero vector has hue 0.
double hueAngle(double b, double a) {
  if (a == 0 && b == 0) return 0;
  const double h = degrees(std::atan2(b, a));
  // atan2 gives -180 to 180, so the lower half is lifted: a = 0 with a negative b gives -90, which
  // becomes 270.
  return h < 0 ? h + 360 : h;
}

struct Candidate {
  Lab lab;
  std::string identity;
  // Stays false when the entry has no readable hex; lab and identity then hold nothing of use.
  bool usable = false;
};

std::vector<Candidate> readCandidates(const Json& candidates) {
  std::vector<Candidate> out;
  if (!candidates.is_array()) return out;
  out.reserve(candidates.size());
  for (const Json& entry : candidates) {
    Candidate c;
    const Json* hex = entry.is_object() && entry.contains("hex") ? &entry["hex"] : nullptr;
    if (hex && hex->is_string()) {
      if (auto lab = labOfHex(hex->get<std::string>())) {
        c.lab = *lab;
        c.identity = colorIdentityKey(entry);
        c.usable = true;
      }
    }
    // Unusable entries are pushed too, so that an index here is also the entry's position in the
    // caller's list.
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<std::size_t> nearest(const Json& colour, const std::vector<Candidate>& candidates) {
  constexpr std::size_t kShown = 3;
  if (!colour.is_object() || !colour.contains("hex") || !colour["hex"].is_string()) return {};
  const std::optional<Lab> lab = labOfHex(colour["hex"].get<std::string>());
  if (!lab) return {};
  const std::string own = colorIdentityKey(colour);
  std::vector<std::pair<double, std::size_t>> ranked;
  ranked.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    // The identity key is compared and not the hex, so a different thread of exactly the same
    // colour stays in with difference 0.
    if (c.usable && c.identity != own) ranked.emplace_back(ciede2000(*lab, c.lab), i);
  }
  // Fewer than three usable candidates shorten the result, and none at all leaves it empty.
  const std::size_t shown = std::min(kShown, ranked.size());
  // The pair order keeps equal differences in list order.
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown), ranked.end());
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < shown; ++i) out.push_back(ranked[i].second);
  return out;
}

}  // namespace

std::optional<Lab> labOfHex(std::string_view hex) {
  const auto rgb = channelsOfHex(hex);
  if (!rgb) return std::nullopt;
  const double r = linearised((*rgb)[0]), g = linearised((*rgb)[1]), b = linearised((*rgb)[2]);
  const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b;
  const double z = 0.0193339 * r + 0.119192 * g + 0.9503041 * b;
  // Dividing by the white point makes white come out neutral: each matrix row sums to its divisor,
  // so all three values are 1 and Lab is 100, 0, 0.
  const double fx = labF(x / 0.95047), fy = labF(y / 1.0), fz = labF(z / 1.08883);
  return Lab{116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

std::optional<Hsl> hslOfHex(std::string_view hex) {
  const auto rgb = channelsOfHex(hex);
  if (!rgb) return std::nullopt;
  const auto [r, g, b] = *rgb;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  const double l = (high + low) / 2, d = high - low;
  // Greys leave here, because the saturation and hue formulas below divide by d or by sums that
  // are 0 for black.
  if (d == 0) return Hsl{0, 0, l};
  const double s = l > 0.5 ? d / (2 - high - low) : d / (high + low);
  // Each branch counts in sixths of the circle from the strongest channel. The added 6 keeps hues
  // just below red positive: #dc143c gives (20 - 60) / 200 + 6 = 5.8, which is 348 degrees.
  double h = high == r ? (g - b) / d + (g < b ? 6 : 0) : high == g ? (b - r) / d + 2 : (r - g) / d + 4;
  h *= 60;
  return Hsl{h >= 360 ? h - 360 : h, s, l};
}

double ciede2000(const Lab& first, const Lab& second) {
  const double c1 = std::hypot(first.a, first.b), c2 = std::hypot(second.a, second.b);
  const double meanC = (c1 + c2) / 2;
  const double meanC7 = std::pow(meanC, 7);
  // Stretches the a axis for weak colours: g is 0.5 at zero chroma and falls towards 0 as chroma
  // grows. Hues and chromas below use the stretched values.
  const double g = 0.5 * (1 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * first.a, a2 = (1 + g) * second.a;
  const double cp1 = std::hypot(a1, first.b), cp2 = std::hypot(a2, second.b);
  const double hp1 = hueAngle(first.b, a1), hp2 = hueAngle(second.b, a2);

  const double dL = second.l - first.l, dC = cp2 - cp1;
  const bool achromatic = cp1 * cp2 == 0;
  double dh = 0;
  if (!achromatic) {
    // Takes the short way round the circle: from hue 350 to 20 the raw -330 becomes 30.
    dh = hp2 - hp1;
    if (dh > 180) dh -= 360;
    else if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));

  const double meanL = (first.l + second.l) / 2, meanCp = (cp1 + cp2) / 2;
  // If one colour has no chroma its hue is 0, so the plain sum is already the other colour's hue
  // and must not be halved.
  double meanH = hp1 + hp2;
  if (!achromatic) {
    // Hues more than 180 apart need the mean on the short side: 350 and 20 give (370 - 360) / 2 =
    // 5, while 350 and 5 give (355 + 360) / 2 = 357.5.
    if (std::abs(hp1 - hp2) <= 180) meanH /= 2;
    else meanH = meanH < 360 ? (meanH + 360) / 2 : (meanH - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(radians(meanH - 30)) + 0.24 * std::cos(radians(2 * meanH)) +
                   0.32 * std::cos(radians(3 * meanH + 6)) - 0.20 * std::cos(radians(4 * meanH - 63));
  // Peaks at 30 for a mean hue of 275 and has all but vanished at 200, so the cross term rt
  // matters only around blue.
  const double dTheta = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
  const double meanCp7 = std::pow(meanCp, 7);
  const double rc = 2 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7)));
  const double l50 = (meanL - 50) * (meanL - 50);
  const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
  const double sc = 1 + 0.045 * meanCp;
  const double sh = 1 + 0.015 * meanCp * t;
  const double rt = -std::sin(radians(2 * dTheta)) * rc;
  const double tl = dL / sl, tc = dC / sc, th = dH / sh;
  return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

HueFamily hueFamily(const Hsl& c) {
  if (c.l < 0.12) return HueFamily::kBlack;
  if (c.l > 0.9 && c.s < 0.3) return HueFamily::kWhite;
  if (c.s < 0.16) return HueFamily::kGray;
  if (c.h >= 15 && c.h < 65 && (c.l < 0.43 || (c.s < 0.55 && c.l < 0.85))) return HueFamily::kBrown;
  if (c.h >= 325 && c.l >= 0.63) return HueFamily::kPink;
  if (c.h < 15 || c.h >= 345) return HueFamily::kRed;
  if (c.h < 45) return HueFamily::kOrange;
  if (c.h < 70) return HueFamily::kYellow;
  if (c.h < 165) return HueFamily::kGreen;
  if (c.h < 200) return HueFamily::kCyan;
  if (c.h < 265) return HueFamily::kBlue;
  if (c.h < 325) return HueFamily::kPurple;
  return HueFamily::kPink;
}

std::string_view hueFamilyName(HueFamily family) {
  // Indexed by the enum's value, so the names have to stay in the order HueFamily declares.
  constexpr std::array<std::string_view, 12> kNames{"red",    "orange", "yellow", "green", "cyan", "blue",
                                                    "purple", "pink",   "brown",  "white", "gray", "black"};
  return kNames[static_cast<std::size_t>(family)];
}

ColorSortKey colorSortKey(const Hsl& c) {
  constexpr double kNeutralSaturation = 0.16;
  if (c.s < kNeutralSaturation) return {true, 0, c.l};
  // Buckets run from 0 to 23; hue 30.1 falls in 2. Lightness plays no part in the split, so the
  // dark navy #0c082d, black by hueFamily, still sorts by its hue.
  return {false, static_cast<int>(std::floor(c.h / 15)), c.l};
}

std::vector<std::size_t> threadSuggestions(const Json& colour, const Json& candidates) {
  return nearest(colour, readCandidates(candidates));
}

std::vector<std::vector<std::size_t>> threadSuggestionsFor(const Json& colours, const Json& candidates) {
  const std::vector<Candidate> read = readCandidates(candidates);
  std::vector<std::vector<std::size_t>> out;
  if (!colours.is_array()) return out;
  // A colour that cannot be read adds an empty list, which keeps the results lined up with the
  // colours.
  for (const Json& colour : colours) out.push_back(nearest(colour, read));
  return out;
}

}  // namespace tsr::model
