/*
 * Reads the JSON parameters of a fill into a typed FillParams and gives patterns their names.
 * Reading reports no errors: a member that is missing or of the wrong type leaves the default or
 * an empty optional, and unusable list entries are dropped. One table serves both directions
 * between pattern names and values.
 */
#include "model/fill_params.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/internal/json_fields.h"

namespace tsr::model {

using internal::finiteMember;
using internal::textMember;

namespace {

// A new pattern needs an entry here to be readable by name, and one in kListedPatterns to be
// listed. Both array sizes have to grow with it.
constexpr std::array<std::pair<std::string_view, FillPattern>, 12> kPatterns = {{
    {"standard", FillPattern::kStandard}, {"brick", FillPattern::kBrick},
    {"diagonal", FillPattern::kDiagonal}, {"random", FillPattern::kRandom},
    {"lanes", FillPattern::kLanes},       {"wave", FillPattern::kWave},
    {"tile", FillPattern::kTile},         {"meander", FillPattern::kMeander},
    {"chevron", FillPattern::kChevron},   {"crosshatch", FillPattern::kCrosshatch},
    {"contour", FillPattern::kContour},   {"satin", FillPattern::kSatin},
}};

// Row patterns first, then the fills of another kind, then the bent rows.
constexpr std::array<FillPattern, 12> kListedPatterns = {
    FillPattern::kStandard, FillPattern::kBrick,      FillPattern::kDiagonal, FillPattern::kRandom,
    FillPattern::kLanes,    FillPattern::kWave,       FillPattern::kTile,     FillPattern::kCrosshatch,
    FillPattern::kContour,  FillPattern::kSatin,      FillPattern::kMeander,  FillPattern::kChevron,
};

constexpr std::array<std::pair<std::string_view, FillUnderlay>, 5> kUnderlays = {{
    {"zigzag", FillUnderlay::kZigzag},
    {"grid", FillUnderlay::kGrid},
    {"centerWalk", FillUnderlay::kCenterWalk},
    {"edgeRun", FillUnderlay::kEdgeRun},
    {"centerZigzag", FillUnderlay::kCenterZigzag},
}};

std::optional<geometry::Point> pointValue(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto x = finiteMember(value, "x");
  auto y = finiteMember(value, "y");
  if (!x || !y) return std::nullopt;
  return geometry::Point{*x, *y};
}

// Without a colour id, a position and a width there is no gradient at all; the remaining members
// are optional.
std::optional<GradientSpec> gradientOf(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  GradientSpec g;
  g.colorId = textMember(raw, "colorId");
  auto position = finiteMember(raw, "position");
  auto width = finiteMember(raw, "width");
  if (g.colorId.empty() || !position || !width) return std::nullopt;
  // Out-of-range values are pulled in rather than refused: 1.4 becomes 1.
  g.position = std::clamp(*position, 0.0, 1.0);
  g.width = std::clamp(*width, 0.0, 1.0);
  auto reversed = raw.find("reversed");
  // The type is checked first because get<bool> throws on another type. Only a real true counts,
  // not 1 or a text.
  g.reversed = reversed != raw.end() && reversed->is_boolean() && reversed->get<bool>();
  g.overlapMm = finiteMember(raw, "overlapMm");
  g.seed = finiteMember(raw, "seed");
  auto part = finiteMember(raw, "part");
  // Anything but exactly 2, including a missing part, reads as 1.
  g.part = part && *part == 2 ? 2 : 1;
  return g;
}

}  // namespace

FillParams fillParamsFrom(const Json& params) {
  FillParams out;
  if (!params.is_object()) return out;
  const std::string pattern = textMember(params, "pattern");
  // An unknown name matches no entry and leaves the default pattern.
  for (auto [name, value] : kPatterns) {
    if (pattern == name) out.pattern = value;
  }
  const std::string underlay = textMember(params, "underlay");
  for (auto [name, value] : kUnderlays) {
    if (underlay == name) out.underlay = value;
  }
  // Numbers are taken as given, without wrapping or a range check.
  if (auto v = finiteMember(params, "angleDeg")) out.angleDeg = *v;
  if (auto v = finiteMember(params, "spacingMm")) out.spacingMm = *v;
  if (auto v = finiteMember(params, "maxStitchLenMm")) out.maxStitchLenMm = *v;
  if (auto v = finiteMember(params, "pullCompMm")) out.pullCompMm = *v;
  if (auto v = finiteMember(params, "pullCompPct")) out.pullCompPct = *v;
  // Kept optional, so that an absent value can be told from 0.
  out.patternAngleDeg = finiteMember(params, "patternAngleDeg");
  out.satinSplitMm = finiteMember(params, "satinSplitMm");
  auto edge = params.find("edgeContour");
  out.edgeContour = edge != params.end() && edge->is_boolean() && edge->get<bool>();
  auto thin = params.find("coverThin");
  out.coverThin = thin != params.end() && thin->is_boolean() && thin->get<bool>();
  if (auto g = params.find("gradient"); g != params.end()) out.gradient = gradientOf(*g);
  if (auto curve = params.find("guideCurve"); curve != params.end() && curve->is_array()) {
    for (const Json& p : *curve) {
      // A bad point is left out, which joins its neighbours directly.
      if (auto point = pointValue(p)) out.guideCurve.push_back(*point);
    }
  }
  out.guideAcross = textMember(params, "guideMode") == "across";
  if (auto lines = params.find("fillAngleLines"); lines != params.end() && lines->is_array()) {
    for (const Json& line : *lines) {
      if (!line.is_object()) continue;
      // A missing end becomes a null Json, which pointValue refuses, so a line needs both ends to
      // be kept.
      auto a = pointValue(line.value("start", Json()));
      auto b = pointValue(line.value("end", Json()));
      if (a && b) out.fillAngleLines.push_back({*a, *b});
    }
  }
  const std::string fan = textMember(params, "fanDensity");
  if (!fan.empty()) out.fanDensity = fan;
  return out;
}

// A pattern not named here counts as using the gradient, so a new one that ignores it must be
// added.
bool gradientIgnoredBy(FillPattern pattern) {
  return pattern == FillPattern::kCrosshatch || pattern == FillPattern::kContour ||
         pattern == FillPattern::kSatin || pattern == FillPattern::kChevron;
}

std::string_view patternName(FillPattern pattern) {
  for (auto [name, value] : kPatterns) {
    if (value == pattern) return name;
  }
  return "standard";
}

// The span views a constant with static storage and stays valid for the whole run.
std::span<const FillPattern> listedFillPatterns() { return kListedPatterns; }

}  // namespace tsr::model
