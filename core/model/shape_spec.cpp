/*
 * Rebuilds a raw shape record from the fields it knows, and tells whether a record uses shapes or
 * parameters of the newer kind. Fields a shape cannot do without, such as its name, colour and
 * box, make the whole record fail when they are wrong, while faulty optional ones are dropped.
 * Parameters are filtered by name and type here and get their range only when shapeParamValue
 * reads them.
 */
#include <string>

#include "model/internal/json_fields.h"
#include "model/shape.h"
#include "model/stitch_params.h"

namespace tsr::model {

using internal::isFinite;
using internal::isRecord;
using internal::isString;
using internal::member;

namespace {

constexpr std::array<std::string_view, 18> kShapeNames = {
    "rect", "roundRect", "ellipse", "diamond", "pie", "trapezoid", "triangle", "polygon", "star",
    "donut", "moon", "heart", "cross", "arrow", "drop", "cloud", "bubble", "flower"};

// The keys of all shapes together. They are not matched to the record's shape, so a star keeps a
// stored "radius".
constexpr std::array<std::string_view, 12> kParameterNames = {
    "radius", "sweep", "leftAngle", "rightAngle", "points", "inner",
    "phase", "notch", "thickness", "curve", "tipPosition", "bend"};

// All four numbers or nothing: one missing or non-finite side rejects the box. Signs and sizes are
// not checked.
std::optional<Json> readBox(const Json* raw) {
  if (!isRecord(raw)) return std::nullopt;
  Json box = jsonRecord(4);
  for (const char* key : {"x", "y", "w", "h"}) {
    if (!isFinite(member(*raw, key))) return std::nullopt;
    box[key] = (*raw)[key];
  }
  return box;
}

// Dropping a value that is not finite lets the default apply later. One out of range is kept as
// stored, such as 30 points.
Json readParameters(const Json* raw) {
  Json out = Json::object();
  if (!isRecord(raw)) return out;
  for (std::string_view name : kParameterNames) {
    if (const Json* value = member(*raw, name); isFinite(value)) out[std::string(name)] = *value;
  }
  return out;
}

}  // namespace

bool isShapeName(std::string_view name) {
  for (std::string_view known : kShapeNames) {
    if (known == name) return true;
  }
  return false;
}

std::optional<Json> readShapeSpec(const Json& raw) {
  const Json* shape = member(raw, "shape");
  if (!isString(shape) || !isShapeName(internal::textOf(shape)) || !isString(member(raw, "colorId")) ||
      !isString(member(raw, "name"))) {
    return std::nullopt;
  }
  std::optional<Json> box = readBox(member(raw, "box"));
  if (!box) return std::nullopt;
  // A record without stitch settings passes null to the validator; an error there rejects the
  // whole shape.
  Result<Json> stitch = validateStitchParams(raw.contains("stitch") ? raw["stitch"] : Json(), "Formen-Generator");
  if (stitch.isError()) return std::nullopt;
  Json out = jsonRecord(11);
  out["kind"] = "shape";
  internal::copyMember(out, raw, "placement");
  if (internal::isTrue(member(raw, "pathReversed"))) out["pathReversed"] = true;
  if (const Json* start = member(raw, "pathStart"); isRecord(start)) {
    const Json* near = member(*start, "near");
    // Both parts must be valid, else the start is left out and the shape is still read.
    if (internal::isInteger(member(*start, "sub")) && internal::isPoint(near)) {
      out["pathStart"] = Json{{"sub", (*start)["sub"]}, {"near", internal::pointOf(near)}};
    }
  }
  out["shape"] = *shape;
  out["box"] = std::move(*box);
  out["params"] = readParameters(member(raw, "params"));
  // Zero is left out, so an explicit zero and a missing rotation give the same record.
  if (const Json* r = member(raw, "rotationDeg"); isFinite(r) && internal::numberOf(r) != 0) out["rotationDeg"] = *r;
  out["colorId"] = raw["colorId"];
  out["stitch"] = stitch.releaseValue();
  out["name"] = raw["name"];
  return out;
}

// Four shapes count by name alone. Heart and drop count only when one of the parameters named
// below is stored, so a plain heart gives false.
bool usesNewerShapes(const Json& spec) {
  const Json* shape = member(spec, "shape");
  if (!isString(shape)) return false;
  const std::string& name = internal::textOf(shape);
  if (name == "moon" || name == "diamond" || name == "pie" || name == "trapezoid") return true;
  const Json* params = member(spec, "params");
  if (!isRecord(params)) return false;
  if (name == "heart") return member(*params, "notch") != nullptr;
  if (name == "drop") {
    return member(*params, "curve") || member(*params, "tipPosition") || member(*params, "bend");
  }
  return false;
}

}  // namespace tsr::model
