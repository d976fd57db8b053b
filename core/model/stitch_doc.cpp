/*
 * Turns a stitch document held as JSON into its file text and back. The writer derives the version
 * from the content and passes each block through fileBlock; the reader checks size, value count,
 * kind and version in that order, then builds the blocks, and after them the palette, which may
 * have to be derived from the finished blocks. Both directions share kCommands. Ids of blocks and
 * of their colours are not written, so the reader makes new ones. Gaps in the input are mostly
 * filled with defaults, while text over the limits or of the wrong kind is refused.
 */
#include "model/stitch_doc.h"

#include <array>
#include <set>

#include "common/js_number.h"
#include "common/js_round.h"
#include "common/js_string.h"
#include "model/internal/document_budget.h"
#include "model/internal/json_fields.h"
#include "model/internal/params_walk.h"
#include "model/palette.h"
#include "model/project.h"

namespace tsr::model {

using internal::isFinite;
using internal::isList;
using internal::isOneOf;
using internal::isRecord;
using internal::isString;
using internal::isTrue;
using internal::member;
using internal::numberOf;

namespace {

// The index is the number stored in the file, so reordering or inserting entries changes the
// meaning of saved documents. StitchCmd puts colorChange before stop, so its values cannot stand
// in for these.
constexpr std::array<std::string_view, 6> kCommands = {"stitch", "jump", "trim", "stop", "colorChange", "end"};
constexpr std::array<const char*, 8> kFallbackColors = {"#2f6df0", "#e14b3b", "#1f9d55", "#e6a817",
                                                        "#8b5cf6", "#0ea5a5", "#d1477a", "#6b7280"};
// Search order of readSource. Each key that sourceKeyFor can return must be listed here, or the
// source is lost on reading.
constexpr std::array<const char*, 4> kSourceKeys = {"stopSource", "quiltSource", "redworkSource", "source"};

// Falls back to 0, a stitch, for a missing, non-string or unknown command, so the entry keeps its
// place in the list.
int commandCode(const Json* cmd) {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (isString(cmd) && internal::textOf(cmd) == kCommands[i]) return static_cast<int>(i);
  }
  return 0;
}

// Wraps a copy of the one object in a holder with an "objects" list, the shape the shared params
// walk is given, so the tests need no walk of their own.
bool hasMode(const Json& object, const std::function<bool(const Json&)>& test) {
  Json holder{{"objects", Json::array({object})}};
  return anyParams(holder, internal::kObjectParams, test);
}
bool isRedworkParams(const Json& p) {
  return internal::isMode(p, "running") && isOneOf(member(p, "route"), {"redwork"});
}
bool isQuiltParams(const Json& p) { return internal::isMode(p, "quilt"); }

const Json* sourceObject(const Json& block) {
  const Json* source = member(block, "source");
  const Json* object = source ? member(*source, "object") : nullptr;
  return isRecord(object) ? object : nullptr;
}

// Objects placed by a stitch font, a rigid placement or symmetry depend on
// records the stitch document does not hold, so they are not written.
const char* sourceKeyFor(const Json& object) {
  if (member(object, "stitchSource") || member(object, "stitchPlacement") || member(object, "symmetry")) {
    return nullptr;
  }
  // The order decides when several conditions hold: a quilt object that also has stopAfter is
  // stored as stopSource.
  if (member(object, "stopAfter")) return "stopSource";
  if (hasMode(object, isQuiltParams)) return "quiltSource";
  if (hasMode(object, isRedworkParams)) return "redworkSource";
  return "source";
}

// Builds the file form of one block. Name, hidden and source are left out when they carry nothing,
// and the reader treats their absence the same way.
Json fileBlock(const Json& block) {
  Json out = jsonRecord(5);
  Json color = block.contains("color") ? block["color"] : Json::object();
  if (color.is_object()) {
    // The reader gives the colour an id from the block's position, and the lock is not part of the
    // file.
    color.erase("id");
    color.erase("locked");
  }
  out["color"] = std::move(color);
  if (const Json* name = member(block, "name"); internal::isNonEmptyString(name)) out["name"] = *name;
  if (isTrue(member(block, "hidden"))) out["hidden"] = true;
  if (const Json* object = sourceObject(block)) {
    if (const char* key = sourceKeyFor(*object)) out[key] = *object;
  }
  Json stitches = Json::array();
  if (const Json* list = member(block, "stitches"); isList(list)) {
    stitches.get_ptr<Json::array_t*>()->reserve(list->size());
    for (const Json& s : *list) {
      // A missing or non-finite coordinate becomes 0 instead of dropping the stitch, since
      // dropping it would also lose its command.
      const double x = isFinite(member(s, "x")) ? numberOf(member(s, "x")) : 0;
      const double y = isFinite(member(s, "y")) ? numberOf(member(s, "y")) : 0;
      // Millimetres become whole tenths: 12.34 gives 123.4 and is stored as 123. Adding 0.0 turns
      // a negative zero, as -0.05 would leave after rounding, into a plain zero.
      stitches.push_back(Json::array({jsRound(x * 10) + 0.0, jsRound(y * 10) + 0.0, commandCode(member(s, "cmd"))}));
    }
  }
  out["stitches"] = std::move(stitches);
  return out;
}

// Fills in a missing or non-string hex and name from the block's index, then validates. A hex that
// is text but no colour is not replaced; its failure goes up and ends the whole parse.
Result<Json> readColor(const Json* raw, std::size_t i) {
  Json color = isRecord(raw) ? *raw : Json::object();
  // Read both before writing either: a member added to the record may move
  // the others.
  const Json* storedHex = member(color, "hex");
  const Json* storedName = member(color, "name");
  // The colours repeat after eight blocks: index 2 gets "#1f9d55" and index 8 gets "#2f6df0"
  // again, with the name "Faden 9" because names count from 1.
  Json hex = isString(storedHex) ? *storedHex : Json(kFallbackColors[i % kFallbackColors.size()]);
  Json name = isString(storedName) ? *storedName : Json("Faden " + std::to_string(i + 1));
  color["hex"] = std::move(hex);
  color["name"] = std::move(name);
  return validateThreadColor(color, "blk-" + std::to_string(i));
}

// Skips entries that do not start with two finite numbers. When nothing is left, or raw is no
// list, the result is empty and parseStitchDoc drops the block.
Json readStitches(const Json* raw) {
  Json out = Json::array();
  if (!isList(raw)) return out;
  for (const Json& entry : *raw) {
    if (!entry.is_array() || entry.size() < 2 || !isFinite(&entry[0]) || !isFinite(&entry[1])) continue;
    const Json* code = entry.size() > 2 ? &entry[2] : nullptr;
    std::string_view cmd = kCommands[0];
    // The range is tested before the cast, because converting a negative or too large double to an
    // index is undefined. A missing, fractional or unknown code, such as 9, stays a stitch.
    if (internal::isInteger(code) && numberOf(code) >= 0 && numberOf(code) < kCommands.size()) {
      cmd = kCommands[static_cast<std::size_t>(numberOf(code))];
    }
    Json stitch = jsonRecord(3);
    stitch["x"] = entry[0].get<double>() / 10;
    stitch["y"] = entry[1].get<double>() / 10;
    stitch["cmd"] = cmd;
    out.push_back(std::move(stitch));
  }
  return out;
}

// The first key present decides. If its object lacks a subpaths list or params, or has a
// stitchSource, the block gets no source and later keys are not tried.
std::optional<Json> readSource(const Json& block) {
  for (const char* key : kSourceKeys) {
    const Json* object = member(block, key);
    if (!object) continue;
    const Json* path = member(*object, "path");
    if (!path || !isList(member(*path, "subpaths")) || !member(*object, "params") || member(*object, "stitchSource")) {
      return std::nullopt;
    }
    Json kept = *object;
    // sourceKeyFor goes by the presence of stopAfter, so a false one left here would move the
    // object to stopSource at the next save.
    if (kept.contains("stopAfter") && !isTrue(member(kept, "stopAfter"))) kept.erase("stopAfter");
    return Json{{"object", std::move(kept)}};
  }
  return std::nullopt;
}

// Prefers the full entries, then the older plain list, then the colours of the blocks. An empty
// list still counts as a list and gives an empty palette. Full entries that fail validation refuse
// the document, unlike plain texts.
Result<Json> readPalette(const Json& file, const Json& blocks) {
  const Json* list = member(file, "paletteEntries");
  if (!isList(list)) list = member(file, "palette");
  Json out = Json::array();
  if (isList(list)) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Json& item = (*list)[i];
      if (item.is_string()) {
        // Only colours: an entry the writer would store as a full entry must
        // read back, and a full entry needs a colour.
        Result<Json> entry =
            validateThreadColor(Json{{"id", "palette-" + std::to_string(i)}, {"name", item}, {"hex", item}});
        if (!entry.isError()) out.push_back(entry.releaseValue());
      } else if (item.is_object()) {
        out.push_back(TSR_TRY(validateThreadColor(item)));
      }
    }
    return out;
  }
  // Blocks that share a colour identity give one palette entry, in the order of first use, and the
  // identity key replaces the block colour's id.
  std::set<std::string> seen;
  for (const Json& block : blocks) {
    const std::string key = colorIdentityKey(block["color"]);
    if (!seen.insert(key).second) continue;
    Json entry = block["color"];
    entry["id"] = key;
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

// Thread identity in a palette entry or block colour gives 3 and outranks a redwork source, which
// gives 2; a document with both is therefore version 3.
int stitchDocFileVersion(const Json& doc) {
  bool thread = false, redwork = false;
  if (const Json* palette = member(doc, "palette"); isList(palette)) {
    for (const Json& entry : *palette) thread = thread || hasThreadIdentity(entry);
  }
  if (const Json* blocks = member(doc, "blocks"); isList(blocks)) {
    for (const Json& block : *blocks) {
      if (const Json* color = member(block, "color"); isRecord(color)) thread = thread || hasThreadIdentity(*color);
      if (const Json* object = sourceObject(block)) redwork = redwork || hasMode(*object, isRedworkParams);
    }
  }
  return thread ? 3 : redwork ? 2 : 1;
}

std::string serializeStitchDoc(const Json& doc) {
  const int version = stitchDocFileVersion(doc);
  const Json* palette = member(doc, "palette");
  Json entries = isList(palette) ? *palette : Json::array();
  Json file = jsonRecord(8);
  file["kind"] = kStitchDocFileKind;
  file["version"] = version;
  file["name"] = isString(member(doc, "name")) ? doc["name"] : Json("");
  file["sourceFormat"] = isString(member(doc, "sourceFormat")) ? doc["sourceFormat"] : Json("exp");
  file["paletteEntries"] = entries;
  // Below version 3 "palette" holds bare hex texts. Names and ids still survive, because
  // readPalette looks at "paletteEntries" first.
  if (version == 3) {
    file["palette"] = entries;
  } else {
    Json hexes = Json::array();
    for (const Json& entry : entries) hexes.push_back(entry.value("hex", std::string()));
    file["palette"] = std::move(hexes);
  }
  if (const Json* recent = member(doc, "recentColors"); isList(recent)) {
    Json colors = normalizeRecentColors(*recent);
    if (!colors.empty()) file["recentColors"] = std::move(colors);
  }
  Json blocks = Json::array();
  if (const Json* list = member(doc, "blocks"); isList(list)) {
    for (const Json& block : *list) blocks.push_back(fileBlock(block));
  }
  file["blocks"] = std::move(blocks);
  return toJsonText(file);
}

Result<std::string> readableStitchDocText(std::string text) {
  // Uses the same two limits as the start of parseStitchDoc; changing one side alone would let a
  // document be saved that cannot be opened.
  if (internal::documentOverBudget(text, kMaxStitchDocBytes, kMaxStitchDocValues)) {
    return internal::failure(std::string(internal::kTooLargeToSave));
  }
  return text;
}

Result<Json> parseStitchDoc(std::string_view text, UuidSource& uuids) {
  if (text.size() > kMaxStitchDocBytes) return internal::failure("Stitch document too large (more than 64 MiB)");
  // Counts values on the raw text, before readJsonText builds a tree that could take far more
  // memory than the text itself.
  if (internal::documentValuesExceed(text, kMaxStitchDocValues)) {
    return internal::failure("Stitch document too large for memory (more than 11 million values)");
  }
  Json file = TSR_TRY(readJsonText(text, JsonTextLimits{.maxBytes = kMaxStitchDocBytes}));
  const Json* rawBlocks = member(file, "blocks");
  if (!isOneOf(member(file, "kind"), {"tessaryn-stitchdoc", "hemforge-stitchdoc"}) || !isList(rawBlocks)) {
    return internal::failure("Not a Tessaryn stitch document");
  }
  // A missing version, or one that is not a number, is accepted; a number must be whole and from 1
  // to 3.
  if (const Json* version = member(file, "version"); version && version->is_number()) {
    if (!internal::isInteger(version) || numberOf(version) < 1 || numberOf(version) > 3) {
      return internal::failure("unsupported stitch document version " + formatNumber(numberOf(version)));
    }
  }
  Json blocks = Json::array();
  for (std::size_t i = 0; i < rawBlocks->size(); ++i) {
    const Json& raw = (*rawBlocks)[i];
    // The colour is read before the empty test, so a bad colour refuses the document even in a
    // block that would be dropped. The index counts raw blocks: after a dropped second block, the
    // third still gets "blk-2".
    Json color = TSR_TRY(readColor(member(raw, "color"), i));
    Json stitches = readStitches(member(raw, "stitches"));
    if (stitches.empty()) continue;
    Json block = jsonRecord(6);
    block["id"] = uuids.next();
    block["color"] = std::move(color);
    block["stitches"] = std::move(stitches);
    if (const Json* name = member(raw, "name"); isString(name)) block["name"] = *name;
    if (isTrue(member(raw, "hidden"))) block["hidden"] = true;
    if (auto source = readSource(raw)) block["source"] = std::move(*source);
    blocks.push_back(std::move(block));
  }
  // Must run before blocks is moved into doc, since the palette may be derived from it.
  Json palette = TSR_TRY(readPalette(file, blocks));
  Json doc = jsonRecord(5);
  doc["name"] = isString(member(file, "name")) ? file["name"] : Json("Stickdatei");
  const Json* format = member(file, "sourceFormat");
  // "exp" is missing from the list because it is the fallback for itself and for unknown formats.
  doc["sourceFormat"] = isOneOf(format, {"dst", "pes", "jef", "tap"}) ? *format : Json("exp");
  doc["blocks"] = std::move(blocks);
  doc["palette"] = std::move(palette);
  if (const Json* recent = member(file, "recentColors"); isList(recent)) {
    Json colors = normalizeRecentColors(*recent);
    if (!colors.empty()) doc["recentColors"] = std::move(colors);
  }
  return doc;
}

bool isStitchDocFileName(std::string_view fileName) {
  const std::string lower = asciiLower(fileName);
  return lower.ends_with(".tsrstitch") || lower.ends_with(".hfstitch");
}

}  // namespace tsr::model
