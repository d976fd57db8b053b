// Dissolving the retired "stitch-build" construction: a build owned the
// objects it made and kept the originals they were made from; files from
// the versions that wrote it open with the originals back in their places.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/js_string.h"
#include "model/design_object.h"
#include "model/generators.h"
#include "model/internal/json_fields.h"

namespace tsr::model {

using internal::isList;
using internal::isRecord;
using internal::isString;
using internal::member;
using internal::textOf;

namespace {

constexpr std::size_t kMaxOriginals = 512;
constexpr std::size_t kMaxAssignments = 512;
// Far above the limit for originals, because the stored order also names objects the build did not
// own.
constexpr std::size_t kMaxOrderIds = 100'000;
constexpr std::size_t kMaxIdUnits = 256;
constexpr std::size_t kMaxVersionWithoutBuilds = 13;

// Every failed check gives this same error, so callers cannot tell which rule was broken.
Error retired() { return internal::failure("invalid retired stitch construction"); }

// The length counts UTF-16 units, as JavaScript does, so an id of 256 umlauts passes although it
// takes 512 bytes.
bool isId(const Json& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty() &&
         utf16Length(value.get_ref<const std::string&>()) <= kMaxIdUnits;
}

// A list of ids, or nothing; distinct when asked.
std::optional<std::vector<std::string>> idList(const Json* raw, std::size_t limit, bool distinct) {
  if (!isList(raw) || raw->size() > limit) return std::nullopt;
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const Json& id : *raw) {
    if (!isId(id)) return std::nullopt;
    // The set only finds repeats; the vector keeps the stored order, which placeOriginals depends
    // on.
    if (distinct && !seen.insert(id.get<std::string>()).second) return std::nullopt;
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

bool isBuild(const Json& generator) { return internal::isOneOf(member(generator, "kind"), {"stitch-build"}); }

// A missing palette gives an empty set, and readBuild then refuses every build, since each
// original needs a known colour.
std::set<std::string> paletteIds(const Json& project) {
  std::set<std::string> ids;
  if (const Json* palette = member(project, "palette"); isList(palette)) {
    for (const Json& entry : *palette) {
      if (const Json* id = member(entry, "id"); isString(id)) ids.insert(textOf(id));
    }
  }
  return ids;
}

// What is needed to undo one build. `originals` holds full copies, `order` is the object order the
// build stored, including ids of other objects, and `absorbed` names the originals that were
// merged into another and so have no object of their own.
struct Build {
  std::string id;
  Json originals;
  std::vector<std::string> order;
  std::set<std::string> absorbed;
};

// Checks everything in a build before anything is moved. `claimed` is shared by all builds of a
// project and grows here, so two builds cannot bring back the same id.
Result<Build> readBuild(const std::string& id, const Json& raw, const std::set<std::string>& palette,
                        std::set<std::string>& claimed) {
  const Json* originals = member(raw, "originals");
  auto order = idList(member(raw, "originalOrder"), kMaxOrderIds, true);
  auto barriers = idList(member(raw, "barrierIds"), kMaxOrderIds, true);
  const Json* assignments = member(raw, "assignments");
  // Barriers, overlap and thin are checked for form but not kept, as putting the originals back
  // does not need them.
  if (!isList(originals) || originals->empty() || originals->size() > kMaxOriginals || !order || !barriers ||
      !isList(assignments) || assignments->size() > kMaxAssignments ||
      !internal::isFiniteIn(member(raw, "overlapMm"), 0, 2) || !internal::isBoolean(member(raw, "thin"))) {
    return retired();
  }
  const std::set<std::string> inOrder(order->begin(), order->end());
  std::set<std::string> originalIds;
  for (std::size_t i = 0; i < originals->size(); ++i) {
    const Json& original = (*originals)[i];
    // This must come first: the lines below index "id" and "colorId" directly and rely on a
    // validated object.
    if (validateDesignObject(original, i).isError() || !isId(original["id"])) return retired();
    const std::string oid = original["id"].get<std::string>();
    // An original must be a plain object: not generated, not mirrored and not tied to a stitch
    // source. It also needs a place in the stored order, and its id must be new both in this build
    // and across the builds read so far.
    if (member(original, "genId") || member(original, "symmetry") || member(original, "stitchSource") ||
        palette.count(original["colorId"].get<std::string>()) == 0 || inOrder.count(oid) == 0 ||
        !originalIds.insert(oid).second || !claimed.insert(oid).second) {
      return retired();
    }
  }
  Build build{id, *originals, *order, {}};
  for (const Json& assignment : *assignments) {
    const Json* base = member(assignment, "baseId");
    auto sources = idList(member(assignment, "sourceIds"), kMaxOriginals, false);
    auto covers = idList(member(assignment, "coverIds"), kMaxOriginals, false);
    if (!base || !isId(*base) || !sources || !covers) return retired();
    bool baseFound = false;
    for (const std::string& source : *sources) {
      if (originalIds.count(source) == 0) return retired();
      // With base "a" and sources "a" and "b", only "b" is absorbed. An original that is the base
      // of one assignment and a source of another is absorbed as well.
      if (source == textOf(base)) baseFound = true; else build.absorbed.insert(source);
    }
    for (const std::string& cover : *covers) {
      if (originalIds.count(cover) == 0) return retired();
    }
    // The base must be among its own sources, which also proves that it is one of the originals.
    if (!baseFound) return retired();
  }
  if (const Json* names = member(raw, "originalGroupNames")) {
    if (!isRecord(names) || names->size() > kMaxOriginals) return retired();
    std::set<std::string> groups;
    // Names are accepted only for groups that some original belongs to, so a build cannot bring in
    // names for unrelated groups.
    for (const Json& original : *originals) {
      if (const Json* group = member(original, "groupId"); isString(group)) groups.insert(textOf(group));
    }
    for (const auto& [group, name] : names->items()) {
      if (groups.count(group) == 0 || !name.is_string() || utf16Length(name.get<std::string>()) > kMaxIdUnits) {
        return retired();
      }
    }
  }
  return build;
}

// The build's own objects must be exactly its unabsorbed originals, and no
// other object may wear an original's id.
Result<void> checkOwnedObjects(const Build& build, const Json& objects) {
  std::set<std::string> expected;
  for (const Json& original : build.originals) {
    const std::string id = original["id"].get<std::string>();
    // Absorbed originals have no object in the project, so they are not expected here.
    if (build.absorbed.count(id) == 0) expected.insert(id);
  }
  std::set<std::string> originalIds;
  for (const Json& original : build.originals) originalIds.insert(original["id"].get<std::string>());
  std::set<std::string> owned;
  for (const Json& object : objects) {
    const Json* id = member(object, "id");
    const Json* gen = member(object, "genId");
    const bool mine = isString(gen) && textOf(gen) == build.id;
    if (!mine) {
      // Once the originals are back, this object and the original would share one id.
      if (isString(id) && originalIds.count(textOf(id)) != 0) return retired();
      continue;
    }
    const Json* group = member(object, "groupId");
    // An owned object must carry an expected id, appear once, and have the build's id as its group
    // too.
    if (!isString(id) || expected.count(textOf(id)) == 0 || !owned.insert(textOf(id)).second ||
        !isString(group) || textOf(group) != build.id) {
      return retired();
    }
  }
  // Owned ids are distinct and all expected, so equal sizes mean equal sets; a smaller number
  // means an object is missing.
  if (owned.size() != expected.size()) return retired();
  return {};
}

// Each original goes before the next kept object after it in the stored
// order, else after the last kept object before it, else to the end.
Json placeOriginals(const Build& build, const Json& objects) {
  Json kept = Json::array();
  std::map<std::string, std::size_t> keptAt;
  for (const Json& object : objects) {
    const Json* gen = member(object, "genId");
    if (isString(gen) && textOf(gen) == build.id) continue;
    // The index is the position in `kept`, so it is taken before the push. If an id occurs twice,
    // emplace keeps the first position.
    if (const Json* id = member(object, "id"); isString(id)) keptAt.emplace(textOf(id), kept.size());
    kept.push_back(object);
  }
  std::map<std::string, const Json*> originalById;
  for (const Json& original : build.originals) originalById[original["id"].get<std::string>()] = &original;
  const std::size_t n = build.order.size();
  std::vector<std::optional<std::size_t>> next(n), previous(n);
  std::optional<std::size_t> seen;
  // Walks backwards, so `seen` is the nearest kept object after position i; the second loop does
  // the same forwards for the one before it.
  for (std::size_t i = n; i-- > 0;) {
    next[i] = seen;
    if (auto found = keptAt.find(build.order[i]); found != keptAt.end()) seen = found->second;
  }
  seen.reset();
  for (std::size_t i = 0; i < n; ++i) {
    previous[i] = seen;
    if (auto found = keptAt.find(build.order[i]); found != keptAt.end()) seen = found->second;
  }
  // Slot 2k holds originals before kept object k, slot 2k+1 those after it.
  std::vector<std::vector<const Json*>> slots(2 * kept.size() + 1);
  for (std::size_t i = 0; i < n; ++i) {
    auto original = originalById.find(build.order[i]);
    // Skips kept objects, which need no slot, and ids that no longer exist in the project.
    if (original == originalById.end()) continue;
    // With nothing kept, there is a single slot 0 and all originals land there in stored order.
    std::size_t slot = next[i] ? 2 * *next[i] : previous[i] ? 2 * *previous[i] + 1 : 2 * kept.size();
    slots[slot].push_back(original->second);
  }
  Json out = Json::array();
  for (std::size_t k = 0; k <= kept.size(); ++k) {
    for (const Json* original : slots[2 * k]) out.push_back(*original);
    // The last round has no kept object, just the slot for the end, so it must stop before kept[k]
    // is read.
    if (k == kept.size()) break;
    out.push_back(kept[k]);
    for (const Json* original : slots[2 * k + 1]) out.push_back(*original);
  }
  return out;
}

}  // namespace

// Returns the project unchanged when it has no builds. Otherwise it works on a copy, and a failure
// in one build fails the whole call, so no half-dissolved project gets out.
Result<Json> dissolveRetiredStitchBuilds(const Json& project, double fileVersion) {
  const Json* generators = member(project, "generators");
  if (!isRecord(generators)) return project;
  bool anyBuild = false;
  for (const auto& [id, generator] : generators->items()) anyBuild = anyBuild || isBuild(generator);
  if (!anyBuild) return project;
  const Json* objects = member(project, "objects");
  // Written as a negated comparison so that a NaN version is refused too. Version 13 itself is
  // refused and 14 passes.
  if (!(fileVersion > kMaxVersionWithoutBuilds) || !isList(objects)) return retired();
  Json out = project;
  const std::set<std::string> palette = paletteIds(project);
  std::set<std::string> claimed;
  // Loops over the input and not over `out`, because entries are erased from `out` on the way and
  // `generator` must stay readable after that.
  for (const auto& [id, generator] : generators->items()) {
    if (!isBuild(generator)) continue;
    Build build = TSR_TRY(readBuild(id, generator, palette, claimed));
    // Checked against the objects as earlier builds left them, and before placing, since
    // placeOriginals discards everything the build owns without looking at it again.
    TSR_TRY(checkOwnedObjects(build, out["objects"]));
    out["objects"] = placeOriginals(build, out["objects"]);
    out["generators"].erase(id);
    // The build's id was also the group of its objects, so the group's name goes with them.
    if (out.contains("groupNames") && out["groupNames"].is_object()) out["groupNames"].erase(id);
    if (const Json* names = member(generator, "originalGroupNames"); isRecord(names) && !names->empty()) {
      if (!out.contains("groupNames") || !out["groupNames"].is_object()) out["groupNames"] = Json::object();
      // A restored name replaces one the project already has for that group.
      for (const auto& [group, name] : names->items()) out["groupNames"][group] = name;
    }
  }
  return out;
}

}  // namespace tsr::model
