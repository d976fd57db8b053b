/*
 * Validates, repairs and reads the in-the-hoop parameter record stored in project JSON. Validation
 * builds a new record from the fields it knows and refuses the whole record at the first fault.
 * The reference functions find the records in objects and pattern generators through one shared
 * walk and hand each to an edit that answers nullopt when nothing changes. The typed reader at the
 * end never refuses: it fills gaps with defaults, so its values are within range only if the
 * record was validated before.
 */
#include "model/ith_params.h"

#include <functional>
#include <optional>
#include <unordered_set>

#include "common/js_string.h"
#include "model/internal/json_fields.h"

namespace tsr::model {

using geometry::Point;
using internal::finiteOr;
using internal::isFiniteIn;
using internal::isList;
using internal::isNonEmptyString;
using internal::isOneOf;
using internal::isRecord;
using internal::isString;
using internal::member;
using internal::numberOf;
using internal::textMember;
using internal::textOf;

namespace {

// The list limits are tested before any item is read, so an oversized list is refused without
// walking through it.
constexpr std::size_t kMaxOpenings = 128;
constexpr std::size_t kMaxLayers = 32;
constexpr std::size_t kMaxSteps = 512;
constexpr std::size_t kMaxPreparedParts = 64;
constexpr std::size_t kMaxAttachments = 64;
constexpr std::size_t kMaxHardware = 16;
constexpr double kCoordinateBound = 1'000'000;

using Reader = std::optional<Json>;

// Every reader answers nullopt at the first fault; the caller turns that
// into the one message of this record.
Reader readPoint(const Json* raw, double bound) {
  // The record test must come first: raw is null when the field is absent, and the other two tests
  // dereference it.
  if (!isRecord(raw) || !isFiniteIn(member(*raw, "x"), -bound, bound) ||
      !isFiniteIn(member(*raw, "y"), -bound, bound)) {
    return std::nullopt;
  }
  return internal::pointOf(raw);
}

// Ids must be non-empty and unique, and one bad id refuses the list. A null raw fails as well, so
// a caller with an optional list has to test for its presence first.
Reader readIdList(const Json* raw, std::size_t maxCount) {
  if (!isList(raw) || raw->size() > maxCount) return std::nullopt;
  std::unordered_set<std::string> seen;
  for (const Json& id : *raw) {
    if (!isNonEmptyString(&id) || !seen.insert(id.get<std::string>()).second) return std::nullopt;
  }
  return *raw;
}

Reader readOpening(const Json& raw) {
  const Json* ring = member(raw, "ring");
  const Json* position = member(raw, "position");
  // position has its own comparisons because its upper end is excluded: 0 and 0.999 pass, 1 does
  // not. The finite test stands before them so that numberOf only sees a number.
  if (!internal::isInteger(ring) || !isFiniteIn(ring, 0, 10'000) || !internal::isFinite(position) ||
      numberOf(position) < 0 || numberOf(position) >= 1 || !isFiniteIn(member(raw, "lengthMm"), 0.001, 100'000) ||
      !isOneOf(member(raw, "purpose"), {"turn", "fill"})) {
    return std::nullopt;
  }
  // raw is const, so looking up an absent key would be undefined. The checks above have proved
  // that all four keys are there.
  return Json{{"ring", raw["ring"]}, {"position", raw["position"]},
              {"lengthMm", raw["lengthMm"]}, {"purpose", raw["purpose"]}};
}

Reader readLayer(const Json& raw) {
  const Json* name = member(raw, "name");
  // The name may be empty but must be a string. Its length counts UTF-16 units, so a character
  // outside the basic plane, such as an emoji, uses up two of the 160.
  if (!isNonEmptyString(member(raw, "id")) || !isString(name) || utf16Length(textOf(name)) > 160 ||
      !isOneOf(member(raw, "location"), {"top", "bottom"}) ||
      !isOneOf(member(raw, "face"), {"right", "wrong"})) {
    return std::nullopt;
  }
  return Json{{"id", raw["id"]}, {"name", raw["name"]}, {"location", raw["location"]},
              {"face", raw["face"]}};
}

// The answer says whether the record is still acceptable, not whether something was copied: an
// absent key is true and leaves out untouched, and only a present value outside the allowed list
// is false.
bool copyOptionalEnum(Json& out, const Json& raw, const char* key,
                      std::initializer_list<std::string_view> allowed) {
  const Json* value = member(raw, key);
  if (!value) return true;
  if (!isOneOf(value, allowed)) return false;
  out[key] = *value;
  return true;
}

// layerIds holds the ids of the layers already read from the same record, so the layers have to be
// read before the steps.
Reader readStep(const Json& raw, const std::unordered_set<std::string>& layerIds) {
  if (!isNonEmptyString(member(raw, "id")) ||
      !isOneOf(member(raw, "kind"), {"placement", "fix", "motif", "seam", "action", "finish"})) {
    return std::nullopt;
  }
  Json out{{"id", raw["id"]}, {"kind", raw["kind"]}};
  if (!copyOptionalEnum(out, raw, "construction", {"zip-guide", "zip-tack", "zip-upper", "zip-lower"}) ||
      !copyOptionalEnum(out, raw, "seamRole", {"outer", "lining"}) ||
      !copyOptionalEnum(out, raw, "action", {"open-zipper", "attach-parts"})) {
    return std::nullopt;
  }
  if (const Json* key = member(raw, "messageKey")) {
    if (!isString(key)) return std::nullopt;
    out["messageKey"] = *key;
  }
  // An empty note is kept as it is. Blank notes matter later, when dropReferences decides whether
  // an attach step may go.
  if (const Json* note = member(raw, "note")) {
    if (!isString(note) || utf16Length(textOf(note)) > 4000) return std::nullopt;
    out["note"] = *note;
  }
  // A stored false is copied too, so it stays distinct from an absent field.
  if (const Json* use = member(raw, "useOpenings")) {
    if (!internal::isBoolean(use)) return std::nullopt;
    out["useOpenings"] = *use;
  }
  if (const Json* layers = member(raw, "layerIds")) {
    Reader ids = readIdList(layers, kMaxLayers);
    if (!ids) return std::nullopt;
    // A step may only name layers of its own record: with the single layer "front", a step that
    // lists "back" makes the whole record invalid.
    for (const Json& id : *ids) {
      if (layerIds.count(id.get<std::string>()) == 0) return std::nullopt;
    }
    out["layerIds"] = std::move(*ids);
  }
  // The ids are not compared with the project's objects, because only the record is visible here.
  // References to objects that are gone are the business of the prune and remove functions below.
  if (const Json* objects = member(raw, "objectIds")) {
    // Bounded by the reader's object count in practice; 100,000 keeps a
    // hostile record from carrying an unbounded list.
    Reader ids = readIdList(objects, 100'000);
    if (!ids) return std::nullopt;
    out["objectIds"] = std::move(*ids);
  }
  return out;
}

// An envelope is optional in the record, but once present it needs both points and both widths.
// raw must already be known to be a record.
Reader readEnvelope(const Json& raw) {
  Reader start = readPoint(member(raw, "start"), kCoordinateBound);
  Reader end = readPoint(member(raw, "end"), kCoordinateBound);
  if (!start || !end || !isFiniteIn(member(raw, "overlapMm"), 1, 100) ||
      !isFiniteIn(member(raw, "hemMm"), 1, 50)) {
    return std::nullopt;
  }
  return Json{{"start", *start}, {"end", *end}, {"overlapMm", raw["overlapMm"]},
              {"hemMm", raw["hemMm"]}};
}

Reader readZip(const Json& raw) {
  Reader start = readPoint(member(raw, "start"), kCoordinateBound);
  Reader end = readPoint(member(raw, "end"), kCoordinateBound);
  if (!start || !end || !isFiniteIn(member(raw, "teethWidthMm"), 1, 12) ||
      !isFiniteIn(member(raw, "stitchOffsetMm"), 1, 20) || !isFiniteIn(member(raw, "foldMm"), 1, 30) ||
      !isFiniteIn(member(raw, "sliderPosition"), 0.1, 0.9) ||
      !isFiniteIn(member(raw, "clearanceMm"), 1, 30)) {
    return std::nullopt;
  }
  // The hardware list is required, though it may be empty. One faulty item refuses the whole zip.
  const Json* hardware = member(raw, "hardware");
  if (!isList(hardware) || hardware->size() > kMaxHardware) return std::nullopt;
  Json items = Json::array();
  for (const Json& item : *hardware) {
    Reader center = readPoint(member(item, "center"), kCoordinateBound);
    if (!center || !isFiniteIn(member(item, "radiusMm"), 1, 100)) return std::nullopt;
    // Rebuilt from the two checked fields, so anything else stored on the item is left behind.
    items.push_back(Json{{"center", *center}, {"radiusMm", item["radiusMm"]}});
  }
  Json out{{"start", *start}, {"end", *end}};
  for (const char* key : {"teethWidthMm", "stitchOffsetMm", "foldMm", "sliderPosition", "clearanceMm"}) {
    out[key] = raw[key];
  }
  out["hardware"] = std::move(items);
  return out;
}

// An attachment must place a part listed in preparedPartIds, and each part at most once. With
// prepared parts p and q, a list p, p fails at the second entry and a list with r fails at the
// lookup.
Reader readAttachments(const Json* raw, const Json& preparedPartIds) {
  if (!isList(raw) || raw->size() > kMaxAttachments) return std::nullopt;
  std::unordered_set<std::string> prepared;
  for (const Json& id : preparedPartIds) prepared.insert(id.get<std::string>());
  std::unordered_set<std::string> seen;
  Json out = Json::array();
  for (const Json& item : *raw) {
    const Json* partId = member(item, "partId");
    Reader position = readPoint(member(item, "position"), kCoordinateBound);
    if (!isString(partId) || prepared.count(textOf(partId)) == 0 ||
        !seen.insert(textOf(partId)).second || !position ||
        !isFiniteIn(member(item, "angleDeg"), -360, 360)) {
      return std::nullopt;
    }
    out.push_back(Json{{"partId", *partId}, {"position", *position}, {"angleDeg", item["angleDeg"]}});
  }
  return out;
}

// Reads a required list item by item in its stored order. readItem is only called with objects,
// and one refused item refuses the list, so a result always has as many items as the input.
template <typename ReadItem>
Reader readList(const Json* raw, std::size_t maxCount, ReadItem&& readItem) {
  if (!isList(raw) || raw->size() > maxCount) return std::nullopt;
  Json out = Json::array();
  for (const Json& item : *raw) {
    if (!item.is_object()) return std::nullopt;
    Reader read = readItem(item);
    if (!read) return std::nullopt;
    out.push_back(std::move(*read));
  }
  return out;
}

// An absent value passes. A present one must be a finite number within the limits.
bool optionalIn(const Json* value, double low, double high) {
  return !value || isFiniteIn(value, low, high);
}

Reader readIth(const Json& raw) {
  const Json* passes = member(raw, "passes");
  const Json* front = member(raw, "frontSeamOffsetMm");
  const Json* back = member(raw, "backSeamInsetMm");
  // The two optional offsets are checked even though only one of them can reach the result. passes
  // is compared by value, so 1 and 2 are accepted and 1.5 is not.
  if (!raw.is_object() || !isOneOf(member(raw, "mode"), {"ith"}) ||
      !isOneOf(member(raw, "kind"), {"turn-flat", "turn-filled", "raw-edge", "envelope", "zip-pouch"}) ||
      !isFiniteIn(member(raw, "stitchLenMm"), 1, 5) ||
      !(internal::isFinite(passes) && (numberOf(passes) == 1 || numberOf(passes) == 2)) ||
      !isFiniteIn(member(raw, "allowanceMm"), 0, 100) || !optionalIn(member(raw, "openingAllowanceMm"), 0, 100) ||
      !optionalIn(back, 0, 5) || !optionalIn(front, 0, 5)) {
    return std::nullopt;
  }
  Reader openings = readList(member(raw, "openings"), kMaxOpenings, readOpening);
  Reader layers = readList(member(raw, "layers"), kMaxLayers, readLayer);
  if (!openings || !layers) return std::nullopt;
  // Collected before the steps are read, because the step reader refuses any layer id not in this
  // set. The insert also catches two layers with the same id.
  std::unordered_set<std::string> layerIds;
  for (const Json& layer : *layers) {
    if (!layerIds.insert(layer["id"].get<std::string>()).second) return std::nullopt;
  }
  Reader steps = readList(member(raw, "steps"), kMaxSteps,
                          [&](const Json& step) { return readStep(step, layerIds); });
  Reader prepared = readIdList(member(raw, "preparedPartIds"), kMaxPreparedParts);
  if (!steps || !prepared) return std::nullopt;
  // Step ids must be unique within the record, just as the layer ids.
  std::unordered_set<std::string> stepIds;
  for (const Json& step : *steps) {
    if (!stepIds.insert(step["id"].get<std::string>()).second) return std::nullopt;
  }
  Json out{{"mode", "ith"}, {"kind", raw["kind"]}, {"stitchLenMm", raw["stitchLenMm"]},
           {"passes", raw["passes"]}};
  // Prefers the front offset, then the back inset, then 0. A back inset of 1.5 alone is stored as
  // a front offset of 1.5; with a front offset of 0.4 beside it, 0.4 is stored. Presence decides,
  // not the value, so a front offset of 0 also wins. The back inset is not written under its own
  // name.
  out["frontSeamOffsetMm"] = front ? *front : back ? *back : Json(0);
  out["allowanceMm"] = raw["allowanceMm"];
  out["openings"] = std::move(*openings);
  out["layers"] = std::move(*layers);
  out["steps"] = std::move(*steps);
  // Copied and not moved like the lists above, because readAttachments still needs the list
  // further down.
  out["preparedPartIds"] = *prepared;
  if (const Json* envelope = member(raw, "envelope")) {
    // An envelope that is present but not a record becomes nullopt and refuses the whole record;
    // it is not treated as absent.
    Reader read = isRecord(envelope) ? readEnvelope(*envelope) : std::nullopt;
    if (!read) return std::nullopt;
    out["envelope"] = std::move(*read);
  }
  if (const Json* zip = member(raw, "zip")) {
    Reader read = isRecord(zip) ? readZip(*zip) : std::nullopt;
    if (!read) return std::nullopt;
    out["zip"] = std::move(*read);
  }
  if (const Json* attachments = member(raw, "attachments")) {
    // Attachments are checked against the prepared parts, so this has to follow the reading of
    // preparedPartIds.
    Reader read = readAttachments(attachments, *prepared);
    if (!read) return std::nullopt;
    out["attachments"] = std::move(*read);
  }
  return out;
}

// ---- reference upkeep ----

using IdFilter = std::function<bool(const std::string&)>;

// A missing note, a note that is not a string and one of white space only all count as blank.
bool isBlank(const Json* note) { return !isString(note) || jsTrim(textOf(note)).empty(); }

// Drops the references `drop` names from one record; nullopt when nothing
// was dropped, so callers can keep the record they had.
std::optional<Json> dropReferences(const Json& ith, const IdFilter& drop) {
  // The lists of the copy are rewritten whether or not an id goes. This flag alone decides if the
  // copy is handed out or thrown away.
  bool changed = false;
  Json out = ith;
  // Tested with contains first, because the index operator on a non-const object would insert an
  // empty "steps" member.
  if (Json* steps = out.contains("steps") ? &out["steps"] : nullptr; steps && steps->is_array()) {
    for (Json& step : *steps) {
      // Object references are looked for in motif steps only; steps of other kinds pass through as
      // they are.
      if (!isOneOf(member(step, "kind"), {"motif"}) || !isList(member(step, "objectIds"))) continue;
      Json kept = Json::array();
      for (const Json& id : step["objectIds"]) {
        // An entry that is not a string cannot be matched against an id and is kept.
        if (id.is_string() && drop(id.get<std::string>())) {
          changed = true;
        } else {
          kept.push_back(id);
        }
      }
      step["objectIds"] = std::move(kept);
    }
  }
  bool preparedEmptied = false;
  if (isList(member(out, "preparedPartIds"))) {
    Json kept = Json::array();
    for (const Json& id : out["preparedPartIds"]) {
      if (id.is_string() && drop(id.get<std::string>())) {
        changed = true;
      } else {
        kept.push_back(id);
      }
    }
    // Has to be worked out before the list is replaced. It is true only if this call removed the
    // last part: a list of p with p dropped sets it, while a list that was already empty does not,
    // so its attach step stays.
    preparedEmptied = kept.empty() && !out["preparedPartIds"].empty();
    out["preparedPartIds"] = std::move(kept);
  }
  if (isList(member(out, "attachments"))) {
    Json kept = Json::array();
    for (const Json& item : out["attachments"]) {
      const Json* partId = member(item, "partId");
      if (isString(partId) && drop(textOf(partId))) {
        changed = true;
      } else {
        kept.push_back(item);
      }
    }
    out["attachments"] = std::move(kept);
  }
  // The generated "attach the parts" step has nothing left to attach; a
  // step the user wrote a note on is theirs and stays.
  if (preparedEmptied && isList(member(out, "steps"))) {
    Json kept = Json::array();
    for (const Json& step : out["steps"]) {
      // All three signs are needed: the action, the generated message key and a blank note. A step
      // with its own key or a written note is kept.
      const bool generated = isOneOf(member(step, "action"), {"attach-parts"}) &&
                             isOneOf(member(step, "messageKey"), {"ith.action.attachParts"}) &&
                             isBlank(member(step, "note"));
      if (!generated) kept.push_back(step);
    }
    out["steps"] = std::move(kept);
  }
  // Removing the attach step needs no mark of its own: it happens only after a prepared part was
  // dropped, and that has already set changed.
  if (!changed) return std::nullopt;
  return out;
}

// The mode alone marks a record as in-the-hoop. Null and values that are not records answer false,
// so callers can pass a lookup result directly.
bool isIth(const Json* params) { return isRecord(params) && isOneOf(member(*params, "mode"), {"ith"}); }

// Applies edit to every in-the-hoop record of the project; edit answers
// nullopt for a record it leaves alone. Unchanged parts stay as they were.
using RecordEdit = std::function<std::optional<Json>(const Json&)>;

// Replaces the record under key if it is an in-the-hoop one and the edit returned something, and
// answers whether it did. The contains test keeps the index operator from adding the key to a
// holder that lacks it.
bool editParamsAt(Json& holder, const char* key, const RecordEdit& edit) {
  if (!holder.is_object() || !holder.contains(key) || !isIth(&holder[key])) return false;
  std::optional<Json> edited = edit(holder[key]);
  if (!edited) return false;
  holder[key] = std::move(*edited);
  return true;
}

bool editIthRecordsInPlace(Json& out, const RecordEdit& edit) {
  bool changed = false;
  if (isList(member(out, "objects"))) {
    for (Json& object : out["objects"]) {
      // The compound assignment calls the edit every time. A short-circuit "or" would stop editing
      // after the first record that changed.
      changed |= editParamsAt(object, "params", edit);
      // An object can keep an in-the-hoop record under paramsByMode while its params have another
      // mode. Both places are edited so that the kept record does not hold old ids.
      if (object.is_object() && isRecord(member(object, "paramsByMode"))) {
        changed |= editParamsAt(object["paramsByMode"], "ith", edit);
      }
    }
  }
  if (isRecord(member(out, "generators"))) {
    for (auto& [id, generator] : out["generators"].items()) {
      // Must visit the same places as generatorsHoldIthRecord. editIthRecords skips the project
      // when that search finds nothing, so a place added only here could be missed.
      if (!isOneOf(member(generator, "kind"), {"pattern"})) continue;
      changed |= editParamsAt(generator, "params", edit);
      if (isList(member(generator, "parts"))) {
        for (Json& part : generator["parts"]) changed |= editParamsAt(part, "params", edit);
      }
    }
  }
  return changed;
}

// Declared ahead because editIthRecords uses it before its definition.
bool holdsAnyIth(const Json& project);

// Copies the project only when it holds an in-the-hoop record at all.
Json editIthRecords(const Json& project, const RecordEdit& edit) {
  if (!holdsAnyIth(project)) return project;
  Json out = project;
  return editIthRecordsInPlace(out, edit) ? out : project;
}

// The contains test is needed because indexing a const object with an absent key is undefined.
bool isIthAt(const Json& holder, const char* key) {
  return holder.is_object() && holder.contains(key) && isIth(&holder[key]);
}

bool holdsAnyIth(const Json& project) {
  if (const Json* objects = member(project, "objects"); isList(objects)) {
    for (const Json& object : *objects) {
      if (objectHoldsIthRecord(member(object, "params"), member(object, "paramsByMode"))) return true;
    }
  }
  return generatorsHoldIthRecord(member(project, "generators"));
}

// Collects the ids of the entries in the objects list only. Entries without a string id are passed
// over, and generator parts do not count as objects.
std::set<std::string> objectIds(const Json& project) {
  std::set<std::string> ids;
  if (const Json* objects = member(project, "objects"); isList(objects)) {
    for (const Json& object : *objects) {
      if (const Json* id = member(object, "id"); isString(id)) ids.insert(textOf(id));
    }
  }
  return ids;
}

}  // namespace

// Any fault gives the same message, since the readers do not say which field failed. On success
// the caller gets the rebuilt record and should store that in place of raw.
Result<Json> validateIthParams(const Json& raw) {
  Reader read = readIth(raw);
  if (!read) return internal::failure("invalid ITH parameters");
  return std::move(*read);
}

// Either pointer may be null. A record kept under paramsByMode counts even if the current params
// have another mode.
bool objectHoldsIthRecord(const Json* params, const Json* paramsByMode) {
  return isIth(params) || (isRecord(paramsByMode) && isIthAt(*paramsByMode, "ith"));
}

bool generatorsHoldIthRecord(const Json* generators) {
  if (!isRecord(generators)) return false;
  for (const auto& [id, generator] : generators->items()) {
    // Only pattern generators are searched, both their own params and those of each part.
    if (!isOneOf(member(generator, "kind"), {"pattern"})) continue;
    if (isIthAt(generator, "params")) return true;
    if (const Json* parts = member(generator, "parts"); isList(parts)) {
      for (const Json& part : *parts) {
        if (isIthAt(part, "params")) return true;
      }
    }
  }
  return false;
}

bool holdsIthRecord(const Json& project) { return holdsAnyIth(project); }

// Drops the given ids from each in-the-hoop record, whether or not such objects still exist. An
// empty set returns at once, before any search.
Json removeIthReferences(const Json& project, const std::set<std::string>& ids) {
  if (ids.empty()) return project;
  return editIthRecords(project, [&](const Json& ith) {
    return dropReferences(ith, [&](const std::string& id) { return ids.count(id) != 0; });
  });
}

// Keeps only references to ids in the project's own objects list, so it also clears references
// that were already dangling.
Json pruneIthReferences(const Json& project) {
  const std::set<std::string> held = objectIds(project);
  return editIthRecords(project, [&](const Json& ith) {
    return dropReferences(ith, [&](const std::string& id) { return held.count(id) == 0; });
  });
}

// The same rule as pruneIthReferences without copying the project. The ids can be gathered
// beforehand because the edits touch parameter records and leave the object ids alone.
void pruneIthReferencesInPlace(Json& project) {
  if (!holdsAnyIth(project)) return;
  const std::set<std::string> held = objectIds(project);
  editIthRecordsInPlace(project, [&](const Json& ith) {
    return dropReferences(ith, [&](const std::string& id) { return held.count(id) == 0; });
  });
}

Json dropIthReferencesOfRemovedObjects(const Json& before, const Json& after) {
  const Json* beforeObjects = member(before, "objects");
  const Json* afterObjects = member(after, "objects");
  // With equal object lists nothing can have been removed, so the search for records is skipped.
  if (beforeObjects && afterObjects && *beforeObjects == *afterObjects) return after;
  if (!holdsIthRecord(after)) return after;
  const std::set<std::string> kept = objectIds(after);
  // The ids in before that after lacks: a, b, c against a, c gives b. A reference that was already
  // dangling in before is not in this set and stays, unlike with pruneIthReferences.
  std::set<std::string> removed;
  for (const std::string& id : objectIds(before)) {
    if (kept.count(id) == 0) removed.insert(id);
  }
  return removeIthReferences(after, removed);
}

Json remapIthReferences(const Json& ithParams, const std::map<std::string, std::string>& idMap) {
  // Ids without a mapping are dropped first, then the rest are renamed. With a mapped to a2, the
  // list a, b becomes a, then a2. In the other order a2 would have no mapping of its own and would
  // be dropped. When nothing is dropped the work goes on with a copy of the input.
  Json out = dropReferences(ithParams, [&](const std::string& id) { return idMap.count(id) == 0; })
                 .value_or(ithParams);
  auto mapId = [&](Json& id) {
    if (!id.is_string()) return;
    auto found = idMap.find(id.get<std::string>());
    // Each id is looked up once and the result is not mapped again, so a map that swaps a and b
    // works.
    if (found != idMap.end()) id = found->second;
  };
  if (isList(member(out, "steps"))) {
    for (Json& step : out["steps"]) {
      if (isOneOf(member(step, "kind"), {"motif"}) && isList(member(step, "objectIds"))) {
        for (Json& id : step["objectIds"]) mapId(id);
      }
    }
  }
  if (isList(member(out, "preparedPartIds"))) {
    for (Json& id : out["preparedPartIds"]) mapId(id);
  }
  if (isList(member(out, "attachments"))) {
    for (Json& item : out["attachments"]) {
      if (item.is_object() && item.contains("partId")) mapId(item["partId"]);
    }
  }
  return out;
}

// Replaces an object id in the motif steps by the ids of the pieces it was split into, at the same
// place in the order. Prepared parts and attachments are not touched.
Json expandIthMotifReferences(const Json& project,
                              const std::map<std::string, std::vector<std::string>>& split) {
  if (split.empty()) return project;
  return editIthRecords(project, [&](const Json& ith) -> std::optional<Json> {
    if (!isList(member(ith, "steps"))) return std::nullopt;
    bool changed = false;
    Json out = ith;
    for (Json& step : out["steps"]) {
      if (!isOneOf(member(step, "kind"), {"motif"}) || !isList(member(step, "objectIds"))) continue;
      Json ids = Json::array();
      std::unordered_set<std::string> seen;
      // Adds an id only the first time it turns up, so the list stays free of duplicates, which
      // readIdList would refuse.
      auto add = [&](const std::string& id) {
        if (seen.insert(id).second) ids.push_back(id);
      };
      // With a split into a1 and a2, the list a, b, a1 becomes a1, a2, b: the later a1 is already
      // there. An id split into no pieces disappears.
      for (const Json& id : step["objectIds"]) {
        auto found = id.is_string() ? split.find(id.get<std::string>()) : split.end();
        // Covers two cases: an id that was not split is kept, and an entry that is not a string is
        // left out.
        if (found == split.end()) {
          if (id.is_string()) add(id.get<std::string>());
          continue;
        }
        for (const std::string& piece : found->second) add(piece);
      }
      // Compared with the stored list so that a record whose ids all stay the same counts as
      // unchanged.
      if (ids != step["objectIds"]) {
        step["objectIds"] = std::move(ids);
        changed = true;
      }
    }
    if (!changed) return std::nullopt;
    return out;
  });
}

// ---- typed reading ----

namespace {

// Each coordinate falls back to 0 on its own, so a point with only a valid x keeps it. Without a
// record the result is a default point.
Point pointIn(const Json& record, const char* key) {
  const Json* point = member(record, key);
  return isRecord(point) ? Point{finiteOr(*point, "x", 0), finiteOr(*point, "y", 0)} : Point{};
}

// Skips entries that are not strings, so positions in the result can differ from those in the JSON
// list.
std::vector<std::string> textsIn(const Json& record, const char* key) {
  std::vector<std::string> out;
  if (const Json* list = member(record, key); isList(list)) {
    for (const Json& item : *list) {
      if (item.is_string()) out.push_back(item.get<std::string>());
    }
  }
  return out;
}

// A missing list gives an empty vector and entries that are not objects are skipped, where
// readList would refuse both.
template <typename Item, typename Read>
std::vector<Item> itemsIn(const Json& record, const char* key, Read&& read) {
  std::vector<Item> out;
  if (const Json* list = member(record, key); isList(list)) {
    for (const Json& item : *list) {
      if (item.is_object()) out.push_back(read(item));
    }
  }
  return out;
}

// Keeps an empty string apart from an absent one, which a plain string could not do.
std::optional<std::string> optionalText(const Json& record, const char* key) {
  const Json* value = member(record, key);
  return isString(value) ? std::optional(textOf(value)) : std::nullopt;
}

// The names must match those readIth accepts. A kind added there and not here would pass
// validation and then be read as kTurnFlat.
constexpr std::pair<std::string_view, IthKind> kIthKinds[] = {
    {"turn-flat", IthKind::kTurnFlat}, {"turn-filled", IthKind::kTurnFilled}, {"raw-edge", IthKind::kRawEdge},
    {"envelope", IthKind::kEnvelope},  {"zip-pouch", IthKind::kZipPouch},
};

// Has to keep step with the kinds readStep accepts; a name not found here is read as a placement
// step.
constexpr std::pair<std::string_view, IthStepKind> kStepKinds[] = {
    {"placement", IthStepKind::kPlacement}, {"fix", IthStepKind::kFix},       {"motif", IthStepKind::kMotif},
    {"seam", IthStepKind::kSeam},           {"action", IthStepKind::kAction}, {"finish", IthStepKind::kFinish},
};


IthStep stepFrom(const Json& raw) {
  IthStep step;
  step.id = textMember(raw, "id");
  step.kind = internal::valueNamed(textMember(raw, "kind"), kStepKinds).value_or(IthStepKind::kPlacement);
  step.construction = textMember(raw, "construction");
  step.seamRole = textMember(raw, "seamRole");
  step.action = textMember(raw, "action");
  step.messageKey = optionalText(raw, "messageKey");
  step.note = optionalText(raw, "note");
  // If the field is absent or not a boolean, the member keeps the default of IthStep.
  if (const Json* use = member(raw, "useOpenings"); internal::isBoolean(use)) step.useOpenings = use->get<bool>();
  step.layerIds = textsIn(raw, "layerIds");
  step.objectIds = textsIn(raw, "objectIds");
  return step;
}

// Missing measures become 0, which lies below each range readZip allows, so a zero here points to
// a record that was not validated.
IthZip zipFrom(const Json& raw) {
  IthZip zip{.start = pointIn(raw, "start"), .end = pointIn(raw, "end")};
  zip.teethWidthMm = finiteOr(raw, "teethWidthMm", 0);
  zip.stitchOffsetMm = finiteOr(raw, "stitchOffsetMm", 0);
  zip.foldMm = finiteOr(raw, "foldMm", 0);
  zip.sliderPosition = finiteOr(raw, "sliderPosition", 0);
  zip.clearanceMm = finiteOr(raw, "clearanceMm", 0);
  zip.hardware = itemsIn<IthHardware>(raw, "hardware", [](const Json& item) {
    return IthHardware{pointIn(item, "center"), finiteOr(item, "radiusMm", 0)};
  });
  return zip;
}

}  // namespace

// Reads what it can and never fails; a value that is not an object gives a default IthParams.
IthParams ithParamsFrom(const Json& raw) {
  IthParams out;
  if (!raw.is_object()) return out;
  out.kindName = textMember(raw, "kind");
  // An unknown kind falls back to kTurnFlat. kindName keeps the stored text, so a caller can still
  // tell the fallback from a real turn-flat.
  out.kind = internal::valueNamed(out.kindName, kIthKinds).value_or(IthKind::kTurnFlat);
  out.stitchLenMm = finiteOr(raw, "stitchLenMm", 0);
  // Only exactly 2 gives two passes; any other value, including a missing one, gives one.
  out.passes = finiteOr(raw, "passes", 1) == 2 ? 2 : 1;
  out.frontSeamOffsetMm = finiteOr(raw, "frontSeamOffsetMm", 0);
  out.allowanceMm = finiteOr(raw, "allowanceMm", 0);
  out.openings = itemsIn<IthOpening>(raw, "openings", [](const Json& item) {
    // The cast cuts off a fraction. In a validated record the ring is a whole number up to 10,000,
    // which fits an int.
    return IthOpening{static_cast<int>(finiteOr(item, "ring", 0)), finiteOr(item, "position", 0),
                      finiteOr(item, "lengthMm", 0), textMember(item, "purpose")};
  });
  out.layers = itemsIn<IthLayer>(raw, "layers", [](const Json& item) {
    return IthLayer{textMember(item, "id"), textMember(item, "name"), textMember(item, "location"),
                    textMember(item, "face")};
  });
  out.steps = itemsIn<IthStep>(raw, "steps", stepFrom);
  out.preparedPartIds = textsIn(raw, "preparedPartIds");
  // The envelope, and the zip below, stay unset without a record, so their presence can be tested
  // before use.
  if (const Json* envelope = member(raw, "envelope"); isRecord(envelope)) {
    out.envelope = IthEnvelope{pointIn(*envelope, "start"), pointIn(*envelope, "end"),
                               finiteOr(*envelope, "overlapMm", 0), finiteOr(*envelope, "hemMm", 0)};
  }
  if (const Json* zip = member(raw, "zip"); isRecord(zip)) out.zip = zipFrom(*zip);
  out.attachments = itemsIn<IthAttachment>(raw, "attachments", [](const Json& item) {
    return IthAttachment{textMember(item, "partId"), pointIn(item, "position"), finiteOr(item, "angleDeg", 0)};
  });
  return out;
}

}  // namespace tsr::model
