/*
 * Turns a params record into plain structs, one reader for each mode. Both start from the struct's
 * defaults and return them untouched when the record is not an object, so a caller needs no check
 * of its own.
 */
#include "model/line_params.h"

#include <string>

#include "model/internal/json_fields.h"

namespace tsr::model {

using internal::finiteMember;
using internal::member;

namespace {

constexpr std::pair<std::string_view, RunningStyle> kStyles[] = {
    {"plain", RunningStyle::kPlain}, {"bean", RunningStyle::kBean}, {"hand", RunningStyle::kHand},
    {"cross", RunningStyle::kCross}, {"rope", RunningStyle::kRope}, {"chain", RunningStyle::kChain},
};

}  // namespace

RunningParams runningParamsFrom(const Json& params) {
  RunningParams out;
  if (!params.is_object()) return out;
  if (const auto len = finiteMember(params, "stitchLenMm")) out.stitchLenMm = *len;
  const bool legacyBean = internal::isTrue(member(params, "bean"));
  const std::optional<RunningStyle> style = internal::valueNamed(internal::textMember(params, "style"), kStyles);
  // A recognised style wins over `bean`: bean true with style "rope" gives rope. If the style is
  // not found in kStyles, `bean` decides and styleGiven stays false.
  out.style = style.value_or(legacyBean ? RunningStyle::kBean : RunningStyle::kPlain);
  out.styleGiven = style.has_value();
  out.styleWidthMm = finiteMember(params, "styleWidthMm");
  out.stylePitchMm = finiteMember(params, "stylePitchMm");
  out.handStrength = finiteMember(params, "handStrength").value_or(0.5);
  const std::string route = internal::textMember(params, "route");
  if (route == "centerline") out.route = RunningRoute::kCenterline;
  if (route == "redwork") out.route = RunningRoute::kRedwork;
  // Needs out.route, so it must come after the route is read; a redwork line is never basting.
  out.basting = internal::isTrue(member(params, "basting")) && out.route != RunningRoute::kRedwork;
  out.redworkGapMm = finiteMember(params, "redworkGapMm").value_or(0);
  out.dynamicStrength = finiteMember(params, "dynamicStrength");
  return out;
}

ManualParams manualParamsFrom(const Json& params) {
  ManualParams out;
  if (!params.is_object()) return out;
  // Negating isFalse keeps tie on when the key is absent.
  out.tie = !internal::isFalse(member(params, "tie"));
  out.splitLong = !internal::isFalse(member(params, "splitLong"));
  return out;
}

}  // namespace tsr::model
