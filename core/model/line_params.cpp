#include "model/line_params.h"

#include <string>

#include "model/internal/json_fields.h"

namespace tsr::model {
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
  const bool legacyBean = isTrue(member(params, "bean"));
  const std::optional<RunningStyle> style = valueNamed(textMember(params, "style"), kStyles);
  out.style = style.value_or(legacyBean ? RunningStyle::kBean : RunningStyle::kPlain);
  out.styleGiven = style.has_value();
  out.styleWidthMm = finiteMember(params, "styleWidthMm");
  out.stylePitchMm = finiteMember(params, "stylePitchMm");
  out.handStrength = finiteMember(params, "handStrength").value_or(0.5);
  const std::string route = textMember(params, "route");
  if (route == "centerline") out.route = RunningRoute::kCenterline;
  if (route == "redwork") out.route = RunningRoute::kRedwork;
  out.basting = isTrue(member(params, "basting")) && out.route != RunningRoute::kRedwork;
  out.redworkGapMm = finiteMember(params, "redworkGapMm").value_or(0);
  out.dynamicStrength = finiteMember(params, "dynamicStrength");
  return out;
}

ManualParams manualParamsFrom(const Json& params) {
  ManualParams out;
  if (!params.is_object()) return out;
  out.tie = !isFalse(member(params, "tie"));
  out.splitLong = !isFalse(member(params, "splitLong"));
  return out;
}

}  // namespace tsr::model
