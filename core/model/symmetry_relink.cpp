// Pasted and duplicated copies of linked objects: each copy is a plain
// object placed where it now stands, and a copy link whose members were all
// copied is made again on the axis the copies' move carries it to, when the
// project has that axis or none at all.
#include <cmath>
#include <map>

#include "geometry/path_json.h"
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
  const Affine move = r.moved[textOf(&(*sources)[0])];
  Json mapped = *axis;
  const SymmetryAxis geometry = symmetryAxisOf(*axis);
  const Point centre = applyAffine(move, geometry.center);
  mapped["center"] = Json{{"x", centre.x + 0.0}, {"y", centre.y + 0.0}};
  mapped["angleDeg"] = transformAngle(move, geometry.angleDeg) + 0.0;
  std::string axisId = equalAxis(r.out, mapped);
  if (axisId.empty()) {
    if (hasAxes(r.out)) return;
    axisId = uuids.next();
    mapped["id"] = axisId;
    r.out = withRegistryEntry(r.out, "symmetryAxes", axisId, mapped);
  }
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
      // Joined links are not made again: their copies stand alone, as unlinked members do.
      copy.erase("genId");
    }
  }
  if (linkCopies == LinkCopies::kYes && isRecord(links)) {
    for (const auto& [id, link] : links->items()) {
      if (!member(link, "joined")) relinkLink(r, id, link, data, uuids);
    }
  }
  return std::move(r.out);
}

}  // namespace tsr::model
