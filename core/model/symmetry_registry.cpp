// Copy links: making, regenerating and dissolving the copies of linked
// sources, the axis operations, and the gradient-partner upkeep.
#include "model/symmetry_registry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/internal/symmetry_common.h"

namespace tsr::model {

using geometry::Point;
using geometry::SymmetryAxis;
using internal::axisById;
using internal::isOneOf;
using internal::isString;
using internal::isTrue;
using internal::member;
using internal::ObjectIndex;
using internal::symmetryFailure;
using internal::textOf;

bool isValidRegistryId(const Json* id) {
  if (!isString(id)) return false;
  const std::string& text = textOf(id);
  return !text.empty() && text.size() <= 512 && text != "__proto__" && text != "prototype" && text != "constructor";
}

// A missing or non-finite number becomes NAN instead of a dereferenced null, which leaves the
// refusal to the checks that receive the axis. editSymmetryAxis depends on this for the count,
// which it does not test itself.
SymmetryAxis symmetryAxisOf(const Json& axis) {
  auto number = [](const Json* v) { return internal::isFinite(v) ? internal::numberOf(v) : NAN; };
  const Json* center = member(axis, "center");
  return SymmetryAxis{.center = {number(center ? member(*center, "x") : nullptr),
                                 number(center ? member(*center, "y") : nullptr)},
                      .angleDeg = number(member(axis, "angleDeg")),
                      .count = number(member(axis, "count"))};
}

// The strict test also refuses locked objects and objects that already belong to a link. The
// remaining conditions hold in both modes.
bool isEligibleSource(const Json& object, const Json& project, MemberTest test) {
  if (test == MemberTest::kStrict && (member(object, "symmetry") || isTrue(member(object, "locked")))) return false;
  if (member(object, "stitchSource") || isTrue(member(object, "registration")) ||
      isTrue(member(object, "bastingFrame"))) {
    return false;
  }
  const Json* params = member(object, "params");
  if (!params || !isOneOf(member(*params, "mode"), {"fill", "satin", "running", "quilt", "applique", "none"})) {
    return false;
  }
  const Json* genId = member(object, "genId");
  // A gradient partner's genId names its primary object rather than a generator, so it is accepted
  // before the generator lookup.
  if (!isString(genId) || isGradientPartner(object)) return true;
  const Json* generator = internal::generatorOf(project, textOf(genId));
  // A genId without a generator behind it does not disqualify the object; an existing generator
  // must be of kind "shape".
  return !generator || isOneOf(member(*generator, "kind"), {"shape"});
}

bool registryEqual(const Json& a, const Json& b, double tol) {
  // The comparison is strict, so a difference of exactly tol counts as unequal, and so does NaN.
  // With a tolerance of 1e-6, 2 and 2.0000005 are equal.
  if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) < tol;
  if (a.is_object() && b.is_object()) {
    // Equal sizes together with every key of a found in b prove that the key sets are the same, so
    // b need not be walked as well.
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items()) {
      auto other = b.find(key);
      if (other == b.end() || !registryEqual(value, *other, tol)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!registryEqual(a[i], b[i], tol)) return false;
    }
    return true;
  }
  // Strings, booleans, null and values of differing types end here and are compared exactly.
  return a == b;
}

// Extends the ids until no gradient pair and no group is split, then answers in project order. If
// "a" shares a group with "b" and "b" has the partner "c", asking for "a" gives all three. Ids
// that name no object are dropped.
std::vector<std::string> symmetrySelection(const Json& project, const std::vector<std::string>& ids) {
  const Json& objects = project["objects"];
  const ObjectIndex index(project);
  std::unordered_map<std::string, std::vector<std::string>> partners, groups;
  for (const Json& object : objects) {
    const std::string id = object["id"].get<std::string>();
    if (isGradientPartner(object) && isString(member(object, "genId"))) {
      partners[textOf(member(object, "genId"))].push_back(id);
    }
    if (const Json* group = member(object, "groupId"); isString(group)) groups[textOf(group)].push_back(id);
  }
  std::set<std::string> chosen(ids.begin(), ids.end());
  std::vector<std::string> queue(ids.begin(), ids.end());
  std::set<std::string> groupsSeen;
  // An id is queued only on its first entry into chosen, so pairs and groups that point back at
  // each other cannot loop forever.
  auto add = [&](const std::string& id) {
    if (chosen.insert(id).second) queue.push_back(id);
  };
  while (!queue.empty()) {
    const std::string id = queue.back();
    queue.pop_back();
    const Json* object = index.find(id);
    if (!object) continue;
    if (isGradientPartner(*object) && isString(member(*object, "genId"))) add(textOf(member(*object, "genId")));
    if (auto found = partners.find(id); found != partners.end()) {
      for (const std::string& partner : found->second) add(partner);
    }
    const Json* group = member(*object, "groupId");
    // Each group is expanded once, however many of its members are visited.
    if (isString(group) && groupsSeen.insert(textOf(group)).second) {
      for (const std::string& other : groups[textOf(group)]) add(other);
    }
  }
  std::vector<std::string> out;
  for (const Json& object : objects) {
    if (chosen.count(object["id"].get<std::string>())) out.push_back(object["id"].get<std::string>());
  }
  return out;
}

// The selection is linked as a whole or not at all. The caller's project is left as it is; the
// changes go into the returned one.
Result<Json> linkSymmetry(const Json& project, const std::string& axisId, const std::vector<std::string>& ids,
                          UuidSource& uuids) {
  if (!axisById(project, axisId)) return symmetryFailure("symmetry.missingAxis");
  const std::vector<std::string> selection = symmetrySelection(project, ids);
  if (selection.empty()) return symmetryFailure("symmetry.unsupported");
  const ObjectIndex index(project);
  for (const std::string& id : selection) {
    // The selection holds only ids of project objects, so the lookup cannot give null. An object
    // drawn in through its group is tested too, and one locked member is enough to refuse the
    // link.
    if (!isEligibleSource(*index.find(id), project)) return symmetryFailure("symmetry.unsupported");
  }
  Json link = jsonRecord(3);
  link["id"] = uuids.next();
  link["axisId"] = axisId;
  link["sourceIds"] = Json(selection);
  // The link is entered in the registry first, and regenerateCopyLink then works on the project
  // that already contains it.
  Json out = internal::withRegistryEntry(project, "symmetryLinks", link["id"].get<std::string>(), link);
  return regenerateCopyLink(out, link, uuids);
}

// Members stay in place as plain objects. Ids without a link are ignored, and when none is left
// the project is returned unchanged.
Result<Json> unlinkSymmetry(const Json& project, const std::vector<std::string>& linkIds) {
  const Json* links = member(project, "symmetryLinks");
  std::set<std::string> removed, joined;
  for (const std::string& id : linkIds) {
    const Json* link = links ? member(*links, id) : nullptr;
    if (!link) continue;
    removed.insert(id);
    if (member(*link, "joined")) joined.insert(id);
  }
  if (removed.empty()) return project;
  Json out = project;
  for (Json& object : out["objects"]) {
    const Json* symmetry = member(object, "symmetry");
    if (!symmetry || !removed.count(textOf(member(*symmetry, "linkId")))) continue;
    // Has to be worked out before the erase below, because symmetry points into the object being
    // changed.
    const bool wasJoined = joined.count(textOf(member(*symmetry, "linkId"))) != 0;
    object.erase("symmetry");
    // Components of a joined link also lose their genId. A gradient partner keeps it, since there
    // it is the tie to its primary.
    if (wasJoined && !isGradientPartner(object)) object.erase("genId");
  }
  for (const std::string& id : removed) out["symmetryLinks"].erase(id);
  if (out["symmetryLinks"].empty()) out.erase("symmetryLinks");
  return out;
}

// Dissolves every link the selection touches, keeping its selected members as plain objects and
// removing the rest. With ungrouped source "a" and copies "b" and "c", retaining "b" removes "a"
// and "c". Objects outside those links stay, selected or not.
Result<Json> retainSymmetrySelection(const Json& project, const std::vector<std::string>& ids) {
  const std::vector<std::string> selection = symmetrySelection(project, ids);
  const std::set<std::string> kept(selection.begin(), selection.end());
  std::set<std::string> links;
  const ObjectIndex index(project);
  for (const std::string& id : selection) {
    const Json* symmetry = member(*index.find(id), "symmetry");
    if (symmetry) links.insert(textOf(member(*symmetry, "linkId")));
  }
  if (links.empty()) return project;
  Json out = project;
  Json objects = Json::array();
  for (const Json& object : project["objects"]) {
    const Json* symmetry = member(object, "symmetry");
    const bool inLink = symmetry && links.count(textOf(member(*symmetry, "linkId")));
    if (!inLink) {
      objects.push_back(object);
    } else if (kept.count(object["id"].get<std::string>())) {
      Json plain = object;
      plain.erase("symmetry");
      objects.push_back(std::move(plain));
    }
  }
  out["objects"] = std::move(objects);
  for (const std::string& id : links) out["symmetryLinks"].erase(id);
  if (out["symmetryLinks"].empty()) out.erase("symmetryLinks");
  // Must follow the replacement of the objects, since what is unused depends on which of them are
  // left.
  internal::dropUnusedGeneratorsAndGroups(out);
  return out;
}

// Changes the axis record only; members are not moved here. A geometry change on a locked axis is
// skipped without an error, while other keys of the same request still apply.
Result<Json> editSymmetryAxis(const Json& project, const std::string& axisId, const Json& changes) {
  const Json* axis = axisById(project, axisId);
  if (!axis) return symmetryFailure("symmetry.missingAxis");
  if (!changes.is_object()) return project;
  // Unlocking takes effect within the same request: on a locked axis, {"locked": false,
  // "angleDeg": 45} sets both, whereas the angle alone would be ignored.
  const bool unlocking = internal::isFalse(member(changes, "locked"));
  const bool locked = isTrue(member(*axis, "locked")) && !unlocking;
  Json merged = *axis;
  for (const auto& [key, value] : changes.items()) {
    // The id has to stay equal to the registry key, as readAxis demands when the project is read.
    if (key == "id") continue;
    if (locked && (key == "center" || key == "angleDeg" || key == "count")) continue;
    merged[key] = value;
  }
  const Json* center = member(merged, "center");
  if (!internal::isPoint(center) || !internal::isFinite(member(merged, "angleDeg")))
    return symmetryFailure("symmetry.invalidAxis");
  // The centre is normalised before the comparison with the old axis, so both the equality test
  // and the stored record use that form.
  merged["center"] = internal::pointOf(center);
  TSR_TRY(checkSymmetryAxis(symmetryAxisOf(merged)));
  if (merged == *axis) return project;
  return internal::withRegistryEntry(project, "symmetryAxes", axisId, merged);
}

// Links on the axis are dissolved first, so none is left naming an axis that is gone. Their
// members remain as plain objects, and an unknown axis id changes nothing.
Result<Json> deleteSymmetryAxis(const Json& project, const std::string& axisId) {
  if (!axisById(project, axisId)) return project;
  std::vector<std::string> onAxis;
  if (const Json* links = member(project, "symmetryLinks")) {
    for (const auto& [id, link] : links->items()) {
      if (isOneOf(member(link, "axisId"), {axisId})) onAxis.push_back(id);
    }
  }
  Json out = TSR_TRY(unlinkSymmetry(project, onAxis));
  out["symmetryAxes"].erase(axisId);
  if (out["symmetryAxes"].empty()) out.erase("symmetryAxes");
  return out;
}

// Makes gradient partners follow their primaries, first in the source lists of copy links and then
// in the objects' references. Lookups read the original project while out is edited; object
// positions agree in both because none is added, removed or reordered.
Result<Json> syncSymmetryOfGradientPartners(const Json& project) {
  const Json* links = member(project, "symmetryLinks");
  if (!internal::isRecord(links)) return project;
  Json out = project;
  const ObjectIndex index(project);
  // Partners by primary id.
  std::map<std::string, std::size_t> partnerOf;
  for (std::size_t i = 0; i < project["objects"].size(); ++i) {
    const Json& object = project["objects"][i];
    if (isGradientPartner(object) && isString(member(object, "genId"))) {
      // If several partners name the same primary, emplace keeps the first in project order.
      partnerOf.emplace(textOf(member(object, "genId")), i);
    }
  }
  for (auto& [id, link] : out["symmetryLinks"].items()) {
    if (link.contains("joined")) continue;
    Json sources = Json::array();
    // Sources that no longer exist are dropped, and a missing partner goes directly after its
    // primary: ["a"] with partner "p" becomes ["a", "p"]. A partner already listed is not added
    // again.
    for (const Json& source : link["sourceIds"]) {
      const Json* object = index.find(source.get<std::string>());
      if (!object) continue;
      sources.push_back(source);
      auto partner = partnerOf.find(source.get<std::string>());
      if (isGradientPrimary(*object) && partner != partnerOf.end()) {
        const Json& partnerId = project["objects"][partner->second]["id"];
        if (std::find(link["sourceIds"].begin(), link["sourceIds"].end(), partnerId) == link["sourceIds"].end()) {
          sources.push_back(partnerId);
        }
      }
    }
    if (sources != link["sourceIds"]) link["sourceIds"] = std::move(sources);
  }
  for (const Json& primary : project["objects"]) {
    const Json* symmetry = member(primary, "symmetry");
    auto partner = partnerOf.find(primary["id"].get<std::string>());
    if (!symmetry || partner == partnerOf.end()) continue;
    const Json* link = member(out["symmetryLinks"], textOf(member(*symmetry, "linkId")));
    if (!link) continue;
    Json& object = out["objects"][partner->second];
    Json reference = *symmetry;
    // In a joined link the partner shares its primary's reference unchanged, including the
    // sourceId, and holds no placement of its own.
    if (member(*link, "joined")) {
      object["symmetry"] = reference;
      object.erase("stitchPlacement");
      continue;
    }
    // In a copy link the partner needs a partner as its source. If a copy is variant 2 of "a" and
    // "a" has the partner "p", the copy's partner becomes variant 2 of "p". Its own id stands only
    // when no such partner is found.
    reference["sourceId"] = project["objects"][partner->second]["id"];
    if (const Json* primarySource = index.find(textOf(member(*symmetry, "sourceId")))) {
      auto sourcePartner = partnerOf.find(textOf(member(*primarySource, "id")));
      if (sourcePartner != partnerOf.end()) reference["sourceId"] = project["objects"][sourcePartner->second]["id"];
    }
    object["symmetry"] = std::move(reference);
    if (const Json* placement = member(primary, "stitchPlacement")) object["stitchPlacement"] = *placement;
  }
  // Counted after the update, because partners may just have gained references that push the total
  // over the limit.
  std::size_t instances = 0;
  for (const Json& object : out["objects"]) instances += member(object, "symmetry") ? 1 : 0;
  if (instances > kMaxSymmetryInstances) return symmetryFailure("symmetry.tooLarge");
  return out == project ? project : out;
}

// Clamping the points alone would cut corners between them, so the places where a segment meets
// the sector's boundaries are added, and the centre where the path has to go round it.
std::vector<Point> clampStrokeToSector(const std::vector<Point>& points, const SymmetryAxis& axis, int k,
                                       double minDist) {
  std::vector<Point> out;
  // Only the last kept point is compared, which removes repeats in a row but lets a stroke return
  // to an earlier place.
  auto keep = [&](Point p) {
    if (out.empty() || distance(out.back(), p) >= 1e-7) out.push_back(p);
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) {
      const Point a = points[i - 1], b = points[i];
      const std::vector<double> sa = sectorSides(axis, k, a), sb = sectorSides(axis, k, b);
      for (std::size_t s = 0; s < sa.size(); ++s) {
        if ((sa[s] < 0) == (sb[s] < 0) || sa[s] == sb[s]) continue;
        // The signed sides give the fraction along the segment: 1 at a and -3 at b put the
        // crossing at 1 / 4 = 0.25. The signs differ, so the divisor is not zero.
        const Point crossing = lerp(a, b, sa[s] / (sa[s] - sb[s]));
        // A crossing that lies outside this sector is left out.
        if (inSector(axis, k, crossing)) keep(crossing);
      }
      // Both ends lie outside and clamp to different boundaries, so a straight join would cut
      // across the wedge; the centre is its corner. With a count of 1 each sector is a half-plane
      // without such a corner.
      if (axis.count > 1 && !inSector(axis, k, a) && !inSector(axis, k, b) &&
          !onSameBoundary(axis, k, clampToSector(axis, k, a), clampToSector(axis, k, b))) {
        keep(axis.center);
      }
    }
    // minDist applies to the stroke's own points only; crossings and the centre are kept without
    // it.
    keep(clampToSector(axis, k, points[i], minDist));
  }
  return out;
}

}  // namespace tsr::model
