/*
 * Checks satin records, derives changed records from them and reads them into plain values.
 * validateSatinParams copies known members of raw input into a fresh record; it fails on a bad
 * width, spacing, profile or path role and drops or defaults other unusable members.
 * satinParamsFrom and satinReach read records leniently and report no errors. The rule in
 * isValidWidthProfile is shared by the validator, satinReach and reverseWidthProfile.
 */
#include <algorithm>
#include <string>

#include "model/internal/json_fields.h"
#include "model/satin_outline.h"
#include "model/satin_params.h"
#include "model/stitch_params.h"

namespace tsr::model {

using internal::failure;
using internal::isFinite;
using internal::member;
using internal::numberOf;

namespace {

// Bounds that keep a branch profile list (one per subpath of a joined
// satin) from growing without end inside one record.
constexpr std::size_t kMaxBranchProfiles = 10'000;
// Full profiles reach this before the count bound: twelve of 16,384 points make 196,608 and pass,
// a thirteenth makes 212,992 and fails.
constexpr std::size_t kMaxBranchPointsTotal = 200'000;
constexpr std::size_t kMaxBranchPoints = 16'384;
constexpr std::size_t kMaxProfilePoints = 32;
constexpr double kMaxProfileWidthMm = 8;
// Applies to the single width profile; branch profiles need a strict rise but no least step.
constexpr double kMinProfileStep = 0.001;

bool isProfilePoint(const Json& point) {
  return point.is_object() && isFinite(member(point, "position")) &&
         internal::isFiniteIn(member(point, "widthMm"), 0, kMaxProfileWidthMm);
}

// Copies just the two known members, so extras in the input do not reach the new record.
Json profilePoint(const Json& point) {
  Json out = Json::object();
  out["position"] = point["position"];
  out["widthMm"] = point["widthMm"];
  return out;
}

// Positions run from exactly 0 to exactly 1; minStep is the least rise
// between neighbours (0 for a strict rise).
bool isProfileShape(const Json& list, std::size_t maxPoints, double minStep) {
  if (!list.is_array() || list.size() < 2 || list.size() > maxPoints) return false;
  double previous = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!isProfilePoint(list[i])) return false;
    const double position = list[i]["position"].get<double>();
    if (position < 0 || position > 1) return false;
    // The first test is needed when minStep is 0, where equal positions would pass the second.
    // With 0.001, a step from 0.5 to 0.5004 is refused; with 0 it is accepted.
    if (i > 0 && (position <= previous || position - previous < minStep)) return false;
    previous = position;
  }
  return list.front()["position"].get<double>() == 0 && list.back()["position"].get<double>() == 1;
}

// Reads widths without checking them, so isProfileShape has to pass first. Branch profiles are not
// held to this rule and may be zero throughout.
bool hasPositiveWidth(const Json& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const Json& p) { return p["widthMm"].get<double>() > 0; });
}

Json copyProfile(const Json& list) {
  Json out = Json::array();
  for (const Json& point : list) out.push_back(profilePoint(point));
  return out;
}

Result<Json> readBranchProfiles(const Json& list) {
  if (!list.is_array() || list.size() > kMaxBranchProfiles) {
    return failure("invalid satin branch profiles");
  }
  std::size_t total = 0;
  Json out = Json::array();
  for (const Json& profile : list) {
    // One bad profile fails the whole list, while an empty list passes and stays empty.
    if (!isProfileShape(profile, kMaxBranchPoints, 0)) return failure("invalid satin branch profiles");
    total += profile.size();
    if (total > kMaxBranchPointsTotal) return failure("invalid satin branch profiles");
    out.push_back(copyProfile(profile));
  }
  return out;
}

double widestOf(const Json& profile) {
  double widest = 0;
  for (const Json& point : profile) widest = std::max(widest, point["widthMm"].get<double>());
  return widest;
}

}  // namespace

bool isValidWidthProfile(const Json* profile) {
  return profile && isProfileShape(*profile, kMaxProfilePoints, kMinProfileStep) &&
         hasPositiveWidth(*profile);
}

// Gives 1 for 0.4 and 8 for 12. Infinity is caught before the clamping, so it gives 1 and not 8,
// as does NaN.
double clampSatinWidth(double widthMm) {
  if (!std::isfinite(widthMm)) return 1;
  return internal::clampNumber(widthMm, 1, 8);
}

namespace internal {

Result<Json> validateSatinParams(const Json& raw, std::string_view context) {
  const std::string where(context);
  const Json* width = member(raw, "widthMm");
  const Json* spacing = member(raw, "spacingMm");
  if (!isFinite(width) || !isFinite(spacing)) return failure("invalid satin params in " + where);
  const Json* role = member(raw, "pathRole");
  if (role && !isOneOf(role, {"centerline"})) return failure("invalid satin path role");
  Json out = jsonRecord(20);
  out["mode"] = "satin";
  if (role) out["pathRole"] = *role;
  if (const Json* branches = member(raw, "subpathWidthProfiles")) {
    out["subpathWidthProfiles"] = TSR_TRY(readBranchProfiles(*branches));
  }
  // Kept as given, with no clamping: a width of 12 stays 12 here, whereas
  // satinDefaultsForNewObjects would make it 8.
  out["widthMm"] = *width;
  out["spacingMm"] = *spacing;
  if (const Json* profile = member(raw, "widthProfile")) {
    if (!isValidWidthProfile(profile)) return failure("invalid satin width profile in " + where);
    out["widthProfile"] = copyProfile(*profile);
  }
  const Json* underlay = member(raw, "underlay");
  // An unknown underlay falls back to none and is written out, whereas an unknown style or cap is
  // left out; neither fails the record.
  out["underlay"] = isOneOf(underlay, {"none", "centerWalk", "zigzag", "centerZigzag"})
                        ? *underlay : Json("none");
  if (const Json* style = member(raw, "style"); isOneOf(style, {"auto", "centerline", "contour"})) {
    out["style"] = *style;
  }
  if (const Json* cap = member(raw, "cap"); isOneOf(cap, {"auto", "none", "start", "end", "both"})) {
    out["cap"] = *cap;
  }
  if (const Json* tilt = member(raw, "tiltDeg"); isFinite(tilt)) out["tiltDeg"] = *tilt;
  if (isTrue(member(raw, "foam"))) out["foam"] = true;
  if (isTrue(member(raw, "autoDensity"))) out["autoDensity"] = true;
  if (const Json* len = member(raw, "maxStitchLenMm"); isFinite(len)) out["maxStitchLenMm"] = *len;
  return out;
}

}  // namespace internal

Json satinDefaultsForNewObjects(const Json& satin) {
  Json out = satin;
  if (const Json* width = member(satin, "widthMm"); width && width->is_number()) {
    out["widthMm"] = clampSatinWidth(width->get<double>());
  } else {
    out["widthMm"] = 1;
  }
  // With the member gone, satinParamsFrom reads the flag as false.
  out.erase("autoDensity");
  return out;
}

Json reverseWidthProfile(const Json& params) {
  if (!internal::isOneOf(member(params, "mode"), {"satin"})) return params;
  const Json* profile = member(params, "widthProfile");
  if (!isValidWidthProfile(profile)) return params;
  Json reversed = Json::array();
  // Walking from the back keeps the positions rising after the flip: positions 0, 0.25, 1 with
  // widths 2, 6, 1 become 0, 0.75, 1 with widths 1, 6, 2.
  for (auto it = profile->rbegin(); it != profile->rend(); ++it) {
    Json point = profilePoint(*it);
    point["position"] = 1 - (*it)["position"].get<double>();
    reversed.push_back(std::move(point));
  }
  Json out = params;
  out["widthProfile"] = std::move(reversed);
  return out;
}

double satinReach(const Json& params) {
  const Json* width = member(params, "widthMm");
  const double widthMm = isFinite(width) ? numberOf(width) : 0;
  const Json* profile = member(params, "widthProfile");
  const bool validProfile = isValidWidthProfile(profile);
  const bool foam = internal::isTrue(member(params, "foam"));
  const Json* branches = member(params, "subpathWidthProfiles");
  double widest = widthMm;
  // Branch widths can only raise the plain width, while a valid profile in the other case replaces
  // it: width 6 with a profile no wider than 4 counts as 4. With foam the single profile does not
  // change the widest width.
  if (internal::isOneOf(member(params, "pathRole"), {"centerline"}) && internal::isList(branches)) {
    for (const Json& branch : *branches) {
      if (!branch.is_array()) continue;
      for (const Json& point : branch) {
        if (isFinite(member(point, "widthMm"))) widest = std::max(widest, point["widthMm"].get<double>());
      }
    }
  } else if (!foam && validProfile) {
    widest = widestOf(*profile);
  }
  double reach = widest / 2;
  const Json* cap = member(params, "cap");
  const Json* tilt = member(params, "tiltDeg");
  const bool tilted = isFinite(tilt) && numberOf(tilt) != 0;
  // A widest width of 4 gives 2, and 2.6 with a cap. Foam or a tilt other than 0 keeps the plain
  // half width, as does a missing or invalid profile.
  if (validProfile && internal::isString(cap) && internal::textOf(cap) != "none" && !foam && !tilted) reach *= 1.3;
  return reach;
}

SatinParams satinParamsFrom(const Json& params) {
  SatinParams out;
  out.profile = satinProfileParams(params);
  if (const Json* spacing = member(params, "spacingMm"); isFinite(spacing)) out.spacingMm = numberOf(spacing);
  const std::string underlay = internal::textMember(params, "underlay");
  if (underlay == "centerWalk") out.underlay = SatinUnderlay::kCenterWalk;
  if (underlay == "zigzag") out.underlay = SatinUnderlay::kZigzag;
  if (underlay == "centerZigzag") out.underlay = SatinUnderlay::kCenterZigzag;
  // An unknown style leaves the optional empty, which differs from kAuto; an unknown underlay
  // stays kNone.
  const std::string style = internal::textMember(params, "style");
  if (style == "auto") out.style = SatinStyle::kAuto;
  if (style == "centerline") out.style = SatinStyle::kCenterline;
  if (style == "contour") out.style = SatinStyle::kContour;
  out.autoDensity = internal::isTrue(member(params, "autoDensity"));
  if (const Json* len = member(params, "maxStitchLenMm"); isFinite(len)) out.maxStitchLenMm = numberOf(len);
  return out;
}

}  // namespace tsr::model
