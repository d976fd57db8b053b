// The project file reader: checks in a fixed order, each failing at once
// with its own message, then the normalised Project.
#include "model/project_file.h"

#include <cmath>
#include <set>

#include "common/js_number.h"
#include "model/design_object.h"
#include "model/generators.h"
#include "model/internal/document_budget.h"
#include "model/internal/json_fields.h"
#include "model/internal/params_walk.h"
#include "model/ith_expansion.h"
#include "model/project.h"
#include "model/stitch_font.h"
#include "model/symmetry_registry.h"

namespace tsr::model {

using internal::anyGenerator;
using internal::failure;
using internal::isKind;
using internal::isMode;
using internal::isRecord;
using internal::isString;
using internal::kObjectParams;
using internal::member;
using internal::numberOf;
using internal::textOf;

namespace {

// readGlyphPool refuses a pool past these counts; the stitches of all its glyphs together have a
// bound of their own.
constexpr std::size_t kMaxPoolFonts = 4096;
constexpr std::size_t kMaxPoolGlyphsPerFont = 4096;

// The stored version as JavaScript's String() would show it.
std::string versionText(const Json* version) {
  if (!version) return "undefined";
  if (version->is_string()) return version->get<std::string>();
  if (version->is_number()) return formatNumber(version->get<double>());
  if (version->is_object()) return "[object Object]";
  // An array joins its parts with commas and shows null as nothing, so [1,null,2] reads 1,,2.
  if (version->is_array()) {
    std::string out;
    for (std::size_t i = 0; i < version->size(); ++i) {
      if (i) out += ',';
      if (!(*version)[i].is_null()) out += versionText(&(*version)[i]);
    }
    return out;
  }
  return toJsonText(*version);
}

// Size and value count are tested on the text, before a tree is built, so an oversized file fails
// without the memory for parsing it. The parser's own limit errors pass on with their text.
Result<Json> readEnvelope(std::string_view text) {
  if (text.size() > kMaxProjectFileBytes) return failure("Project file too large (more than 64 MiB)");
  if (internal::documentValuesExceed(text, kMaxProjectFileValues)) {
    return failure("Project file too large for memory (more than 16 million values)");
  }
  Result<Json> parsed = readJsonText(text, JsonTextLimits{.maxBytes = kMaxProjectFileBytes});
  if (parsed.isError()) {
    // Bounds name themselves; anything the parser itself refused is just not JSON.
    if (parsed.error().message.starts_with("invalid JSON")) return failure("not valid JSON");
    return parsed.releaseError();
  }
  return parsed.releaseValue();
}

// parseProject asks this of the stored project and again after dissolveRetiredStitchBuilds, since
// later steps index both members directly.
bool hasObjectsAndPalette(const Json& project) {
  return internal::isList(member(project, "objects")) && internal::isList(member(project, "palette"));
}

// A shape generator with none of the three fields passes at every version. With one of them the
// version test comes first, so a version 7 file is told to use version 8 even when the value is
// malformed too; from 8 on the values are checked.
Result<void> checkShapePlacements(const Json& project, double version) {
  const Json* generators = member(project, "generators");
  if (!isRecord(generators)) return {};
  for (const auto& [id, g] : generators->items()) {
    if (!isKind(g, "shape")) continue;
    const Json* placement = member(g, "placement");
    const Json* start = member(g, "pathStart");
    const Json* reversed = member(g, "pathReversed");
    if (!placement && !start && !reversed) continue;
    if (version < 8) return failure("shape placement requires project version 8");
    if (placement) TSR_TRY(validateAffinePlacement(*placement));
    if (reversed && !reversed->is_boolean()) return failure("invalid shape direction");
    if (start) {
      const Json* sub = member(*start, "sub");
      if (!internal::isInteger(sub) || numberOf(sub) < 0) return failure("invalid shape start");
      if (!internal::isPoint(member(*start, "near"))) return failure("invalid point in shape start");
    }
  }
  return {};
}

// Asks whether a field is present, since nothing has checked its content yet. The newest
// requirement is tested first: a version 6 file with both a satin widthProfile and an ith
// frontSeamOffsetMm is told about version 10, not 7.
Result<void> checkRawFeatures(const Json& project, double version) {
  if (version < 10 &&
      internal::anyParams(project, kObjectParams | internal::kPatternParams | internal::kPatternParts,
                          [](const Json& s) { return isMode(s, "satin") && member(s, "widthProfile"); })) {
    return failure("satin width profiles require project version 10");
  }
  // An empty glyphAliases, as {} or [], carries no alias and is let through in older files.
  if (version < 9 && anyGenerator(project, [](const Json& g) {
        const Json* aliases = member(g, "glyphAliases");
        return isKind(g, "text") && aliases && !(aliases->is_object() && aliases->empty()) &&
               !(aliases->is_array() && aliases->empty());
      })) {
    return failure("unencoded text glyphs require project version 9");
  }
  if (version < 7 &&
      internal::anyParams(project, kObjectParams | internal::kPatternParams | internal::kPatternParts,
                          [](const Json& s) { return isMode(s, "ith") && member(s, "frontSeamOffsetMm"); })) {
    return failure("ITH allowance placement requires project version 7");
  }
  return {};
}

// The pool maps a font key to its glyphs by character. Each glyph is validated and must name the
// character it is filed under, since restorePooledGlyphs looks it up by that; one filed under A
// that names B fails.
Result<Json> readGlyphPool(const Json& pool, double version) {
  if (version < 5 || !pool.is_object() || pool.size() > kMaxPoolFonts) return failure("invalid stitch font pool");
  Json out = Json::object();
  std::size_t total = 0;
  for (const auto& [key, font] : pool.items()) {
    if (!font.is_object() || font.size() > kMaxPoolGlyphsPerFont) return failure("invalid stitch font pool");
    Json glyphs = Json::object();
    for (const auto& [character, raw] : font.items()) {
      Json glyph = TSR_TRY(validateStitchGlyph(raw));
      // The sum runs over all fonts, so kMaxFontStitches bounds the pool as a whole here, and
      // reading stops at the glyph that passes it.
      total += glyph["stitches"].size();
      if (glyph["character"] != character || total > kMaxFontStitches) {
        return failure("invalid stitch font pool size");
      }
      glyphs[character] = std::move(glyph);
    }
    out[key] = std::move(glyphs);
  }
  return out;
}

// Objects that name their glyph by character take it back from the pool.
Result<void> restorePooledGlyphs(Json& project, const Json& pool) {
  // Works before normalizeProject, so entries of the wrong type are skipped and left to it. A
  // glyph already in the source stays and the pool isn't consulted.
  for (Json& object : project["objects"]) {
    if (!object.is_object() || !object.contains("stitchSource") || !object["stitchSource"].is_object()) continue;
    Json& source = object["stitchSource"];
    if (source.contains("glyph")) continue;
    const Json* fontId = member(source, "fontId");
    const Json* content = member(source, "contentVersion");
    const Json* character = member(source, "character");
    if (!isString(fontId) || !isString(content) || !isString(character)) {
      return failure("missing stitch font glyph source");
    }
    // The pool key joins both parts: font f1 with content version v2 is looked up as f1/v2.
    const std::string key = textOf(fontId) + "/" + textOf(content);
    const Json* font = member(pool, key);
    const Json* glyph = font ? member(*font, textOf(character)) : nullptr;
    if (!glyph) return failure("missing stitch font glyph source");
    source["glyph"] = *glyph;
  }
  return {};
}

// Runs on the normalised project, which is why an entry's id is read as text without a test:
// readPalette refused entries lacking one.
Result<void> checkObjects(const Json& project, double version) {
  std::set<std::string> palette;
  for (const Json& entry : project["palette"]) palette.insert(entry["id"].get<std::string>());
  const bool joinedSatin = anyParams(project, kObjectParams, [](const Json& s) {
    return isMode(s, "satin") && (member(s, "pathRole") || member(s, "subpathWidthProfiles"));
  });
  if (version < 16 && joinedSatin) return failure("joined satin requires project version 16");
  if (version < 9 && internal::anyObject(project, [](const Json& o) { return member(o, "stopAfter") != nullptr; })) {
    return failure("object machine stops require project version 9");
  }
  for (const Json& object : project["objects"]) {
    if (!object.contains("stitchSource")) continue;
    if (version < 5) return failure("stitch fonts require project version 5");
    if (!isMode(object["params"], "manual")) return failure("invalid stitch font mode");
    for (const std::string& color : stitchSourceColors(object)) {
      if (palette.count(color) == 0) return failure("missing stitch font colour");
    }
    // Called for its error alone; the placed result is dropped.
    TSR_TRY(placeStitchGlyph(object));
  }
  return {};
}

// genId and patternPose go together, and the objects stay in the design as plain ones.
void dropOwnership(Json& objects, const std::string& generatorId) {
  for (Json& object : objects) {
    if (object.value("genId", std::string()) != generatorId) continue;
    object.erase("genId");
    object.erase("patternPose");
  }
}

// Only generators that own an object are read; one the reader gives up on is
// dropped, and a radial pattern's copies stop being copies with it.
Result<void> readGenerators(Json& out, const Json* raw) {
  // normalizeProject copied the generators unread, so they are taken out first and return only as
  // readGenerator gives them; if none is kept the field stays absent.
  out.erase("generators");
  if (!isRecord(raw)) return {};
  std::set<std::string> owners;
  for (const Json& object : out["objects"]) {
    if (const Json* gen = member(object, "genId"); isString(gen)) owners.insert(textOf(gen));
  }
  Json kept = Json::object();
  for (const auto& [id, generator] : raw->items()) {
    if (owners.count(id) == 0) continue;
    std::optional<Json> spec = TSR_TRY(readGenerator(generator));
    if (spec) {
      kept[id] = std::move(*spec);
    } else if (member(generator, "radial")) {
      dropOwnership(out["objects"], id);
    }
  }
  if (kept.empty()) return {};
  // The generators sit between the group names and the multi-hoop fields.
  Json ordered = jsonRecord(out.size() + 1);
  // Walks the fields and inserts generators before the first one that doesn't belong ahead of it.
  // With designName, objects, palette, hoop, image, manualHoops it lands before manualHoops; with
  // nothing after image or groupNames it goes at the end. A new field that belongs earlier must
  // join this list.
  bool placed = false;
  for (auto& [key, value] : out.items()) {
    if (!placed && key != "positionCompensation" && key != "designName" && key != "objects" &&
        key != "palette" && key != "recentColors" && key != "hoop" && key != "image" && key != "groupNames") {
      ordered["generators"] = kept;
      placed = true;
    }
    ordered[key] = std::move(value);
  }
  if (!placed) ordered["generators"] = std::move(kept);
  out = std::move(ordered);
  return {};
}

// Checked after readGenerators, so a generator dropped there can't fail the file for its version.
Result<void> checkKeptGenerators(const Json& project, double version) {
  if (version < 15 && anyGenerator(project, generatorUsesNewerShapes)) {
    return failure("these shapes require project version 15");
  }
  if (version < 13 &&
      (internal::anyObject(project,
                           [](const Json& o) {
                             const Json* source = member(o, "stitchSource");
                             return source && member(*source, "colorOrderGroup");
                           }) ||
       anyGenerator(project, [](const Json& g) { return isKind(g, "stitch-text") && member(g, "colorOrder"); }))) {
    return failure("stitch colour ordering requires project version 13");
  }
  return {};
}

}  // namespace

// The order of steps decides which message a file with several faults gets: size and syntax, then
// kind and version, then the raw project's features, then the normalised project. The stored
// version is passed along because many checks depend on it.
Result<Json> parseProject(std::string_view text, std::string_view fallbackName) {
  Json file = TSR_TRY(readEnvelope(text));
  if (!internal::isOneOf(member(file, "kind"), {"tessaryn-project", "hemforge-project"})) {
    return failure("not a Tessaryn project file");
  }
  const Json* version = member(file, "version");
  // A missing version is reported as "unsupported project version undefined".
  if (!internal::isFinite(version) || numberOf(version) > kProjectFileVersion) {
    return failure("unsupported project version " + versionText(version));
  }
  const double v = numberOf(version);
  const Json* rawProject = member(file, "project");
  if (!isRecord(rawProject)) return failure("missing project data");
  if (!hasObjectsAndPalette(*rawProject)) return failure("missing objects/palette");
  Json project = TSR_TRY(dissolveRetiredStitchBuilds(*rawProject, v));
  if (!hasObjectsAndPalette(project)) return failure("missing objects/palette");
  TSR_TRY(checkShapePlacements(project, v));
  TSR_TRY(checkRawFeatures(project, v));
  // The pool lies beside the project in the file, and its glyphs must be back in the objects
  // before normalizeProject checks those.
  if (const Json* pool = member(file, "stitchGlyphs")) {
    Json glyphs = TSR_TRY(readGlyphPool(*pool, v));
    TSR_TRY(restorePooledGlyphs(project, glyphs));
  }
  // Tested before normalising, which isn't told the version and would accept a valid block from an
  // older file.
  if (v < 12 && member(project, "positionCompensation")) return failure("position.error.settings");
  Json out = TSR_TRY(normalizeProject(project, fallbackName));
  TSR_TRY(checkObjects(out, v));
  TSR_TRY(readGenerators(out, member(project, "generators")));
  TSR_TRY(checkKeptGenerators(out, v));
  Json checked = TSR_TRY(validateSymmetryRegistry(out, project, v));
  // The motif steps are derived from where the objects lie, so a file
  // written by hand or by an older program reads with them put right.
  if (!holdsIthObjects(checked)) return checked;
  return expandIthProject(checked).project;
}

}  // namespace tsr::model
