// The project file writer and its choice of version.
#include <map>
#include <string>

#include "common/js_string.h"
#include "model/generators.h"
#include "model/internal/document_budget.h"
#include "model/internal/json_fields.h"
#include "model/internal/params_walk.h"
#include "model/ith_expansion.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/project_file.h"
#include "model/stitch_params.h"

namespace tsr::model {

using internal::anyGenerator;
using internal::anyObject;
using internal::anyParams;
using internal::failure;
using internal::isKind;
using internal::isMode;
using internal::isRecord;
using internal::isString;
using internal::kObjectParams;
using internal::member;
using internal::textOf;

namespace {

// True when a satin record has at least one of the keys. A key left behind in a record of another
// mode does not raise the version.
bool isSatinWith(const Json& params, std::initializer_list<const char*> keys) {
  if (!isMode(params, "satin")) return false;
  for (const char* key : keys) {
    if (member(params, key)) return true;
  }
  return false;
}

bool isRedwork(const Json& params) {
  return isMode(params, "running") && internal::isOneOf(member(params, "route"), {"redwork"});
}

// An empty record counts as absent. serializeProject leaves out empty symmetry records by the same
// rule, so they neither raise the version nor reach the file.
bool hasEntries(const Json& project, const char* key) {
  const Json* value = member(project, key);
  return isRecord(value) && !value->empty();
}

// The presence of "joined" decides; its value is not looked at here.
bool hasJoinedLink(const Json& project) {
  const Json* links = member(project, "symmetryLinks");
  if (!isRecord(links)) return false;
  for (const auto& [id, link] : links->items()) {
    if (member(link, "joined")) return true;
  }
  return false;
}

// The mask also takes in kShapeStitch, which needs10 leaves out. When a new satin field is added,
// choose the places to search as well as the key.
bool needs16(const Json& p) {
  return hasJoinedLink(p) ||
         anyParams(p, kObjectParams | internal::kPatternParams | internal::kPatternParts | internal::kShapeStitch,
                   [](const Json& s) {
                     return isSatinWith(s, {"pathRole", "subpathWidthProfiles"});
                   });
}

// Either a palette entry tied to a thread or catalogue, or a generator with one of the newer
// shapes, is enough.
bool needs15(const Json& p) {
  if (const Json* palette = member(p, "palette"); internal::isList(palette)) {
    for (const Json& entry : *palette) {
      if (member(entry, "thread") || member(entry, "catalogRef")) return true;
    }
  }
  return anyGenerator(p, generatorUsesNewerShapes);
}

bool needs13(const Json& p) {
  return anyObject(p, [](const Json& o) {
           const Json* source = member(o, "stitchSource");
           return source && member(*source, "colorOrderGroup");
         }) ||
         anyGenerator(p, [](const Json& g) { return isKind(g, "stitch-text") && member(g, "colorOrder"); });
}

bool needs10(const Json& p) {
  return anyParams(p, kObjectParams | internal::kPatternParams | internal::kPatternParts,
                   [](const Json& s) { return isSatinWith(s, {"widthProfile"}); });
}

// An empty glyphAliases record does not count, so a text without aliases can stay at a lower
// version.
bool needs9(const Json& p) {
  return anyObject(p, [](const Json& o) { return member(o, "stopAfter") != nullptr; }) ||
         anyGenerator(p, [](const Json& g) {
           const Json* aliases = member(g, "glyphAliases");
           return isKind(g, "text") && isRecord(aliases) && !aliases->empty();
         });
}

// Placement, start and direction count on shape generators alone; the same keys on another kind
// are passed over.
bool needs8(const Json& p) {
  return hasEntries(p, "symmetryAxes") || hasEntries(p, "symmetryLinks") ||
         anyObject(p, [](const Json& o) { return member(o, "symmetry") || member(o, "stitchPlacement"); }) ||
         anyGenerator(p, [](const Json& g) {
           return isKind(g, "shape") && (member(g, "placement") || member(g, "pathStart") || member(g, "pathReversed"));
         });
}

bool needs7(const Json& p) {
  return anyParams(p, kObjectParams | internal::kPatternParams | internal::kPatternParts,
                   [](const Json& s) { return isMode(s, "ith"); });
}

bool needs5(const Json& p) {
  return anyObject(p, [](const Json& o) { return member(o, "stitchSource") != nullptr; }) ||
         anyGenerator(p, [](const Json& g) { return isKind(g, "stitch-text"); });
}

// Unlike needs7, this search leaves out kPatternParams, and so does needs2.
bool needs3(const Json& p) {
  return anyParams(p, kObjectParams | internal::kPatternParts, [](const Json& s) { return isMode(s, "quilt"); });
}

bool needs2(const Json& p) {
  return anyParams(p, kObjectParams | internal::kPatternParts, isRedwork) ||
         anyGenerator(p, [](const Json& g) { return isKind(g, "pattern") && member(g, "radial"); });
}

// Pools each glyph once under "<fontId>/<contentVersion>"; objects keep the
// character they show instead of their own copy of the glyph.
Result<Json> poolGlyphs(const Json& objects, Json& pool) {
  // Holds the JSON text of the first glyph seen for each key and character, to compare later
  // copies with.
  std::map<std::pair<std::string, std::string>, std::string> written;
  Json out = Json::array();
  for (const Json& object : objects) {
    const Json* source = member(object, "stitchSource");
    const Json* glyph = source ? member(*source, "glyph") : nullptr;
    // An object without a complete glyph source is copied unchanged and keeps its place, so the
    // order of the objects is kept.
    if (!isRecord(glyph) || !isString(member(*source, "fontId")) ||
        !isString(member(*source, "contentVersion")) || !isString(member(*glyph, "character"))) {
      out.push_back(object);
      continue;
    }
    const std::string key = textOf(member(*source, "fontId")) + "/" + textOf(member(*source, "contentVersion"));
    const std::string character = textOf(member(*glyph, "character"));
    std::string text = toJsonText(*glyph);
    // try_emplace leaves an existing entry alone. With two objects showing "A" of one font
    // version, the first stores its text and fills the pool; the second finds fresh false and must
    // match that text exactly, or the save fails.
    auto [at, fresh] = written.try_emplace({key, character}, text);
    if (!fresh && at->second != text) return failure("conflicting stitch font content version");
    if (fresh) {
      if (!pool.contains(key)) pool[key] = Json::object();
      pool[key][character] = *glyph;
    }
    Json pooled = object;
    // The glyph is taken out of a copy, since the caller's project must keep its glyphs after a
    // save.
    pooled["stitchSource"].erase("glyph");
    pooled["stitchSource"]["character"] = character;
    out.push_back(std::move(pooled));
  }
  return out;
}

Json trimStitchTextFonts(const Json& generators) {
  Json out = generators;
  for (auto& [id, generator] : out.items()) {
    if (!isKind(generator, "stitch-text")) continue;
    const Json* text = member(generator, "text");
    Json* font = generator.contains("font") ? &generator["font"] : nullptr;
    // A generator without a text or a proper glyph record is left as it is and does not fail the
    // save.
    if (!isString(text) || !font || !font->contains("glyphs") || !(*font)["glyphs"].is_object()) continue;
    Json kept = Json::object();
    for (const auto& [character, glyph] : (*font)["glyphs"].items()) {
      // The glyph's key is searched as a run of bytes in the text: for "AB" the glyphs "A" and "B"
      // stay and "C" goes.
      if (textOf(text).find(character) != std::string::npos) kept[character] = glyph;
    }
    (*font)["glyphs"] = std::move(kept);
  }
  return out;
}

// Fill records no longer carry a turn style; a style the reader would not
// have accepted means the record did not come from it.
Result<void> dropFillTurnStyles(Json& value) {
  // Walks the whole tree, because fill records also occur below the objects, for instance within
  // generators. The first refused style ends the walk and is passed up through TSR_TRY.
  if (value.is_object()) {
    if (isMode(value, "fill") && value.contains("turnStyle")) {
      if (!isRetiredTurnStyle(&value["turnStyle"])) return failure("invalid fill turn style");
      value.erase("turnStyle");
    }
    for (auto& [key, child] : value.items()) TSR_TRY(dropFillTurnStyles(child));
  } else if (value.is_array()) {
    for (Json& child : value) TSR_TRY(dropFillTurnStyles(child));
  }
  return {};
}

}  // namespace

// Asks from the highest version down, so the newest feature decides: a quilt with a threaded
// palette colour gives 15, not 3. A check for a new version must go above the ones for lower
// versions. The results 4, 6, 11 and 14 do not occur.
int projectFileVersion(const Json& p) {
  if (needs16(p)) return 16;
  if (needs15(p)) return 15;
  if (needs13(p)) return 13;
  if (member(p, "positionCompensation")) return 12;
  if (needs10(p)) return 10;
  if (needs9(p)) return 9;
  if (needs8(p)) return 8;
  if (needs7(p)) return 7;
  if (needs5(p)) return 5;
  if (needs3(p)) return 3;
  if (needs2(p)) return 2;
  return 1;
}

Result<std::string> serializeProject(const Json& rawProject, std::optional<std::string_view> preview) {
  if (!rawProject.is_object()) return failure("missing project data");
  // The motif steps are written as the objects lie now.
  Json expanded;
  // From here on everything uses the expanded project if there is one, including the choice of
  // version; a null value means that no expansion was needed.
  if (holdsIthObjects(rawProject)) expanded = expandIthProject(rawProject).project;
  const Json& project = expanded.is_null() ? rawProject : expanded;
  if (const Json* compensation = member(project, "positionCompensation")) {
    TSR_TRY(validatePositionCompensation(*compensation));
  }
  Json pool = Json::object();
  const Json* objects = member(project, "objects");
  // Pooling runs first because it can fail and because it fills the pool that is written further
  // down. A missing or malformed object list is treated as empty.
  Json pooled = TSR_TRY(poolGlyphs(internal::isList(objects) ? *objects : Json::array(), pool));
  Json body = jsonRecord(project.size());
  for (const auto& [key, value] : project.items()) {
    if (key == "objects") {
      body[key] = std::move(pooled);
    } else if (key == "generators" && value.is_object()) {
      body[key] = trimStitchTextFonts(value);
    } else if ((key == "symmetryAxes" || key == "symmetryLinks") && !(value.is_object() && !value.empty())) {
      continue;
    } else {
      body[key] = value;
    }
  }
  Json file = jsonRecord(5);
  file["kind"] = kProjectFileKind;
  // The version is taken from the project before pooling and trimming, which do not remove the
  // fields it depends on.
  file["version"] = projectFileVersion(project);
  file["project"] = std::move(body);
  if (!pool.empty()) file["stitchGlyphs"] = std::move(pool);
  // Runs on the file's own copy of the project, so the caller's records keep their turn style.
  TSR_TRY(dropFillTurnStyles(file["project"]));
  // A preview that is given but empty is still written, as an empty string.
  if (preview) file["preview"] = std::string(*preview);
  std::string text = toJsonText(file);
  // Measured on the finished text, so the pool, the preview and the escapes all count towards the
  // bound.
  if (internal::documentOverBudget(text, kMaxProjectFileBytes, kMaxProjectFileValues)) {
    return failure(std::string(internal::kTooLargeToSave));
  }
  return text;
}

// Lower-casing covers ASCII letters, which is enough for the two endings; the second belongs to
// the older kind of file.
bool isProjectFileName(std::string_view fileName) {
  const std::string lower = asciiLower(fileName);
  return lower.ends_with(".tsr") || lower.ends_with(".hemforge");
}

}  // namespace tsr::model
