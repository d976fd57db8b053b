/*
 * Works out which stitchable objects lie in which in-the-hoop outline and lists them in the motif
 * steps of that outline's object. expandIthProject runs the stages in a fixed order: read the
 * outlines, flag overlaps, gather objects into units, place each unit, rewrite the step lists on a
 * copy. One IssueList passes through these stages, so throwFirstIthIssue reports trouble with an
 * outline before trouble with placing a motif. The result is cached by the text of the objects and
 * generators. Apart from this, the availability functions check whether an object's kind can be
 * computed at all.
 */
#include "model/ith_expansion.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "common/calculation_error.h"
#include "common/cache_registry.h"
#include "geometry/graph.h"
#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/ith_containment.h"
#include "model/object_queries.h"
#include "model/satin_outline.h"

namespace tsr::model {

using geometry::Path;

namespace {

using internal::isList;
using internal::isNonEmptyString;
using internal::isRecord;
using internal::member;
using internal::numberOf;
using internal::textMember;
using internal::textOf;

constexpr std::size_t kExpansionCacheEntries = 16;
// An entry may hold a full copy of the project's objects, so the total weight is capped as well as
// the count: 32 MiB.
constexpr std::size_t kExpansionCacheWeight = 32 * 1024 * 1024;

// The static empty list gives callers a reference that outlives the call, so they can loop without
// testing for a missing list.
const Json& objectsOf(const Json& project) {
  static const Json kNone = Json::array();
  const Json* objects = member(project, "objects");
  return isList(objects) ? *objects : kNone;
}

std::string objectName(const Json& object) { return textMember(object, "name"); }

const Json* paramsOf(const Json& object) {
  const Json* params = member(object, "params");
  return isRecord(params) ? params : nullptr;
}

// Tells which objects can be motifs. In-the-hoop objects are the containers here and so are never
// placed in one another.
bool isStitchable(const Json& object) {
  const std::string mode = objectMode(object);
  return mode != "ith" && mode != "none" && !objectFlag(object, "registration") &&
         !objectFlag(object, "bastingFrame");
}

// Keeps issues in the order they were found and drops repeats of the same object and message, so
// an outline that overlaps three others is reported once.
class IssueList {
 public:
  void add(const Json& object, std::string_view code) {
    IthIssue issue{.objectId = objectId(object),
                   .objectName = objectName(object),
                   .messageKey = "ith.error." + std::string(code)};
    if (m_seen.insert(issue.objectId + '\n' + issue.messageKey).second) m_issues.push_back(std::move(issue));
  }
  std::vector<IthIssue> release() { return std::move(m_issues); }

 private:
  std::vector<IthIssue> m_issues;
  std::set<std::string> m_seen;
};

// index is the position in the project's object list. box is filled only for a usable outline, so
// usable has to be tested before box is read. Unusable outlines stay in the list because their
// motif steps are rewritten too.
struct IthOutline {
  std::size_t index = 0;
  bool visible = false;
  bool usable = false;
  Path path{};
  geometry::Box box{};
};

bool allClosed(const Path& path) {
  // The test for empty is needed because all_of answers true for an empty list.
  return !path.subpaths.empty() &&
         std::all_of(path.subpaths.begin(), path.subpaths.end(), [](const geometry::Subpath& s) { return s.closed; });
}

std::vector<IthOutline> readOutlines(const Json& objects, IssueList& issues) {
  std::vector<IthOutline> outlines;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!isIthObject(objects[i])) continue;
    IthOutline outline{.index = i, .visible = objectVisible(objects[i]), .path = *objectPath(objects[i])};
    if (allClosed(outline.path)) {
      Result<IthRegionRef> region = ithRegion(outline.path);
      // A region that cannot be built or has no area makes this one outline unusable and does not
      // stop the others from being read.
      if (!region.isError() && region.value()->areaMm2 > 0) {
        outline.usable = true;
        outline.box = region.value()->box;
      }
    }
    // Only visible outlines are reported. A hidden unusable one simply takes no motifs.
    if (outline.visible && !outline.usable) issues.add(objects[i], "closed");
    outlines.push_back(std::move(outline));
  }
  return outlines;
}

void flagOverlaps(const Json& objects, const std::vector<IthOutline>& outlines, IssueList& issues) {
  for (std::size_t a = 0; a < outlines.size(); ++a) {
    if (!outlines[a].visible || !outlines[a].usable) continue;
    // Starting after a tests each pair once; the finding is then noted for both objects.
    for (std::size_t b = a + 1; b < outlines.size(); ++b) {
      if (!outlines[b].visible || !outlines[b].usable) continue;
      if (ithBoxesApart(outlines[a].box, outlines[b].box)) continue;
      Result<Containment> where = ithContainment(outlines[a].path, outlines[b].path);
      // Everything but outside is an overlap, also when one outline lies wholly within the other:
      // the larger tested against the smaller gives partial, the smaller against the larger gives
      // inside.
      const char* code = where.isError() ? "closed" : where.value() != Containment::kOutside ? "overlap" : nullptr;
      if (!code) continue;
      issues.add(objects[outlines[a].index], code);
      issues.add(objects[outlines[b].index], code);
    }
  }
}

// The positions count all steps, not just the motif steps, because they are used to index the full
// list: motif steps in second and fourth place give 1 and 3.
std::vector<std::size_t> motifSteps(const Json& object) {
  std::vector<std::size_t> steps;
  const Json* params = paramsOf(object);
  const Json* list = params ? member(*params, "steps") : nullptr;
  if (!isList(list)) return steps;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (textMember((*list)[i], "kind") == "motif") steps.push_back(i);
  }
  return steps;
}

bool stepLists(const Json& step, const std::string& id) {
  const Json* ids = member(step, "objectIds");
  return isList(ids) && std::find(ids->begin(), ids->end(), Json(id)) != ids->end();
}

// The motif step a unit goes to: the one already listing a member, else the first.
std::size_t stepForUnit(const Json& object, const std::vector<std::size_t>& steps,
                        const std::vector<std::size_t>& unit, const Json& objects) {
  // Needs params and at least one motif step; join returns before this call when there are none.
  const Json& list = (*paramsOf(object))["steps"];
  // Steps are tried in list order, so when members of a unit are listed in two steps, the earlier
  // one takes the whole unit.
  for (std::size_t step : steps) {
    for (std::size_t i : unit) {
      if (stepLists(list[step], objectId(objects[i]))) return step;
    }
  }
  return steps.front();
}

struct Assignment {
  // Per in-the-hoop object index, per step index: the assigned objects.
  std::map<std::size_t, std::map<std::size_t, std::vector<std::size_t>>> steps;
  // From the id of a placed object to the id of the in-the-hoop object that holds it.
  std::map<std::string, std::string> owners;
};

// Puts each unit as a whole into one outline or into none. It keeps references to the objects,
// outlines and issues, so these have to outlive it. Footprints are computed on first use and kept
// by object index, because the same object is tested against several outlines.
class UnitPlacer {
 public:
  UnitPlacer(const Json& objects, const std::vector<IthOutline>& outlines, IssueList& issues)
      : m_objects(objects), m_outlines(outlines), m_issues(issues), m_footprints(objects.size()) {}

  void place(const std::vector<std::size_t>& unit, Assignment& assignment) {
    std::vector<std::size_t> visible;
    for (std::size_t i : unit) {
      if (objectVisible(m_objects[i])) visible.push_back(i);
    }
    // If some members are visible, only they decide where the unit goes; a fully hidden unit is
    // judged by all its members. In both cases the whole unit is joined, hidden members included.
    const std::vector<std::size_t>& tested = visible.empty() ? unit : visible;
    std::vector<const IthOutline*> candidates;
    for (const IthOutline& outline : m_outlines) {
      if (!outline.usable) continue;
      std::size_t inside = 0, partial = 0;
      bool failed = false;
      for (std::size_t i : tested) {
        Result<Containment> where = ithContainment(footprint(i), outline.path);
        // One failing member spoils the test against this outline only; the loop goes on with the
        // next one.
        if (where.isError()) {
          failed = true;
          break;
        }
        if (where.value() == Containment::kInside) ++inside;
        if (where.value() == Containment::kPartial) ++partial;
      }
      // With three tested members, three inside make the outline a candidate. Two inside and one
      // outside, or a single partial one, flag the visible members if the outline is visible too.
      // Three outside say nothing. For a fully hidden unit the list of visible members is empty,
      // so no issue is added.
      if (failed) {
        flag(visible, "motifGeometry");
      } else if (inside == tested.size()) {
        candidates.push_back(&outline);
      } else if (outline.visible && (partial > 0 || inside > 0)) {
        flag(visible, "motifOutside");
      }
    }
    std::vector<const IthOutline*> counted;
    for (const IthOutline* candidate : candidates) {
      if (candidate->visible) counted.push_back(candidate);
    }
    // Hidden outlines count only when no visible one holds the unit: inside a visible A and a
    // hidden B, the unit goes to A.
    if (counted.empty()) counted = candidates;
    // Several holders give no single owner, so the unit is then joined to none of them.
    if (counted.size() != 1) return;
    join(*counted.front(), unit, !visible.empty(), assignment);
  }

 private:
  const Path& footprint(std::size_t index) {
    if (!m_footprints[index]) m_footprints[index] = ithFootprint(m_objects[index]);
    return *m_footprints[index];
  }

  void flag(const std::vector<std::size_t>& members, std::string_view code) {
    for (std::size_t i : members) m_issues.add(m_objects[i], code);
  }

  void join(const IthOutline& outline, const std::vector<std::size_t>& unit, bool anyVisible,
            Assignment& assignment) {
    const Json& ith = m_objects[outline.index];
    const std::vector<std::size_t> steps = motifSteps(ith);
    if (steps.empty()) {
      // Without a motif step there is no place to list the unit. This is reported only when the
      // outline and at least one member are visible.
      if (outline.visible && anyVisible) m_issues.add(ith, "workflow");
      return;
    }
    // stepForUnit reads the lists as they stand in the project, which stay unchanged during
    // placement, so the order in which units arrive does not affect the step chosen.
    std::vector<std::size_t>& list =
        assignment.steps[outline.index][stepForUnit(ith, steps, unit, m_objects)];
    list.insert(list.end(), unit.begin(), unit.end());
    for (std::size_t i : unit) assignment.owners[objectId(m_objects[i])] = objectId(ith);
  }

  const Json& m_objects;
  const std::vector<IthOutline>& m_outlines;
  IssueList& m_issues;
  std::vector<std::optional<Path>> m_footprints;
};

// The objects with every motif step listing exactly its assigned objects in
// object order; none when no list changed.
std::optional<Json> rewriteMotifSteps(const Json& objects, const std::vector<IthOutline>& outlines,
                                      const Assignment& assignment) {
  std::optional<Json> out;
  for (const IthOutline& outline : outlines) {
    const Json& ith = objects[outline.index];
    const auto assigned = assignment.steps.find(outline.index);
    for (std::size_t step : motifSteps(ith)) {
      std::vector<std::size_t> members;
      // A step without an assignment keeps members empty, which clears out objects that no longer
      // lie in the outline.
      if (assigned != assignment.steps.end()) {
        if (auto found = assigned->second.find(step); found != assigned->second.end()) members = found->second;
      }
      // Units are appended one after another, so the indices can stand as 0, 5, 2 before the sort.
      std::sort(members.begin(), members.end());
      Json ids = Json::array();
      for (std::size_t i : members) ids.push_back(objectId(objects[i]));
      const Json& before = (*paramsOf(ith))["steps"][step];
      const Json* old = member(before, "objectIds");
      // A missing list counts as equal to an empty assignment, so no empty objectIds is added to a
      // step that had none.
      if (old ? *old == ids : ids.empty()) continue;
      // The copy is made at the first difference and later changes go into the same copy, while
      // reading goes on from the untouched objects.
      if (!out) out = objects;
      (*out)[outline.index]["params"]["steps"][step]["objectIds"] = std::move(ids);
    }
  }
  return out;
}

// Holds only what is derived. Without objects the step lists were already right, and the caller's
// own objects are kept.
struct CachedExpansion {
  std::optional<Json> objects;
  std::map<std::string, std::string> owners;
  std::vector<IthIssue> issues;
};

CachedExpansion computeExpansion(const Json& project) {
  const Json& objects = objectsOf(project);
  IssueList issues;
  const std::vector<IthOutline> outlines = readOutlines(objects, issues);
  flagOverlaps(objects, outlines, issues);
  Assignment assignment;
  UnitPlacer placer(objects, outlines, issues);
  for (const std::vector<std::size_t>& unit : ithMotifUnits(project)) placer.place(unit, assignment);
  CachedExpansion out;
  out.objects = rewriteMotifSteps(objects, outlines, assignment);
  out.owners = std::move(assignment.owners);
  // Taken last, since each stage before it may add issues.
  out.issues = issues.release();
  return out;
}

// An estimate: the objects are weighed by the length of their JSON text, so an expansion that
// changed nothing weighs little.
std::size_t expansionWeight(const CachedExpansion& expansion) {
  std::size_t weight = expansion.objects ? toJsonText(*expansion.objects).size() : 0;
  for (const auto& [id, owner] : expansion.owners) weight += id.size() + owner.size() + 64;
  for (const IthIssue& issue : expansion.issues) weight += issue.objectId.size() + issue.objectName.size() + 96;
  return weight;
}

bool holdsIthObject(const Json& objects) {
  return std::any_of(objects.begin(), objects.end(), [](const Json& o) { return isIthObject(o); });
}

Error calculationError(Error error, const Json& object, std::string_view stage) {
  return wrapCalculationError(error, stage, ObjectRef{objectId(object), objectName(object)});
}

}  // namespace

Error IthError::error() const { return ithError(code, objectId); }

// Returns what follows the prefix, so "ith.error.overlap" gives "overlap"; a message without the
// prefix gives an empty text.
std::string ithErrorCode(const Error& error) {
  constexpr std::string_view kPrefix = "ith.error.";
  return error.message.starts_with(kPrefix) ? error.message.substr(kPrefix.size()) : std::string();
}

Json ithIssueToJson(const IthIssue& issue) {
  Json out = jsonRecord(4);
  out["objectId"] = issue.objectId;
  out["objectName"] = issue.objectName;
  out["stage"] = issue.stage;
  out["messageKey"] = issue.messageKey;
  return out;
}

bool isIthObject(const Json& object) { return objectMode(object) == "ith"; }

// The shape by which an object is judged against an outline. It is the leading subpaths when
// frameSubpath is set, the stitched width for satin along a line, and otherwise the path itself.
Path ithFootprint(const Json& object) {
  const geometry::PathRef path = objectPath(object);
  const Json* source = member(object, "stitchSource");
  if (isRecord(source)) {
    const Json* frameSubpath = member(*source, "frameSubpath");
    if (internal::isInteger(frameSubpath) && numberOf(frameSubpath) >= 0) {
      // frameSubpath serves as the number of leading subpaths to keep: of three subpaths a value
      // of 2 keeps the first two, 0 gives an empty path and 7 is cut down to 3. Negative values
      // are ruled out before the cast to an unsigned type.
      const auto count = std::min(path->subpaths.size(), static_cast<std::size_t>(numberOf(frameSubpath)));
      return Path{{path->subpaths.begin(), path->subpaths.begin() + static_cast<std::ptrdiff_t>(count)}};
    }
  }
  const Json* params = paramsOf(object);
  if (!params || objectMode(object) != "satin") return *path;
  geometry::SatinProfileParams profile = satinProfileParams(*params);
  const bool alongLines =
      profile.pathRole == "centerline" ||
      std::none_of(path->subpaths.begin(), path->subpaths.end(), [](const geometry::Subpath& s) { return s.closed; });
  // A closed path that is not a centerline already bounds the satin, so it needs no widening.
  if (!alongLines) return *path;
  // profile is a local value, so the changes to foam and width do not reach the object.
  profile.foam = false;
  if (!profile.widthProfile || !isValidWidthProfile(*profile.widthProfile)) {
    // A constant width stands in for a missing or invalid profile: widthMm 4 gives 4 at position 0
    // and 4 at position 1.
    profile.widthProfile = geometry::WidthProfile{{0, profile.widthMm}, {1, profile.widthMm}};
  }
  std::optional<std::vector<geometry::Polyline>> rings = widthProfileOutline(*path, profile);
  if (!rings || rings->empty()) return *path;
  return ringsPath(*rings);
}

// Returns the object indices that have to be placed together. Objects are united by a shared
// group, a shared generator or a gradient partner's link to its source, and links chain: if A is
// tied to B and B to C, all three form one unit.
std::vector<std::vector<std::size_t>> ithMotifUnits(const Json& project) {
  const Json& objects = objectsOf(project);
  const Json* generators = member(project, "generators");
  std::set<std::string> ithGroups, ithGenerators;
  std::map<std::string, std::size_t> indexOfId;
  // This pass has to finish before the uniting starts, because an in-the-hoop object may come
  // after the members of its group. Groups and generators that contain one do not bind their
  // members, so motifs grouped with their outline can still be placed one by one.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    indexOfId.emplace(objectId(objects[i]), i);
    if (!isIthObject(objects[i])) continue;
    if (const Json* group = member(objects[i], "groupId"); isNonEmptyString(group)) ithGroups.insert(textOf(group));
    if (const Json* gen = member(objects[i], "genId"); isNonEmptyString(gen)) ithGenerators.insert(textOf(gen));
  }
  geometry::DisjointSets units(static_cast<int>(objects.size()));
  std::map<std::string, std::size_t> firstOfGroup, firstOfGenerator;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Json& object = objects[i];
    if (!isStitchable(object)) continue;
    const std::string group = textMember(object, "groupId");
    if (!group.empty() && !ithGroups.contains(group)) {
      // try_emplace returns the first index stored for the group, or stores i as the first.
      // Members 2, 5 and 7 are therefore united as 2-2, 2-5 and 2-7.
      units.unite(firstOfGroup.try_emplace(group, i).first->second, i);
    }
    const std::string gen = textMember(object, "genId");
    if (gen.empty()) continue;
    if (isGradientPartner(object)) {
      // For a gradient partner genId is looked up as the id of its source object and not as a key
      // of generators.
      if (auto source = indexOfId.find(gen); source != indexOfId.end() && isStitchable(objects[source->second])) {
        units.unite(source->second, i);
      }
    } else if (isRecord(generators) && member(*generators, gen) && !ithGenerators.contains(gen)) {
      // Reached only when genId has an entry in generators, so an id left without one binds
      // nothing.
      units.unite(firstOfGenerator.try_emplace(gen, i).first->second, i);
    }
  }
  // Indices are added in ascending order, so each unit keeps object order. An object without ties
  // becomes a unit of its own.
  std::map<std::size_t, std::vector<std::size_t>> byRoot;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (isStitchable(objects[i])) byRoot[units.find(i)].push_back(i);
  }
  std::vector<std::vector<std::size_t>> out;
  for (auto& [root, members] : byRoot) out.push_back(std::move(members));
  return out;
}

bool holdsIthObjects(const Json& project) { return holdsIthObject(objectsOf(project)); }

IthExpansion expandIthProject(const Json& project) {
  const Json& objects = objectsOf(project);
  // Leaves before the key is built, so projects without in-the-hoop objects are not turned into
  // text.
  if (!holdsIthObject(objects)) return IthExpansion{.project = project};
  static const NamedLruCache<std::shared_ptr<const CachedExpansion>> cache("model.ithExpansion",
                                                                           kExpansionCacheEntries,
                                                                           kExpansionCacheWeight);
  const Json* generators = member(project, "generators");
  // computeExpansion reads only these two parts of the project, so edits elsewhere still find the
  // entry. If it comes to read another field, that field has to join the key, or stale results
  // would be returned.
  const std::string key = toJsonText(objects) + '\n' + (generators ? toJsonText(*generators) : "");
  std::shared_ptr<const CachedExpansion> expansion;
  if (auto hit = cache.get(key)) {
    expansion = *hit;
  } else {
    expansion = std::make_shared<const CachedExpansion>(computeExpansion(project));
    cache.set(key, expansion, expansionWeight(*expansion));
  }
  // Starts from this call's project, because the cached entry may come from one that differs
  // outside objects and generators.
  IthExpansion out{.project = project, .owners = expansion->owners, .issues = expansion->issues};
  if (expansion->objects) out.project["objects"] = *expansion->objects;
  return out;
}

Result<void> throwFirstIthIssue(const Json& project) {
  const IthExpansion expansion = expandIthProject(project);
  if (expansion.issues.empty()) return {};
  const IthIssue& issue = expansion.issues.front();
  Error error{.message = issue.messageKey};
  error.objectId = issue.objectId;
  return wrapCalculationError(error, issue.stage, ObjectRef{issue.objectId, issue.objectName}, true);
}

// Objects of other modes pass. An in-the-hoop object passes when its kind is among
// kComputableIthKinds; otherwise the error names the object.
Result<void> ithAvailability(const Json& object) {
  if (!isIthObject(object)) return {};
  const std::string kind = textMember(*paramsOf(object), "kind");
  for (std::string_view computable : kComputableIthKinds) {
    if (kind == computable) return {};
  }
  return calculationError(IthError{"unavailable", objectId(object)}.error(), object, "ith-validation");
}

Result<void> ithProjectAvailability(const Json& project) {
  for (const Json& object : objectsOf(project)) {
    // Hidden objects are not checked, and the first visible one that fails ends the loop.
    if (objectVisible(object)) TSR_TRY(ithAvailability(object));
  }
  return {};
}

// A request may carry a project, a list of objects, bare parameters or several of these. Each form
// present is checked in that order and the first failure is returned; a request that is not a
// record passes.
Result<void> ithRequestAvailability(const Json& request) {
  if (!request.is_object()) return {};
  if (const Json* project = member(request, "project"); project && project->is_object()) {
    TSR_TRY(ithProjectAvailability(*project));
  }
  if (const Json* objects = member(request, "objects"); objects && objects->is_array()) {
    for (const Json& object : *objects) {
      if (objectVisible(object)) TSR_TRY(ithAvailability(object));
    }
  }
  // Parameters sent on their own (a seam or envelope of the canvas) carry
  // their kind without an object around them.
  const Json* params = member(request, "params");
  const Json* kind = params && params->is_object() ? member(*params, "kind") : nullptr;
  // No object is known at this point, so the error is wrapped without an object reference.
  if (kind && *kind == "zip-pouch") return wrapCalculationError(ithError("unavailable"), "ith-validation");
  return {};
}

}  // namespace tsr::model
