// Pasted and duplicated copies of linked objects: each copy is a plain
// object placed where it now stands, and a link whose members were all
// copied is made again on the axis the copies' move carries it to, when the
// project has that axis or none at all.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

#include "common/js_math.h"

#include "geometry/path_json.h"
#include "geometry/symmetry.h"
#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/internal/symmetry_common.h"
#include "model/shape.h"
#include "model/symmetry_registry.h"

namespace tsr::model {

using geometry::Affine;
using geometry::Path;
using geometry::Point;
using geometry::SymmetryAxis;
using geometry::composeAffine;
using geometry::invertAffine;
using geometry::kIdentityAffine;
using geometry::pathFromJson;
using geometry::transformAngle;
using geometry::transformPathJson;
using geometry::transformStitchParams;
using internal::affineJson;
using internal::affineOf;
using internal::failure;
using internal::isList;
using internal::isRecord;
using internal::isString;
using internal::member;
using internal::registryEntry;
using internal::textMember;
using internal::textOf;
using internal::withRegistryEntry;

namespace {

// Axes closer than this in centre and angle are one axis.
constexpr double kSameAxis = 1e-7;

Affine moveOf(const Json& original, const Json& copy) {
  Result<Path> from = pathFromJson(original.value("path", Json()));
  Result<Path> to = pathFromJson(copy.value("path", Json()));
  if (from.isError() || to.isError()) return kIdentityAffine;
  return pathTransform(from.value(), to.value()).value_or(kIdentityAffine);
}

bool sameDirection(double a, double b) {
  const double d = std::fmod(std::fmod(a - b + 90, 180) + 180, 180) - 90;
  return std::abs(d) <= kSameAxis;
}

// The project's axis equal to the given one, or empty.
std::string equalAxis(const Json& project, const Json& axis) {
  const Json* axes = member(project, "symmetryAxes");
  if (!isRecord(axes)) return {};
  const SymmetryAxis wanted = symmetryAxisOf(axis);
  for (const auto& [id, candidate] : axes->items()) {
    const SymmetryAxis have = symmetryAxisOf(candidate);
    if (have.count == wanted.count && std::abs(have.center.x - wanted.center.x) <= kSameAxis &&
        std::abs(have.center.y - wanted.center.y) <= kSameAxis && sameDirection(have.angleDeg, wanted.angleDeg)) {
      return id;
    }
  }
  return {};
}

bool hasAxes(const Json& project) {
  const Json* axes = member(project, "symmetryAxes");
  return isRecord(axes) && !axes->empty();
}

struct Relink {
  Json out;
  std::map<std::string, std::size_t> at;       // copy id → object index
  std::map<std::string, std::string> copyOf;   // original id → copy id
  std::map<std::string, Affine> moved;         // original id → its copy's move
  std::map<std::string, std::vector<const CopiedObject*>> byLink;
};

// A copy of an object owned by a shape generator gets a generator of its own.
void copyShapeGenerator(Relink& r, Json& copy, const Json& spec, const Affine& move, UuidSource& uuids) {
  Json own = spec;
  const std::optional<Affine> placed = affineOf(member(spec, "placement"));
  if (placed || move != kIdentityAffine) own["placement"] = affineJson(composeAffine(move, placed.value_or(kIdentityAffine)));
  Json params = copy["params"];
  if (const std::optional<Affine> placement = affineOf(member(own, "placement"))) {
    if (Result<Affine> back = invertAffine(*placement); !back.isError()) {
      Json mapped = transformStitchParams(params, back.value());
      if (const Json* guide = member(params, "guidePathId")) mapped["guidePathId"] = *guide;
      params = std::move(mapped);
    }
  }
  own["stitch"] = std::move(params);
  const std::string id = uuids.next();
  if (!r.out.contains("generators") || !r.out["generators"].is_object()) r.out["generators"] = Json::object();
  r.out["generators"][id] = readShapeSpec(own).value_or(own);
  copy["genId"] = id;
}

// The axis carried by the copies' move: the project's equal axis, a copy of
// it when the project has no axis at all, else empty (the link is not made
// again).
std::string placeMovedAxis(Relink& r, const Json& axis, const Affine& move, UuidSource& uuids) {
  Json mapped = axis;
  const SymmetryAxis geometry = symmetryAxisOf(axis);
  const Point centre = applyAffine(move, geometry.center);
  mapped["center"] = Json{{"x", centre.x + 0.0}, {"y", centre.y + 0.0}};
  mapped["angleDeg"] = transformAngle(move, geometry.angleDeg) + 0.0;
  std::string axisId = equalAxis(r.out, mapped);
  if (!axisId.empty() || hasAxes(r.out)) return axisId;
  axisId = uuids.next();
  mapped["id"] = axisId;
  r.out = withRegistryEntry(r.out, "symmetryAxes", axisId, mapped);
  return axisId;
}

void relinkLink(Relink& r, const std::string& linkId, const Json& link, const Json& data, UuidSource& uuids) {
  const Json* axis = registryEntry(data, "symmetryAxes", textMember(link, "axisId"));
  const Json* sources = member(link, "sourceIds");
  if (!axis || !isList(sources) || sources->empty()) return;
  for (const Json& source : *sources) {
    if (!isString(&source) || !r.copyOf.count(textOf(&source))) return;
  }
  const double count = symmetryAxisOf(*axis).count;
  const std::vector<const CopiedObject*>& members = r.byLink[linkId];
  if (double(members.size()) != double(sources->size()) * count * 2) return;
  const std::string axisId = placeMovedAxis(r, *axis, r.moved[textOf(&(*sources)[0])], uuids);
  if (axisId.empty()) return;
  const std::string newLink = uuids.next();
  Json sourceIds = Json::array();
  for (const Json& source : *sources) sourceIds.push_back(r.copyOf[textOf(&source)]);
  r.out = withRegistryEntry(r.out, "symmetryLinks", newLink,
                            Json{{"id", newLink}, {"axisId", axisId}, {"sourceIds", std::move(sourceIds)}});
  for (const CopiedObject* copied : members) {
    const Json& ref = copied->original["symmetry"];
    Json symmetry = jsonRecord(3);
    symmetry["linkId"] = newLink;
    symmetry["sourceId"] = r.copyOf[textMember(ref, "sourceId")];
    symmetry["variant"] = ref["variant"];
    setObjectMember(r.out["objects"][r.at[copied->copyId]], "symmetry", std::move(symmetry));
  }
}

// The one move that carries all the given originals onto their copies.
std::optional<Affine> commonMove(const Relink& r, const std::vector<const CopiedObject*>& members) {
  Path from, to;
  for (const CopiedObject* copied : members) {
    Result<Path> a = pathFromJson(copied->original.value("path", Json()));
    Result<Path> b = pathFromJson(r.out["objects"][r.at.at(copied->copyId)].value("path", Json()));
    if (a.isError() || b.isError()) return std::nullopt;
    from.subpaths.insert(from.subpaths.end(), a.value().subpaths.begin(), a.value().subpaths.end());
    to.subpaths.insert(to.subpaths.end(), b.value().subpaths.begin(), b.value().subpaths.end());
  }
  return pathTransform(from, to);
}

// Every member of the joined link was copied and its components, partners
// aside, cover all 2·count variants of the axis.
bool wholeJoinedLink(const Relink& r, const std::string& linkId, const Json& data, const Json& axis,
                     std::vector<const CopiedObject*>& primaries) {
  const Json* members = registryEntry(data, "joinedMembers", linkId);
  if (!isList(members) || members->empty()) return false;
  for (const Json& id : *members) {
    if (!isString(&id) || !r.copyOf.count(textOf(&id))) return false;
  }
  const int variants = 2 * symmetryAxisOf(axis).count;
  std::vector<bool> seen(static_cast<std::size_t>(variants), false);
  for (const CopiedObject* copied : r.byLink.at(linkId)) {
    if (isGradientPartner(copied->original)) continue;
    primaries.push_back(copied);
    const Json* list = member(copied->original["symmetry"], "variants");
    if (!isList(list)) continue;
    for (const Json& v : *list) {
      const double k = v.is_number() ? v.get<double>() : -1;
      if (k >= 0 && k < variants) seen[static_cast<std::size_t>(k)] = true;
    }
  }
  return !primaries.empty() && std::find(seen.begin(), seen.end(), false) == seen.end();
}

// The wedge the moved source lies in: found again on the moved axis from a
// point inside the old wedge, carried by the move.
int movedSector(const Json& axis, int sector, const Affine& move, const Json& movedAxis) {
  const SymmetryAxis a = symmetryAxisOf(axis);
  const double mid = (a.angleDeg + 180.0 / a.count * (sector + 0.5)) * std::numbers::pi / 180;
  const Point probe = applyAffine(move, add(a.center, Point{10 * jsCos(mid), 10 * jsSin(mid)}));
  return symmetrySector(symmetryAxisOf(movedAxis), probe);
}

// The link's source as the copies have it: moved, with the first copy's
// colour, parameters and group, under a new id; a shape moves along as a
// generator of the copies' own.
Json movedJoinedSource(const Json& joined, const Json& first, const Affine& move, UuidSource& uuids) {
  Json source = joined["source"];
  source["id"] = uuids.next();
  source["path"] = transformPathJson(source["path"], move);
  source["colorId"] = first["colorId"];
  Json params = first["params"];
  params.erase("pathRole");
  params.erase("subpathWidthProfiles");
  source["params"] = std::move(params);
  source.erase("groupId");
  if (const Json* group = member(first, "groupId")) setObjectMember(source, "groupId", *group);
  source.erase("genId");
  return source;
}

void relinkJoined(Relink& r, const std::string& linkId, const Json& link, const Json& data, UuidSource& uuids) {
  const Json* axis = registryEntry(data, "symmetryAxes", textMember(link, "axisId"));
  std::vector<const CopiedObject*> primaries;
  if (!axis || !r.byLink.count(linkId) || !wholeJoinedLink(r, linkId, data, *axis, primaries)) return;
  const std::optional<Affine> move = commonMove(r, primaries);
  if (!move) return;
  const Json before = r.out;
  const std::string axisId = placeMovedAxis(r, *axis, *move, uuids);
  if (axisId.empty()) return;
  const Json& first = r.out["objects"][r.at[primaries.front()->copyId]];
  Json joined = link["joined"];
  Json source = movedJoinedSource(joined, first, *move, uuids);
  const std::string sourceId = source["id"];
  if (const Json* shape = member(joined, "shape")) {
    Json own = *shape;
    const std::optional<Affine> placed = affineOf(member(*shape, "placement"));
    own["placement"] = affineJson(composeAffine(*move, placed.value_or(kIdentityAffine)));
    const std::string genId = uuids.next();
    if (!r.out.contains("generators") || !r.out["generators"].is_object()) r.out["generators"] = Json::object();
    own = readShapeSpec(own).value_or(own);
    r.out["generators"][genId] = own;
    joined["shape"] = std::move(own);
    source["genId"] = genId;
  }
  joined["sector"] = movedSector(*axis, static_cast<int>(joined.value("sector", 0.0)), *move,
                                 r.out["symmetryAxes"][axisId]);
  joined["source"] = std::move(source);
  Json componentIds = Json::object();
  if (const Json* ids = member(joined, "componentIds"); isRecord(ids)) {
    for (const auto& [key, id] : ids->items()) {
      if (isString(&id) && r.copyOf.count(textOf(&id))) componentIds[key] = r.copyOf[textOf(&id)];
    }
  }
  joined["componentIds"] = std::move(componentIds);
  Json newLink = jsonRecord(4);
  newLink["id"] = uuids.next();
  newLink["axisId"] = axisId;
  newLink["sourceIds"] = Json::array({sourceId});
  newLink["joined"] = std::move(joined);
  const std::string newLinkId = newLink["id"];
  r.out = withRegistryEntry(r.out, "symmetryLinks", newLinkId, newLink);
  for (const CopiedObject* copied : r.byLink[linkId]) {
    Json symmetry = copied->original["symmetry"];
    symmetry["linkId"] = newLinkId;
    symmetry["sourceId"] = sourceId;
    Json& copy = r.out["objects"][r.at[copied->copyId]];
    setObjectMember(copy, "symmetry", std::move(symmetry));
    if (!isGradientPartner(copy) && newLink["joined"]["source"].contains("genId")) {
      setObjectMember(copy, "genId", newLink["joined"]["source"]["genId"]);
    }
  }
  // The components are made again from the moved source, so a mirrored
  // paste gets its variants in the new order; one that cannot be made
  // leaves the copies as they were pasted.
  Result<Json> rebuilt = rebuildJoinedLink(r.out, newLink, uuids);
  r.out = rebuilt.isError() ? before : std::move(rebuilt).value();
}

}  // namespace

Result<Json> relinkSymmetryCopies(const Json& project, const Json& data, const std::vector<CopiedObject>& copies,
                                  LinkCopies linkCopies, UuidSource& uuids) {
  Relink r{project, {}, {}, {}, {}};
  const Json* objects = member(project, "objects");
  if (!isList(objects)) return failure("project has no objects");
  for (std::size_t i = 0; i < objects->size(); ++i) r.at[textMember((*objects)[i], "id")] = i;
  const Json* links = member(data, "symmetryLinks");
  for (const CopiedObject& copied : copies) {
    auto found = r.at.find(copied.copyId);
    if (found == r.at.end()) continue;
    Json& copy = r.out["objects"][found->second];
    const std::string originalId = textMember(copied.original, "id");
    const Affine move = moveOf(copied.original, copy);
    r.copyOf[originalId] = copied.copyId;
    r.moved[originalId] = move;
    copy.erase("symmetry");
    if (const std::optional<Affine> placed = affineOf(member(copied.original, "stitchPlacement"))) {
      setObjectMember(copy, "stitchPlacement", affineJson(composeAffine(move, *placed)));
    }
    const std::string linkId = textMember(copied.original.value("symmetry", Json::object()), "linkId");
    const Json* link = isRecord(links) && !linkId.empty() ? member(*links, linkId) : nullptr;
    if (link) r.byLink[linkId].push_back(&copied);
    const bool joined = link && member(*link, "joined");
    const Json* spec = registryEntry(data, "shapeGenerators", textMember(copied.original, "genId"));
    if (spec && !joined) {
      copyShapeGenerator(r, copy, *spec, move, uuids);
    } else if (joined && !isGradientPartner(copy)) {
      // A component's generator is its link's; a link made again gives it its own.
      copy.erase("genId");
    }
  }
  if (linkCopies == LinkCopies::kYes && isRecord(links)) {
    for (const auto& [id, link] : links->items()) {
      if (member(link, "joined")) {
        relinkJoined(r, id, link, data, uuids);
      } else {
        relinkLink(r, id, link, data, uuids);
      }
    }
  }
  return std::move(r.out);
}

}  // namespace tsr::model
