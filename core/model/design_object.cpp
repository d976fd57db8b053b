/*
 * Turns raw JSON into a design object with a fixed member order and answers questions about such
 * objects. Validation runs from the object down through path, sub-path and anchor, and a failure
 * in a required part travels back up as an error naming the object, while optional extras that do
 * not fit are mostly dropped. The gradient functions tell primaries from partners by one marker in
 * the params and build the partner from the primary. Edits through setObjectMember use the same
 * order table, so an edited object keeps the layout validation gives it.
 */
#include "model/design_object.h"

#include <array>
#include <cmath>

#include "common/js_string.h"
#include "model/internal/json_fields.h"
#include "model/stitch_font.h"
#include "model/stitch_params.h"

namespace tsr::model {

using internal::failure;
using internal::isFinite;
using internal::isList;
using internal::isOneOf;
using internal::isRecord;
using internal::isString;
using internal::isTrue;
using internal::member;
using internal::textOf;

namespace {

// An absolute bound on |ad - bc|. A uniform scale of 1e-7 gives 1e-14 and counts as singular, one
// of 1e-5 gives 1e-10 and passes.
constexpr double kInvertibleDeterminant = 1e-12;
// Wide enough for the rounding in a stored rotation, yet a scale of 1.001 misses unit length by
// about 0.002 and is refused.
constexpr double kRigidTolerance = 1e-7;
constexpr std::size_t kMaxSymmetryVariants = 24;

// An absent or null handle is valid and becomes null; any other value that is not a point fails
// the whole object.
Result<Json> readHandle(const Json& anchor, const char* key, const std::string& n) {
  const Json* handle = member(anchor, key);
  if (!handle || handle->is_null()) return Json();
  if (!internal::isPoint(handle)) return failure("invalid point in object " + n);
  return internal::pointOf(handle);
}

Result<Json> readAnchor(const Json& raw, const std::string& n) {
  if (raw.is_null()) return failure("invalid anchor in object " + n);
  const Json* p = member(raw, "p");
  if (!internal::isPoint(p)) return failure("invalid point in object " + n);
  Json anchor = jsonRecord(4);
  // All four members are written for each anchor, the handles as null where there are none, so
  // readers find one uniform shape.
  anchor["p"] = internal::pointOf(p);
  anchor["hIn"] = TSR_TRY(readHandle(raw, "hIn", n));
  anchor["hOut"] = TSR_TRY(readHandle(raw, "hOut", n));
  anchor["smooth"] = isTrue(member(raw, "smooth"));
  return anchor;
}

Result<Json> readPath(const Json* raw, const std::string& n) {
  const Json* subpaths = raw ? member(*raw, "subpaths") : nullptr;
  if (!isList(subpaths)) return failure("invalid path in object " + n);
  // One budget for the whole object, not per sub-path: after 600,000 anchors a second sub-path of
  // 500,000 exceeds the 400,000 left and fails.
  std::size_t anchorsLeft = kMaxAnchorsPerObject;
  Json list = Json::array();
  for (const Json& subpath : *subpaths) {
    const Json* anchors = member(subpath, "anchors");
    if (!isList(anchors)) return failure("invalid sub-path in object " + n);
    if (anchors->size() > anchorsLeft) {
      return failure("too many anchors in object " + n + " (at most " +
                     std::to_string(kMaxAnchorsPerObject) + ")");
    }
    // The comparison above has to come first, since this unsigned value would wrap around if more
    // were taken than is left.
    anchorsLeft -= anchors->size();
    Json out = jsonRecord(2);
    out["closed"] = isTrue(member(subpath, "closed"));
    Json read = Json::array();
    read.get_ptr<Json::array_t*>()->reserve(anchors->size());
    for (const Json& anchor : *anchors) read.push_back(TSR_TRY(readAnchor(anchor, n)));
    out["anchors"] = std::move(read);
    list.push_back(std::move(out));
  }
  return Json{{"subpaths", std::move(list)}};
}

Result<Json> readPlacement(const Json& raw) {
  // Must run before the reads below, which rely on six finite numbers being there.
  TSR_TRY(validateAffinePlacement(raw));
  const double a = raw[0].get<double>(), b = raw[1].get<double>();
  const double c = raw[2].get<double>(), d = raw[3].get<double>();
  // (a, b) and (c, d) must each have length 1 and stand at right angles. Rotations pass, and so do
  // mirrors such as 1, 0, 0, -1, because the determinant's sign is not looked at. The last two
  // entries, the shift, are free.
  if (std::fabs(a * a + b * b - 1) > kRigidTolerance || std::fabs(c * c + d * d - 1) > kRigidTolerance ||
      std::fabs(a * c + b * d) > kRigidTolerance) {
    return failure("non-rigid stitch frame");
  }
  return raw;
}

Result<Json> readSymmetry(const Json& raw) {
  if (!isString(member(raw, "linkId")) || !isString(member(raw, "sourceId")) ||
      !isFinite(member(raw, "variant"))) {
    return failure("invalid symmetry reference");
  }
  Json out{{"linkId", raw["linkId"]}, {"sourceId", raw["sourceId"]}, {"variant", raw["variant"]}};
  const Json* variants = member(raw, "variants");
  const Json* componentKey = member(raw, "componentKey");
  // A variants list needs a componentKey beside it, whereas a componentKey may stand without
  // variants. An empty list is accepted.
  if (variants) {
    bool valid = isList(variants) && variants->size() <= kMaxSymmetryVariants && isString(componentKey);
    // `valid` also ends the loop, so the first bad entry decides. The range 0 to 23 fits the limit
    // of 24 entries.
    for (std::size_t i = 0; valid && i < variants->size(); ++i) {
      valid = internal::isInteger(&(*variants)[i]) && internal::isFiniteIn(&(*variants)[i], 0, 23);
    }
    if (!valid) return failure("invalid joined symmetry reference");
    out["variants"] = *variants;
  }
  if (isString(componentKey)) out["componentKey"] = *componentKey;
  return out;
}

std::optional<Json> readPatternPose(const Json* raw) {
  // Comes first because the caller passes on a lookup that may have found nothing, and the lines
  // below dereference it.
  if (!isRecord(raw)) return std::nullopt;
  // The four numbers and "rigid" stand or fall together: one bad value drops the whole pose. The
  // two source members further down are optional and are left out singly.
  for (const char* key : {"part", "angle", "x", "y"}) {
    if (!isFinite(member(*raw, key))) return std::nullopt;
  }
  if (!internal::isBoolean(member(*raw, "rigid"))) return std::nullopt;
  Json out = Json::object();
  for (const char* key : {"part", "angle", "x", "y", "rigid"}) out[key] = (*raw)[key];
  if (const Json* angle = member(*raw, "sourceAngleDeg"); isFinite(angle)) out["sourceAngleDeg"] = *angle;
  if (const Json* revision = member(*raw, "sourceRevision"); isString(revision)) {
    out["sourceRevision"] = *revision;
  }
  return out;
}

// The optional fields kept only in their valid form and dropped otherwise.
void copyLenientFields(Json& out, const Json& raw) {
  for (const char* key : {"groupId", "genId"}) {
    if (const Json* value = member(raw, key); isString(value)) out[key] = *value;
  }
  // Counts code points, not bytes, so one accented letter stored as a single code point passes
  // although UTF-8 needs two bytes for it.
  if (const Json* c = member(raw, "textCharacter"); isString(c) && codePointCount(textOf(c)) == 1) {
    out["textCharacter"] = *c;
  }
  if (auto pose = readPatternPose(member(raw, "patternPose"))) out["patternPose"] = std::move(*pose);
  if (const Json* trim = member(raw, "trimAfter"); isOneOf(trim, {"trim", "jump"})) out["trimAfter"] = *trim;
  // Stored only when true; a false value leaves no member behind, so absence and false read the
  // same.
  if (isTrue(member(raw, "stopAfter"))) out["stopAfter"] = true;
  // Brings the angle into 0 up to but not including 360. -90 becomes 270; 450 becomes 90, then 450
  // after the addition, and the outer remainder makes it 90 again.
  if (const Json* rotation = member(raw, "rotationDeg"); isFinite(rotation)) {
    // As JavaScript's ((r % 360) + 360) % 360; fmod is the same remainder.
    out["rotationDeg"] = std::fmod(std::fmod(internal::numberOf(rotation), 360.0) + 360.0, 360.0) + 0.0;
  }
  for (const char* key : {"registration", "bastingFrame", "startLocked"}) {
    if (isTrue(member(raw, key))) out[key] = true;
  }
}

// Has three outcomes: an error, no record at all, or the entries that passed. The caller writes
// the member only in the last case.
Result<std::optional<Json>> readParamsByMode(const Json* raw, const std::string& n) {
  if (!isRecord(raw)) return std::optional<Json>();
  Json out = Json::object();
  for (const auto& [mode, entry] : raw->items()) {
    Result<Json> params = validateStitchParams(entry, "object " + n + " paramsByMode." + mode);
    if (params.isError()) {
      // Remembered parameters of other modes are a convenience and may be
      // dropped; an in-the-hoop record is construction data and may not.
      if (mode == "ith") return params.releaseError();
      continue;
    }
    // An entry filed under one mode whose parameters name another is dropped, so a lookup by key
    // yields parameters of that mode.
    if (params.value()["mode"] != mode) continue;
    out[mode] = params.releaseValue();
  }
  // If no entry survived, the member is left out rather than stored as an empty record.
  if (out.empty()) return std::optional<Json>();
  return std::optional<Json>(std::move(out));
}

// The members of a design object in their fixed order, so that a member an
// edit adds stands where the validator would put it.
constexpr std::array<std::string_view, 21> kObjectOrder = {
    "id",       "name",   "path",          "colorId",    "params",    "stitchPlacement", "symmetry",
    "visible",  "locked", "stitchSource",  "groupId",    "genId",     "textCharacter",   "patternPose",
    "trimAfter", "stopAfter", "rotationDeg", "registration", "bastingFrame", "startLocked", "paramsByMode"};

// Unknown names rank 21, behind all listed ones, which lets setObjectMember place them without a
// special case.
std::size_t memberOrder(std::string_view key) {
  for (std::size_t i = 0; i < kObjectOrder.size(); ++i) {
    if (kObjectOrder[i] == key) return i;
  }
  return kObjectOrder.size();
}

}  // namespace

Result<Json> validateAffinePlacement(const Json& raw) {
  if (!raw.is_array() || raw.size() != 6) return failure("invalid affine transform");
  for (std::size_t i = 0; i < 6; ++i) {
    if (!isFinite(&raw[i])) return failure("invalid affine transform");
  }
  const double a = raw[0].get<double>(), b = raw[1].get<double>();
  const double c = raw[2].get<double>(), d = raw[3].get<double>();
  // The absolute value lets mirroring transforms through, whose determinant is negative.
  if (std::fabs(a * d - b * c) < kInvertibleDeterminant) return failure("singular affine transform");
  return raw;
}

Result<Json> validateDesignObject(const Json& raw, std::size_t index) {
  const std::string n = std::to_string(index + 1);
  if (!isString(member(raw, "id")) || !isString(member(raw, "name")) ||
      !isString(member(raw, "colorId"))) {
    return failure("invalid object " + n);
  }
  // Members are written below in the order of kObjectOrder. Moving a line here without changing
  // that table would make validated and edited objects differ in layout.
  Json out = jsonRecord(21);
  out["id"] = raw["id"];
  out["name"] = raw["name"];
  out["path"] = TSR_TRY(readPath(member(raw, "path"), n));
  out["colorId"] = raw["colorId"];
  // Missing params are handed on as null, leaving it to the params validator to judge them.
  out["params"] = TSR_TRY(validateStitchParams(raw.contains("params") ? raw["params"] : Json(),
                                               "object " + n));
  if (const Json* placement = member(raw, "stitchPlacement")) {
    out["stitchPlacement"] = TSR_TRY(readPlacement(*placement));
  }
  if (const Json* symmetry = member(raw, "symmetry")) out["symmetry"] = TSR_TRY(readSymmetry(*symmetry));
  // The defaults are opposite: an object is visible unless told false, and unlocked unless told
  // true.
  out["visible"] = !internal::isFalse(member(raw, "visible"));
  out["locked"] = isTrue(member(raw, "locked"));
  if (const Json* source = member(raw, "stitchSource")) {
    // Needs the path read above, because the source is checked against the number of sub-paths.
    out["stitchSource"] = TSR_TRY(validateStitchSource(*source, out["path"]["subpaths"].size()));
  }
  copyLenientFields(out, raw);
  if (auto byMode = TSR_TRY(readParamsByMode(member(raw, "paramsByMode"), n))) {
    out["paramsByMode"] = std::move(*byMode);
  }
  return out;
}

Result<Json> validateObjectPath(const Json* raw, std::size_t index) {
  return readPath(raw, std::to_string(index + 1));
}

std::optional<Json> objectGradient(const Json& object) {
  const Json* params = member(object, "params");
  // The mode is tested before the gradient, so a gradient record left in the params of another
  // mode does not count.
  if (!params || !isOneOf(member(*params, "mode"), {"fill"})) return std::nullopt;
  const Json* gradient = member(*params, "gradient");
  if (!isRecord(gradient)) return std::nullopt;
  return *gradient;
}

bool isGradientPartner(const Json& object) {
  auto gradient = objectGradient(object);
  const Json* part = gradient ? member(*gradient, "part") : nullptr;
  // Only the number 2 marks a partner. A gradient without "part", or with another value there,
  // makes the object a primary.
  return gradient && isFinite(part) && internal::numberOf(part) == 2;
}

bool isGradientPrimary(const Json& object) {
  return objectGradient(object).has_value() && !isGradientPartner(object);
}

Json withoutGradient(const Json& object) {
  if (!objectGradient(object)) return object;
  Json out = object;
  out["params"].erase("gradient");
  return out;
}

std::string gradientPartnerId(const std::string& objectId) { return objectId + "~verlauf2"; }

std::optional<Json> makeGradientPartner(const Json& object, const Json* existing) {
  const std::optional<Json> gradient = objectGradient(object);
  if (!gradient) return std::nullopt;
  const bool withExisting = existing && existing->is_object();
  const Json* existingId = withExisting ? member(*existing, "id") : nullptr;
  const Json* id = member(object, "id");
  Json partner = Json::object();
  // Reusing the existing id keeps references to the partner valid across updates; the derived id
  // serves new partners only.
  partner["id"] = isString(existingId) ? *existingId : Json(gradientPartnerId(isString(id) ? textOf(id) : ""));
  // The link back to the primary: the partner's genId is the primary's own id.
  partner["genId"] = id ? *id : Json();
  partner["name"] = object.value("name", Json());
  partner["path"] = object.value("path", Json());
  partner["colorId"] = gradient->value("colorId", Json());
  partner["params"] = object["params"];
  // Must follow the copy of the params, which still carry the primary's gradient. This mark is
  // what makes isGradientPartner recognise the result.
  partner["params"]["gradient"]["part"] = 2;
  const Json* visible = withExisting ? member(*existing, "visible") : nullptr;
  if (!visible) visible = member(object, "visible");
  partner["visible"] = visible ? *visible : Json(true);
  const Json* locked = withExisting ? member(*existing, "locked") : nullptr;
  partner["locked"] = locked ? *locked : Json(false);
  return partner;
}

void setObjectMember(Json& object, std::string_view key, Json value) {
  // A member that exists is replaced where it stands; only a new one needs the rebuild below.
  if (object.contains(key)) {
    object[std::string(key)] = std::move(value);
    return;
  }
  const std::size_t at = memberOrder(key);
  Json out = jsonRecord(object.size() + 1);
  bool placed = false;
  for (auto& [name, item] : object.items()) {
    // Inserts before the first member that ranks later. A genId (rank 11) added to an object with
    // "locked" (8) and "rotationDeg" (16) lands between them.
    if (!placed && memberOrder(name) > at) {
      out[std::string(key)] = value;
      placed = true;
    }
    // Moves the values out of the old object, which is not usable again until the rebuilt one is
    // assigned at the end.
    out[name] = std::move(item);
  }
  // Reached when nothing ranks later, as with paramsByMode or an unknown name, which then goes
  // last.
  if (!placed) out[std::string(key)] = std::move(value);
  object = std::move(out);
}

std::string objectDisplayColor(const Json& object, const Json& palette) {
  const Json* params = member(object, "params");
  if (params && isOneOf(member(*params, "mode"), {"applique"})) {
    // An appliqué without a fabric colour in text form falls through to the palette like other
    // objects.
    if (const Json* fabric = member(*params, "fabricHex"); isString(fabric)) return textOf(fabric);
  }
  const Json* colorId = member(object, "colorId");
  if (isString(colorId) && palette.is_array()) {
    for (const Json& entry : palette) {
      const Json* hex = member(entry, "hex");
      // An entry with the right id but no text as hex does not end the search; a later entry with
      // the same id may still answer.
      if (member(entry, "id") && entry["id"] == *colorId && isString(hex)) return textOf(hex);
    }
  }
  return "#888888";
}

}  // namespace tsr::model
