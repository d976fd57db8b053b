/*
 * Turns raw generator records into the form the model stores. readGenerator picks a reader by
 * kind; the text, stitch-text and pattern readers check the required members first, then build a
 * new record from the members they know, so anything else falls away. The outcome is a record,
 * nothing, or an error, and which rule breaks lead to which differs by kind. Path, parameter, font
 * and shape checks are handed to their own validators. isPrivateGlyphCharacter also serves the
 * glyph alias reader.
 */
#include "model/generators.h"

#include <cctype>
#include <string>

#include "common/js_string.h"
#include "common/utf8.h"
#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/shape.h"
#include "model/stitch_font.h"
#include "model/stitch_params.h"

namespace tsr::model {

using internal::failure;
using internal::isFinite;
using internal::isOneOf;
using internal::isPoint;
using internal::isRecord;
using internal::isString;
using internal::isTrue;
using internal::member;
using internal::numberOf;
using internal::pointOf;
using internal::textOf;

namespace {

constexpr std::size_t kMaxGlyphAliases = 65'535;
constexpr double kMaxGlyphIndex = 65'535;
// Counted in UTF-16 units, so a character above U+FFFF takes two and 256 of those fill the limit.
constexpr std::size_t kMaxAliasNameUnits = 512;
constexpr double kMaxRadialCount = 500;

// Gives 0 for empty text, invalid UTF-8 and text with bytes left after the first character.
// Callers can test the result against ranges directly as long as those ranges leave out 0.
char32_t singleCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  const Utf8Char c = decodeUtf8At(text, 0);
  return c.valid && c.length == text.size() ? c.codePoint : 0;
}

// False, absent and non-boolean values all leave the key out, so a stored flag is present only as
// true.
void copyTrue(Json& out, const Json& raw, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (isTrue(member(raw, key))) out[key] = true;
  }
}

// A bad pathId, align or offset is just left out, but a pathAnchor that is present must be a
// point, and JSON null counts as present. On false, out is already partly filled and the caller
// has to discard it.
bool copyPathFields(Json& out, const Json& raw, std::initializer_list<std::string_view> aligns) {
  if (const Json* id = member(raw, "pathId"); isString(id)) out["pathId"] = *id;
  if (const Json* align = member(raw, "align"); isOneOf(align, aligns)) out["align"] = *align;
  if (const Json* offset = member(raw, "baselineOffsetMm"); isFinite(offset)) out["baselineOffsetMm"] = *offset;
  if (const Json* anchor = member(raw, "pathAnchor")) {
    if (!isPoint(anchor)) return false;
    out["pathAnchor"] = pointOf(anchor);
  }
  return true;
}

// An entry is checked before its use in the text is looked at, so one malformed alias fails the
// read even for a character the text lacks. With text "A" and a valid alias for U+E000, the entry
// is dropped, nothing remains, and the result is the same as for absent aliases.
Result<std::optional<Json>> readGlyphAliases(const Json* raw, const std::string& text) {
  if (!raw) return std::optional<Json>();
  if (!isRecord(raw) || raw->size() > kMaxGlyphAliases) return failure("invalid glyph aliases");
  Json out = Json::object();
  for (const auto& [character, alias] : raw->items()) {
    const Json* index = member(alias, "index");
    const Json* name = member(alias, "name");
    // An alias that is not an object has no index member and is refused here too. Index 0 is out
    // of range.
    if (!isPrivateGlyphCharacter(character) || !internal::isInteger(index) ||
        !internal::isFiniteIn(index, 1, kMaxGlyphIndex) ||
        (name && !(isString(name) && utf16Length(textOf(name)) <= kMaxAliasNameUnits))) {
      return failure("invalid glyph alias");
    }
    // A byte search is enough: in UTF-8 a whole character cannot match in the middle of another.
    if (text.find(character) == std::string::npos) continue;
    Json entry{{"index", *index}};
    if (name) entry["name"] = *name;
    out[character] = std::move(entry);
  }
  if (out.empty()) return std::optional<Json>();
  return std::optional<Json>(std::move(out));
}

// A missing or mistyped required member gives nothing, and this is decided before the aliases are
// read, so bad aliases raise an error only in an otherwise complete record.
Result<std::optional<Json>> readTextGenerator(const Json& raw) {
  const Json* text = member(raw, "text");
  if (!isString(text) || !isString(member(raw, "fontName")) || !isString(member(raw, "colorId")) ||
      !isFinite(member(raw, "heightMm")) || !isFinite(member(raw, "letterSpacingMm")) ||
      !isFinite(member(raw, "rotationDeg")) || !isPoint(member(raw, "origin"))) {
    return std::optional<Json>();
  }
  auto aliases = TSR_TRY(readGlyphAliases(member(raw, "glyphAliases"), textOf(text)));
  Json out = jsonRecord(17);
  out["kind"] = "text";
  out["text"] = *text;
  if (aliases) out["glyphAliases"] = std::move(*aliases);
  // Reading a const record with [] requires the key to exist; the checks at the top guarantee that
  // for each member copied this way.
  out["fontName"] = raw["fontName"];
  copyTrue(out, raw, {"copyPosePending", "mirrorX", "mirrorY"});
  out["heightMm"] = raw["heightMm"];
  out["letterSpacingMm"] = raw["letterSpacingMm"];
  if (const Json* mode = member(raw, "stitchMode");
      isOneOf(mode, {"auto", "fill", "satin-centerline", "satin-contour"})) {
    out["stitchMode"] = *mode;
  }
  out["colorId"] = raw["colorId"];
  out["origin"] = pointOf(member(raw, "origin"));
  out["rotationDeg"] = raw["rotationDeg"];
  if (!copyPathFields(out, raw, {"start", "center", "end"})) return std::optional<Json>();
  return std::optional<Json>(std::move(out));
}

// Keys must be '#' and six hex digits in either case, such as "#1a2B3c", and values must be text.
// An empty record passes.
Result<Json> readThreadColorIds(const Json* raw) {
  if (!isRecord(raw)) return failure("invalid stitch font colours");
  for (const auto& [hex, id] : raw->items()) {
    bool valid = hex.size() == 7 && hex[0] == '#' && id.is_string();
    // The cast matters because std::isxdigit is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (std::size_t i = 1; valid && i < 7; ++i) valid = std::isxdigit(static_cast<unsigned char>(hex[i]));
    if (!valid) return failure("invalid stitch font colours");
  }
  return *raw;
}

// Unlike outline text, broken required members are errors here, and the order of the checks
// decides which message is reported. An align of "start" is not accepted for this kind and is left
// out.
Result<std::optional<Json>> readStitchTextGenerator(const Json& raw) {
  if (!isString(member(raw, "text")) || !isString(member(raw, "colorId")) ||
      !isFinite(member(raw, "letterSpacingMm")) || !isFinite(member(raw, "rotationDeg"))) {
    return failure("invalid stitch text generator");
  }
  const Json* order = member(raw, "colorOrder");
  if (order && !isOneOf(order, {"safe"})) return failure("invalid stitch text colour order");
  Json colors = TSR_TRY(readThreadColorIds(member(raw, "threadColorIds")));
  if (!isPoint(member(raw, "origin"))) return failure("invalid point in stitch text origin");
  // An absent font is passed on as null, so the validator makes the decision and [] is not used on
  // a missing key.
  Json font = TSR_TRY(validateStitchFont(raw.contains("font") ? raw["font"] : Json()));
  Json out = jsonRecord(16);
  out["kind"] = "stitch-text";
  for (const char* key : {"text", "colorId", "letterSpacingMm", "rotationDeg"}) out[key] = raw[key];
  out["origin"] = pointOf(member(raw, "origin"));
  out["font"] = std::move(font);
  out["threadColorIds"] = std::move(colors);
  if (order) out["colorOrder"] = "safe";
  copyTrue(out, raw, {"mirrorX", "mirrorY"});
  if (!copyPathFields(out, raw, {"center", "end"})) return failure("invalid point in text path anchor");
  return std::optional<Json>(std::move(out));
}

// Path, params and colour are required, while a shape that cannot be read is left out and the part
// survives without it.
std::optional<Json> readPatternPart(const Json& raw) {
  Result<Json> path = validateObjectPath(member(raw, "path"), 0);
  Result<Json> params = validateStitchParams(raw.contains("params") ? raw["params"] : Json(), "pattern part");
  if (path.isError() || params.isError() || !isString(member(raw, "colorId"))) return std::nullopt;
  Json out = jsonRecord(4);
  out["path"] = path.releaseValue();
  out["colorId"] = raw["colorId"];
  out["params"] = params.releaseValue();
  if (const Json* shape = member(raw, "shape"); isRecord(shape)) {
    if (auto spec = readShapeSpec(*shape)) out["shape"] = std::move(*spec);
  }
  return out;
}

// Only a direction of exactly -1 runs backwards; absent, mistyped or other values such as 5 become
// 1.
std::optional<Json> readRadial(const Json* raw) {
  if (!isRecord(raw) || !isPoint(member(*raw, "pivot"))) return std::nullopt;
  const Json* size = member(*raw, "baseSizeMm");
  if (!isFinite(size) || numberOf(size) <= 0) return std::nullopt;
  const Json* direction = member(*raw, "direction");
  const bool backwards = isFinite(direction) && numberOf(direction) == -1;
  return Json{{"pivot", pointOf(member(*raw, "pivot"))}, {"baseSizeMm", *size}, {"direction", backwards ? -1 : 1}};
}

std::optional<Json> readPatternGenerator(const Json& raw) {
  const Json* radialRaw = member(raw, "radial");
  std::optional<Json> radial = readRadial(radialRaw);
  // An absent radial means a pattern along a path, but one that is present and malformed drops the
  // whole generator instead of silently changing its kind.
  if (radialRaw && !radial) return std::nullopt;
  const Json* motif = member(raw, "motif");
  Result<Json> motifPath = validateObjectPath(motif, 0);
  Result<Json> params = validateStitchParams(raw.contains("params") ? raw["params"] : Json(), "pattern");
  const Json* size = member(raw, "motifSizeMm");
  const Json* count = member(raw, "count");
  if (motifPath.isError() || params.isError() || !isFinite(size) || !isFinite(count) ||
      !isString(member(raw, "colorId"))) {
    return std::nullopt;
  }
  Json parts = Json::array();
  bool anyShape = false;
  if (const Json* rawParts = member(raw, "parts"); internal::isList(rawParts)) {
    for (const Json& rawPart : *rawParts) {
      std::optional<Json> part = readPatternPart(rawPart);
      // Around a pivot one unreadable part drops the generator; along a path the part is skipped
      // and the others are kept.
      if (!part && radial) return std::nullopt;
      if (!part) continue;
      anyShape = anyShape || part->contains("shape");
      parts.push_back(std::move(*part));
    }
  }
  // Radial patterns are held to tighter rules than the finite numbers checked above: a count of 12
  // passes, while 0, 12.5 and 501 give nothing, as does a record without parts.
  if (radial && !(numberOf(size) > 0 && internal::isInteger(count) && internal::isFiniteIn(count, 1, kMaxRadialCount) &&
                  !parts.empty())) {
    return std::nullopt;
  }
  Json out = jsonRecord(16);
  out["kind"] = "pattern";
  if (radial) out["radial"] = std::move(*radial);
  out["motif"] = motifPath.releaseValue();
  out["motifSizeMm"] = *size;
  out["count"] = *count;
  // These two are written even when false, whereas rotateFill appears only when true.
  out["rotate"] = isTrue(member(raw, "rotate"));
  out["cornerFill"] = isTrue(member(raw, "cornerFill"));
  copyTrue(out, raw, {"rotateFill"});
  out["colorId"] = raw["colorId"];
  out["params"] = params.releaseValue();
  if (const Json* id = member(raw, "pathId"); isString(id)) out["pathId"] = *id;
  for (const char* key : {"pathOffsetMm", "pitchDeg", "rotateStepDeg"}) {
    if (const Json* value = member(raw, key); isFinite(value)) out[key] = *value;
  }
  // A single part without a shape is not stored for a pattern along a path; two parts, a radial or
  // one shape are each enough to keep the list.
  if (parts.size() >= 2 || out.contains("radial") || anyShape) out["parts"] = std::move(parts);
  return out;
}

}  // namespace

// The 0 that singleCodePoint gives for unusable text lies outside all three ranges, so it needs no
// check of its own. The upper planes stop at FFFD because their last two code points are
// noncharacters.
bool isPrivateGlyphCharacter(std::string_view text) {
  const char32_t c = singleCodePoint(text);
  return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) || (c >= 0x100000 && c <= 0x10FFFD);
}

Result<std::optional<Json>> readGenerator(const Json& raw) {
  const Json* kind = member(raw, "kind");
  if (!isString(kind)) return std::optional<Json>();
  const std::string& name = textOf(kind);
  if (name == "text") return readTextGenerator(raw);
  if (name == "stitch-text") return readStitchTextGenerator(raw);
  if (name == "shape") return readShapeSpec(raw);
  if (name == "pattern") return readPatternGenerator(raw);
  return std::optional<Json>();
}

// A shape generator is itself the spec to test, while for a pattern the shape member of each part
// is tested and one match is enough. Other kinds, and patterns without a parts list, answer false.
bool generatorUsesNewerShapes(const Json& generator) {
  const Json* kind = member(generator, "kind");
  if (isOneOf(kind, {"shape"})) return usesNewerShapes(generator);
  if (!isOneOf(kind, {"pattern"})) return false;
  const Json* parts = member(generator, "parts");
  if (!internal::isList(parts)) return false;
  for (const Json& part : *parts) {
    if (const Json* shape = member(part, "shape"); isRecord(shape) && usesNewerShapes(*shape)) return true;
  }
  return false;
}

}  // namespace tsr::model
