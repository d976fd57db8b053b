#include "model/object_edits.h"

#include <algorithm>
#include <string>

#include "geometry/affine.h"
#include "geometry/path_json.h"
#include "model/internal/json_fields.h"
#include "model/stitch_params.h"

namespace tsr::model {

using geometry::Affine;
using geometry::Anchor;
using geometry::Path;
using geometry::invertAffine;
using geometry::pathFromJson;
using geometry::pathToJson;
using geometry::Point;
using geometry::Subpath;
using internal::affineOf;
using internal::failure;
using internal::isRecord;
using internal::isTrue;
using internal::member;

namespace {

// Keys of a design object that follow startLocked in its fixed order.
constexpr std::string_view kAfterStartLocked = "paramsByMode";

Json withStartLocked(const Json& object) {
  if (object.contains("startLocked")) {
    Json out = object;
    out["startLocked"] = true;
    return out;
  }
  Json out = jsonRecord(object.size() + 1);
  for (const auto& [key, item] : object.items()) {
    if (key == kAfterStartLocked) out["startLocked"] = true;
    out[key] = item;
  }
  if (!out.contains("startLocked")) out["startLocked"] = true;
  return out;
}

}  // namespace

Result<Json> reverseObject(const Json& object) {
  const Json* raw = member(object, "path");
  if (!raw) return failure("object has no path");
  Path path = TSR_TRY(pathFromJson(*raw));
  for (Subpath& subpath : path.subpaths) {
    std::reverse(subpath.anchors.begin(), subpath.anchors.end());
    for (Anchor& anchor : subpath.anchors) std::swap(anchor.hIn, anchor.hOut);
  }
  Json out = withStartLocked(object);
  out["path"] = pathToJson(path);
  if (const Json* params = member(object, "params"); isRecord(params)) out["params"] = reverseWidthProfile(*params);
  if (const Json* stored = member(object, "paramsByMode"); isRecord(stored)) {
    for (const auto& entry : stored->items()) out["paramsByMode"][entry.key()] = reverseWidthProfile(entry.value());
  }
  return out;
}

Json reversedShapeSpec(const Json& spec, const Json& reversedObject) {
  Json out = spec;
  if (isTrue(member(spec, "pathReversed"))) {
    out.erase("pathReversed");
  } else {
    out["pathReversed"] = true;
  }
  const Json* path = member(reversedObject, "path");
  Result<Path> read = path ? pathFromJson(*path) : Result<Path>(failure("no path"));
  if (read.isError() || read.value().subpaths.empty() || read.value().subpaths[0].anchors.empty()) return out;
  Point start = read.value().subpaths[0].anchors[0].p;
  if (std::optional<Affine> placement = affineOf(member(spec, "placement"))) {
    Result<Affine> back = invertAffine(*placement);
    if (back.isError()) return out;
    start = applyAffine(back.value(), start);
  }
  out["pathStart"] = Json{{"sub", 0}, {"near", {{"x", start.x + 0.0}, {"y", start.y + 0.0}}}};
  return out;
}

}  // namespace tsr::model
