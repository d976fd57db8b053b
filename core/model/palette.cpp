/*
 * Validates thread colours, merges and replaces palettes, and derives the keys, labels and
 * contrast choices that go with a colour. Palette entries pass through validateThreadColor, which
 * rebuilds them from known members, and are compared by colorIdentityKey, not by id. Replacing a
 * palette first collects the colour ids the project uses, then checks that each has a place in the
 * new palette, and only then rewrites the references. The collecting walk and the rewriting walk
 * recognise the same keys and skip the same opaque ones, so a new kind of reference has to be
 * added to both.
 */
#include "model/palette.h"

#include <cmath>
#include <functional>
#include <set>
#include <unordered_set>

#include "common/js_math.h"
#include "common/js_string.h"
#include "model/internal/json_fields.h"

namespace tsr::model {

using internal::failure;
using internal::isRecord;
using internal::isString;
using internal::member;
using internal::textOf;

namespace {

std::string threadText(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return isString(value) ? textOf(value) : std::string();
}

// Ids, names and thread parts arrive from files and catalogues; control
// characters in them would break labels and keys.
bool isIdText(const Json* value, std::size_t maxLength) {
  if (!isString(value)) return false;
  const std::string& text = textOf(value);
  // Counted in UTF-16 units, as JavaScript counts text, so a character outside the basic plane
  // takes two. An empty text fails.
  const std::size_t length = utf16Length(text);
  return length >= 1 && length <= maxLength && !hasControlCharacter(text);
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Copies just the named keys, so other members of the record are dropped. One missing or unfit
// part fails the whole triple with the caller's message.
Result<Json> readTriple(const Json* raw, std::initializer_list<const char*> keys,
                        const char* message) {
  if (!isRecord(raw)) return failure(message);
  Json out = Json::object();
  for (const char* key : keys) {
    const Json* value = member(*raw, key);
    if (!isIdText(value, 256)) return failure(message);
    out[key] = *value;
  }
  return out;
}

// Keys whose contents hold geometry, stitches or embedded fonts: colour ids
// inside them belong to something else (a font's own threads).
bool isOpaqueKey(std::string_view key) {
  static const std::set<std::string_view> kOpaque = {
      "path", "commands", "stitches", "glyphs", "font", "anchors", "handles", "widthProfile"};
  return kOpaque.count(key) != 0;
}

// Walks depth first and reports an id each time it occurs; removing duplicates is left to the
// visitor.
void walkColorReferences(const Json& value, const std::function<void(const std::string&)>& visit) {
  if (value.is_array()) {
    for (const Json& item : value) walkColorReferences(item, visit);
    return;
  }
  if (!value.is_object()) return;
  for (const auto& [key, item] : value.items()) {
    if (isOpaqueKey(key)) continue;
    if (key == "colorId" && item.is_string()) {
      visit(item.get_ref<const std::string&>());
    } else if (key == "threadIds" && item.is_array()) {
      for (const Json& id : item) {
        if (id.is_string()) visit(id.get_ref<const std::string&>());
      }
    } else if (key == "threadColorIds" && item.is_object()) {
      for (const auto& [_, id] : item.items()) {
        if (id.is_string()) visit(id.get_ref<const std::string&>());
      }
    }
    // Goes on into the item even after a match. A text ends the recursion at once, so ids already
    // reported are not reported again.
    walkColorReferences(item, visit);
  }
}

// Replaces the references that have a replacement; *changed tells whether
// anything differs, so untouched records can be returned as they were.
Json remapColorReferences(const Json& value, const Json& replacements, bool* changed) {
  // Looks an id up once and does not follow chains: with A to B and B to C, a reference to A
  // becomes B. The pointer leads into replacements, which must outlive its use; null means the id
  // stays as it is.
  auto mapped = [&](const Json& id) -> const Json* {
    if (!id.is_string()) return nullptr;
    auto found = replacements.find(id.get_ref<const std::string&>());
    return found == replacements.end() ? nullptr : &*found;
  };
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(remapColorReferences(item, replacements, changed));
    return out;
  }
  if (!value.is_object()) return value;
  Json out = Json::object();
  for (const auto& [key, item] : value.items()) {
    if (isOpaqueKey(key)) {
      // Copied whole, so ids inside geometry or fonts stay untouched even when they equal a
      // replaced one.
      out[key] = item;
    } else if (key == "colorId" && mapped(item)) {
      out[key] = *mapped(item);
      *changed = true;
    } else if ((key == "threadIds" && item.is_array()) ||
               (key == "threadColorIds" && item.is_object())) {
      Json list = item;
      // Iterating a JSON object yields its values, so the same loop serves the threadIds list and
      // the threadColorIds map, whose keys stay.
      for (auto& id : list) {
        if (const Json* to = mapped(id)) {
          id = *to;
          *changed = true;
        }
      }
      out[key] = std::move(list);
    } else {
      out[key] = remapColorReferences(item, replacements, changed);
    }
  }
  return out;
}

std::unordered_set<std::string> idsOf(const Json& palette) {
  std::unordered_set<std::string> ids;
  for (const Json& entry : palette) {
    if (const Json* id = member(entry, "id"); isString(id)) ids.insert(textOf(id));
  }
  return ids;
}

// The sRGB transfer curve, for a channel from 0 to 255. 10 / 255 = 0.039 takes the straight part
// and 11 / 255 = 0.043 the power.
double linearChannel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : jsPow((c + 0.055) / 1.055, 2.4);
}

// The WCAG contrast ratio, from 1 for equal luminances to 1.05 / 0.05 = 21 for white against
// black. The order of the arguments does not matter.
double contrastRatio(double a, double b) {
  const double lighter = std::max(a, b);
  const double darker = std::min(a, b);
  return (lighter + 0.05) / (darker + 0.05);
}

}  // namespace

bool isHexColor(std::string_view text) {
  // Only the forms #rgb and #rrggbb pass. Checking the size first also makes text[0] valid for an
  // empty text.
  if (text.size() != 4 && text.size() != 7) return false;
  if (text[0] != '#') return false;
  for (char c : text.substr(1)) {
    if (!isHexDigit(c)) return false;
  }
  return true;
}

// Doubles each digit of the short form, so "#Af3" becomes "#aaff33". Other lengths are only put in
// lower case; the text is not validated here.
std::string expandHexColor(std::string_view hex) {
  std::string lower = asciiLower(hex);
  if (lower.size() != 4) return lower;
  return std::string{'#', lower[1], lower[1], lower[2], lower[2], lower[3], lower[3]};
}

Result<Json> validateThreadColor(const Json& raw, std::optional<std::string> fallbackId) {
  if (!raw.is_object()) return failure("invalid thread colour");
  // Declared at function scope because id may point to it until it is copied into out.
  Json fallback = fallbackId ? Json(*fallbackId) : Json();
  const Json* id = member(raw, "id");
  // The fallback stands in for an absent id only; an id that is present but unfit still fails
  // below.
  if (!id && fallbackId) id = &fallback;
  const Json* name = member(raw, "name");
  const Json* hex = member(raw, "hex");
  if (!isIdText(id, 256) || !isString(name) || utf16Length(textOf(name)) > 512 ||
      !isString(hex) || !isHexColor(textOf(hex))) {
    return failure("invalid thread colour");
  }
  // Built afresh, so unknown members do not survive. The hex keeps its spelling, and locked is
  // stored only when true.
  Json out = Json::object();
  out["id"] = *id;
  out["name"] = *name;
  out["hex"] = *hex;
  if (internal::isTrue(member(raw, "locked"))) out["locked"] = true;
  const Json* thread = member(raw, "thread");
  if (thread) {
    out["thread"] = TSR_TRY(readTriple(thread, {"manufacturer", "series", "code"},
                                       "invalid thread identity"));
  }
  if (const Json* ref = member(raw, "catalogRef")) {
    // A catalogue reference needs a thread identity beside it and is refused alone.
    if (!thread) return failure("invalid thread catalog reference");
    out["catalogRef"] = TSR_TRY(readTriple(ref, {"catalogId", "entryId", "revision"},
                                           "invalid thread catalog reference"));
  }
  return out;
}

// Two entries are the same colour when their keys match; id and name play no part. With a thread
// record the hex is ignored, so equal shades of different threads stay apart. Writing the parts as
// a JSON array keeps the boundaries: ("a", "bc") and ("ab", "c") give different keys. Without a
// thread, "#F00" and "#ff0000" share one key.
std::string colorIdentityKey(const Json& entry) {
  if (const Json* thread = member(entry, "thread"); isRecord(thread)) {
    Json key = Json::array();
    for (const char* part : {"manufacturer", "series", "code"}) {
      const Json* value = member(*thread, part);
      key.push_back(value ? *value : Json());
    }
    return toJsonText(key);
  }
  const Json* hex = member(entry, "hex");
  return isString(hex) ? expandHexColor(textOf(hex)) : std::string();
}

bool sameColor(const Json& a, const Json& b) { return colorIdentityKey(a) == colorIdentityKey(b); }

bool hasThreadIdentity(const Json& entry) {
  // Tests presence, not validity, so it also holds for a member of the wrong type.
  return member(entry, "thread") != nullptr || member(entry, "catalogRef") != nullptr;
}

std::string threadLabel(const Json& entry) {
  const Json* name = member(entry, "name");
  const std::string nameText = isString(name) ? textOf(name) : std::string();
  const Json* thread = member(entry, "thread");
  if (!isRecord(thread)) return nameText;
  std::string label;
  // Empty parts are skipped together with their separator, so a missing series leaves no gap in
  // the label.
  auto add = [&](const std::string& part) {
    if (part.empty()) return;
    if (!label.empty()) label += " \xC2\xB7 ";
    label += part;
  };
  for (const char* key : {"manufacturer", "series", "code"}) {
    const Json* value = member(*thread, key);
    if (isString(value)) add(textOf(value));
  }
  add(nameText);
  return label;
}

// Existing entries keep their order and content; new ones are appended. An addition that fails
// validation ends the merge with an error, and the caller's palette is untouched because the work
// is done on a copy.
Result<Json> mergePalette(const Json& palette, const Json& additions, UuidSource& uuids) {
  if (!palette.is_array() || !additions.is_array()) return failure("invalid palette");
  Json out = palette;
  std::unordered_set<std::string> keys;
  std::unordered_set<std::string> ids = idsOf(palette);
  for (const Json& entry : palette) keys.insert(colorIdentityKey(entry));
  for (const Json& raw : additions) {
    Json entry = TSR_TRY(validateThreadColor(raw));
    // The insert both tests and records the key, so a colour repeated within the additions is also
    // added just once.
    if (!keys.insert(colorIdentityKey(entry)).second) continue;
    entry.erase("locked");
    // An id clash between different colours gives the newcomer a fresh id, because the existing id
    // may already be referenced. Validation has made sure that the id is a text.
    if (ids.count(entry["id"].get<std::string>()) != 0) entry["id"] = uuids.next();
    ids.insert(entry["id"].get<std::string>());
    out.push_back(std::move(entry));
  }
  return out;
}

// Lists each id once in order of first use, with the objects before the generators.
std::vector<std::string> usedColorIds(const Json& project) {
  std::vector<std::string> ids;
  std::unordered_set<std::string> seen;
  auto visit = [&](const std::string& id) {
    if (seen.insert(id).second) ids.push_back(id);
  };
  for (const char* key : {"objects", "generators"}) {
    if (const Json* part = member(project, key)) walkColorReferences(*part, visit);
  }
  return ids;
}

// Every check comes before the first change, so a failure never yields a half-replaced project.
// The new palette must be non-empty with unique ids.
Result<Json> replacePalette(const Json& project, const Json& newPalette, const Json& replacements) {
  if (!newPalette.is_array() || newPalette.empty()) return failure("invalid palette ids");
  Json palette = Json::array();
  std::unordered_set<std::string> newIds;
  for (const Json& raw : newPalette) {
    Json entry = TSR_TRY(validateThreadColor(raw));
    if (!newIds.insert(entry["id"].get<std::string>()).second) return failure("invalid palette ids");
    palette.push_back(std::move(entry));
  }
  if (!replacements.is_object()) return failure("invalid colour replacement");
  auto replacedInNew = [&](const std::string& id) {
    auto found = replacements.find(id);
    return found != replacements.end() && found->is_string() &&
           newIds.count(found->get<std::string>()) != 0;
  };
  // A used colour may keep its id if the new palette has it; otherwise it needs a replacement that
  // leads into the new palette.
  for (const std::string& id : usedColorIds(project)) {
    if (newIds.count(id) == 0 && !replacedInNew(id)) return failure("used colour needs replacement");
  }
  const Json* oldPalette = member(project, "palette");
  const std::unordered_set<std::string> oldIds =
      internal::isList(oldPalette) ? idsOf(*oldPalette) : std::unordered_set<std::string>();
  for (const auto& [from, to] : replacements.items()) {
    // A replacement must lead from an id of the old palette to one of the new, even when the
    // project does not use the colour.
    if (oldIds.count(from) == 0 || !to.is_string() || newIds.count(to.get<std::string>()) == 0) {
      return failure("invalid colour replacement");
    }
  }
  Json out = project;
  if (replacements.empty()) {
    // Compares the stored palette with the validated one as text, so a difference in spelling or
    // member order counts as a change.
    if (oldPalette && toJsonText(*oldPalette) == toJsonText(palette)) return project;
    out["palette"] = std::move(palette);
    return out;
  }
  for (const char* key : {"objects", "generators"}) {
    if (const Json* part = member(project, key)) {
      bool changed = false;
      Json walked = remapColorReferences(*part, replacements, &changed);
      // A part without replaced references keeps the copy already in out.
      if (changed) out[key] = std::move(walked);
    }
  }
  out["palette"] = std::move(palette);
  return out;
}

std::optional<double> relativeLuminance(std::string_view hex) {
  if (!isHexColor(hex)) return std::nullopt;
  const std::string full = expandHexColor(hex);
  // The check above and the expansion guarantee seven characters with hex digits at 1 to 6, so the
  // substrings exist and stoi cannot throw.
  const int r = std::stoi(full.substr(1, 2), nullptr, 16);
  const int g = std::stoi(full.substr(3, 2), nullptr, 16);
  const int b = std::stoi(full.substr(5, 2), nullptr, 16);
  // The weights add up to 1, so the result runs from 0 for black to 1 for white.
  return 0.2126 * linearChannel(r) + 0.7152 * linearChannel(g) + 0.0722 * linearChannel(b);
}

std::string contrastVariant(std::string_view hex, std::string_view theme) {
  // Any theme other than "light" is treated as dark.
  const std::string own = theme == "light" ? "light" : "dark";
  const std::optional<double> colour = relativeLuminance(hex);
  if (!colour) return own;
  const double darkSurface = *relativeLuminance("#262a33");
  const double lightSurface = 1.0;
  const double ownSurface = own == "light" ? lightSurface : darkSurface;
  const double otherSurface = own == "light" ? darkSurface : lightSurface;
  const double againstOwn = contrastRatio(*colour, ownSurface);
  // Switches only when the contrast on the theme's own surface is below 3 and the other surface
  // does strictly better. White in the light theme has 1.05 / 1.05 = 1 against its own surface and
  // about 14 against the dark one, so the result is "dark".
  if (againstOwn < 3 && contrastRatio(*colour, otherSurface) > againstOwn) {
    return own == "light" ? "dark" : "light";
  }
  return own;
}

ThreadFields threadFields(const Json& entry) {
  ThreadFields out;
  out.hex = threadText(entry, "hex");
  out.name = threadText(entry, "name");
  if (entry.is_object()) {
    auto thread = entry.find("thread");
    if (thread != entry.end() && thread->is_object()) {
      // Set for any thread record, even one whose parts read as empty, so a caller can tell it
      // from an entry with no thread.
      out.hasThread = true;
      out.manufacturer = threadText(*thread, "manufacturer");
      out.series = threadText(*thread, "series");
      out.code = threadText(*thread, "code");
    }
  }
  return out;
}

}  // namespace tsr::model
