/*
 * Lets a text address glyphs that have no character by lending them private code points. The
 * picker list comes first: it gives each drawable glyph its own character or null. Allocation
 * takes such an entry and either returns that character, reuses a matching alias or adds a new one
 * to a copy of the alias record. Lookup later turns the character back into a glyph index and
 * answers 0 when the alias no longer fits the font.
 */
#include "lettering/glyph_alias.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/js_string.h"
#include "common/utf8.h"
#include "model/generators.h"
#include "model/internal/json_fields.h"

namespace tsr::lettering {

using model::internal::failure;
using model::internal::isFinite;
using model::internal::isInteger;
using model::internal::isList;
using model::internal::isRecord;
using model::internal::isString;
using model::internal::member;
using model::internal::numberOf;
using model::internal::textOf;

namespace {

std::string utf8(char32_t c) {
  std::string out;
  appendUtf8(out, c);
  return out;
}

// Null also when the cmap is present but not a record, so callers need a single check.
const Json* cmapOf(const Json& font) {
  const Json* cmap = member(font, "cmap");
  return isRecord(cmap) ? cmap : nullptr;
}

// Keys are code points in decimal, so "A" is looked up as "65". Only the presence of the key
// counts here, not the glyph it names.
bool fontMaps(const Json& font, char32_t c) {
  const Json* cmap = cmapOf(font);
  return cmap && member(*cmap, std::to_string(static_cast<unsigned long>(c)));
}

std::optional<std::string> nameOf(const Json& font, double index) {
  const Json* names = member(font, "names");
  if (!isList(names) || index < 0 || index >= double(names->size())) return std::nullopt;
  const Json& name = (*names)[static_cast<std::size_t>(index)];
  return name.is_string() ? std::optional(name.get<std::string>()) : std::nullopt;
}

// A code point the picker may show as the glyph's own character.
bool usableCharacter(double c) {
  // The checks for finite, whole and in range come before the cast below, which is only defined
  // for values that fit.
  if (!std::isfinite(c) || c != std::floor(c) || c < 32 || c > 0x10FFFF) return false;
  const auto code = static_cast<std::uint32_t>(c);
  // Surrogates are no characters and have no valid UTF-8 form.
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  if (code >= 127 && code <= 159) return false;
  // The last two code points of every plane are noncharacters: 0x1FFFE masks to 0xFFFE and is
  // refused.
  return (code & 0xFFFF) < 0xFFFE;
}

// Whether the outline draws anything: at least one point, every coordinate
// finite, and a box of some width and height.
bool drawsSomething(const Json& commands) {
  if (!isList(&commands) || commands.empty()) return false;
  // Starting from reversed infinities makes an outline without points fail the final comparison.
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const Json& command : commands) {
    if (!command.is_object()) return false;
    for (const auto& [xKey, yKey] : {std::pair{"x", "y"}, std::pair{"x1", "y1"}, std::pair{"x2", "y2"}}) {
      const Json* x = member(command, xKey);
      const Json* y = member(command, yKey);
      // Commands without this pair, such as a closing "Z", are skipped, but half a pair makes the
      // outline unusable. Control points widen the box like end points.
      if (!x && !y) continue;
      if (!x || !y || !x->is_number() || !y->is_number()) return false;
      const double px = x->get<double>();
      const double py = y->get<double>();
      if (!std::isfinite(px) || !std::isfinite(py)) return false;
      minX = std::min(minX, px);
      maxX = std::max(maxX, px);
      minY = std::min(minY, py);
      maxY = std::max(maxY, py);
    }
  }
  return maxX > minX && maxY > minY;
}

// Null when the list is missing or shorter than the glyph count, since both per-glyph lists are
// optional. The pointer refers into the font and lives no longer than it.
const Json* perGlyph(const Json& font, const char* key, std::size_t index) {
  const Json* list = member(font, key);
  if (!isList(list) || index >= list->size()) return nullptr;
  return &(*list)[index];
}

}  // namespace

Json fontGlyphList(const Json& font) {
  Json out = Json::array();
  const Json* count = member(font, "glyphCount");
  // Glyph 0 is never offered, so fewer than two glyphs leave nothing to list.
  if (!isFinite(count) || numberOf(count) < 2) return out;
  // Bounded by the font format's own limit of 65,535 glyphs.
  const std::size_t glyphs = static_cast<std::size_t>(std::min(numberOf(count), 65535.0));
  const Json* cmap = cmapOf(font);
  const Json* placeholder = perGlyph(font, "outlines", 0);
  for (std::size_t index = 1; index < glyphs; ++index) {
    const std::optional<std::string> name = nameOf(font, static_cast<double>(index));
    if (name == ".notdef" || name == ".null" || name == "nonmarkingreturn") continue;
    const Json* outline = perGlyph(font, "outlines", index);
    // A font record without outlines therefore gives an empty list.
    if (!outline || !drawsSomething(*outline)) continue;
    if (placeholder && *outline == *placeholder) continue;
    Json character;
    if (const Json* codes = perGlyph(font, "unicodes", index); codes && codes->is_array()) {
      for (const Json& code : *codes) {
        if (!code.is_number() || !usableCharacter(code.get<double>())) continue;
        const auto c = static_cast<char32_t>(code.get<double>());
        const Json* mapped = cmap ? member(*cmap, std::to_string(static_cast<unsigned long>(c))) : nullptr;
        // Several glyphs may list the same code point. Only the one the cmap points to may show
        // it, otherwise picking that character would bring up another glyph.
        if (isInteger(mapped) && numberOf(mapped) == static_cast<double>(index)) {
          character = utf8(c);
          break;
        }
      }
    }
    out.push_back(Json{{"index", index}, {"character", character}, {"name", name.value_or("")}});
  }
  return out;
}

Result<GlyphAlias> allocateGlyphAlias(const Json& font, const Json& glyph, const Json& aliases,
                                      const std::string& text) {
  Json out = aliases.is_object() ? aliases : Json::object();
  // A glyph with its own character needs no alias, so the record goes back unchanged.
  if (const Json* own = member(glyph, "character"); isString(own) && !textOf(own).empty()) {
    return GlyphAlias{textOf(own), out};
  }
  const Json* index = member(glyph, "index");
  const Json* name = member(glyph, "name");
  for (const auto& [character, alias] : out.items()) {
    const Json* aliasName = member(alias, "name");
    // Two missing names count as equal, and a null name counts as missing. With the name compared
    // too, an alias made for the same index under another name is not reused.
    const bool sameName = (!aliasName && (!name || name->is_null())) || (aliasName && name && *aliasName == *name);
    if (index && member(alias, "index") && *member(alias, "index") == *index && sameName) {
      return GlyphAlias{character, out};
    }
  }
  // The range covers the private-use planes 15 and 16. The mask skips 0xFFFFE and 0xFFFFF between
  // them, which are noncharacters.
  for (char32_t c = 0xF0000; c <= 0x10FFFD; ++c) {
    if ((c & 0xFFFF) >= 0xFFFE) continue;
    const std::string candidate = utf8(c);
    // A candidate already in the text is passed over even without an alias, since giving it one
    // would change what that text shows.
    if (out.contains(candidate) || text.find(candidate) != std::string::npos || fontMaps(font, c)) continue;
    Json entry = Json::object();
    // A missing index is stored as 0, which glyphIndexFor answers with 0, as it accepts aliases
    // from index 1 on.
    entry["index"] = index ? *index : Json(0);
    if (isString(name)) entry["name"] = *name;
    out[candidate] = std::move(entry);
    return GlyphAlias{candidate, out};
  }
  return failure("No free private glyph character");
}

int glyphIndexFor(const Json& font, const std::string& character, const Json* alias) {
  if (!alias || alias->is_null()) {
    const Json* cmap = cmapOf(font);
    // Only a single code point can be looked up; an empty string or a sequence gives 0.
    if (!cmap || codePointCount(character) != 1) return 0;
    const char32_t c = decodeUtf8At(character, 0).codePoint;
    const Json* index = member(*cmap, std::to_string(static_cast<unsigned long>(c)));
    return isInteger(index) ? static_cast<int>(numberOf(index)) : 0;
  }
  const Json* index = member(*alias, "index");
  const Json* count = member(font, "glyphCount");
  // With an alias there is no way back to the cmap: an ordinary character, or an index outside 1
  // to glyphCount - 1, gives 0.
  if (!model::isPrivateGlyphCharacter(character) || !isInteger(index) || !isFinite(count) ||
      numberOf(index) < 1 || numberOf(index) > numberOf(count) - 1) {
    return 0;
  }
  if (const Json* name = member(*alias, "name"); isString(name)) {
    // Guards against a changed font, where the same index may hold another glyph. An alias without
    // a name skips this check, while a named one fails in a font without names.
    if (nameOf(font, numberOf(index)) != textOf(name)) return 0;
  }
  return static_cast<int>(numberOf(index));
}

}  // namespace tsr::lettering
