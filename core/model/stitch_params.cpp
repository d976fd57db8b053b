/*
 * Checks raw stitch parameters and rebuilds them as normalised records. validateStitchParams picks
 * a validator by mode; those defined here start an empty record and copy over the keys they know,
 * so unknown keys disappear. A bad required value fails with the caller's context in the message,
 * while a bad optional one is mostly dropped or replaced. Satin and in-the-hoop records are handed
 * to validators declared elsewhere. Keys are written in a fixed order, so moving a copy step
 * changes the stored record. The defaults for new objects and the turn style helpers complete the
 * code.
 */
#include "model/stitch_params.h"

#include <string>

#include "model/internal/json_fields.h"
#include "model/ith_params.h"

namespace tsr::model {

using internal::clampNumber;
using internal::failure;
using internal::isFinite;
using internal::isList;
using internal::isOneOf;
using internal::isTrue;
using internal::member;
using internal::numberOf;

namespace {

// validateFill accepts these values without copying them to its result; any other present value
// fails the object.
const std::initializer_list<std::string_view> kRetiredTurnStyles = {
    "legacy", "short-row", "inset", "backstep", "borderline", "diagonal"};

// An absent key counts as not finite, so this doubles as the check that required keys exist.
bool allFinite(const Json& raw, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (!isFinite(member(raw, key))) return false;
  }
  return true;
}

// Skipped values leave the key absent instead of writing null, and existing entries in out stay
// untouched.
void copyFinite(Json& out, const Json& raw, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (const Json* value = member(raw, key); isFinite(value)) out[key] = *value;
  }
}

// A value outside the list is dropped silently; callers that need a replacement, such as the fill
// underlay, choose it themselves.
void copyIfOneOf(Json& out, const Json& raw, const char* key,
                 std::initializer_list<std::string_view> allowed) {
  if (const Json* value = member(raw, key); isOneOf(value, allowed)) out[key] = *value;
}

// A gradient that cannot name its second colour or place its blend is no
// gradient; it vanishes rather than failing the whole object.
std::optional<Json> readGradient(const Json* raw) {
  if (!internal::isRecord(raw)) return std::nullopt;
  const Json* colorId = member(*raw, "colorId");
  const Json* position = member(*raw, "position");
  const Json* width = member(*raw, "width");
  // These three are required together; the keys read after this point are optional and cannot undo
  // the gradient.
  if (!internal::isNonEmptyString(colorId) || !isFinite(position) || !isFinite(width)) return std::nullopt;
  Json out = Json::object();
  out["colorId"] = *colorId;
  // Out-of-range numbers are pulled in, not refused: a position of 1.7 is stored as 1 and -0.2 as
  // 0.
  out["position"] = clampNumber(numberOf(position), 0, 1);
  out["width"] = clampNumber(numberOf(width), 0, 1);
  if (isTrue(member(*raw, "reversed"))) out["reversed"] = true;
  // Part is stored just for the value 2; a 1 or a 3 leaves the key absent.
  if (const Json* part = member(*raw, "part"); isFinite(part) && numberOf(part) == 2) out["part"] = 2;
  copyFinite(out, *raw, {"seed"});
  if (const Json* overlap = member(*raw, "overlapMm"); isFinite(overlap)) {
    // An overlap of 0.5 becomes 0.8 and one of 5 becomes 3.4, but a missing overlap stays missing.
    out["overlapMm"] = clampNumber(numberOf(overlap), 0.8, 3.4);
  }
  return out;
}

// Unlike a guide curve, a single bad point here fails the whole object. The message names the
// index and the end, as in "invalid point in object 3 fillAngleLines[0].end".
Result<Json> readFillAngleLines(const Json& lines, const std::string& context) {
  Json out = Json::array();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Json line = Json::object();
    for (const char* end : {"start", "end"}) {
      const Json* point = member(lines[i], end);
      if (!internal::isPoint(point)) {
        return failure("invalid point in " + context + " fillAngleLines[" + std::to_string(i) +
                       "]." + end);
      }
      line[end] = internal::pointOf(point);
    }
    out.push_back(std::move(line));
  }
  return out;
}

// All or nothing: fewer than two points, or one invalid point among many, discards the curve, and
// the fill is kept without it.
std::optional<Json> readGuideCurve(const Json* raw) {
  if (!isList(raw) || raw->size() < 2) return std::nullopt;
  Json out = Json::array();
  for (const Json& point : *raw) {
    if (!internal::isPoint(&point)) return std::nullopt;
    out.push_back(internal::pointOf(&point));
  }
  return out;
}

Result<Json> validateFill(const Json& raw, const std::string& context) {
  if (!allFinite(raw, {"angleDeg", "spacingMm", "maxStitchLenMm", "pullCompMm"})) {
    return failure("invalid fill params in " + context);
  }
  // The style is checked but never written to out, so a retired one passes and vanishes from the
  // normalised record.
  if (const Json* turn = member(raw, "turnStyle"); turn && !isRetiredTurnStyle(turn)) {
    return failure("invalid fill turn style in " + context);
  }
  Json out = jsonRecord(20);
  out["mode"] = "fill";
  // raw is const, so indexing cannot add a missing key; the allFinite check above guarantees that
  // these four exist.
  for (const char* key : {"angleDeg", "spacingMm", "maxStitchLenMm", "pullCompMm"}) out[key] = raw[key];
  const Json* underlay = member(raw, "underlay");
  // Underlay is present in the result whatever the input held: an absent or unknown one becomes
  // "none".
  out["underlay"] =
      isOneOf(underlay, {"none", "centerWalk", "edgeRun", "zigzag", "centerZigzag", "grid"})
          ? *underlay : Json("none");
  copyFinite(out, raw, {"pullCompPct"});
  copyIfOneOf(out, raw, "pattern",
              {"standard", "brick", "diagonal", "random", "lanes", "wave", "tile", "crosshatch",
               "contour", "satin", "meander", "chevron"});
  copyFinite(out, raw, {"patternAngleDeg", "satinSplitMm"});
  copyIfOneOf(out, raw, "fanDensity", {"off", "normal", "strong"});
  // An explicit false is stored too, so it stays distinct from an absent key; coverThin below is
  // kept just when true.
  if (const Json* edge = member(raw, "edgeContour"); internal::isBoolean(edge)) out["edgeContour"] = *edge;
  if (isTrue(member(raw, "coverThin"))) out["coverThin"] = true;
  // A value that is no list is ignored, whereas a list with a bad point returns its failure from
  // here through TSR_TRY.
  if (const Json* lines = member(raw, "fillAngleLines"); isList(lines)) {
    out["fillAngleLines"] = TSR_TRY(readFillAngleLines(*lines, context));
  }
  if (const Json* guide = member(raw, "guidePathId"); internal::isNonEmptyString(guide)) out["guidePathId"] = *guide;
  if (auto curve = readGuideCurve(member(raw, "guideCurve"))) out["guideCurve"] = std::move(*curve);
  copyIfOneOf(out, raw, "guideMode", {"across"});
  if (isTrue(member(raw, "guideDerived"))) out["guideDerived"] = true;
  if (auto gradient = readGradient(member(raw, "gradient"))) out["gradient"] = std::move(*gradient);
  return out;
}

Result<Json> validateRunning(const Json& raw, const std::string& context) {
  if (!allFinite(raw, {"stitchLenMm"})) return failure("invalid running params in " + context);
  Json out = jsonRecord(20);
  out["mode"] = "running";
  out["stitchLenMm"] = raw["stitchLenMm"];
  // Bean excludes basting: with both true the record carries bean alone. Readers can thus rely on
  // at most one of the two flags being set.
  const bool bean = isTrue(member(raw, "bean"));
  if (bean) out["bean"] = true;
  if (!bean && isTrue(member(raw, "basting"))) out["basting"] = true;
  // The style text is copied independently of the bean flag, so a record may hold bean as true
  // beside another style.
  copyIfOneOf(out, raw, "style", {"plain", "bean", "hand", "cross", "rope", "chain"});
  copyFinite(out, raw, {"styleWidthMm", "stylePitchMm", "handStrength", "dynamicStrength"});
  copyIfOneOf(out, raw, "route", {"centerline", "redwork"});
  const Json* gap = member(raw, "redworkGapMm");
  // The gap has meaning just for the redwork route; with "centerline" or no route it is dropped. A
  // gap of 1.5 is stored as 1.
  if (isOneOf(member(raw, "route"), {"redwork"}) && isFinite(gap)) {
    out["redworkGapMm"] = clampNumber(numberOf(gap), 0, 1);
  }
  return out;
}

// Strict compared with the other modes: there are no optional keys, and a size or stitch length
// out of range fails instead of being clamped. Size 120 is refused, not reduced to 100. Even frame
// must be a boolean, although its value is then overwritten.
Result<Json> validateQuilt(const Json& raw, const std::string& context) {
  const bool valid =
      isOneOf(member(raw, "pattern"), {"lines", "diamonds", "waves", "honeycomb", "zigzag", "circles", "windmills",
                                       "circles3", "stars", "stars2", "stars3", "triangles1", "triangles2"}) &&
      internal::isFiniteIn(member(raw, "sizeMm"), 1, 100) && isFinite(member(raw, "angleDeg")) &&
      internal::isFiniteIn(member(raw, "stitchLenMm"), 1, 5) &&
      isOneOf(member(raw, "style"), {"plain", "bean", "double"}) && internal::isBoolean(member(raw, "frame"));
  if (!valid) return failure("invalid quilt params in " + context);
  Json out = jsonRecord(20);
  out["mode"] = "quilt";
  for (const char* key : {"pattern", "sizeMm", "angleDeg", "stitchLenMm", "style"}) out[key] = raw[key];
  // The quilt generators always stitch the frame; a stored false is history.
  out["frame"] = true;
  return out;
}

// Gaps are judged one by one, so a bad entry costs itself and not the list. If none survives the
// result is empty, and the caller then leaves coverGaps out instead of storing an empty list.
std::optional<Json> readCoverGaps(const Json* raw) {
  if (!isList(raw)) return std::nullopt;
  Json out = Json::array();
  for (const Json& gap : *raw) {
    // The object test comes first so that member lookups run on records alone.
    if (!gap.is_object() || !allFinite(gap, {"sub", "from", "to"})) continue;
    Json entry = Json::object();
    for (const char* key : {"sub", "from", "to"}) entry[key] = gap[key];
    out.push_back(std::move(entry));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

Result<Json> validateApplique(const Json& raw, const std::string& context) {
  // fabricHex just has to be a string; its text is not checked as a colour.
  if (!allFinite(raw, {"placementStitchLenMm", "tackStitchLenMm", "coverWidthMm", "coverSpacingMm"}) ||
      !internal::isString(member(raw, "fabricHex"))) {
    return failure("invalid applique params in " + context);
  }
  Json out = jsonRecord(20);
  out["mode"] = "applique";
  for (const char* key : {"placementStitchLenMm", "tackStitchLenMm", "coverWidthMm",
                          "coverSpacingMm", "fabricHex"}) {
    out[key] = raw[key];
  }
  const Json* cover = member(raw, "coverStitch");
  // The cover type, the running length and the bean flag are written whatever the input held, so a
  // normalised record states them even for a satin cover. The fabric, isPatch, gaps and maximum
  // length stay optional.
  out["coverStitch"] = isOneOf(cover, {"running", "none"}) ? *cover : Json("satin");
  const Json* runLen = member(raw, "coverRunStitchLenMm");
  out["coverRunStitchLenMm"] = isFinite(runLen) ? *runLen : Json(2.5);
  out["coverRunBean"] = isTrue(member(raw, "coverRunBean"));
  copyIfOneOf(out, raw, "fabric", {"teddy", "waffle", "smooth"});
  if (isTrue(member(raw, "isPatch"))) out["isPatch"] = true;
  if (auto gaps = readCoverGaps(member(raw, "coverGaps"))) out["coverGaps"] = std::move(*gaps);
  copyFinite(out, raw, {"maxStitchLenMm"});
  return out;
}

// Returns plain Json because no input can make it fail; values of tie or splitLong other than
// false count as on.
Json validateManual(const Json& raw) {
  Json out = jsonRecord(20);
  out["mode"] = "manual";
  // Both default to on, so only the switched-off state is worth storing.
  if (internal::isFalse(member(raw, "tie"))) out["tie"] = false;
  if (internal::isFalse(member(raw, "splitLong"))) out["splitLong"] = false;
  return out;
}

}  // namespace

// Accepts an object with a text mode and passes it on whole. The context is copied into a string
// because the messages are built by concatenation.
Result<Json> validateStitchParams(const Json& raw, std::string_view contextView) {
  const std::string context(contextView);
  const Json* mode = member(raw, "mode");
  if (!raw.is_object() || !internal::isString(mode)) return failure("invalid stitch params in " + context);
  const std::string& name = internal::textOf(mode);
  if (name == "fill") return validateFill(raw, context);
  if (name == "satin") return internal::validateSatinParams(raw, context);
  if (name == "running") return validateRunning(raw, context);
  if (name == "quilt") return validateQuilt(raw, context);
  if (name == "applique") return validateApplique(raw, context);
  // This validator takes no context, so its messages cannot name the caller's place.
  if (name == "ith") return validateIthParams(raw);
  if (name == "manual") return validateManual(raw);
  // A new record is built, so anything else stored beside "none" is dropped.
  if (name == "none") return Json{{"mode", "none"}};
  // An unknown mode is an error here, whereas stitchParamsFrom would read it as kUnknown.
  return failure("unknown stitch mode '" + name + "' in " + context);
}

// The records are returned without passing the validator, so a change here has to keep its
// required keys and ranges, such as a quilt size from 1 to 100. Both "ith" and an unknown mode
// give nullopt.
std::optional<Json> defaultStitchParams(std::string_view mode) {
  if (mode == "fill") {
    return Json{{"mode", "fill"}, {"angleDeg", 45}, {"spacingMm", 0.24}, {"maxStitchLenMm", 4},
                {"underlay", "zigzag"}, {"pullCompMm", 0.2}, {"pattern", "standard"}};
  }
  if (mode == "satin") {
    return Json{{"mode", "satin"}, {"style", "auto"}, {"widthMm", 2.5}, {"spacingMm", 0.24},
                {"underlay", "zigzag"}, {"cap", "auto"}};
  }
  // The false bean is spelled out here, though validateRunning stores the key just when true, so
  // it disappears on validation.
  if (mode == "running") return Json{{"mode", "running"}, {"stitchLenMm", 2.5}, {"bean", false}};
  if (mode == "quilt") {
    return Json{{"mode", "quilt"}, {"pattern", "lines"}, {"sizeMm", 10}, {"angleDeg", 0},
                {"stitchLenMm", 2.5}, {"style", "plain"}, {"frame", true}};
  }
  if (mode == "applique") {
    return Json{{"mode", "applique"}, {"placementStitchLenMm", 2.5}, {"tackStitchLenMm", 2},
                {"coverStitch", "satin"}, {"coverWidthMm", 3}, {"coverSpacingMm", 0.24},
                {"coverRunStitchLenMm", 2.5}, {"coverRunBean", false}, {"fabricHex", "#d7a5c9"},
                {"fabric", "smooth"}};
  }
  if (mode == "manual") return Json{{"mode", "manual"}};
  if (mode == "none") return Json{{"mode", "none"}};
  return std::nullopt;
}

// Absence counts as retired, so a null pointer returns true before the list is consulted.
bool isRetiredTurnStyle(const Json* turnStyle) {
  return turnStyle == nullptr || isOneOf(turnStyle, kRetiredTurnStyles);
}

// Works on a copy and leaves the caller's record unchanged; without the key the result equals the
// input.
Json withoutTurnStyle(const Json& fillParams) {
  if (!member(fillParams, "turnStyle")) return fillParams;
  Json out = fillParams;
  out.erase("turnStyle");
  return out;
}

}  // namespace tsr::model
