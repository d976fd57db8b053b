/*
 * Turns raw project JSON into the normalised design record and builds the record of a new design.
 * Both normalizeProject overloads end in the one that reads a ProjectSource: it fails on a bad
 * hoop, object, palette entry or position compensation, but quietly leaves out optional fields it
 * can't use. Objects are read before group names and generators, since those are kept by the ids
 * the objects mention, and in-the-hoop pruning comes last, on the assembled record. The remaining
 * functions keep the recent colours and work out the design name.
 */
#include "model/project.h"

#include <set>
#include <unordered_map>
#include <unordered_set>

#include "common/js_string.h"
#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/ith_params.h"
#include "model/palette.h"

namespace tsr::model {

using internal::failure;
using internal::isFinite;
using internal::isFiniteIn;
using internal::isList;
using internal::isOneOf;
using internal::isRecord;
using internal::isString;
using internal::isTrue;
using internal::member;
using internal::numberOf;
using internal::textOf;

namespace {

constexpr std::size_t kMaxRecentColors = 8;

Json paletteEntry(const char* id, const char* hex, const char* name) {
  return Json{{"id", id}, {"name", name}, {"hex", hex}, {"locked", true}};
}

// Expects a list, which normalizeProject has checked. An entry without a text id, hex or name
// fails with its position counted from 1, so a bad raw[0] reads "invalid palette color 1"; what
// validateThreadColor refuses carries that function's own message.
Result<Json> readPalette(const Json& raw) {
  if (raw.size() > kMaxPaletteEntries) {
    return failure("too many palette colours (at most " + std::to_string(kMaxPaletteEntries) + ")");
  }
  Json palette = Json::array();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const Json& entry = raw[i];
    if (!isString(member(entry, "id")) || !isString(member(entry, "hex")) ||
        !isString(member(entry, "name"))) {
      return failure("invalid palette color " + std::to_string(i + 1));
    }
    palette.push_back(TSR_TRY(validateThreadColor(entry)));
  }
  return palette;
}

// A whole JSON project as a source; the known objects are the caller's.
class JsonProjectSource final : public ProjectSource {
 public:
  JsonProjectSource(const Json& raw, const KnownObjects* known) : m_raw(raw), m_known(known) {
    // Written with internal:: because the class's own member() hides the imported name. m_objects
    // stays null when objects is missing or not a list, and objectCount() then gives none, which
    // differs from the 0 of an empty list.
    if (const Json* objects = internal::member(raw, "objects"); isList(objects)) m_objects = objects;
  }
  bool isRecord() const override { return m_raw.is_object(); }
  const Json* member(std::string_view key) const override { return internal::member(m_raw, key); }
  std::optional<std::size_t> objectCount() const override {
    return m_objects ? std::optional(m_objects->size()) : std::nullopt;
  }
  // Reads through m_objects unchecked, as the other per-object methods do, so i must lie below a
  // count that objectCount() gave.
  const Json& object(std::size_t i) const override { return (*m_objects)[i]; }
  const Json* objectMember(std::size_t i, std::string_view key) const override {
    return internal::member((*m_objects)[i], key);
  }
  bool isNormalizedObject(std::size_t i) const override {
    return m_known && m_known->isNormalizedObject((*m_objects)[i]);
  }
  Json keptObject(std::size_t i) const override { return (*m_objects)[i]; }

 private:
  const Json& m_raw;
  const KnownObjects* m_known;
  const Json* m_objects = nullptr;
};

// The objects checked, or kept when known; `whole` copies kept ones rather
// than asking the source for their stand-in.
Result<Json> readObjects(const ProjectSource& source, std::size_t count, bool whole) {
  if (count > kMaxObjects) {
    return failure("too many objects (at most " + std::to_string(kMaxObjects) + ")");
  }
  Json objects = Json::array();
  objects.get_ptr<Json::array_t*>()->reserve(count);
  // One answer entry is pushed per source object, in order; stringsOf relies on index i meaning
  // the same object in both.
  for (std::size_t i = 0; i < count; ++i) {
    if (source.isNormalizedObject(i)) {
      objects.push_back(whole ? source.object(i) : source.keptObject(i));
    } else {
      objects.push_back(TSR_TRY(validateDesignObject(source.object(i), i)));
    }
  }
  return objects;
}

// The texts under key of the answer's objects: a kept object's from the
// source, a checked one's from the answer.
std::set<std::string> stringsOf(const ProjectSource& source, const Json& objects, const char* key) {
  std::set<std::string> values;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Json* value = objects[i].is_object() ? member(objects[i], key) : source.objectMember(i, key);
    if (isString(value)) values.insert(textOf(value));
  }
  return values;
}

// Looks at the raw source before readObjects runs, because the answer decides whether kept objects
// are copied whole. It reads two members of an object rather than the object, so a source holding
// its parts apart needn't assemble them.
bool holdsIth(const ProjectSource& source, std::size_t count) {
  if (generatorsHoldIthRecord(source.member("generators"))) return true;
  for (std::size_t i = 0; i < count; ++i) {
    if (objectHoldsIthRecord(source.objectMember(i, "params"), source.objectMember(i, "paramsByMode"))) return true;
  }
  return false;
}

// Keeps a name when some object carries its group id and the name isn't blank; the text is stored
// untrimmed. With nothing left the answer is none, so the field is absent instead of empty.
std::optional<Json> readGroupNames(const Json* raw, const std::set<std::string>& used) {
  if (!isRecord(raw)) return std::nullopt;
  Json out = Json::object();
  for (const auto& [id, name] : raw->items()) {
    if (used.count(id) != 0 && name.is_string() && !jsTrim(name.get<std::string>()).empty()) {
      out[id] = name;
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Generators are read by their own reader; here only those that own an
// object are kept, so a generator whose objects are all gone goes with them.
std::optional<Json> readGenerators(const Json* raw, const std::set<std::string>& owners) {
  if (!isRecord(raw)) return std::nullopt;
  Json out = Json::object();
  for (const auto& [id, generator] : raw->items()) {
    if (owners.count(id) != 0 && generator.is_object()) out[id] = generator;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// A frame with a non-finite number, or a size of zero or less, is skipped without failing the
// project. Unlike the group names, a list whose frames all drop out still gives an empty list;
// none is for a value that isn't a list.
std::optional<Json> readManualHoops(const Json* raw) {
  if (!isList(raw)) return std::nullopt;
  Json out = Json::array();
  for (const Json& frame : *raw) {
    const Json* w = member(frame, "w");
    const Json* h = member(frame, "h");
    if (!isFinite(member(frame, "x")) || !isFinite(member(frame, "y")) || !isFinite(w) ||
        !isFinite(h) || numberOf(w) <= 0 || numberOf(h) <= 0) {
      continue;
    }
    Json entry{{"x", frame["x"]}, {"y", frame["y"]}, {"w", *w}, {"h", *h}};
    // 90 is the one turn kept: a frame with rot 45 stays, without its rot.
    if (const Json* rot = member(frame, "rot"); isFinite(rot) && numberOf(rot) == 90) entry["rot"] = 90;
    out.push_back(std::move(entry));
  }
  return out;
}

// The mode, flag and offset settings are written for their special values alone; other values
// leave the field absent without failing the project. An offset of x 0, y 0 is left out, while x
// 0, y 5 is kept.
void copyLayoutFields(Json& out, const ProjectSource& raw) {
  if (auto hoops = readManualHoops(raw.member("manualHoops"))) out["manualHoops"] = std::move(*hoops);
  if (isOneOf(raw.member("multiHoopMode"), {"manual"})) out["multiHoopMode"] = "manual";
  if (const Json* offset = raw.member("multiHoopOffsetMm"); internal::isPoint(offset)) {
    if (numberOf(member(*offset, "x")) != 0 || numberOf(member(*offset, "y")) != 0) {
      out["multiHoopOffsetMm"] = internal::pointOf(offset);
    }
  }
  if (isTrue(raw.member("bundlePatches"))) out["bundlePatches"] = true;
  if (isOneOf(raw.member("patchTackStops"), {"once"})) out["patchTackStops"] = "once";
  // The symmetry registry is checked by its own reader against the objects.
  for (const char* key : {"symmetryAxes", "symmetryLinks"}) {
    if (const Json* registry = raw.member(key); isRecord(registry) && !registry->empty()) {
      out[key] = *registry;
    }
  }
}

std::unordered_map<std::string, std::string> hexById(const Json& palette) {
  std::unordered_map<std::string, std::string> hexes;
  if (!palette.is_array()) return hexes;
  for (const Json& entry : palette) {
    const Json* id = member(entry, "id");
    const Json* hex = member(entry, "hex");
    // Lower case on both sides of the comparison keeps #ABC to #abc from counting as a colour
    // change; of two entries with the same id the first stands.
    if (isString(id) && isString(hex)) hexes.emplace(textOf(id), asciiLower(textOf(hex)));
  }
  return hexes;
}

const Json* appliqueFabric(const Json& object) {
  const Json* params = member(object, "params");
  if (!params || !isOneOf(member(*params, "mode"), {"applique"})) return nullptr;
  const Json* fabric = member(*params, "fabricHex");
  return isString(fabric) ? fabric : nullptr;
}

}  // namespace

ProjectDefaults ProjectDefaults::builtIn() {
  Json palette = Json::array({
      paletteEntry("th-black", "#1a1a1a", "Schwarz"), paletteEntry("th-white", "#f5f5f0", "Weiß"),
      paletteEntry("th-red", "#cb3939", "Rot"), paletteEntry("th-blue", "#2871c5", "Blau"),
      paletteEntry("th-green", "#3f8742", "Grün"), paletteEntry("th-yellow", "#f9af36", "Gelb"),
      paletteEntry("th-orange", "#f07814", "Orange"), paletteEntry("th-purple", "#762da2", "Violett"),
      paletteEntry("th-pink", "#b42764", "Pink"), paletteEntry("th-brown", "#6a4f47", "Braun"),
      paletteEntry("th-gray", "#808080", "Grau"), paletteEntry("th-skin", "#eac4a8", "Beige"),
  });
  Json hoop{{"name", "bernette S (100 × 100 mm)"}, {"widthMm", 100}, {"heightMm", 100}};
  return ProjectDefaults{std::move(palette), std::move(hoop)};
}

// Locks each palette entry that is an object, whatever its locked field said. The hoop is copied
// unchecked, so the defaults must hold a valid one. image is present as null, as normalizeProject
// also writes it when there is no picture.
Json newProject(const ProjectDefaults& defaults) {
  Json palette = Json::array();
  if (defaults.palette.is_array()) {
    for (Json entry : defaults.palette) {
      if (entry.is_object()) entry["locked"] = true;
      palette.push_back(std::move(entry));
    }
  }
  Json out = Json::object();
  out["designName"] = kNewDesignName;
  out["objects"] = Json::array();
  out["palette"] = std::move(palette);
  out["hoop"] = defaults.hoop;
  out["image"] = nullptr;
  return out;
}

// One bad field fails the whole block even when enabled is false, for example a strengthPct of 12.
// The copy takes just the five checked keys, so extra members fall away.
Result<Json> validatePositionCompensation(const Json& raw) {
  const Json* version = member(raw, "modelVersion");
  if (!raw.is_object() || !internal::isBoolean(member(raw, "enabled")) || !isFinite(version) ||
      numberOf(version) != 1 || !isFiniteIn(member(raw, "strengthPct"), 0, 10) ||
      !isFiniteIn(member(raw, "rangeMm"), 1, 100) || !isFiniteIn(member(raw, "maxShiftMm"), 0.1, 3)) {
    return failure("position.error.settings");
  }
  Json out = Json::object();
  for (const char* key : {"enabled", "modelVersion", "strengthPct", "rangeMm", "maxShiftMm"}) {
    out[key] = raw[key];
  }
  return out;
}

Json defaultPositionCompensation() {
  return Json{{"enabled", false}, {"modelVersion", 1}, {"strengthPct", 1}, {"rangeMm", 20},
              {"maxShiftMm", 1}};
}

Result<Json> validateHoop(const Json& raw) {
  if (!isString(member(raw, "name")) || !isFinite(member(raw, "widthMm")) ||
      !isFinite(member(raw, "heightMm"))) {
    return failure("invalid hoop");
  }
  Json out{{"name", raw["name"]}, {"widthMm", raw["widthMm"]}, {"heightMm", raw["heightMm"]}};
  if (const Json* side = member(raw, "mountSide");
      isOneOf(side, {"left", "right", "both", "inner", "none"})) {
    out["mountSide"] = *side;
  }
  return out;
}

Json normalizeBackgroundImage(const Json* raw) {
  if (!isRecord(raw)) return nullptr;
  // Just the first 11 characters, the length of data:image/, are lowered and compared, so
  // DATA:IMAGE/png passes.
  const Json* dataUrl = member(*raw, "dataUrl");
  // Only a picture may become the background; the page shows the URL as an
  // image source, so any other scheme is refused here.
  if (!isString(dataUrl) || !asciiLower(textOf(dataUrl).substr(0, 11)).starts_with("data:image/")) {
    return nullptr;
  }
  for (const char* key : {"xMm", "yMm", "widthMm", "heightMm", "opacity"}) {
    if (!isFinite(member(*raw, key))) return nullptr;
  }
  Json out = Json::object();
  for (const char* key : {"dataUrl", "xMm", "yMm", "widthMm", "heightMm", "opacity"}) out[key] = (*raw)[key];
  // visible is written either way and is true only for a stored true; locked and rotationDeg are
  // left out when false or zero.
  out["visible"] = isTrue(member(*raw, "visible"));
  if (isTrue(member(*raw, "locked"))) out["locked"] = true;
  if (const Json* r = member(*raw, "rotationDeg"); isFinite(r) && numberOf(r) != 0) out["rotationDeg"] = *r;
  return out;
}

Result<Json> normalizeProject(const Json& raw, std::string_view fallbackName,
                              const KnownObjects* known) {
  return normalizeProject(JsonProjectSource(raw, known), fallbackName);
}

Result<Json> normalizeProject(const ProjectSource& raw, std::string_view fallbackName) {
  if (!raw.isRecord()) return failure("missing project data");
  const std::optional<std::size_t> count = raw.objectCount();
  const Json* rawPalette = raw.member("palette");
  if (!count || !isList(rawPalette)) return failure("missing objects/palette");
  // Null stands in for a missing hoop, so that fails with the same "invalid hoop" as a malformed
  // one.
  static const Json kNoHoop;
  const Json* rawHoop = raw.member("hoop");
  Json hoop = TSR_TRY(validateHoop(rawHoop ? *rawHoop : kNoHoop));
  Json image = normalizeBackgroundImage(raw.member("image"));
  const bool ith = holdsIth(raw, *count);
  Json objects = TSR_TRY(readObjects(raw, *count, ith));
  Json palette = TSR_TRY(readPalette(*rawPalette));
  std::optional<Json> compensation;
  if (const Json* pc = raw.member("positionCompensation")) {
    compensation = TSR_TRY(validatePositionCompensation(*pc));
  }
  Json out = jsonRecord(17);
  if (compensation) out["positionCompensation"] = std::move(*compensation);
  out["designName"] = designNameFor(raw.member("designName"), fallbackName);
  // Collected before the objects move into out; afterwards the local list no longer holds them.
  const std::set<std::string> groups = stringsOf(raw, objects, "groupId");
  const std::set<std::string> owners = stringsOf(raw, objects, "genId");
  out["objects"] = std::move(objects);
  out["palette"] = std::move(palette);
  if (const Json* recent = raw.member("recentColors"); isList(recent)) {
    Json colors = normalizeRecentColors(*recent);
    if (!colors.empty()) out["recentColors"] = std::move(colors);
  }
  out["hoop"] = std::move(hoop);
  out["image"] = std::move(image);
  if (auto names = readGroupNames(raw.member("groupNames"), groups)) out["groupNames"] = std::move(*names);
  if (auto generators = readGenerators(raw.member("generators"), owners)) {
    out["generators"] = std::move(*generators);
  }
  copyLayoutFields(out, raw);
  // The pruning edits objects inside out, which is why readObjects copied them whole when ith
  // holds.
  if (ith) pruneIthReferencesInPlace(out);
  return out;
}

// The first of equal colours stays, compared after expansion: #ABC, red, #aabbcc gives just
// #aabbcc. Reading stops at the eighth colour kept.
Json normalizeRecentColors(const Json& list) {
  Json out = Json::array();
  if (!list.is_array()) return out;
  std::unordered_set<std::string> seen;
  for (const Json& item : list) {
    if (!item.is_string() || !isHexColor(item.get<std::string>())) continue;
    std::string color = expandHexColor(item.get<std::string>());
    if (!seen.insert(color).second) continue;
    out.push_back(std::move(color));
    if (out.size() == kMaxRecentColors) break;
  }
  return out;
}

// Compares two states of a project and puts the changed colours at the front of recentColors. A
// palette entry counts when its id is new or its hex differs; an applique fabric counts when the
// same object had a different one before, so adding an object adds no fabric. With no change,
// after is returned as it came.
Json rememberRecentColors(const Json& before, const Json& after) {
  std::vector<std::string> collected;  // most recent last
  const Json* beforePalette = member(before, "palette");
  const Json* afterPalette = member(after, "palette");
  if (isList(afterPalette) && (!beforePalette || *beforePalette != *afterPalette)) {
    const auto old = beforePalette ? hexById(*beforePalette) : hexById(Json());
    for (const Json& entry : *afterPalette) {
      const Json* id = member(entry, "id");
      const Json* hex = member(entry, "hex");
      if (!isString(id) || !isString(hex)) continue;
      auto found = old.find(textOf(id));
      if (found == old.end() || found->second != asciiLower(textOf(hex))) collected.push_back(textOf(hex));
    }
  }
  const Json* beforeObjects = member(before, "objects");
  const Json* afterObjects = member(after, "objects");
  if (isList(afterObjects) && (!beforeObjects || *beforeObjects != *afterObjects)) {
    std::unordered_map<std::string, std::string> oldFabric;
    if (isList(beforeObjects)) {
      for (const Json& object : *beforeObjects) {
        const Json* fabric = appliqueFabric(object);
        if (fabric && isString(member(object, "id"))) oldFabric.emplace(object["id"].get<std::string>(), textOf(fabric));
      }
    }
    for (const Json& object : *afterObjects) {
      const Json* fabric = appliqueFabric(object);
      if (!fabric || !isString(member(object, "id"))) continue;
      auto found = oldFabric.find(object["id"].get<std::string>());
      if (found != oldFabric.end() && found->second != textOf(fabric)) collected.push_back(textOf(fabric));
    }
  }
  if (collected.empty()) return after;
  Json list = Json::array();
  // Reversed so the latest comes first: collected A, B and stored C give B, A, C. Fabrics were
  // collected after palette colours and so lead. Because normalizeRecentColors keeps the first of
  // equals, a colour used again moves to the front.
  for (auto it = collected.rbegin(); it != collected.rend(); ++it) list.push_back(*it);
  if (const Json* recent = member(after, "recentColors"); isList(recent)) {
    for (const Json& color : *recent) list.push_back(color);
  }
  Json out = after;
  Json colors = normalizeRecentColors(list);
  // recentColors sits after the palette; the record's field order is fixed.
  Json ordered = Json::object();
  // Rebuilt key by key: the old list is skipped and the new one goes in just before hoop, or at
  // the end when there is no hoop.
  for (const auto& [key, value] : out.items()) {
    if (key == "recentColors") continue;
    if (key == "hoop" && !colors.empty()) ordered["recentColors"] = colors;
    ordered[key] = value;
  }
  if (!ordered.contains("recentColors") && !colors.empty()) ordered["recentColors"] = colors;
  return ordered;
}

// A stored name equal to kNewDesignName counts as unnamed, so with the base name Rose the design
// becomes Rose. Names are trimmed, and blank ones fall through to the next choice.
std::string designNameFor(const Json* storedName, std::string_view baseName) {
  if (isString(storedName)) {
    std::string stored = jsTrim(textOf(storedName));
    if (!stored.empty() && stored != kNewDesignName) return stored;
  }
  std::string fallback = jsTrim(baseName);
  if (!fallback.empty()) return fallback;
  return std::string(kNewDesignName);
}

// Both slash kinds separate folders, and just the last extension is cut: a/Rose.v2.json gives
// Rose.v2. A path such as .json gives an empty text, for which designNameFor falls back to
// kNewDesignName.
std::string fileBaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot != std::string_view::npos) last = last.substr(0, dot);
  return jsTrim(last);
}

}  // namespace tsr::model
