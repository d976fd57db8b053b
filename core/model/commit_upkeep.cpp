/*
 * Brings a project back into a consistent state after an edit, by comparing the project before and
 * after it. commitUpkeep runs the steps in a fixed order, each working on the result of those
 * before it, and a step that has nothing to change answers nullopt so that no copy is made.
 * commitUpkeepIdle looks through two ProjectSources first and answers true only if it finds no
 * work for those steps. The two must stay in agreement: a new reason for a step to act also needs
 * a check in commitUpkeepIdle, or that work would be skipped.
 */
#include "model/commit_upkeep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "geometry/affine.h"
#include "geometry/path_json.h"
#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/internal/symmetry_common.h"
#include "model/ith_expansion.h"
#include "model/ith_params.h"
#include "model/project.h"
#include "model/shape.h"
#include "model/symmetry_registry.h"

namespace tsr::model {

using geometry::Affine;
using geometry::Path;
using geometry::pathFromJson;
using geometry::transformAngle;
using internal::isFinite;
using internal::isList;
using internal::isOneOf;
using internal::isRecord;
using internal::isString;
using internal::member;
using internal::numberOf;
using internal::textMember;
using internal::textOf;

namespace {

// Gives an empty list when the project has no list of objects, so callers can loop without a
// check. The result refers into the project and must not outlive it.
const Json& objectsOf(const Json& project) {
  static const Json kNone = Json::array();
  const Json* objects = member(project, "objects");
  return isList(objects) ? *objects : kNone;
}

// Maps id to object, with pointers into the project, so the project must neither change nor go
// away while the map is used. Objects without a text id are left out, and of two with the same id
// the first one stays.
std::unordered_map<std::string, const Json*> objectsById(const Json& project) {
  std::unordered_map<std::string, const Json*> out;
  for (const Json& object : objectsOf(project)) {
    if (const Json* id = member(object, "id"); isString(id)) out.emplace(textOf(id), &object);
  }
  return out;
}

std::string genIdOf(const Json& object) { return textMember(object, "genId"); }

bool sameMember(const Json& a, const Json& b, std::string_view key) {
  const Json* x = member(a, key);
  const Json* y = member(b, key);
  // With one side absent this compares the pointers themselves: two absent members are the same,
  // an absent and a present one differ.
  return x && y ? *x == *y : x == y;
}

// The object with `key` set, placed before the first of `later` (the keys
// the record's fixed order puts after it) when it was absent.
Json withMember(const Json& object, std::string_view key, Json value, std::span<const std::string_view> later) {
  // A key that is already there keeps its place and only gets the new value.
  if (object.contains(key)) {
    Json out = object;
    out[std::string(key)] = std::move(value);
    return out;
  }
  // The record is rebuilt because a new key would otherwise land at the end. An object with id,
  // path and startLocked gets rotationDeg between path and startLocked; with none of the later
  // keys it does go last.
  Json out = jsonRecord(object.size() + 1);
  bool placed = false;
  for (const auto& [name, item] : object.items()) {
    if (!placed && std::find(later.begin(), later.end(), name) != later.end()) {
      out[std::string(key)] = value;
      placed = true;
    }
    out[name] = item;
  }
  if (!placed) out[std::string(key)] = std::move(value);
  return out;
}

double angleOf(const Json* value) { return isFinite(value) ? numberOf(value) : 0; }

// An angle carried through a map, in [0, 360), with the ends of the range
// written as 0 so that a full turn reads as none.
double normalisedAngle(double degrees) {
  // fmod keeps the sign, so -90 stays -90 and becomes 270 below, while 370 gives 10. A rounding
  // remainder such as 359.999999999 counts as 0.
  double out = std::fmod(degrees, 360.0);
  if (out < 0) out += 360.0;
  if (out < 1e-8 || 360.0 - out < 1e-8) return 0;
  return out;
}

// The map that carries one path onto the other; nullopt if either does not parse, in which case
// trackedAngle falls back to the old angle.
std::optional<Affine> mapBetween(const Json& before, const Json& after) {
  Result<Path> from = pathFromJson(before);
  Result<Path> to = pathFromJson(after);
  if (from.isError() || to.isError()) return std::nullopt;
  return pathTransform(from.value(), to.value());
}

// The angle an object should have after the edit, or nullopt if there is nothing to write. If the
// edit dropped rotationDeg and left the path alone, the old angle is the answer, so trackRotations
// puts it back. If the path changed by a map that can be found, the old angle, or 0 if there was
// none, goes through that map.
std::optional<double> trackedAngle(const Json& before, const Json& after) {
  const Json* oldAngle = member(before, "rotationDeg");
  const Json* newAngle = member(after, "rotationDeg");
  // An angle the edit set itself is the user's.
  if (newAngle && !(oldAngle && *oldAngle == *newAngle)) return std::nullopt;
  if (!sameMember(before, after, "path")) {
    if (std::optional<Affine> map = mapBetween(before["path"], after["path"])) {
      return normalisedAngle(transformAngle(*map, angleOf(oldAngle)));
    }
  }
  if (!oldAngle) return std::nullopt;
  return angleOf(oldAngle);
}

// Keys of a design object that follow rotationDeg in its fixed order.
constexpr std::array<std::string_view, 4> kAfterRotation = {"registration", "bastingFrame", "startLocked",
                                                           "paramsByMode"};

// Whether the edit touched an object the radial pattern had before: removed it, gave it another
// genId, or changed its path or params. It walks the previous objects, so objects added by the
// edit do not count, nor do changes to other members such as a colour.
bool dissolvesRadial(const std::string& id, const Json& previous,
                     const std::unordered_map<std::string, const Json*>& nextObjects) {
  for (const Json& before : objectsOf(previous)) {
    if (genIdOf(before) != id) continue;
    auto found = nextObjects.find(textMember(before, "id"));
    if (found == nextObjects.end()) return true;
    const Json& after = *found->second;
    if (genIdOf(after) != id || !sameMember(before, after, "path") || !sameMember(before, after, "params")) return true;
  }
  return false;
}

bool holdsApplique(const Json& project) {
  for (const Json& object : objectsOf(project)) {
    const Json* params = member(object, "params");
    if (params && isOneOf(member(*params, "mode"), {"applique"})) return true;
  }
  return false;
}

// Goes by id alone, so reordering or adding objects does not count as a removal.
bool removedObjects(const Json& previous, const Json& next) {
  const auto after = objectsById(next);
  for (const Json& object : objectsOf(previous)) {
    if (!after.count(textMember(object, "id"))) return true;
  }
  return false;
}

bool holdsGradientPartner(const Json& project) {
  return std::any_of(objectsOf(project).begin(), objectsOf(project).end(),
                     [](const Json& object) { return isGradientPartner(object); });
}

// The symmetry limit without rewriting the project: only partners take on
// symmetry data from their primaries, so without partners the count stands.
Result<std::optional<Json>> syncPartnerSymmetry(const Json& project) {
  // Without symmetry links there is nothing to sync and the limit is not checked either, as in
  // commitUpkeepIdle.
  if (!isRecord(member(project, "symmetryLinks"))) return std::optional<Json>();
  if (!holdsGradientPartner(project)) {
    std::size_t instances = 0;
    for (const Json& object : objectsOf(project)) instances += member(object, "symmetry") ? 1 : 0;
    if (instances > kMaxSymmetryInstances) return internal::symmetryFailure("symmetry.tooLarge");
    return std::optional<Json>();
  }
  Json synced = TSR_TRY(syncSymmetryOfGradientPartners(project));
  // Equal results are dropped so that an unchanged project is not reported as changed.
  if (synced == project) return std::optional<Json>();
  return std::optional<Json>(std::move(synced));
}

bool hasMode(const Json* params, std::string_view mode) { return params && isOneOf(member(*params, "mode"), {mode}); }

// Objects whose upkeep reaches beyond themselves: a gradient pair, an
// appliqué fabric colour.
bool touchesOthers(const Json* params, const RememberColors colors) {
  if (!params) return false;
  // The mere presence of the member counts, whatever its value, which errs towards doing the
  // upkeep.
  if (member(*params, "gradient")) return true;
  return colors == RememberColors::kYes && hasMode(params, "applique");
}

// Forecasts syncShapeGeneratorColors and dissolveEditedRadialPatterns without building a project.
// Any radial pattern at all answers false, since telling whether it was edited needs the full
// comparison. For a shape, only the first object with its genId is compared, the same one that the
// sync would take the colour from.
bool shapeColoursHold(const ProjectSource& next, std::size_t count) {
  const Json* generators = next.member("generators");
  if (!isRecord(generators)) return true;
  for (const auto& entry : generators->items()) {
    const Json& spec = entry.value();
    if (isOneOf(member(spec, "kind"), {"pattern"}) && member(spec, "radial")) return false;
    if (!isOneOf(member(spec, "kind"), {"shape"})) continue;
    for (std::size_t i = 0; i < count; ++i) {
      const Json* genId = next.objectMember(i, "genId");
      if (!isString(genId) || textOf(genId) != entry.key()) continue;
      const Json* colorId = next.objectMember(i, "colorId");
      const Json* own = member(spec, "colorId");
      if (colorId && !(own && *own == *colorId)) return false;
      break;
    }
  }
  return true;
}

}  // namespace

// False means that there may be work, not that there is: whenever a question cannot be settled
// cheaply, it gives up and leaves the matter to commitUpkeep. An object whose identity already
// occurs in the previous project is taken as unchanged, which spares comparing its contents.
bool commitUpkeepIdle(const ProjectSource& previous, const ProjectSource& next, const CommitUpkeepOptions& options) {
  const std::optional<std::size_t> before = previous.objectCount();
  const std::optional<std::size_t> after = next.objectCount();
  if (!before || !after) return false;
  std::unordered_set<std::int64_t> known;
  std::unordered_map<std::string, std::size_t> previousById;
  for (std::size_t j = 0; j < *before; ++j) {
    const std::int64_t key = previous.objectIdentity(j);
    const Json* id = previous.objectMember(j, "id");
    // Without an identity or a text id the objects cannot be matched.
    if (key == 0 || !isString(id)) return false;
    known.insert(key);
    previousById.emplace(textOf(id), j);
  }
  std::unordered_set<std::string> present;
  std::size_t symmetric = 0;
  for (std::size_t i = 0; i < *after; ++i) {
    const std::int64_t key = next.objectIdentity(i);
    const Json* id = next.objectMember(i, "id");
    if (key == 0 || !isString(id)) return false;
    present.insert(textOf(id));
    const Json* params = next.objectMember(i, "params");
    // Stands before the identity check because commitUpkeep expands such objects whenever the
    // project holds one, even if the edit left them alone. The symmetry count likewise needs all
    // objects.
    if (hasMode(params, "ith")) return false;
    symmetric += next.objectMember(i, "symmetry") ? 1 : 0;
    if (known.count(key)) continue;
    auto old = previousById.find(textOf(id));
    if (touchesOthers(params, options.colors)) return false;
    if (old == previousById.end()) continue;
    // The old params matter too: an edit that takes the gradient off an object leaves a partner
    // behind that has to go.
    if (touchesOthers(previous.objectMember(old->second, "params"), options.colors)) return false;
    if (options.rotations == TrackRotations::kYes) {
      const Json& object = next.object(i);
      const std::optional<double> angle = trackedAngle(previous.object(old->second), object);
      // The same tolerance as in trackRotations; the two must match, or an angle could be due
      // there and missed here.
      if (angle && std::abs(*angle - angleOf(member(object, "rotationDeg"))) >= 1e-7) return false;
    }
  }
  for (const auto& [id, j] : previousById) {
    // A removed object is seen only from the previous side. If it had a gradient, its partner may
    // still be in the list.
    if (!present.count(id) && touchesOthers(previous.objectMember(j, "params"), options.colors)) return false;
  }
  // Over the limit the answer must be false so that commitUpkeep runs and reports the failure.
  if (isRecord(next.member("symmetryLinks")) && symmetric > kMaxSymmetryInstances) return false;
  if (options.colors == RememberColors::kYes) {
    const Json* a = previous.member("palette");
    const Json* b = next.member("palette");
    if (!(a && b ? *a == *b : a == b)) return false;
  }
  return shapeColoursHold(next, *after);
}

// A shape generator takes over the colour of its first object in list order. If no object carries
// its id, or that object has no colorId, the generator keeps its own.
std::optional<Json> syncShapeGeneratorColors(const Json& project) {
  const Json* generators = member(project, "generators");
  if (!isRecord(generators)) return std::nullopt;
  std::optional<Json> out;
  for (const auto& entry : generators->items()) {
    const std::string& id = entry.key();
    const Json& spec = entry.value();
    if (!isOneOf(member(spec, "kind"), {"shape"})) continue;
    const auto& objects = objectsOf(project);
    auto first = std::find_if(objects.begin(), objects.end(), [&](const Json& o) { return genIdOf(o) == id; });
    if (first == objects.end() || sameMember(spec, *first, "colorId") || !member(*first, "colorId")) continue;
    // The copy is made at the first difference only. The loop goes on reading the untouched
    // project, so writing to the copy does not disturb it.
    if (!out) out = project;
    (*out)["generators"][id]["colorId"] = (*first)["colorId"];
  }
  return out;
}

// Cuts the tie between a radial pattern and its objects once one of them was edited by hand. The
// generator is erased, while the objects stay as they are, less their genId and patternPose.
std::optional<Json> dissolveEditedRadialPatterns(const Json& previous, const Json& next) {
  const Json* generators = member(next, "generators");
  const Json* before = member(previous, "generators");
  if (!isRecord(generators) || !isRecord(before)) return std::nullopt;
  std::unordered_set<std::string> dissolved;
  std::unordered_map<std::string, const Json*> nextObjects;
  for (const auto& [id, spec] : generators->items()) {
    if (!isOneOf(member(spec, "kind"), {"pattern"}) || !member(spec, "radial")) continue;
    const Json* old = member(*before, id);
    if (!old || *old != spec) continue;  // a pattern the edit itself changed stays
    // Built only when a radial pattern needs it, and then shared by the patterns after it.
    if (nextObjects.empty()) nextObjects = objectsById(next);
    if (dissolvesRadial(id, previous, nextObjects)) dissolved.insert(id);
  }
  if (dissolved.empty()) return std::nullopt;
  Json out = next;
  for (const std::string& id : dissolved) out["generators"].erase(id);
  for (Json& object : out["objects"]) {
    if (!dissolved.count(genIdOf(object))) continue;
    object.erase("genId");
    object.erase("patternPose");
  }
  return out;
}

// Makes each gradient primary have one partner that fits it. The first pass collects primaries and
// partners, the second builds the new list: a partner is refreshed where it stands, a missing one
// is put right behind its primary. A list of primary A and plain B becomes A, the partner of A, B.
std::optional<Json> syncGradientPartners(const Json& project) {
  const Json& objects = objectsOf(project);
  std::unordered_map<std::string, const Json*> primaries;
  std::unordered_map<std::string, const Json*> partners;  // by their primary's id
  for (const Json& object : objects) {
    if (isGradientPartner(object)) {
      // emplace keeps the first partner for a primary; the second pass recognises later ones
      // because their address differs from the one stored here.
      partners.emplace(genIdOf(object), &object);
    } else if (isGradientPrimary(object)) {
      primaries.emplace(textMember(object, "id"), &object);
    }
  }
  if (primaries.empty() && partners.empty()) return std::nullopt;
  auto partnerFor = [&](const Json& primary, const Json* existing) {
    std::optional<Json> made = makeGradientPartner(primary, existing);
    // If nothing would change, the existing partner is reused, so that the comparison with the old
    // list can find them equal.
    return existing && made && *made == *existing ? *existing : made.value_or(Json());
  };
  Json list = Json::array();
  for (const Json& object : objects) {
    if (isGradientPartner(object)) {
      const std::string primaryId = genIdOf(object);
      auto primary = primaries.find(primaryId);
      // A partner of a vanished primary, or a second one of the same primary.
      if (primary == primaries.end() || partners[primaryId] != &object) continue;
      list.push_back(partnerFor(*primary->second, &object));
      continue;
    }
    list.push_back(object);
    const std::string id = textMember(object, "id");
    if (primaries.count(id) && !partners.count(id)) {
      list.push_back(partnerFor(object, nullptr));
    }
  }
  if (list == objects) return std::nullopt;
  Json out = project;
  out["objects"] = std::move(list);
  return out;
}

// Writes the followed angle into objects that were there before and changed. New objects have no
// old angle to follow and are skipped.
std::optional<Json> trackRotations(const Json& previous, const Json& next) {
  const auto before = objectsById(previous);
  std::optional<Json> out;
  const Json& objects = objectsOf(next);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Json& object = objects[i];
    auto found = before.find(textMember(object, "id"));
    if (found == before.end() || *found->second == object) continue;
    const std::optional<double> angle = trackedAngle(*found->second, object);
    // Compared with the angle the object would read as, where a missing one is 0. So an object
    // with no rotation gets no rotationDeg of 0, and rounding alone changes nothing.
    if (!angle || std::abs(*angle - angleOf(member(object, "rotationDeg"))) < 1e-7) continue;
    if (!out) out = next;
    (*out)["objects"][i] = withMember(object, "rotationDeg", *angle, kAfterRotation);
  }
  return out;
}

Result<CommitUpkeep> commitUpkeep(const Json& previous, const Json& next, const CommitUpkeepOptions& options) {
  std::optional<Json> current;
  // The latest state: the last step's result, or the edited project while no step has changed it.
  // The reference ends when current is replaced, so a step has to finish with it before its result
  // is stored.
  auto now = [&]() -> const Json& { return current ? *current : next; };
  auto apply = [&](std::optional<Json> step) {
    if (step) current = std::move(step);
  };
  apply(syncShapeGeneratorColors(now()));
  apply(dissolveEditedRadialPatterns(previous, now()));
  apply(syncGradientPartners(now()));
  // After the gradient step, because a partner made there also takes on symmetry from its primary.
  // A failure here ends the commit without a result.
  apply(TSR_TRY(syncPartnerSymmetry(now())));
  if (options.rotations == TrackRotations::kYes) apply(trackRotations(previous, now()));
  if (holdsIthObjects(now())) {
    // Compared with the state after the steps above, so objects that syncGradientPartners dropped
    // count as removed as well as those the edit deleted. Pruning comes before expanding, so that
    // the expansion does not work with references to them.
    if (removedObjects(previous, now())) {
      Json pruned = pruneIthReferences(now());
      if (pruned != now()) current = std::move(pruned);
    }
    Json expanded = expandIthProject(now()).project;
    if (expanded != now()) current = std::move(expanded);
  }
  // Comes last, so the colours are taken from the finished project. An appliqué object calls for
  // it even when the palette is the same, since its fabric colour lies in its params.
  if (options.colors == RememberColors::kYes &&
      (!sameMember(previous, now(), "palette") || holdsApplique(now()))) {
    Json remembered = rememberRecentColors(previous, now());
    if (remembered != now()) current = std::move(remembered);
  }
  // No step changed anything: the answer is a default CommitUpkeep rather than a copy of the
  // edited project.
  if (!current) return CommitUpkeep{};
  return CommitUpkeep{.project = std::move(*current), .changed = true};
}

}  // namespace tsr::model
