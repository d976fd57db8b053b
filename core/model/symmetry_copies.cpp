// Regenerating the copies of a copy link from its sources.
#include <map>
#include <set>

#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/internal/symmetry_common.h"
#include "model/symmetry_registry.h"

namespace tsr::model {

using internal::isOneOf;
using internal::isString;
using internal::member;
using internal::symmetryFailure;
using internal::textOf;

namespace {

// A gradient partner's genId names its primary object, not a generator, so partners are turned
// away before the lookup. Generators of another kind give null as well.
const Json* shapeGeneratorOf(const Json& project, const Json& object) {
  const Json* genId = member(object, "genId");
  if (!isString(genId) || isGradientPartner(object)) return nullptr;
  const Json* generator = internal::generatorOf(project, textOf(genId));
  return generator && isOneOf(member(*generator, "kind"), {"shape"}) ? generator : nullptr;
}

using MemberKey = std::pair<std::string, int>;

// State shared by the steps of one regeneration. The project and link are held by reference and
// must outlive the plan. The ids have to be complete before the first member is built, because a
// guide or gradient partner may point at a source that comes later in the list.
struct CopyPlan {
  const Json& project;
  const Json& link;
  std::string linkId;
  std::vector<std::string> sources;
  // Indexed by variant. Entry 0 stands for the source itself and is not applied to it.
  std::vector<geometry::Affine> transforms;
  std::map<MemberKey, std::size_t> existing;  // (source, variant) → object index
  std::map<MemberKey, std::string> ids;
  std::set<std::string> groupsInUse;
};

// The shape generator of a source takes the source's colour, name and
// params, mapped back through its own placement.
void updateSourceGenerator(Json& out, const Json& source, const Json& generator) {
  Json spec = generator;
  spec["colorId"] = source["colorId"];
  spec["name"] = source["name"];
  Json params = source["params"];
  // Without a placement that can be inverted, the params go in unmapped.
  if (auto placement = internal::affineOf(member(generator, "placement"))) {
    if (auto inverse = geometry::invertAffine(*placement); !inverse.isError()) {
      Json mapped = geometry::transformStitchParams(params, inverse.value());
      // The guide id is copied over the mapped params, so the generator names the same guide as
      // the source.
      if (const Json* guide = member(params, "guidePathId")) mapped["guidePathId"] = *guide;
      params = std::move(mapped);
    }
  }
  spec["stitch"] = std::move(params);
  if (spec != generator) out["generators"][textOf(member(source, "genId"))] = std::move(spec);
}

std::string copyGroup(CopyPlan& plan, const Json& source, int v, const Json* existing) {
  // An existing copy stays in the group it already has, so regenerating does not regroup it.
  if (existing && isString(member(*existing, "groupId"))) return textOf(member(*existing, "groupId"));
  const std::string g = textOf(member(source, "groupId"));
  std::string id = plan.linkId + "/" + std::to_string(v) + "/" + g;
  if (plan.groupsInUse.count(id)) id = std::string();
  return id;
}

// Starts from the source, transformed for variants above 0, and then replaces what ties it to
// other records: id, symmetry, stop, group, guides and genId. The plan must already hold an id for
// this source and variant, since at() throws otherwise. Group names and generators are written
// into out along the way.
Result<Json> buildMember(CopyPlan& plan, Json& out, const Json& source, int v, UuidSource& uuids) {
  const std::string sourceId = source["id"].get<std::string>();
  auto found = plan.existing.find({sourceId, v});
  const Json* existing = found == plan.existing.end() ? nullptr : &plan.project["objects"][found->second];
  Json m = v == 0 ? source : geometry::transformObject(source, plan.transforms[v]);
  if (v == 0 && !m.contains("stitchPlacement")) m["stitchPlacement"] = internal::affineJson(geometry::kIdentityAffine);
  m["id"] = plan.ids.at({sourceId, v});
  m["symmetry"] = Json{{"linkId", plan.linkId}, {"sourceId", sourceId}, {"variant", v}};
  // The stop belongs to the individual member: one that exists keeps its own setting, and a new
  // one starts with the source's.
  const bool stop =
      existing ? internal::isTrue(member(*existing, "stopAfter")) : internal::isTrue(member(source, "stopAfter"));
  if (stop) {
    m["stopAfter"] = true;
  } else {
    m.erase("stopAfter");
  }
  // The source itself keeps its group, guides and genId; the relinking below concerns copies.
  if (v == 0) return validateDesignObject(m, 0);
  if (isString(member(source, "groupId"))) {
    std::string group = copyGroup(plan, source, v, existing);
    if (group.empty()) group = uuids.next();
    plan.groupsInUse.insert(group);
    const Json* names = member(plan.project, "groupNames");
    if (const Json* name = names ? member(*names, textOf(member(source, "groupId"))) : nullptr) {
      out["groupNames"][group] = *name;
    }
    m["groupId"] = group;
  }
  // A guide that is another source of this link becomes that source's copy.
  auto relinkGuide = [&](Json& params, const Json& original) {
    const Json* guide = member(original, "guidePathId");
    if (!isString(guide)) return;
    auto copy = plan.ids.find({textOf(guide), v});
    // A guide that is not a source of this link has no entry in ids, and the params stay as the
    // transform left them.
    if (copy != plan.ids.end()) params["guidePathId"] = copy->second;
  };
  relinkGuide(m["params"], source["params"]);
  if (m.contains("paramsByMode")) {
    for (auto& [mode, params] : m["paramsByMode"].items()) relinkGuide(params, source["paramsByMode"][mode]);
  }
  if (isGradientPartner(source) && isString(member(source, "genId"))) {
    // The copy of a partner must follow the copy of its primary. If the primary is not a source of
    // this link, the reference is dropped, as it would tie the copy to the original primary.
    auto primary = plan.ids.find({textOf(member(source, "genId")), v});
    if (primary != plan.ids.end()) {
      m["genId"] = primary->second;
    } else {
      m.erase("genId");
    }
  } else if (const Json* generator = shapeGeneratorOf(plan.project, source)) {
    const std::string sourceGen = textOf(member(source, "genId"));
    // For link "L", variant 2 and source generator "g" this gives "L/2/g", so repeated runs arrive
    // at the same id.
    std::string genId = plan.linkId + "/" + std::to_string(v) + "/" + sourceGen;
    // An existing copy keeps its own generator id. One still equal to the source's is not reused,
    // because writing the copy's spec under it would overwrite the source's generator.
    if (existing && isString(member(*existing, "genId")) && textOf(member(*existing, "genId")) != sourceGen) {
      genId = textOf(member(*existing, "genId"));
    }
    // The spec in out is preferred because updateSourceGenerator may just have refreshed it.
    Json spec = out["generators"].contains(sourceGen) ? out["generators"][sourceGen] : *generator;
    const geometry::Affine placement =
        internal::affineOf(member(spec, "placement")).value_or(geometry::kIdentityAffine);
    Json placed = jsonRecord(spec.size() + 1);
    placed["kind"] = "shape";
    placed["placement"] = internal::affineJson(geometry::composeAffine(plan.transforms[v], placement));
    for (const auto& [key, value] : spec.items()) {
      if (key != "kind" && key != "placement") placed[key] = value;
    }
    placed["stitch"] = m["params"];
    out["generators"][genId] = std::move(placed);
    m["genId"] = genId;
  } else {
    m.erase("genId");
  }
  return validateDesignObject(m, 0);
}

}  // namespace

// Plans first, then builds: ids are settled for the sources and their variants, the source
// generators are refreshed, members are built, and the object list is merged so that existing
// members hold their positions. Returns the project unchanged when the result equals it.
Result<Json> regenerateCopyLink(const Json& project, const Json& link, UuidSource& uuids) {
  if (member(link, "joined")) return rebuildJoinedLink(project, link, uuids);
  const Json* axis = internal::axisById(project, textOf(member(link, "axisId")));
  if (!axis) return symmetryFailure("symmetry.missingAxis");
  auto transforms = symmetryTransforms(symmetryAxisOf(*axis));
  if (transforms.isError()) return symmetryFailure("symmetry.invalidAxis");
  CopyPlan plan{project, link, textOf(member(link, "id")), {}, transforms.releaseValue(), {}, {}, {}};
  const internal::ObjectIndex index(project);
  for (const Json& id : link["sourceIds"]) {
    // Sources that no longer exist are skipped, and their copies then drop out in the merge below.
    if (id.is_string() && index.find(id.get<std::string>())) plan.sources.push_back(id.get<std::string>());
  }
  const Json& objects = project["objects"];
  // Counts members of other links for the size limit. This link's present members are left out
  // because the limit adds their new number: 3 sources with 4 variants and 10 others make 22.
  std::size_t others = 0;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Json& object = objects[i];
    if (const Json* group = member(object, "groupId"); isString(group)) plan.groupsInUse.insert(textOf(group));
    const Json* symmetry = member(object, "symmetry");
    if (!symmetry) continue;
    if (!isOneOf(member(*symmetry, "linkId"), {plan.linkId})) {
      ++others;
      continue;
    }
    const Json* variant = member(*symmetry, "variant");
    if (internal::isInteger(variant)) {
      // With two members for the same source and variant, emplace keeps the first. The later one
      // is not produced again and falls out of the list.
      plan.existing.emplace(
          MemberKey{textOf(member(*symmetry, "sourceId")), static_cast<int>(internal::numberOf(variant))}, i);
    }
  }
  const std::size_t variants = plan.transforms.size();
  if (plan.sources.size() * variants + others > kMaxSymmetryInstances) return symmetryFailure("symmetry.tooLarge");
  for (const std::string& source : plan.sources) {
    for (std::size_t v = 0; v < variants; ++v) {
      auto found = plan.existing.find({source, static_cast<int>(v)});
      // The source keeps its id and so does a copy that exists, which keeps references to them
      // intact; a new UUID is drawn just for a missing copy.
      plan.ids[{source, static_cast<int>(v)}] =
          v == 0 ? source : found != plan.existing.end() ? objects[found->second]["id"].get<std::string>() : uuids.next();
    }
  }
  Json out = project;
  if (!out.contains("generators")) out["generators"] = Json::object();
  // Must run before the members are built, since copies of a shape generator start from the spec
  // in out.
  for (const std::string& id : plan.sources) {
    const Json& source = *index.find(id);
    if (const Json* generator = shapeGeneratorOf(project, source)) updateSourceGenerator(out, source, *generator);
  }
  std::map<std::string, Json> produced;  // by member id
  std::vector<std::string> order;
  // Variants form the outer loop, so sources A and B with three variants are ordered A, B, A1, B1,
  // A2, B2.
  for (std::size_t v = 0; v < variants; ++v) {
    for (const std::string& id : plan.sources) {
      Json m = TSR_TRY(buildMember(plan, out, *index.find(id), static_cast<int>(v), uuids));
      auto found = plan.existing.find({id, static_cast<int>(v)});
      // A member that registryEqual finds equal is replaced by its stored record, so small numeric
      // differences do not count as a change to the project.
      if (found != plan.existing.end() && registryEqual(objects[found->second], m)) m = objects[found->second];
      order.push_back(m["id"].get<std::string>());
      produced.emplace(m["id"].get<std::string>(), std::move(m));
    }
  }
  // Existing members stay where they are; new ones follow the last source.
  std::set<std::string> placed;
  // A position in list just past the last source, not an index into objects; 0 means no source has
  // been met.
  std::size_t lastSource = 0;
  Json list = Json::array();
  for (const Json& object : objects) {
    const std::string id = object["id"].get<std::string>();
    const Json* symmetry = member(object, "symmetry");
    const bool isMember = symmetry && isOneOf(member(*symmetry, "linkId"), {plan.linkId});
    auto made = produced.find(id);
    if (made != produced.end()) {
      list.push_back(made->second);
      placed.insert(id);
    } else if (!isMember) {
      list.push_back(object);
    }
    // With sources A and B in the list A, X, B, Y this ends at 3, and new copies go in between B
    // and Y.
    if (std::find(plan.sources.begin(), plan.sources.end(), id) != plan.sources.end()) lastSource = list.size();
  }
  Json fresh = Json::array();
  for (const std::string& id : order) {
    if (!placed.count(id)) fresh.push_back(produced.at(id));
  }
  Json merged = Json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    merged.push_back(std::move(list[i]));
    if (i + 1 == lastSource) {
      for (Json& m : fresh) merged.push_back(std::move(m));
    }
  }
  if (lastSource == 0) {
    for (Json& m : fresh) merged.push_back(std::move(m));
  }
  out["objects"] = std::move(merged);
  // Shape generators no object references any more go.
  std::set<std::string> owners;
  for (const Json& object : out["objects"]) {
    if (const Json* gen = member(object, "genId"); isString(gen)) owners.insert(textOf(gen));
  }
  Json generators = Json::object();
  for (const auto& [id, g] : out["generators"].items()) {
    // The sweep covers the whole project, not just this link. Generators of other kinds stay even
    // when nothing refers to them.
    if (owners.count(id) || !isOneOf(member(g, "kind"), {"shape"})) generators[id] = g;
  }
  // An empty record is removed so that a project that had no generators can still compare equal to
  // the input.
  if (generators.empty()) {
    out.erase("generators");
  } else {
    out["generators"] = std::move(generators);
  }
  return out == project ? project : out;
}

}  // namespace tsr::model
