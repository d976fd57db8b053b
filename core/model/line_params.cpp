#include "model/line_params.h"

#include <string>

#include "model/internal/json_fields.h"

namespace tsr::model {
namespace {

std::optional<double> finiteNumber(const Json& params, const char* key) {
  const Json* value = member(params, key);
  if (!isFinite(value)) return std::nullopt;
  return numberOf(value);
}

std::optional<RunningStyle> styleNamed(const std::string& name) {
  if (name == "plain") return RunningStyle::kPlain;
  if (name == "bean") return RunningStyle::kBean;
  if (name == "hand") return RunningStyle::kHand;
  if (name == "cross") return RunningStyle::kCross;
  if (name == "rope") return RunningStyle::kRope;
  if (name == "chain") return RunningStyle::kChain;
  return std::nullopt;
}

}  // namespace

RunningParams runningParamsFrom(const Json& params) {
  RunningParams out;
  if (!params.is_object()) return out;
  if (const auto len = finiteNumber(params, "stitchLenMm")) out.stitchLenMm = *len;
  const bool legacyBean = isTrue(member(params, "bean"));
  const std::optional<RunningStyle> style = styleNamed(textMember(params, "style"));
  out.style = style.value_or(legacyBean ? RunningStyle::kBean : RunningStyle::kPlain);
  out.styleGiven = style.has_value();
  out.styleWidthMm = finiteNumber(params, "styleWidthMm");
  out.stylePitchMm = finiteNumber(params, "stylePitchMm");
  out.handStrength = finiteNumber(params, "handStrength").value_or(0.5);
  const std::string route = textMember(params, "route");
  if (route == "centerline") out.route = RunningRoute::kCenterline;
  if (route == "redwork") out.route = RunningRoute::kRedwork;
  out.basting = isTrue(member(params, "basting")) && out.route != RunningRoute::kRedwork;
  out.redworkGapMm = finiteNumber(params, "redworkGapMm").value_or(0);
  out.dynamicStrength = finiteNumber(params, "dynamicStrength");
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
