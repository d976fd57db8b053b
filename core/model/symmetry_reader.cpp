// The reader's check of the symmetry registry: axes, copy links, joined
// links and every member's reference, against the objects read from the
// same file.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "model/design_object.h"
#include "model/generators.h"
#include "model/internal/json_fields.h"
#include "model/symmetry_registry.h"

namespace tsr::model {

using internal::failure;
using internal::isInteger;
using internal::isList;
using internal::isOneOf;
using internal::isRecord;
using internal::isString;
using internal::member;
using internal::numberOf;
using internal::textOf;

namespace {

// The joined-link limits bound the work done on one link. The subpath and anchor counts are tested
// on the raw source before validateDesignObject runs, so an oversized path is refused before the
// full object check.
constexpr std::size_t kMaxJoinedSubpaths = 10'000;
constexpr std::size_t kMaxJoinedAnchors = 100'000;
constexpr std::size_t kMaxComponentIds = 20'000;
constexpr std::size_t kMaxComponentKeyLength = 512;

// Looks at the raw file rather than the read project, and one trace of symmetry is enough. A stray
// reference or placement on an object counts even when the file has no axes or links, so it still
// meets the version test and checkMembers instead of passing unnoticed.
bool needsCheck(const Json& raw) {
  if (member(raw, "symmetryAxes") || member(raw, "symmetryLinks")) return true;
  if (const Json* objects = member(raw, "objects"); isList(objects)) {
    for (const Json& o : *objects) {
      if (member(o, "symmetry") || member(o, "stitchPlacement")) return true;
    }
  }
  if (const Json* generators = member(raw, "generators"); isRecord(generators)) {
    for (const auto& [id, g] : generators->items()) {
      // Placement fields on a shape generator also call for the check. Their values are not
      // examined here; their presence subjects the file to the version limit.
      if (isOneOf(member(g, "kind"), {"shape"}) &&
          (member(g, "placement") || member(g, "pathStart") || member(g, "pathReversed"))) {
        return true;
      }
    }
  }
  return false;
}

// Builds a fresh record of seven known fields, so other keys in the file are dropped. The id must
// repeat the registry key, because links find their axis by that key. An axis is visible unless
// the file says false, and unlocked unless it says true.
Result<Json> readAxis(const std::string& key, const Json& raw) {
  const Json* id = member(raw, "id");
  const Json* center = member(raw, "center");
  const Json* count = member(raw, "count");
  if (!isValidRegistryId(id) || textOf(id) != key || !isString(member(raw, "name")) || !internal::isPoint(center) ||
      !internal::isFinite(member(raw, "angleDeg")) || !isInteger(count) || numberOf(count) < 1 ||
      numberOf(count) > 12) {
    return failure("invalid symmetry axis");
  }
  Json out = jsonRecord(7);
  out["id"] = *id;
  out["name"] = raw["name"];
  out["center"] = internal::pointOf(center);
  out["angleDeg"] = raw["angleDeg"];
  out["count"] = *count;
  out["visible"] = !internal::isFalse(member(raw, "visible"));
  out["locked"] = internal::isTrue(member(raw, "locked"));
  // The field checks alone do not prove that transforms can be computed, so they are tried once
  // here. checkMembers relies on this when it takes the transforms of a stored axis without
  // testing for an error.
  if (symmetryTransforms(symmetryAxisOf(out)).isError()) return failure("invalid symmetry axis");
  return out;
}

// For example "0.2#1" passes, while "#1", "3#" and "1#2#3" fail. Only the character set is tested
// before the "#", so a run of points is accepted there too.
bool isComponentKey(const std::string& key) {
  // Digits and points, then "#" and digits.
  if (key.empty() || key.size() > kMaxComponentKeyLength) return false;
  const std::size_t hash = key.find('#');
  if (hash == std::string::npos || hash == 0 || hash + 1 == key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    const bool digit = c >= '0' && c <= '9';
    // At the position of the "#" itself both branches give false, so it is skipped. A second "#"
    // falls in the digits-only part and is refused.
    if (i < hash ? !(digit || c == '.') : i > hash && !digit) return false;
  }
  return true;
}

// An object without params is refused. The list matches the one in isEligibleSource, so a mode
// added for copy sources has to be added here as well if joined sources are to accept it.
bool isPermittedMode(const Json& object) {
  const Json* params = member(object, "params");
  return params && isOneOf(member(*params, "mode"), {"fill", "satin", "running", "quilt", "applique", "none"});
}

// Shared lookup state of one validation run. The axes are normalised copies made by readAxis,
// while objectsById points into the project's own objects, so the project must outlive this record
// and stay unchanged while it is used.
struct Registry {
  const Json& project;
  std::map<std::string, Json> axes;
  std::map<std::string, const Json*> objectsById;
};

// Checks a link that carries its own source object and answers with a rebuilt record holding known
// fields only. The joinedSources set is shared by all calls of one run, which is how a source used
// by two joined links is noticed.
Result<Json> validateJoinedSymmetryLink(const Json& link, const Json& axis, Registry& r, double version,
                                        std::set<std::string>& joinedSources) {
  if (version < 16) return failure("joined symmetry requires project version 16");
  const Json* joined = member(link, "joined");
  const Json* source = joined ? member(*joined, "source") : nullptr;
  if (!isRecord(joined) || !isRecord(source)) return failure("invalid joined symmetry");
  // These keys are looked up on the raw source, before validateDesignObject produces the form that
  // is stored.
  for (const char* key : {"symmetry", "stitchSource", "registration", "bastingFrame"}) {
    if (member(*source, key)) return failure("invalid joined symmetry source");
  }
  const Json* path = member(*source, "path");
  const Json* subpaths = path ? member(*path, "subpaths") : nullptr;
  if (!isList(subpaths) || subpaths->size() > kMaxJoinedSubpaths) return failure("invalid joined path");
  // The anchors are summed over all subpaths, so the limit holds for the whole path: two subpaths
  // of 60,000 anchors each give 120,000 and are refused.
  std::size_t anchors = 0;
  for (const Json& subpath : *subpaths) {
    const Json* list = member(subpath, "anchors");
    if (!isList(list)) return failure("invalid joined path");
    anchors += list->size();
  }
  if (anchors > kMaxJoinedAnchors) return failure("joined symmetry source too large");
  // From here on the validated object is tested and stored, no longer the raw source.
  Json object = TSR_TRY(validateDesignObject(*source, 0));
  const Json* sourceIds = member(link, "sourceIds");
  std::set<std::string> palette;
  for (const Json& entry : r.project["palette"]) palette.insert(entry["id"].get<std::string>());
  // The link must name exactly one source, and it must be the object stored inside it. The colour
  // has to exist in the project's palette, since that object is not among the ones indexed in
  // objectsById by virtue of being stored here.
  if (!isValidRegistryId(member(object, "id")) || !isList(sourceIds) || sourceIds->size() != 1 ||
      (*sourceIds)[0] != object["id"] || palette.count(object["colorId"].get<std::string>()) == 0 ||
      !isPermittedMode(object) || object.contains("stitchPlacement")) {
    return failure("invalid joined symmetry source");
  }
  const std::string sourceId = object["id"].get<std::string>();
  if (!joinedSources.insert(sourceId).second) return failure("duplicate joined source");
  const double count = numberOf(member(axis, "count"));
  const Json* sector = member(*joined, "sector");
  // An axis of count n has 2n sectors, numbered from 0, so a count of 3 allows 0 to 5. The stored
  // axisCount must equal the axis's present count, because a sector number chosen under another
  // count would mean a different wedge.
  if (!isInteger(sector) || numberOf(sector) < 0 || numberOf(sector) > 2 * count - 1 ||
      !internal::isFinite(member(*joined, "axisCount")) || numberOf(member(*joined, "axisCount")) != count) {
    return failure("invalid joined symmetry region");
  }
  const std::string linkId = link["id"].get<std::string>();
  // True only when a project object has this id and does not refer to this link. An id that no
  // project object uses is no collision, and neither is one held by a member of the link itself.
  auto outsideLink = [&](const std::string& id) {
    auto found = r.objectsById.find(id);
    if (found == r.objectsById.end()) return false;
    const Json* symmetry = member(*found->second, "symmetry");
    return !(symmetry && isOneOf(member(*symmetry, "linkId"), {linkId}));
  };
  if (outsideLink(sourceId)) return failure("joined source identity collision");
  const Json* components = member(*joined, "componentIds");
  if (!isRecord(components) || components->size() > kMaxComponentIds) {
    return failure("joined symmetry identities too large");
  }
  for (const auto& [key, id] : components->items()) {
    // The id is proved to be a valid string first, because the next line reads it as one.
    if (!isComponentKey(key) || !isValidRegistryId(&id)) return failure("invalid joined symmetry identity");
    if (outsideLink(id.get<std::string>())) return failure("joined component identity collision");
  }
  std::optional<Json> shape;
  if (const Json* rawShape = member(*joined, "shape")) {
    shape = TSR_TRY(readGenerator(*rawShape));
    if (!shape || !isOneOf(member(*shape, "kind"), {"shape"})) return failure("invalid joined shape");
  }
  const Json* genId = member(object, "genId");
  // The source's genId and the stored shape must come together. With a genId, the link needs its
  // own shape and the project needs a generator of kind "shape" under that id; without one, a
  // stored shape is refused because nothing refers to it.
  if (genId) {
    const Json* generators = member(r.project, "generators");
    const Json* generator = generators ? member(*generators, textOf(genId)) : nullptr;
    if (!shape || !generator || !isOneOf(member(*generator, "kind"), {"shape"})) {
      return failure("invalid joined shape reference");
    }
  } else if (shape) {
    return failure("invalid joined shape reference");
  }
  Json outJoined = jsonRecord(5);
  outJoined["sector"] = *sector;
  outJoined["axisCount"] = (*joined)["axisCount"];
  // The move empties object, so whatever is needed from it, such as sourceId, has to be taken
  // before this line.
  outJoined["source"] = std::move(object);
  if (shape) outJoined["shape"] = std::move(*shape);
  outJoined["componentIds"] = *components;
  Json out = jsonRecord(4);
  out["id"] = link["id"];
  out["axisId"] = link["axisId"];
  out["sourceIds"] = Json::array({sourceId});
  out["joined"] = std::move(outJoined);
  return out;
}

// Unlike a joined link, a copy link names objects of the project. The sources set is shared by all
// copy links, so an object can be a source in only one of them and only once.
Result<Json> readCopyLink(const Json& link, Registry& r, std::set<std::string>& sources) {
  Json ids = Json::array();
  for (const Json& id : link["sourceIds"]) {
    auto found = id.is_string() ? r.objectsById.find(id.get<std::string>()) : r.objectsById.end();
    // The insertion comes last in the condition, so it runs only for an id already known to be a
    // valid string that names a project object.
    if (!isValidRegistryId(&id) || found == r.objectsById.end() || !sources.insert(id.get<std::string>()).second) {
      return failure("invalid symmetry source");
    }
    const Json& object = *found->second;
    if (const Json* genId = member(object, "genId"); genId && !isValidRegistryId(genId)) {
      return failure("invalid symmetry source");
    }
    // A stored source carries its own variant 0 reference and may be locked. The strict test would
    // refuse it for either, so both are left out.
    if (!isEligibleSource(object, r.project, MemberTest::kIgnoreMember)) return failure("invalid symmetry source");
    ids.push_back(id);
  }
  Json out = jsonRecord(3);
  out["id"] = link["id"];
  out["axisId"] = link["axisId"];
  out["sourceIds"] = std::move(ids);
  return out;
}

const Json* placementOf(const Json& object) { return member(object, "stitchPlacement"); }

// Works in three passes: count the references, check each one against its link and axis, then
// check that no copy is missing. The last pass relies on the seen set filled by the second.
Result<void> checkMembers(const Json& links, Registry& r) {
  std::set<std::tuple<std::string, std::string, int>> seen;
  // Counted in a pass of its own so that an oversized file is refused before any geometry is
  // transformed.
  std::size_t instances = 0;
  for (const Json& object : r.project["objects"]) {
    const Json* symmetry = member(object, "symmetry");
    if (!symmetry) continue;
    if (++instances > kMaxSymmetryInstances) return failure("too many symmetry instances");
  }
  for (const Json& object : r.project["objects"]) {
    const Json* symmetry = member(object, "symmetry");
    if (!symmetry) continue;
    const Json* link = member(links, textOf(member(*symmetry, "linkId")));
    auto axis = link ? r.axes.find(textOf(member(*link, "axisId"))) : r.axes.end();
    if (!link || axis == r.axes.end()) return failure("invalid symmetry occurrence");
    const int count = static_cast<int>(numberOf(member(axis->second, "count")));
    const std::string& sourceId = textOf(member(*symmetry, "sourceId"));
    const Json* variant = member(*symmetry, "variant");
    // A joined component may stand for several variants, listed in variants with the first
    // repeated in variant. With a count of 2, the list [1, 3] and variant 1 pass, while [1, 1] or
    // a 4 fails. Geometry is left to checkJoinedSymmetryConsistency, hence the continue.
    if (const Json* joined = member(*link, "joined")) {
      const Json* variants = member(*symmetry, "variants");
      bool valid = sourceId == (*joined)["source"]["id"].get<std::string>() && isList(variants) &&
                   !variants->empty() && isString(member(*symmetry, "componentKey")) && (*variants)[0] == *variant;
      std::set<double> distinct;
      for (std::size_t i = 0; valid && variants && i < variants->size(); ++i) {
        const Json* v = &(*variants)[i];
        valid = isInteger(v) && numberOf(v) >= 0 && numberOf(v) <= 2 * count - 1 && distinct.insert(numberOf(v)).second;
      }
      if (!valid) return failure("invalid joined symmetry occurrence");
      continue;
    }
    bool inLink = false;
    for (const Json& id : (*link)["sourceIds"]) inLink = inLink || id == sourceId;
    const bool onSource = object["id"] == sourceId;
    // Variant 0 belongs to the source itself and to no other object. The placement is required
    // because the comparison below dereferences it.
    if (!inLink || !isInteger(variant) || numberOf(variant) < 0 || numberOf(variant) > 2 * count - 1 ||
        (numberOf(variant) == 0) != onSource || !placementOf(object)) {
      return failure("invalid symmetry occurrence");
    }
    const int v = static_cast<int>(numberOf(variant));
    if (!seen.insert({textOf(member(*link, "id")), sourceId, v}).second) {
      return failure("duplicate symmetry occurrence");
    }
    if (v == 0) continue;
    // The lookup cannot miss: sourceId was just found in the link, and readCopyLink accepted only
    // ids of project objects.
    const Json& source = *r.objectsById.at(sourceId);
    const std::vector<geometry::Affine> transforms = symmetryTransforms(symmetryAxisOf(axis->second)).releaseValue();
    const Json expected = geometry::transformObject(source, transforms[v]);
    // The source is transformed afresh and compared with the stored copy. Path and placement may
    // differ by less than 1e-6 to absorb rounding in the file, but the colour must match exactly.
    if (!registryEqual(expected["path"], object["path"], 1e-6) ||
        !registryEqual(expected["stitchPlacement"], *placementOf(object), 1e-6) ||
        expected["colorId"] != object["colorId"]) {
      return failure("inconsistent symmetry geometry");
    }
  }
  // Every source needs all 2·count variants, its own variant 0 included: two sources on an axis of
  // count 3 need 12 entries in seen.
  for (const auto& [id, link] : links.items()) {
    if (link.contains("joined")) continue;
    const int count = static_cast<int>(numberOf(member(r.axes.at(link["axisId"].get<std::string>()), "count")));
    for (const Json& source : link["sourceIds"]) {
      for (int v = 0; v < 2 * count; ++v) {
        if (!seen.count({id, source.get<std::string>(), v})) return failure("missing symmetry occurrence");
      }
    }
  }
  return {};
}

}  // namespace

// The order matters: links look up axes and objects, and members look up links, so each stage is
// read before the next. The answer starts without either registry field, so only normalised
// records get into it.
Result<Json> validateSymmetryRegistry(const Json& project, const Json& rawProject, double version) {
  Json out = project;
  out.erase("symmetryAxes");
  out.erase("symmetryLinks");
  if (!needsCheck(rawProject)) return out;
  if (version < 8) return failure("symmetry requires project version 8");
  const Json* rawAxes = member(rawProject, "symmetryAxes");
  const Json* rawLinks = member(rawProject, "symmetryLinks");
  if ((rawAxes && !isRecord(rawAxes)) || (rawLinks && !isRecord(rawLinks))) {
    return failure("invalid symmetry registry");
  }
  if ((rawAxes && rawAxes->size() > kMaxSymmetryAxes) || (rawLinks && rawLinks->size() > kMaxSymmetryLinks)) {
    return failure("symmetry registry too large");
  }
  // The registry refers to the project argument, not to out, so its object pointers stay valid
  // while out is filled.
  Registry r{project, {}, {}};
  Json axes = Json::object();
  if (rawAxes) {
    for (const auto& [key, raw] : rawAxes->items()) {
      Json axis = TSR_TRY(readAxis(key, raw));
      // The lookup table takes its copy before the next line moves the axis away.
      r.axes.emplace(key, axis);
      axes[key] = std::move(axis);
    }
  }
  for (const Json& object : project["objects"]) {
    // Members and links refer to objects by id, so a second object with the same id would make
    // those references ambiguous.
    if (!r.objectsById.emplace(object["id"].get<std::string>(), &object).second) {
      return failure("duplicate object ids");
    }
  }
  Json links = Json::object();
  std::set<std::string> sources, joinedSources;
  if (rawLinks) {
    for (const auto& [key, link] : rawLinks->items()) {
      const Json* id = member(link, "id");
      const Json* axisId = member(link, "axisId");
      const Json* sourceIds = member(link, "sourceIds");
      if (!isValidRegistryId(id) || textOf(id) != key || !isString(axisId) || !r.axes.count(textOf(axisId)) ||
          !isList(sourceIds) || sourceIds->empty() || sourceIds->size() > kMaxLinkSources) {
        return failure("invalid symmetry link");
      }
      if (member(link, "joined")) {
        links[key] = TSR_TRY(validateJoinedSymmetryLink(link, r.axes.at(textOf(axisId)), r, version, joinedSources));
      } else {
        links[key] = TSR_TRY(readCopyLink(link, r, sources));
      }
    }
  }
  TSR_TRY(checkMembers(links, r));
  // The registry sits where the project record keeps it: after the layout fields.
  if (!axes.empty()) out["symmetryAxes"] = std::move(axes);
  if (!links.empty()) out["symmetryLinks"] = std::move(links);
  // Runs last and on out, because it needs the normalised axes and links in place.
  return checkJoinedSymmetryConsistency(out);
}

}  // namespace tsr::model
