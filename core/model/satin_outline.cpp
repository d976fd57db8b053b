/*
 * Turns a satin's path and width settings into drawing-path text. satinOutlinePathText parses the
 * path, gathers the settings through satinProfileParams, has widthProfileOutline compute the rings
 * and writes each as straight segments. Unusable input ends in no text instead of an error.
 */
#include "model/satin_outline.h"

#include "common/js_number.h"
#include "geometry/path_json.h"
#include "geometry/width_profile.h"
#include "model/internal/json_fields.h"

namespace tsr::model {

using geometry::WidthProfile;
using internal::isFinite;
using internal::member;

namespace {

// One point without a finite position and width rejects the whole profile. An empty list gives an
// empty profile, and neither order nor range is tested here.
std::optional<WidthProfile> profileOf(const Json* raw) {
  if (!internal::isList(raw)) return std::nullopt;
  WidthProfile profile;
  for (const Json& point : *raw) {
    if (!isFinite(member(point, "position")) || !isFinite(member(point, "widthMm"))) return std::nullopt;
    profile.push_back({point["position"].get<double>(), point["widthMm"].get<double>()});
  }
  return profile;
}

}  // namespace

geometry::SatinProfileParams satinProfileParams(const Json& params) {
  geometry::SatinProfileParams out;
  if (const Json* width = member(params, "widthMm"); isFinite(width)) out.widthMm = internal::numberOf(width);
  out.widthProfile = profileOf(member(params, "widthProfile"));
  if (const Json* role = member(params, "pathRole"); internal::isString(role)) out.pathRole = internal::textOf(role);
  if (const Json* branches = member(params, "subpathWidthProfiles"); internal::isList(branches)) {
    std::vector<WidthProfile> list;
    for (const Json& branch : *branches) {
      std::optional<WidthProfile> profile = profileOf(&branch);
      if (!profile) break;
      list.push_back(std::move(*profile));
    }
    // Taken whole or not at all: for three branches with a bad second one the list stops at size
    // 1, so the field stays unset and no later profile slides into another branch's place.
    if (list.size() == branches->size()) out.subpathWidthProfiles = std::move(list);
  }
  out.foam = internal::isTrue(member(params, "foam"));
  if (const Json* tilt = member(params, "tiltDeg"); isFinite(tilt)) out.tiltDeg = internal::numberOf(tilt);
  if (const Json* cap = member(params, "cap"); internal::isString(cap)) out.cap = internal::textOf(cap);
  return out;
}

std::optional<std::string> satinOutlinePathText(const Json& pathJson, const Json& params) {
  if (!internal::isOneOf(member(params, "mode"), {"satin"})) return std::nullopt;
  Result<geometry::Path> path = geometry::pathFromJson(pathJson);
  if (path.isError()) return std::nullopt;
  std::optional<std::vector<geometry::Polyline>> rings = widthProfileOutline(path.value(), satinProfileParams(params));
  if (!rings || rings->empty()) return std::nullopt;
  std::string text;
  for (const geometry::Polyline& ring : *rings) {
    if (ring.empty()) continue;
    if (!text.empty()) text += ' ';
    text += "M ";
    // A ring of (0, 0), (4, 0), (4, 2) becomes "M 0 0 L 4 0 L 4 2 Z".
    for (std::size_t i = 0; i < ring.size(); ++i) {
      if (i > 0) text += " L ";
      appendNumber(text, ring[i].x);
      text += ' ';
      appendNumber(text, ring[i].y);
    }
    text += " Z";
  }
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace tsr::model
