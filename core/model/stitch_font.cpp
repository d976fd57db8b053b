/*
 * Checks stitch-font data and rebuilds it member by member, so unknown members of fonts, glyphs,
 * threads and commands do not survive. validateStitchFont runs validateStitchGlyph on each glyph
 * through readGlyphs, and validateStitchSource runs it on the one glyph that a placed object
 * carries. The first failure ends a check. The other two functions read an object with such a
 * source: stitchSourceColors gives a colour id per thread, and placeStitchGlyph compares the
 * stored frame with the object's path to find where the glyph now stands.
 */
#include "model/stitch_font.h"

#include <cmath>
#include <string_view>

#include "common/js_math.h"
#include "common/js_string.h"
#include "model/internal/json_fields.h"

namespace tsr::model {

using internal::failure;
using internal::isList;
using internal::isPoint;
using internal::isRecord;
using internal::isString;
using internal::member;
using internal::numberOf;
using internal::textOf;

namespace {

constexpr double kMaxMagnitude = 100'000;
// The text limits count UTF-16 units, not bytes, so a character outside the basic plane counts as
// two.
constexpr std::size_t kMaxTextUnits = 512;
constexpr std::size_t kMaxCharacterUnits = 4;
constexpr std::size_t kMaxOrderGroupUnits = 200;
constexpr double kPoseTolerance = 0.00001;

// Accepts finite numbers up to the limit in either direction, the limit included.
bool isFontNumber(const Json* value) {
  return internal::isFinite(value) && std::fabs(numberOf(value)) <= kMaxMagnitude;
}
bool isFontText(const Json* value) {
  return isString(value) && utf16Length(textOf(value)) <= kMaxTextUnits;
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Takes "#" and exactly six digits in either case; the short form "#abc" is refused.
bool isSixDigitHex(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (std::size_t i = 1; i < 7; ++i) {
    if (!isHexDigit(text[i])) return false;
  }
  return true;
}

// Exactly one code point, and no control character: a space (0x20) passes, a tab (0x09) does not.
// The count comes before text[0], so an empty text is already out. Without the unsigned cast, the
// first byte of "é" (0xC3) would be negative where char is signed, and the letter would be
// refused.
bool isGlyphCharacter(const std::string& text) {
  return utf16Length(text) <= kMaxCharacterUnits && codePointCount(text) == 1 &&
         static_cast<unsigned char>(text[0]) >= 0x20;
}

// Adds to colorChanges and only ever sets hasNeedle to true, so the caller must start them at 0
// and false. Coordinates are required for every kind, trim and colorChange included.
Result<Json> readCommands(const Json* raw, std::size_t& colorChanges, bool& hasNeedle) {
  if (!isList(raw) || raw->empty() || raw->size() > kMaxGlyphCommands) {
    return failure("Invalid stitch font command count");
  }
  Json out = Json::array();
  // The reservation comes after the size check, so it is bounded by kMaxGlyphCommands.
  out.get_ptr<Json::array_t*>()->reserve(raw->size());
  for (const Json& command : *raw) {
    if (!command.is_object()) return failure("Invalid stitch font object");
    const Json* cmd = member(command, "cmd");
    if (!isString(cmd)) return failure("Invalid stitch font text");
    if (!internal::isOneOf(cmd, {"stitch", "jump", "trim", "stop", "colorChange", "end"})) {
      return failure("Invalid stitch font command");
    }
    if (!isFontNumber(member(command, "x")) || !isFontNumber(member(command, "y"))) {
      return failure("Invalid stitch font number");
    }
    if (textOf(cmd) == "colorChange") ++colorChanges;
    if (textOf(cmd) == "stitch") hasNeedle = true;
    Json entry = jsonRecord(3);
    entry["cmd"] = *cmd;
    entry["x"] = command["x"];
    entry["y"] = command["y"];
    out.push_back(std::move(entry));
  }
  return out;
}

// A glyph needs at least one thread, even when it never changes colour.
Result<Json> readThreads(const Json* raw) {
  if (!isList(raw) || raw->empty() || raw->size() > kMaxGlyphThreads) {
    return failure("Invalid stitch font threads");
  }
  Json out = Json::array();
  for (const Json& thread : *raw) {
    if (!thread.is_object()) return failure("Invalid stitch font object");
    const Json* hex = member(thread, "hex");
    if (!isFontText(member(thread, "id")) || !isFontText(member(thread, "name")) || !isString(hex)) {
      return failure("Invalid stitch font text");
    }
    if (!isSixDigitHex(textOf(hex))) return failure("Invalid stitch font colour");
    out.push_back(Json{{"id", thread["id"]}, {"name", thread["name"]}, {"hex", *hex}});
  }
  return out;
}

std::size_t countStitches(const Json& glyph) { return glyph["stitches"].size(); }

// Requires each key to equal the character of its glyph, so a lookup by character finds the right
// one.
Result<Json> readGlyphs(const Json* raw) {
  if (!isRecord(raw) || raw->empty() || raw->size() > kMaxFontGlyphs) {
    return failure("Invalid stitch font glyph count");
  }
  Json out = Json::object();
  std::size_t total = 0;
  for (const auto& [key, value] : raw->items()) {
    Json glyph = TSR_TRY(validateStitchGlyph(value));
    total += countStitches(glyph);
    // The total is tested after each glyph, so reading stops at the first one that goes over the
    // font's stitch limit.
    if (glyph["character"] != key || total > kMaxFontStitches) {
      return failure("Invalid stitch font mapping or size");
    }
    out[key] = std::move(glyph);
  }
  return out;
}

// Returns null when the subpath is out of range, has no anchors or starts without a valid point.
// The result points into subpaths and is valid only while that Json is unchanged.
const Json* firstAnchorPoint(const Json& subpaths, std::size_t index) {
  if (index >= subpaths.size()) return nullptr;
  const Json* anchors = member(subpaths[index], "anchors");
  if (!isList(anchors) || anchors->empty()) return nullptr;
  const Json* p = member((*anchors)[0], "p");
  return isPoint(p) ? p : nullptr;
}

// This and the next helper expect a point that has already passed isPoint; they test nothing
// themselves.
double x(const Json* p) { return numberOf(member(*p, "x")); }
double y(const Json* p) { return numberOf(member(*p, "y")); }

}  // namespace

Result<Json> validateStitchGlyph(const Json& raw) {
  if (!raw.is_object()) return failure("Invalid stitch font object");
  const Json* character = member(raw, "character");
  if (!isString(character)) return failure("Invalid stitch font text");
  if (!isGlyphCharacter(textOf(character))) return failure("Invalid stitch font character");
  std::size_t colorChanges = 0;
  bool hasNeedle = false;
  Json stitches = TSR_TRY(readCommands(member(raw, "stitches"), colorChanges, hasNeedle));
  Json threads = TSR_TRY(readThreads(member(raw, "threads")));
  // The first thread is in use before any change, so two colour changes need exactly three
  // threads.
  if (threads.size() != colorChanges + 1) return failure("Stitch font colour sequence mismatch");
  if (!hasNeedle) return failure("Stitch glyph has no needle commands");
  for (const char* key : {"advanceMm", "baselineMm", "offsetXMm"}) {
    if (!isFontNumber(member(raw, key))) return failure("Invalid stitch font number");
  }
  // An advance of 0 is allowed. The baseline and the offset may be negative, so they have no such
  // test.
  if (numberOf(member(raw, "advanceMm")) < 0) return failure("Invalid stitch font advance");
  Json out = jsonRecord(6);
  out["character"] = *character;
  out["stitches"] = std::move(stitches);
  out["threads"] = std::move(threads);
  for (const char* key : {"advanceMm", "baselineMm", "offsetXMm"}) out[key] = raw[key];
  return out;
}

Result<Json> validateStitchFont(const Json& raw) {
  if (!raw.is_object()) return failure("Invalid stitch font object");
  for (const char* key : {"id", "contentVersion", "name", "family", "sizeLabel"}) {
    if (!isFontText(member(raw, key))) return failure("Invalid stitch font text");
  }
  for (const char* key : {"nominalHeightMm", "letterSpacingMm", "wordSpacingMm"}) {
    if (!isFontNumber(member(raw, key))) return failure("Invalid stitch font number");
  }
  // Optional: when absent it stays absent in the result, but when present it must be a valid
  // number.
  const Json* capHeight = member(raw, "capHeightMm");
  if (capHeight && !isFontNumber(capHeight)) return failure("Invalid stitch font number");
  Json glyphs = TSR_TRY(readGlyphs(member(raw, "glyphs")));
  if (numberOf(member(raw, "nominalHeightMm")) <= 0) return failure("Invalid stitch font nominal size");
  Json out = jsonRecord(13);
  for (const char* key : {"id", "contentVersion", "name", "family", "sizeLabel", "nominalHeightMm"}) {
    out[key] = raw[key];
  }
  // A multicolor that is no boolean is left out without a failure, unlike the checked members
  // above.
  if (const Json* multicolor = member(raw, "multicolor"); internal::isBoolean(multicolor))
    out["multicolor"] = *multicolor;
  if (capHeight) out["capHeightMm"] = *capHeight;
  out["letterSpacingMm"] = raw["letterSpacingMm"];
  out["wordSpacingMm"] = raw["wordSpacingMm"];
  out["glyphs"] = std::move(glyphs);
  const Json* source = member(raw, "source");
  // A source other than the two known names, or none, is stored as "backup".
  out["source"] = internal::isOneOf(source, {"bx", "letters"}) ? *source : Json("backup");
  if (internal::isTrue(member(raw, "favorite"))) out["favorite"] = true;
  return out;
}

Result<Json> validateStitchSource(const Json& raw, std::size_t subpathCount) {
  const Json* frameSubpath = member(raw, "frameSubpath");
  const Json* frame = member(raw, "frame");
  const Json* threadIds = member(raw, "threadIds");
  // The frame must take the last three subpaths: with 5 subpaths, frameSubpath has to be 2. The
  // chain stops at the first false part, so frame and threadIds are not read while null, and the
  // loop below relies on valid for the same reason.
  bool valid = raw.is_object() && isString(member(raw, "fontId")) && isString(member(raw, "contentVersion")) &&
               internal::isInteger(frameSubpath) && numberOf(frameSubpath) >= 0 &&
               numberOf(frameSubpath) + 3 == double(subpathCount) && isList(frame) && frame->size() == 3 &&
               isList(threadIds);
  for (std::size_t i = 0; valid && i < threadIds->size(); ++i) valid = (*threadIds)[i].is_string();
  if (!valid) return failure("invalid stitch font source");
  // May be missing, but when given it must be a non-empty text of at most 200 units.
  const Json* group = member(raw, "colorOrderGroup");
  if (group && !(isString(group) && !textOf(group).empty() &&
                 utf16Length(textOf(group)) <= kMaxOrderGroupUnits)) {
    return failure("invalid stitch colour order group");
  }
  // A missing glyph is passed on as null, which validateStitchGlyph refuses because it is no
  // object.
  Json glyph = TSR_TRY(validateStitchGlyph(raw.contains("glyph") ? raw["glyph"] : Json()));
  // The ids are matched to the glyph's threads by position, so both lists need the same length.
  if (threadIds->size() != glyph["threads"].size()) return failure("invalid stitch font colour references");
  Json points = Json::array();
  for (const Json& point : *frame) {
    if (!isPoint(&point)) return failure("invalid point in stitch font frame");
    points.push_back(internal::pointOf(&point));
  }
  Json out = jsonRecord(7);
  out["fontId"] = raw["fontId"];
  out["contentVersion"] = raw["contentVersion"];
  out["glyph"] = std::move(glyph);
  out["threadIds"] = *threadIds;
  if (group) out["colorOrderGroup"] = *group;
  out["frameSubpath"] = *frameSubpath;
  out["frame"] = std::move(points);
  return out;
}

// Threads that share the first thread's hex, ignoring case, follow the object's own colour, so
// recolouring the object recolours all of them. With colorId "c1", thread ids a, b, c and hexes
// #FF0000, #00ff00, #ff0000 the result is c1, b, c1. A thread without a usable id gets an empty
// text, and an object without usable threads gives just its own colour.
std::vector<std::string> stitchSourceColors(const Json& object) {
  const Json* colorId = member(object, "colorId");
  const std::string own = isString(colorId) ? textOf(colorId) : std::string();
  const Json* source = member(object, "stitchSource");
  if (!isRecord(source)) return {own};
  const Json* glyph = member(*source, "glyph");
  const Json* threads = glyph ? member(*glyph, "threads") : nullptr;
  const Json* threadIds = member(*source, "threadIds");
  if (!isList(threads) || threads->empty() || !isList(threadIds)) return {own};
  const Json* firstHex = member((*threads)[0], "hex");
  const std::string first = isString(firstHex) ? asciiLower(textOf(firstHex)) : std::string();
  std::vector<std::string> colors;
  for (std::size_t i = 0; i < threads->size(); ++i) {
    const Json* hex = member((*threads)[i], "hex");
    if (isString(hex) && asciiLower(textOf(hex)) == first) {
      colors.push_back(own);
    } else if (i < threadIds->size() && (*threadIds)[i].is_string()) {
      colors.push_back((*threadIds)[i].get<std::string>());
    } else {
      colors.push_back(std::string());
    }
  }
  return colors;
}

// Finds the glyph's position and axes by comparing the three stored frame points with the first
// anchors of the object's three frame subpaths, which follow the object when it is moved or
// turned.
Result<GlyphPose> placeStitchGlyph(const Json& object) {
  const Json* source = member(object, "stitchSource");
  if (!isRecord(source)) return failure("Stitch font source missing");
  const Json* frame = member(*source, "frame");
  const Json* frameSubpath = member(*source, "frameSubpath");
  const Json* path = member(object, "path");
  const Json* subpaths = path ? member(*path, "subpaths") : nullptr;
  if (!isList(frame) || frame->size() != 3 || !internal::isInteger(frameSubpath) || numberOf(frameSubpath) < 0 ||
      !isList(subpaths)) {
    return failure("Stitch font pose missing");
  }
  // The cast relies on the check above that the number is whole and not negative; firstAnchorPoint
  // catches an index past the end.
  const auto first = static_cast<std::size_t>(numberOf(frameSubpath));
  const Json* f[3];
  const Json* p[3];
  for (std::size_t i = 0; i < 3; ++i) {
    f[i] = &(*frame)[i];
    p[i] = firstAnchorPoint(*subpaths, first + i);
    if (!isPoint(f[i]) || !p[i]) return failure("Stitch font pose missing");
  }
  const double dx = x(f[1]) - x(f[0]);
  const double dy = y(f[2]) - y(f[0]);
  // Written as a negation so that NaN fails as well as zero and negative lengths, and the
  // divisions below have a positive divisor.
  if (!(dx > 0) || !(dy > 0)) return failure("Stitch font pose invalid");
  // Shows where one unit along the frame's x and y axes now leads. Frame (0,0), (10,0), (0,5) on
  // path points (20,30), (20,40), (15,30) gives u = (0,1) and v = (-1,0), a quarter turn.
  const double ux = (x(p[1]) - x(p[0])) / dx, uy = (y(p[1]) - y(p[0])) / dx;
  const double vx = (x(p[2]) - x(p[0])) / dy, vy = (y(p[2]) - y(p[0])) / dy;
  // Both axes must keep length 1 and stay at a right angle, so turning and mirroring pass while
  // scaling and skewing fail. In the example above, a second path point at (40,30) would give u =
  // (2,0) and be refused.
  if (std::fabs(jsHypot(ux, uy) - 1) > kPoseTolerance || std::fabs(jsHypot(vx, vy) - 1) > kPoseTolerance ||
      std::fabs(ux * vx + uy * vy) > kPoseTolerance) {
    return Error{.message = "fonts.originalSize", .stage = "lettering"};
  }
  return GlyphPose{x(p[0]), y(p[0]), ux, uy, vx, vy, x(f[0]), y(f[0])};
}

}  // namespace tsr::model
