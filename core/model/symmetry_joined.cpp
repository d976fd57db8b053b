// Joined links: one source kept inside the link, united with its variants
// and split into component objects that are rebuilt whenever the source,
// the axis or the sector changes.
#include <map>
#include <numbers>
#include <optional>
#include <set>

#include "common/js_math.h"
#include "geometry/joined_symmetry.h"
#include "geometry/path_json.h"
#include "geometry/segment_index.h"
#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/internal/symmetry_common.h"
#include "model/shape.h"
#include "model/symmetry_registry.h"

namespace tsr::model {

using geometry::Affine;
using geometry::Path;
using geometry::Point;
using geometry::SegmentIndex;
using geometry::WidthProfile;
using internal::axisById;
using internal::failure;
using internal::generatorOf;
using internal::isFinite;
using internal::isList;
using internal::isOneOf;
using internal::isString;
using internal::isTrue;
using internal::member;
using internal::numberOf;
using internal::symmetryFailure;
using internal::textOf;

namespace {

Result<Path> pathOfJson(const Json& raw) { return geometry::pathFromJson(raw); }

// Gives nothing when the list is missing or when a single point lacks a finite position or width;
// a half-read profile is not passed on. An empty list gives an empty profile, which is not the
// same as none.
std::optional<WidthProfile> profileOf(const Json* raw) {
  if (!isList(raw)) return std::nullopt;
  WidthProfile out;
  for (const Json& point : *raw) {
    if (!isFinite(member(point, "position")) || !isFinite(member(point, "widthMm"))) return std::nullopt;
    out.push_back({numberOf(member(point, "position")), numberOf(member(point, "widthMm"))});
  }
  return out;
}

Json profileJson(const WidthProfile& profile) {
  Json out = Json::array();
  // Adding 0.0 turns a negative zero into a plain zero, which would otherwise differ in the JSON
  // text that a rebuild compares.
  for (const geometry::WidthProfilePoint& p : profile)
    out.push_back(Json{{"position", p.position + 0.0}, {"widthMm", p.widthMm + 0.0}});
  return out;
}

// An empty string stands for "in no link", so callers can compare the result directly with a link
// id.
std::string linkOf(const Json& object) {
  const Json* symmetry = member(object, "symmetry");
  return symmetry && isString(member(*symmetry, "linkId")) ? textOf(member(*symmetry, "linkId")) : std::string();
}

// Takes the record by value, so the caller's copy is untouched; erasing a key that is absent does
// nothing.
Json withoutKeys(Json record, std::initializer_list<const char*> keys) {
  for (const char* key : keys) record.erase(key);
  return record;
}

// Reads the "variants" list, not the single "variant" number. An object that has just been linked
// carries no list yet and gives an empty result.
std::vector<int> variantsOf(const Json& object) {
  std::vector<int> out;
  const Json* symmetry = member(object, "symmetry");
  const Json* variants = symmetry ? member(*symmetry, "variants") : nullptr;
  if (isList(variants)) {
    for (const Json& v : *variants) out.push_back(static_cast<int>(v.get<double>()));
  }
  return out;
}

// Two empty lists share nothing, so a member without a variants list does not match here.
bool shareVariant(const std::vector<int>& a, const std::vector<int>& b) {
  for (int v : a) {
    if (std::find(b.begin(), b.end(), v) != b.end()) return true;
  }
  return false;
}

}  // namespace

// Computes the united components from the link's kept source, gives each an id, builds and
// validates the objects, and puts them where the old members stood. The geometry comes from the
// link, not from the present members, which contribute ids, positions and stops. The link must
// have a joined record; the project itself comes back when nothing changed.
Result<Json> rebuildJoinedLink(const Json& project, const Json& link, UuidSource& uuids) {
  const std::string linkId = textOf(member(link, "id"));
  const Json* axis = axisById(project, textOf(member(link, "axisId")));
  if (!axis) return symmetryFailure("symmetry.missingAxis");
  const Json& joined = link["joined"];
  const Json& source = joined["source"];
  const Json* shape = member(joined, "shape");
  // A shape stored in the link takes precedence over the source's path, so code that changes the
  // path by hand has to drop the shape too.
  Path path = shape ? shapePath(*shape) : TSR_TRY(pathOfJson(source["path"]));
  const Json& params = source["params"];
  const bool satin = isOneOf(member(params, "mode"), {"satin"});
  const std::optional<WidthProfile> profile = satin ? profileOf(member(params, "widthProfile")) : std::nullopt;
  // Objects that are not satin, or have no finite width, are joined with a width of 2.
  const double width = satin && isFinite(member(params, "widthMm")) ? numberOf(member(params, "widthMm")) : 2;
  const int sector = static_cast<int>(numberOf(member(joined, "sector")));
  Result<geometry::JoinedResult> result = joinedSymmetry(path, symmetryAxisOf(*axis), sector, profile, width);
  if (result.isError()) {
    // Messages starting with "symmetry." are passed on as they are; other geometry errors become
    // one general code.
    if (result.error().message.starts_with("symmetry.")) return symmetryFailure(result.error().message);
    return symmetryFailure("symmetry.joined.failed");
  }
  const Json& objects = project["objects"];
  std::vector<std::size_t> members;
  std::map<std::string, std::size_t> memberById;
  // Ids held by objects outside the link. A component may not take one of these, or two objects
  // would share an id.
  std::set<std::string> outside;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const std::string id = objects[i]["id"].get<std::string>();
    if (linkOf(objects[i]) == linkId) {
      members.push_back(i);
      memberById.emplace(id, i);
    } else {
      outside.insert(id);
    }
  }
  // Ids by component key: the stored one while free, else the first member's.
  const Json* stored = member(joined, "componentIds");
  // Ids handed out in this rebuild, so that two components cannot receive the same one.
  std::set<std::string> given;
  Json componentIds = Json::object();
  std::vector<std::string> ids;
  for (std::size_t c = 0; c < result.value().components.size(); ++c) {
    const std::string& key = result.value().components[c].key;
    const Json* storedId = stored ? member(*stored, key) : nullptr;
    std::string id;
    if (isString(storedId) && !given.count(textOf(storedId)) && !outside.count(textOf(storedId))) {
      id = textOf(storedId);
    } else if (c == 0) {
      // On creation there are no stored ids and the one member is the original object, so
      // component 0 keeps the original's id and the others draw new ones. With no members left,
      // the id recorded in the source is tried.
      id = members.empty() ? textOf(member(source, "id")) : objects[members[0]]["id"].get<std::string>();
    }
    // The last check covers the fallback id as well, which may be empty or already taken.
    if (id.empty() || given.count(id) || outside.count(id)) id = uuids.next();
    given.insert(id);
    ids.push_back(id);
    // Built from an empty record, so keys of components that no longer occur disappear from the
    // link.
    componentIds[key] = id;
  }
  struct Made {
    Json object;
    std::string key;
    std::vector<int> variants;
  };
  std::vector<Made> made;
  for (std::size_t c = 0; c < result.value().components.size(); ++c) {
    const geometry::JoinedComponent& component = result.value().components[c];
    // These three are not inherited by the components: the stop is taken from existing members,
    // and genId is put back below when the link has a shape.
    Json object = withoutKeys(source, {"stitchPlacement", "stopAfter", "genId"});
    object["id"] = ids[c];
    object["path"] = pathToJson(component.path);
    Json variants = Json::array();
    for (int v : component.variants) variants.push_back(v);
    // The component records the variants it was united from. With variants 0 and 3, "variant" is 0
    // and "variants" holds both. The list must not be empty, since front() is called on it.
    object["symmetry"] = Json{{"linkId", linkId}, {"sourceId", source["id"]}, {"variant", component.variants.front()},
                              {"variants", variants}, {"componentKey", component.key}};
    auto existing = memberById.find(ids[c]);
    if (existing != memberById.end() && isTrue(member(objects[existing->second], "stopAfter"))) {
      object["stopAfter"] = true;
    }
    if (shape && isString(member(source, "genId"))) object["genId"] = source["genId"];
    if (satin) {
      Json& p = object["params"];
      // The role and branch profiles describe one component's path, so the source's values are
      // cleared and written again from the geometry.
      p.erase("pathRole");
      p.erase("subpathWidthProfiles");
      if (component.centerline) {
        p["pathRole"] = "centerline";
        if (component.profiles) {
          Json branches = Json::array();
          for (const WidthProfile& branch : *component.profiles) branches.push_back(profileJson(branch));
          p["subpathWidthProfiles"] = std::move(branches);
        }
      }
    }
    Json normalised = TSR_TRY(validateDesignObject(object, 0));
    // When both print the same JSON text, the stored record is used, so a rebuild without effect
    // leaves the member as it was.
    if (existing != memberById.end() && toJsonText(objects[existing->second]) == toJsonText(normalised)) {
      normalised = objects[existing->second];
    }
    made.push_back({std::move(normalised), component.key, component.variants});
  }
  // Each component takes the place of the member it continues.
  std::map<std::size_t, std::vector<std::size_t>> at;  // object index → components placed there
  std::vector<std::size_t> atEnd;
  std::set<std::size_t> replaced;
  for (std::size_t c = 0; c < made.size(); ++c) {
    // Position is chosen in three steps: the member with the same id and component key, then the
    // first member sharing a variant, then the first member of the link. If a member with variants
    // 0 and 1 splits into new components for 0 and 1, both find that member and stand there in
    // component order.
    std::optional<std::size_t> place;
    if (auto same = memberById.find(ids[c]); same != memberById.end()) {
      const Json* symmetry = member(objects[same->second], "symmetry");
      if (symmetry && isOneOf(member(*symmetry, "componentKey"), {made[c].key})) place = same->second;
    }
    for (std::size_t i = 0; !place && i < members.size(); ++i) {
      if (shareVariant(variantsOf(objects[members[i]]), made[c].variants)) place = members[i];
    }
    // This also serves the first rebuild after creation, when the original object has neither a
    // component key nor a variants list.
    if (!place && !members.empty()) place = members.front();
    if (place) {
      at[*place].push_back(c);
      // The stop moves along with the position, so a component replacing a member that stopped the
      // machine sequence there stops as well.
      if (isTrue(member(objects[*place], "stopAfter")) && !made[c].object.contains("stopAfter")) {
        made[c].object["stopAfter"] = true;
      }
    } else {
      atEnd.push_back(c);
    }
  }
  std::set<std::string> producedIds(ids.begin(), ids.end());
  Json list = Json::array();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Json& object = objects[i];
    // Old members are not copied over, as their replacements were inserted at the chosen
    // positions. Places are member indices, so objects outside the link keep their relative order.
    const bool isMember = linkOf(object) == linkId;
    if (auto here = at.find(i); here != at.end()) {
      for (std::size_t c : here->second) list.push_back(made[c].object);
    }
    if (!isMember) {
      // A gradient partner is also tagged with the link but is not a component. It stays while the
      // primary it names is still produced and is dropped otherwise.
      list.push_back(object);
    } else if (isGradientPartner(object) && isString(member(object, "genId")) &&
               producedIds.count(textOf(member(object, "genId")))) {
      list.push_back(object);
    }
  }
  // Reached by components when the link had no members to take a place from.
  for (std::size_t c : atEnd) list.push_back(made[c].object);
  Json out = project;
  out["objects"] = std::move(list);
  Json newLink = link;
  newLink["joined"]["componentIds"] = std::move(componentIds);
  // The registry entry is written just when the component ids changed, which lets the comparison
  // below recognise an unchanged project.
  if (newLink != link) out["symmetryLinks"][linkId] = std::move(newLink);
  return out == project ? project : out;
}

// Makes a separate link for each id and rebuilds it before turning to the next. The work is done
// on a copy, so a failure partway returns an error and leaves the caller's project as it was.
Result<Json> createJoinedSymmetry(const Json& project, const std::string& axisId, const std::vector<std::string>& ids,
                                  int sector, UuidSource& uuids) {
  const Json* axis = axisById(project, axisId);
  if (!axis) return symmetryFailure("symmetry.missingAxis");
  Json out = project;
  for (const std::string& id : ids) {
    // Looked up in out, not in the project, so earlier ids count: an id given twice carries a
    // symmetry record the second time and is refused.
    const Json* object = internal::objectById(out, id);
    if (!object || member(*object, "symmetry") || member(*object, "stitchSource") ||
        isTrue(member(*object, "registration")) || isTrue(member(*object, "bastingFrame")) ||
        isOneOf(member((*object)["params"], "mode"), {"ith", "manual"})) {
      return symmetryFailure("symmetry.joined.unsupported");
    }
    const Json* genId = member(*object, "genId");
    // A partner's genId names an object, so it is not looked up as a generator.
    const Json* generator = isString(genId) && !isGradientPartner(*object) ? generatorOf(out, textOf(genId)) : nullptr;
    if (generator && !isOneOf(member(*generator, "kind"), {"shape"})) return symmetryFailure("symmetry.joined.unsupported");
    Json joined = jsonRecord(5);
    joined["sector"] = sector;
    // The count is kept with the sector because a sector number has meaning only for that number
    // of axes; refitSector compares it with the axis later.
    joined["axisCount"] = (*axis)["count"];
    // Object and generator point into out, so what is needed from them is copied here, before out
    // is changed below.
    joined["source"] = withoutKeys(*object, {"symmetry", "stitchPlacement"});
    if (generator) joined["shape"] = *generator;
    joined["componentIds"] = Json::object();
    Json link = jsonRecord(4);
    link["id"] = uuids.next();
    link["axisId"] = axisId;
    link["sourceIds"] = Json::array({id});
    link["joined"] = std::move(joined);
    for (Json& o : out["objects"]) {
      // Tagging the object makes it the link's first member, which is how the rebuild comes to
      // pass on its id and position.
      if (o["id"] == id) o["symmetry"] = Json{{"linkId", link["id"]}, {"sourceId", id}, {"variant", 0}};
    }
    out = internal::withRegistryEntry(out, "symmetryLinks", link["id"].get<std::string>(), link);
    out = TSR_TRY(rebuildJoinedLink(out, link, uuids));
  }
  return out;
}

// Replaces the path kept in the link and rebuilds from it. The components' own paths are not
// edited, since the rebuild derives them anew.
Result<Json> editJoinedSource(const Json& project, const std::string& linkId, const Json& path, UuidSource& uuids) {
  const Json* link = internal::linkById(project, linkId);
  if (!link || !member(*link, "joined")) return symmetryFailure("symmetry.missingAxis");
  Json updated = *link;
  Json& source = updated["joined"]["source"];
  source["path"] = TSR_TRY(validateObjectPath(&path, 0));
  Json out = project;
  // A path set by hand no longer follows from the shape. The shape has to leave the link, or the
  // rebuild would use it and ignore the new path, and its generator goes with it.
  if (const Json* genId = member(source, "genId"); isString(genId) && updated["joined"].contains("shape")) {
    if (out.contains("generators")) {
      out["generators"].erase(textOf(genId));
      if (out["generators"].empty()) out.erase("generators");
    }
    for (Json& object : out["objects"]) {
      // Partners are passed over because their genId names the primary object, not the erased
      // generator.
      if (linkOf(object) == linkId && !isGradientPartner(object)) object.erase("genId");
    }
    source.erase("genId");
    updated["joined"].erase("shape");
  }
  out["symmetryLinks"][linkId] = updated;
  return rebuildJoinedLink(out, updated, uuids);
}

namespace {

// The link's shape generator in the project before and after the edit.
struct GeneratorChange {
  const Json* before = nullptr;
  const Json* after = nullptr;
  bool same = true;
};

// Without a genId both pointers stay null, which counts as the same. A generator that appeared or
// vanished counts as changed.
GeneratorChange generatorChange(const Json& before, const Json& after, const std::optional<std::string>& genId) {
  GeneratorChange out;
  if (genId) {
    out.before = generatorOf(before, *genId);
    out.after = generatorOf(after, *genId);
  }
  out.same = (!out.before && !out.after) || (out.before && out.after && *out.before == *out.after);
  return out;
}

// What the edit did to the link's components: some deleted, some changed.
struct ComponentChanges {
  std::vector<std::pair<const Json*, const Json*>> changed;  // before, after
  bool deleted = false;
};

// Partners are ignored, so editing or deleting one is not reported as a change to a component. The
// pairs hold pointers, so both projects must outlive the result.
ComponentChanges componentChanges(const Json& before, const Json& after, const std::string& linkId) {
  ComponentChanges out;
  const internal::ObjectIndex now(after);
  for (const Json& object : before["objects"]) {
    if (linkOf(object) != linkId || isGradientPartner(object)) continue;
    const Json* current = now.find(object["id"].get<std::string>());
    if (!current) {
      out.deleted = true;
    } else if (*current != object) {
      out.changed.emplace_back(&object, current);
    }
  }
  return out;
}

// The project without the link and its components.
Json dissolvedLink(const Json& after, const std::string& linkId) {
  Json out = after;
  Json kept = Json::array();
  for (const Json& object : after["objects"]) {
    if (linkOf(object) != linkId) kept.push_back(object);
  }
  out["objects"] = std::move(kept);
  out["symmetryLinks"].erase(linkId);
  if (out["symmetryLinks"].empty()) out.erase("symmetryLinks");
  return out;
}

Json& sourceOf(Json& link) { return link["joined"]["source"]; }

// A shape generator edited on its own: the source takes its path, colour
// and stitch, the stitch mapped by the generator's placement.
void adoptGeneratorShape(Json& updated, const Json& generator) {
  updated["joined"]["shape"] = generator;
  Json& source = sourceOf(updated);
  source["path"] = pathToJson(shapePath(generator));
  source["colorId"] = generator["colorId"];
  Json stitch = generator["stitch"];
  const Json* placement = member(generator, "placement");
  // The placement is applied only if it is a list of six finite numbers; otherwise the stitch is
  // adopted unmapped.
  bool placed = isList(placement) && placement->size() == 6;
  for (std::size_t i = 0; placed && i < 6; ++i) placed = isFinite(&(*placement)[i]);
  if (placed) {
    Affine m{};
    for (std::size_t i = 0; i < 6; ++i) m[i] = (*placement)[i].get<double>();
    Json mapped = geometry::transformStitchParams(stitch, m);
    // The guide is a reference, not geometry, so its id is copied over the mapped params.
    if (const Json* guide = member(stitch, "guidePathId")) mapped["guidePathId"] = *guide;
    stitch = std::move(mapped);
  }
  source["params"] = std::move(stitch);
}

// The members a component edit changed, other than its path; empty when
// only the path changed.
Json componentEdits(const Json& before, const Json& after) {
  Json edits = jsonRecord(6);
  Json pa = after["params"], pb = before["params"];
  // The rebuild writes these two for each component, so they differ between components and cannot
  // be carried into the common source.
  for (Json* p : {&pa, &pb}) {
    p->erase("pathRole");
    p->erase("subpathWidthProfiles");
  }
  if (pa != pb) edits["params"] = pa;
  for (const char* key : {"paramsByMode", "colorId", "name", "visible", "locked"}) {
    const Json* va = member(after, key);
    const Json* vb = member(before, key);
    // A member counts as edited when it was added, removed or given another value. Removal is
    // recorded as null: if the name is gone afterwards, edits holds "name": null and applyEdits
    // erases it from the source.
    if ((va == nullptr) != (vb == nullptr) || (va && *va != *vb)) edits[key] = va ? *va : Json();
  }
  return edits;
}

// What the changed components agree on: one rigid move of them all (only
// with the axis) and one set of member edits. Components that disagree, or
// leave their group, fail.
struct CarriedEdits {
  std::optional<Affine> move;
  std::optional<Json> edits;
};

Result<CarriedEdits> carriedEdits(const std::vector<std::pair<const Json*, const Json*>>& changed, bool axisMoved) {
  CarriedEdits out;
  // Components without member edits do not count as disagreeing. Recolouring one of three
  // components therefore changes the source, and the rebuild then gives all three the new colour.
  for (const auto& [b, a] : changed) {
    const Json* groupBefore = member(*b, "groupId");
    const Json* groupAfter = member(*a, "groupId");
    if ((groupBefore == nullptr) != (groupAfter == nullptr) || (groupBefore && *groupBefore != *groupAfter)) {
      return symmetryFailure("symmetry.dissolveFirst");
    }
    if ((*b)["path"] != (*a)["path"]) {
      auto t = pathTransform(TSR_TRY(pathOfJson((*b)["path"])), TSR_TRY(pathOfJson((*a)["path"])));
      // Both conditions must hold: the new path has to be a transform of the old one, and the axis
      // must have moved in the same edit. A component moved on its own is refused.
      if (!t || !axisMoved) return symmetryFailure("symmetry.joined.wholeOnly");
      if (out.move) {
        for (int i = 0; i < 6; ++i) {
          // The six matrix entries may differ by at most 1e-7, which absorbs rounding from
          // deriving the move separately for each component.
          if (std::abs((*out.move)[i] - (*t)[i]) > 1e-7) return symmetryFailure("symmetry.conflict");
        }
      }
      out.move = t;
    }
    Json edits = componentEdits(*b, *a);
    if (edits.empty()) continue;
    if (out.edits && *out.edits != edits) return symmetryFailure("symmetry.conflict");
    out.edits = std::move(edits);
  }
  return out;
}

// The edits written into the source; a null member is removed, and the
// source keeps its own path role.
void applyEdits(Json& source, const Json& edits) {
  for (const auto& [key, value] : edits.items()) {
    if (key == "params") {
      Json params = value;
      // componentEdits removed the role from the params, so the source's own has to be put back
      // before they replace its params.
      if (const Json* role = member(source["params"], "pathRole")) params["pathRole"] = *role;
      source["params"] = std::move(params);
    } else if (value.is_null()) {
      source.erase(key);
    } else {
      source[key] = value;
    }
  }
}

// The source moved as its components were, the shape's placement with it,
// and the sector found again where the middle of the old one went.
Result<void> moveSource(Json& updated, const Affine& move, const Json& before, const Json& link, const Json& axis) {
  Json& source = sourceOf(updated);
  source["path"] =
      pathToJson(mapPath(TSR_TRY(pathOfJson(source["path"])), [&](Point p) { return applyAffine(move, p); }));
  if (updated["joined"].contains("shape")) {
    Json& spec = updated["joined"]["shape"];
    Affine placement = geometry::kIdentityAffine;
    if (const Json* stored = member(spec, "placement"); isList(stored) && stored->size() == 6) {
      for (std::size_t i = 0; i < 6; ++i) {
        // Entries that are not finite keep the identity's value.
        if (isFinite(&(*stored)[i])) placement[i] = (*stored)[i].get<double>();
      }
    }
    const Affine placed = geometry::composeAffine(move, placement);
    Json list = Json::array();
    // Adding 0.0 turns a negative zero into a plain zero.
    for (double v : placed) list.push_back(v + 0.0);
    spec["placement"] = std::move(list);
  }
  // The old sector number belongs to the old axis, so a point inside that sector is moved along
  // and looked up on the new axis. If the old axis cannot be found, the number stays.
  if (const Json* oldAxis = axisById(before, textOf(member(link, "axisId")))) {
    const geometry::SymmetryAxis a = symmetryAxisOf(*oldAxis);
    // A sector spans 180 / count degrees, and the added 0.5 aims at its middle. With 4 axes, an
    // angle of 0 and sector 1, that is 45 * 1.5 = 67.5 degrees, away from the borders where
    // rounding could pick a neighbour.
    const double mid = (a.angleDeg + 180.0 / a.count * (numberOf(member(link["joined"], "sector")) + 0.5)) *
                       std::numbers::pi / 180;
    const Point probe = applyAffine(move, add(a.center, Point{10 * jsCos(mid), 10 * jsSin(mid)}));
    updated["joined"]["sector"] = symmetrySector(symmetryAxisOf(axis), probe);
  }
  return {};
}

// With another number of copies, the sector is the one holding the
// centre of the source's anchors.
Result<void> refitSector(Json& updated, const Json& axis) {
  // With the same count the sector stays, even if the axis turned or moved.
  if (numberOf(member(updated["joined"], "axisCount")) == numberOf(member(axis, "count"))) return {};
  Point sum{0, 0};
  double n = 0;
  const Path path = TSR_TRY(pathOfJson(sourceOf(updated)["path"]));
  for (const geometry::Subpath& s : path.subpaths) {
    for (const geometry::Anchor& anchor : s.anchors) {
      sum = add(sum, anchor.p);
      n += 1;
    }
  }
  // The mean of the anchors: (0,0), (4,0), (4,2) and (0,2) sum to (8,4), which gives (2,1). A path
  // without anchors keeps its sector, and dividing by zero is avoided.
  if (n > 0) updated["joined"]["sector"] = symmetrySector(symmetryAxisOf(axis), scale(sum, 1 / n));
  updated["joined"]["axisCount"] = axis["count"];
  return {};
}

// The shape generator takes the source's colour and stitch back, and the
// link keeps a copy of it.
void syncGenerator(Json& project, Json& updated, const std::optional<std::string>& genId) {
  // Does nothing when the link has no shape or the project no longer holds the generator.
  if (!genId || !updated["joined"].contains("shape") || !project.contains("generators") ||
      !project["generators"].contains(*genId)) {
    return;
  }
  Json& spec = project["generators"][*genId];
  Json& source = sourceOf(updated);
  spec["colorId"] = source["colorId"];
  spec["stitch"] = withoutKeys(source["params"], {"pathRole", "subpathWidthProfiles"});
  updated["joined"]["shape"] = spec;
}

}  // namespace

// The reconciliation after an edit: a deleted component dissolves the
// link, edits of components are carried into the source, and the link is
// rebuilt when anything it depends on changed.
Result<Json> reconcileJoinedLink(const Json& before, const Json& after, const Json& link, bool axisMoved,
                                 UuidSource& uuids) {
  const std::string linkId = textOf(member(link, "id"));
  const Json* axis = axisById(after, textOf(member(link, "axisId")));
  if (!axis) return symmetryFailure("symmetry.missingAxis");
  const Json* old = internal::linkById(before, linkId);
  // A link that did not exist before has nothing to compare with, so it is simply built.
  if (!old) return rebuildJoinedLink(after, link, uuids);
  Json updated = link;
  const Json* storedGenId = member(sourceOf(updated), "genId");
  const std::optional<std::string> genId =
      isString(storedGenId) ? std::optional(textOf(storedGenId)) : std::nullopt;
  const GeneratorChange generator = generatorChange(before, after, genId);
  const ComponentChanges components = componentChanges(before, after, linkId);
  const bool linkSame = *old == link;
  // If the link or its generator changed in the same edit, a missing component does not dissolve
  // the link; the rebuild makes it again.
  if (components.deleted && linkSame && generator.same) return dissolvedLink(after, linkId);
  if (!generator.same && generator.after && isOneOf(member(*generator.after, "kind"), {"shape"})) {
    adoptGeneratorShape(updated, *generator.after);
  }
  if (linkSame && generator.same && !components.changed.empty()) {
    const CarriedEdits carried = TSR_TRY(carriedEdits(components.changed, axisMoved));
    if (carried.edits) applyEdits(sourceOf(updated), *carried.edits);
    if (carried.move) TSR_TRY(moveSource(updated, *carried.move, before, link, *axis));
  }
  Json& source = sourceOf(updated);
  // Checked after the edits are carried over, because a component may have been switched to a mode
  // that cannot be joined.
  if (member(source, "stitchSource") || isOneOf(member(source["params"], "mode"), {"ith", "manual"})) {
    return symmetryFailure("symmetry.joined.unsupported");
  }
  TSR_TRY(refitSector(updated, *axis));
  Json out = after;
  syncGenerator(out, updated, genId);
  const Json* oldAxis = axisById(before, textOf(member(link, "axisId")));
  const bool axisSame = oldAxis && *oldAxis == *axis;
  // A rebuild is skipped only when link, axis and components are all as they were.
  if (updated == link && axisSame && components.changed.empty() && !components.deleted) return after;
  out["symmetryLinks"][linkId] = updated;
  return rebuildJoinedLink(out, updated, uuids);
}

}  // namespace tsr::model

namespace tsr::model {

namespace {

// Every stretch of the paths flattened at the tolerance, as two-point rings
// (an index of rings closes each one; a two-point ring closes onto itself).
std::optional<SegmentIndex> stretchIndex(const Path& path, std::vector<Point>& points) {
  std::vector<geometry::Polyline> stretches;
  for (const geometry::Polyline& line : pathPolylines(path, kJoinedRebuildToleranceMm)) {
    points.insert(points.end(), line.begin(), line.end());
    for (std::size_t i = 0; i + 1 < line.size(); ++i) stretches.push_back({line[i], line[i + 1]});
    // A line of a single point has no stretch, so it is entered as one of zero length and can
    // still be found.
    if (line.size() == 1) stretches.push_back({line[0], line[0]});
  }
  if (stretches.empty()) return std::nullopt;
  return SegmentIndex(std::move(stretches));
}

// Whether two paths draw the same lines within the tolerance: every point of
// either lies that near the other (both flattened alike).
bool samePathWithin(const Json& a, const Json& b, double tolerance) {
  // The distance is tested in both directions, because one is not enough: a short line lying on a
  // longer one is near it at each point, while the far end of the longer one is not near the short
  // one.
  Result<Path> first = pathOfJson(a), second = pathOfJson(b);
  if (first.isError() || second.isError()) return false;
  if (first.value().subpaths.size() != second.value().subpaths.size()) return false;
  std::vector<Point> pointsA, pointsB;
  const std::optional<SegmentIndex> indexA = stretchIndex(first.value(), pointsA);
  const std::optional<SegmentIndex> indexB = stretchIndex(second.value(), pointsB);
  // Two paths without points are the same; one with points and one without are not.
  if (!indexA || !indexB) return !indexA && !indexB;
  // Half the flattening error may sit on either side.
  const double reach = tolerance + kJoinedRebuildToleranceMm;
  for (Point p : pointsA) {
    // Written as a negated comparison so that a NaN distance counts as too far.
    if (!(indexB->distance(p) <= reach)) return false;
  }
  for (Point p : pointsB) {
    if (!(indexA->distance(p) <= reach)) return false;
  }
  return true;
}

// A member as stored against the member a rebuild makes. Exact paths and
// params are the rule; a file saved by a build whose boolean engine placed
// vertices differently still draws the same components, which are then
// taken as the rebuild makes them.
enum class MemberMatch { kSame, kNear, kDifferent };

// Colour and symmetry must agree in both accepted cases; the wider tolerance applies to path and
// params alone. The tight comparison runs first, so the costly one with flattened paths is used
// just when it fails.
MemberMatch matchMember(const Json& stored, const Json& rebuilt) {
  if (stored["colorId"] != rebuilt["colorId"] || !registryEqual(stored["symmetry"], rebuilt["symmetry"], 1e-6)) {
    return MemberMatch::kDifferent;
  }
  if (registryEqual(stored["path"], rebuilt["path"], 1e-6) && registryEqual(stored["params"], rebuilt["params"], 1e-6)) {
    return MemberMatch::kSame;
  }
  if (registryEqual(stored["params"], rebuilt["params"], kJoinedRebuildToleranceMm) &&
      samePathWithin(stored["path"], rebuilt["path"], kJoinedRebuildToleranceMm)) {
    return MemberMatch::kNear;
  }
  return MemberMatch::kDifferent;
}

}  // namespace

// Checks the joined links one after another against a fresh rebuild. Exact members leave the
// project as it is, near ones replace it with the rebuilt one, and a difference beyond that is an
// error. The result may thus differ from the input and has to be used in its place.
Result<Json> checkJoinedSymmetryConsistency(const Json& project) {
  const Json* links = member(project, "symmetryLinks");
  if (!internal::isRecord(links)) return project;
  Json out = project;
  for (const auto& [linkId, link] : links->items()) {
    if (!member(link, "joined")) continue;
    // Made anew for each link, because out may have been replaced while handling the previous one.
    const internal::ObjectIndex index(out);
    std::vector<const Json*> members, partners;
    for (const Json& object : out["objects"]) {
      if (linkOf(object) != linkId) continue;
      (isGradientPartner(object) ? partners : members).push_back(&object);
    }
    for (const Json* partner : partners) {
      const Json* primary = isString(member(*partner, "genId")) ? index.find(textOf(member(*partner, "genId"))) : nullptr;
      const std::optional<Json> gradient = primary ? objectGradient(*primary) : std::nullopt;
      // A partner needs a primary in the same link that really has a gradient.
      bool valid = primary && linkOf(*primary) == linkId && isGradientPrimary(*primary) && gradient;
      if (valid) {
        // The partner's params must equal the primary's except for the gradient part, which is 2
        // on the partner.
        Json expected = (*primary)["params"];
        expected["gradient"]["part"] = 2;
        valid = (*partner)["colorId"] == (*gradient)["colorId"] && registryEqual((*partner)["path"], (*primary)["path"], 1e-6) &&
                registryEqual((*partner)["symmetry"], (*primary)["symmetry"], 1e-6) &&
                registryEqual((*partner)["params"], expected, 1e-6);
      }
      if (!valid) return failure("inconsistent joined symmetry gradient");
    }
    // The members must be what a rebuild makes of the link.
    SequenceUuidSource uuids;
    Result<Json> rebuilt = rebuildJoinedLink(out, link, uuids);
    if (rebuilt.isError()) return failure("inconsistent joined symmetry geometry");
    std::vector<const Json*> expected;
    for (const Json& object : rebuilt.value()["objects"]) {
      if (linkOf(object) == linkId && !isGradientPartner(object)) expected.push_back(&object);
    }
    // Equal numbers are required because the loop below looks just from the stored members towards
    // the rebuilt ones and would not notice one that is missing.
    if (expected.size() != members.size()) return failure("inconsistent joined symmetry geometry");
    bool near = false;
    for (const Json* stored : members) {
      const Json* match = nullptr;
      for (const Json* e : expected) {
        if ((*e)["id"] == (*stored)["id"]) match = e;
      }
      const MemberMatch m = match ? matchMember(*stored, *match) : MemberMatch::kDifferent;
      if (m == MemberMatch::kDifferent) return failure("inconsistent joined symmetry geometry");
      near = near || m == MemberMatch::kNear;
    }
    // Replaced at the end of the pass, since the member and partner pointers refer into out.
    if (near) out = rebuilt.releaseValue();
  }
  return out;
}

}  // namespace tsr::model

namespace tsr::model {

// Makes the components a joined link would show without creating a link or touching a project. The
// objects get temporary ids and no symmetry record, and they are validated like stored ones.
Result<Json> joinedPreviewObjects(const Json& object, const geometry::SymmetryAxis& axis, int sector) {
  const Json& params = object["params"];
  const bool satin = isOneOf(member(params, "mode"), {"satin"});
  const std::optional<WidthProfile> profile = satin ? profileOf(member(params, "widthProfile")) : std::nullopt;
  const double width = satin && isFinite(member(params, "widthMm")) ? numberOf(member(params, "widthMm")) : 2;
  const Path path = TSR_TRY(pathOfJson(object["path"]));
  const geometry::JoinedResult joined = TSR_TRY(joinedSymmetry(path, axis, sector, profile, width));
  Json out = Json::array();
  for (std::size_t s = 0; s < joined.components.size(); ++s) {
    const geometry::JoinedComponent& component = joined.components[s];
    Json copy = withoutKeys(object, {"symmetry", "stitchPlacement"});
    // Numbered by component, so the first is "joined-preview-0" and its gradient partner
    // "joined-preview-0~verlauf2".
    copy["id"] = "joined-preview-" + std::to_string(s);
    copy["path"] = pathToJson(component.path);
    if (satin) {
      Json& p = copy["params"];
      p.erase("pathRole");
      p.erase("subpathWidthProfiles");
      if (component.centerline) p["pathRole"] = "centerline";
      if (component.profiles) {
        Json branches = Json::array();
        for (const WidthProfile& branch : *component.profiles) branches.push_back(profileJson(branch));
        p["subpathWidthProfiles"] = std::move(branches);
      }
    }
    Json normalised = TSR_TRY(validateDesignObject(copy, s));
    const std::optional<Json> gradient = objectGradient(normalised);
    const bool primary = isGradientPrimary(normalised);
    out.push_back(normalised);
    if (primary && gradient) {
      // The gradient's second colour stitches as a partner right behind it.
      Json partner = normalised;
      partner["id"] = normalised["id"].get<std::string>() + "~verlauf2";
      // On a partner, genId names the primary object, which is how the two are kept together.
      partner["genId"] = normalised["id"];
      partner["colorId"] = (*gradient)["colorId"];
      partner["locked"] = false;
      partner["params"]["gradient"]["part"] = 2;
      out.push_back(TSR_TRY(validateDesignObject(partner, s)));
    }
  }
  return out;
}

}  // namespace tsr::model
