// Carrying an edit of any member of a copy link back to its source, and
// moving an axis together with its whole symmetry.
#include <map>
#include <set>

#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/internal/symmetry_common.h"
#include "model/shape.h"
#include "model/symmetry_registry.h"

namespace tsr::model {

using geometry::Affine;
using geometry::Point;
using internal::affineOf;
using internal::axisById;
using internal::generatorOf;
using internal::isString;
using internal::isTrue;
using internal::linkById;
using internal::member;
using internal::symmetryFailure;
using internal::textOf;

namespace {

// Reads leniently: without a subpaths list the result is an empty path, an anchor without a valid
// point lands on the origin, and a missing handle stays unset.
geometry::Path pathOf(const Json& raw) {
  geometry::Path path;
  const Json* subpaths = member(raw, "subpaths");
  if (!internal::isList(subpaths)) return path;
  auto point = [](const Json* p) -> std::optional<Point> {
    if (!internal::isPoint(p)) return std::nullopt;
    return Point{internal::numberOf(member(*p, "x")), internal::numberOf(member(*p, "y"))};
  };
  for (const Json& s : *subpaths) {
    geometry::Subpath& out = path.subpaths.emplace_back();
    out.closed = isTrue(member(s, "closed"));
    if (const Json* anchors = member(s, "anchors"); internal::isList(anchors)) {
      for (const Json& a : *anchors) {
        out.anchors.push_back(geometry::Anchor{.p = point(member(a, "p")).value_or(Point{}),
                                               .hIn = point(member(a, "hIn")),
                                               .hOut = point(member(a, "hOut")),
                                               .smooth = isTrue(member(a, "smooth"))});
      }
    }
  }
  return path;
}

// Two absent members count as equal, while one present and one absent differ. Callers can thus
// compare optional fields without testing for them first.
bool sameMember(const Json* a, const Json* b) {
  if (!a || !b) return a == b;
  return *a == *b;
}

// An empty string means the object belongs to no link.
std::string linkOf(const Json& object) {
  const Json* symmetry = member(object, "symmetry");
  return symmetry && isString(member(*symmetry, "linkId")) ? textOf(member(*symmetry, "linkId")) : std::string();
}

// The pointers lead into the given project, so they hold only while its object list is left alone.
// Should an id occur twice, the first object wins.
std::map<std::string, const Json*> objectsById(const Json& project) {
  std::map<std::string, const Json*> out;
  for (const Json& object : project["objects"]) out.emplace(object["id"].get<std::string>(), &object);
  return out;
}

// The two columns of the matrix must have the same length and stand at right angles. Turning,
// mirroring and even scaling pass; doubling only x gives 4 - 1 = 3 in the first test and fails.
bool isSimilarity(const Affine& m) {
  return std::abs(m[0] * m[0] + m[1] * m[1] - (m[2] * m[2] + m[3] * m[3])) <= 1e-7 &&
         std::abs(m[0] * m[2] + m[1] * m[3]) <= 1e-7;
}

// Works out the transform between the two paths anew and compares all six entries, so paths of
// different structure or with a different motion are both turned down.
bool mapsOnto(const Affine& m, const Json& from, const Json& to) {
  auto t = pathTransform(pathOf(from), pathOf(to));
  if (!t) return false;
  for (int i = 0; i < 6; ++i) {
    if (std::abs((*t)[i] - m[i]) > 1e-6) return false;
  }
  return true;
}

// An axis whose every linked member moved by one common transform moves
// with them; mirrored, its variants swap within their families.
Result<void> moveWholeSymmetries(const Json& before, Json& work, std::set<std::string>& moved) {
  if (!internal::isRecord(member(work, "symmetryAxes"))) return {};
  const auto previous = objectsById(before);
  for (auto& [axisId, axis] : work["symmetryAxes"].items()) {
    const Json* old = axisById(before, axisId);
    // An axis that is new or was itself edited is left out, as its change already says where it
    // should be.
    if (!old || *old != axis) continue;
    std::set<std::string> links;
    for (const auto& [id, link] : work["symmetryLinks"].items()) {
      const Json* oldLink = linkById(before, id);
      // A link counts only if it existed before on this axis and its joined record is unchanged.
      if (!internal::isOneOf(member(link, "axisId"), {axisId}) || !oldLink ||
          !sameMember(member(link, "joined"), member(*oldLink, "joined"))) {
        continue;
      }
      links.insert(id);
    }
    std::vector<std::pair<const Json*, const Json*>> members;  // before, after
    for (const Json& object : work["objects"]) {
      if (!links.count(linkOf(object))) continue;
      auto was = previous.find(object["id"].get<std::string>());
      if (was != previous.end()) members.emplace_back(was->second, &object);
    }
    if (members.empty()) continue;
    bool allMoved = true;
    // One member whose path stayed put is enough to rule out a move of the whole symmetry.
    for (const auto& [b, a] : members) allMoved = allMoved && (*b)["path"] != (*a)["path"];
    if (!allMoved) continue;
    std::optional<Affine> common;
    const Json* placedBefore = member(*members[0].first, "stitchPlacement");
    const Json* placedAfter = member(*members[0].second, "stitchPlacement");
    // A changed stitch placement gives the motion directly, as the new placement after the inverse
    // of the old one. Going from a shift of 2 to a shift of 7 yields a shift of 5. Without usable
    // placements the motion is derived from the paths below.
    if (placedBefore && placedAfter && *placedBefore != *placedAfter) {
      auto b = affineOf(placedBefore), a = affineOf(placedAfter);
      if (b && a) {
        if (auto inverse = geometry::invertAffine(*b); !inverse.isError())
          common = geometry::composeAffine(*a, inverse.value());
      }
    }
    // The subpaths of all members are strung into one path on each side, so a single transform has
    // to fit them all. A member that moved differently makes the match fail.
    Json fromAll = Json{{"subpaths", Json::array()}}, toAll = fromAll;
    for (const auto& [b, a] : members) {
      for (const Json& s : (*b)["path"]["subpaths"]) fromAll["subpaths"].push_back(s);
      for (const Json& s : (*a)["path"]["subpaths"]) toAll["subpaths"].push_back(s);
    }
    if (!common) common = pathTransform(pathOf(fromAll), pathOf(toAll));
    // A placement only suggests a motion, so it too must agree with the paths. If it does not, the
    // axis stays and the edits are handled link by link.
    if (!common || !mapsOnto(*common, fromAll, toAll)) continue;
    // A stretch or shear would leave members that are no longer mirror images of each other about
    // any axis.
    if (!isSimilarity(*common)) return symmetryFailure("symmetry.conflict");
    if (isTrue(member(axis, "locked"))) return symmetryFailure("symmetry.dissolveFirst");
    const Point centre =
        geometry::applyAffine(*common, {axis["center"]["x"].get<double>(), axis["center"]["y"].get<double>()});
    // Adding 0.0 turns a negative zero into a plain zero, so the stored numbers do not differ in
    // sign alone.
    axis["center"] = Json{{"x", centre.x + 0.0}, {"y", centre.y + 0.0}};
    axis["angleDeg"] = geometry::transformAngle(*common, axis["angleDeg"].get<double>()) + 0.0;
    const Affine& m = *common;
    // A negative determinant means the motion mirrors, which reverses the sense of rotation and so
    // the numbering of the variants.
    if (m[0] * m[3] - m[1] * m[2] < 0) {
      const int count = axis["count"].get<int>();
      for (Json& object : work["objects"]) {
        if (!links.count(linkOf(object))) continue;
        Json& symmetry = object["symmetry"];
        const int v = symmetry["variant"].get<int>();
        const int base = v < count ? 0 : count;
        // Variants below count form one family and the rest the other, and each is reversed within
        // itself. For count 3, variant 1 becomes 2 and 4 becomes 5, while 0 and 3 stay.
        symmetry["variant"] = base + (count - (v - base)) % count;
      }
    }
    moved.insert(axisId);
  }
  return {};
}

// Compares only the fields that an edit carries back to the source. A changed generator counts as
// an edit of the object using it, even if the object itself is the same.
bool unchangedMember(const Json& b, const Json& a, const Json& before, const Json& work) {
  for (const char* key : {"path", "params", "paramsByMode", "colorId", "name", "visible", "locked", "startLocked",
                          "trimAfter", "genId"}) {
    if (!sameMember(member(b, key), member(a, key))) return false;
  }
  const Json* genId = member(a, "genId");
  if (!isString(genId)) return true;
  return sameMember(generatorOf(before, textOf(genId)), generatorOf(work, textOf(genId)));
}

// A member's guide id names another member of its own copy, so it cannot go to the source as it
// stands. An untouched guide is replaced by the source's own, or removed if the source has none. A
// newly chosen one is translated to the source of that member; a guide outside the link keeps its
// id.
void carryGuide(Json& candidate, const Json& edited, const Json& previous, const Json& source,
                const std::map<std::string, std::string>& sourceOfMember) {
  const Json* now = member(edited["params"], "guidePathId");
  const Json* was = member(previous["params"], "guidePathId");
  if (sameMember(now, was)) {
    if (const Json* own = member(source["params"], "guidePathId")) {
      candidate["params"]["guidePathId"] = *own;
    } else {
      candidate["params"].erase("guidePathId");
    }
    return;
  }
  if (isString(now)) {
    auto found = sourceOfMember.find(textOf(now));
    if (found != sourceOfMember.end()) candidate["params"]["guidePathId"] = found->second;
  }
}

// `previous` holds the objects of before by id, `current` the ids of the
// edited project.
Result<void> propagateLink(const Json& before, Json& work, const std::string& linkId, bool axisMoved,
                           const std::map<std::string, const Json*>& previous, const std::set<std::string>& current,
                           UuidSource& uuids) {
  // Deleting any one member, source or copy, marks its source for removal along with all of its
  // copies.
  std::set<std::string> removedSources;
  for (const Json& object : before["objects"]) {
    if (linkOf(object) == linkId && !current.count(object["id"].get<std::string>())) {
      removedSources.insert(textOf(member(object["symmetry"], "sourceId")));
    }
  }
  if (!removedSources.empty()) {
    for (const Json& object : work["objects"]) {
      // A deletion together with a new object outside any symmetry is refused; the link has to be
      // dissolved first.
      if (!previous.count(object["id"].get<std::string>()) && !member(object, "symmetry")) {
        return symmetryFailure("symmetry.dissolveFirst");
      }
    }
    Json kept = Json::array();
    for (const Json& object : work["objects"]) {
      if (linkOf(object) == linkId && removedSources.count(textOf(member(object["symmetry"], "sourceId")))) continue;
      kept.push_back(object);
    }
    work["objects"] = std::move(kept);
    Json sources = Json::array();
    for (const Json& id : work["symmetryLinks"][linkId]["sourceIds"]) {
      if (!removedSources.count(id.get<std::string>())) sources.push_back(id);
    }
    // With its last source gone the link goes too, and so does the list of links once it is empty,
    // since nothing remains to regenerate.
    if (sources.empty()) {
      work["symmetryLinks"].erase(linkId);
      if (work["symmetryLinks"].empty()) work.erase("symmetryLinks");
      internal::dropUnusedGeneratorsAndGroups(work);
      return {};
    }
    work["symmetryLinks"][linkId]["sourceIds"] = std::move(sources);
  }
  // A copy, because work is changed and finally replaced below while the link record is still
  // needed.
  const Json link = work["symmetryLinks"][linkId];
  const std::vector<Affine> transforms =
      TSR_TRY(symmetryTransforms(symmetryAxisOf(*axisById(work, textOf(member(link, "axisId"))))));
  std::map<std::string, std::string> sourceOfMember;
  for (const Json& object : work["objects"]) {
    if (linkOf(object) == linkId) sourceOfMember[object["id"]] = textOf(member(object["symmetry"], "sourceId"));
  }
  std::map<std::string, Json> candidates;
  // The loop only collects candidates and leaves work untouched, so the pointers found through the
  // index stay valid until it ends.
  const internal::ObjectIndex index(work);
  for (const Json& edited : work["objects"]) {
    if (linkOf(edited) != linkId) continue;
    auto was = previous.find(edited["id"].get<std::string>());
    if (was == previous.end()) continue;
    const int v = static_cast<int>(edited["symmetry"]["variant"].get<double>());
    // After a move of the axis every member's path differs, so only variant 0 is read and the
    // copies follow from it. A variant outside the list of transforms has nothing to undo and is
    // passed over.
    if ((axisMoved && v != 0) || v < 0 || v >= static_cast<int>(transforms.size())) continue;
    const Json& b = *was->second;
    // This check and the group check come before the test for changes, so they also apply to
    // members that were not edited.
    if (!isEligibleSource(edited, work, MemberTest::kIgnoreMember)) return symmetryFailure("symmetry.dissolveFirst");
    if (!sameMember(member(b, "groupId"), member(edited, "groupId"))) return symmetryFailure("symmetry.dissolveFirst");
    if (unchangedMember(b, edited, before, work)) continue;
    const std::string sourceId = textOf(member(edited["symmetry"], "sourceId"));
    const Json* source = index.find(sourceId);
    if (!source) return symmetryFailure("symmetry.missingAxis");
    // A copy is its source under the variant's transform, so applying the inverse to the edited
    // copy gives the source that would produce it.
    Affine back = TSR_TRY(geometry::invertAffine(transforms[v]));
    Json candidate = geometry::transformObject(edited, back);
    candidate["id"] = sourceId;
    // These fields belong to the source and are not taken from a copy. The generator id is kept
    // only while the edited member still has one; otherwise the source loses it as well.
    for (const char* key : {"stopAfter", "groupId", "genId"}) {
      if (const Json* value = member(*source, key); value && (std::string_view(key) != "genId" || member(edited, key))) {
        candidate[key] = *value;
      } else {
        candidate.erase(key);
      }
    }
    candidate["symmetry"] = Json{{"linkId", linkId}, {"sourceId", sourceId}, {"variant", 0}};
    carryGuide(candidate, edited, b, *source, sourceOfMember);
    candidate = TSR_TRY(validateDesignObject(candidate, 0));
    auto [at, fresh] = candidates.emplace(sourceId, candidate);
    // Several members of one source may be edited at once if they lead to the same source, such as
    // all being given the same colour. The first candidate is kept and any that differs from it
    // stops the edit.
    if (!fresh && !registryEqual(at->second, candidate)) return symmetryFailure("symmetry.conflict");
  }
  for (auto& [sourceId, candidate] : candidates) {
    if (const Json* genId = member(candidate, "genId"); isString(genId) && !isGradientPartner(candidate)) {
      const Json* generator = generatorOf(work, textOf(genId));
      // The parameters of other kinds of generator are not adjusted to the new path, so the source
      // lets go of them and keeps its path alone.
      if (generator && !internal::isOneOf(member(*generator, "kind"), {"shape"})) {
        candidate.erase("genId");
      } else if (generator) {
        // A moved or turned shape keeps its parameters: the move goes into its placement.
        auto t = pathTransform(shapePath(*generator), pathOf(candidate["path"]));
        // No transform means the outline is more than a moved shape, and the identity means
        // nothing moved; the generator stays as it is in both cases.
        if (t && *t != geometry::kIdentityAffine) {
          const Affine placement = affineOf(member(*generator, "placement")).value_or(geometry::kIdentityAffine);
          Json spec = jsonRecord(generator->size() + 1);
          spec["kind"] = "shape";
          spec["placement"] = internal::affineJson(geometry::composeAffine(*t, placement));
          // The old placement is skipped here, or it would overwrite the one just composed.
          for (const auto& [key, value] : generator->items()) {
            if (key != "kind" && key != "placement") spec[key] = value;
          }
          work["generators"][textOf(genId)] = std::move(spec);
        }
      }
    }
    // Only the source is replaced; its copies are brought into line by the regeneration below.
    for (Json& object : work["objects"]) {
      if (object["id"] == sourceId) object = candidate;
    }
  }
  // Copies already made from unchanged sources on an unchanged axis are
  // what regenerating would make again; large designs skip that work.
  const std::string axisId = textOf(member(link, "axisId"));
  const bool stale = !removedSources.empty() || !candidates.empty() || axisMoved ||
                     !sameMember(axisById(before, axisId), axisById(work, axisId)) ||
                     !sameMember(linkById(before, linkId), &link) ||
                     !sameMember(member(before, "groupNames"), member(work, "groupNames"));
  if (stale) work = TSR_TRY(regenerateCopyLink(work, link, uuids));
  return {};
}

}  // namespace

// Settles an edit by comparing the project before and after it. Moves of whole symmetries come
// first, because the work on each link depends on whether its axis moved. Each link is then
// settled in turn on the result of the one before, and the first failure ends the call without a
// project.
Result<Json> propagateSymmetry(const Json& before, const Json& after, UuidSource& uuids) {
  const Json* links = member(after, "symmetryLinks");
  if (!internal::isRecord(links) || links->empty()) return after;
  bool same = true;
  // Only these parts can affect a link, so an edit elsewhere in the project returns at once.
  for (const char* key : {"objects", "generators", "symmetryAxes", "symmetryLinks", "groupNames"}) {
    same = same && sameMember(member(before, key), member(after, key));
  }
  if (same) return after;
  Json work = after;
  std::set<std::string> moved;
  TSR_TRY(moveWholeSymmetries(before, work, moved));
  std::vector<std::string> ids;
  // The ids are gathered beforehand, because the loop below replaces work and may erase links from
  // it.
  for (const auto& [id, link] : work["symmetryLinks"].items()) ids.push_back(id);
  const auto previous = objectsById(before);
  std::set<std::string> current;
  // Taken from the edited project and not from work, so that objects dropped or remade while
  // settling one link are not taken for deletions in the next.
  for (const Json& object : after["objects"]) current.insert(object["id"].get<std::string>());
  for (const std::string& id : ids) {
    const Json* link = linkById(work, id);
    if (!link) continue;
    const std::string axisId = textOf(member(*link, "axisId"));
    if (member(*link, "joined")) {
      // Copied so that the record does not depend on work, which is assigned anew in the same
      // statement that uses it.
      const Json record = *link;
      work = TSR_TRY(reconcileJoinedLink(before, work, record, moved.count(axisId) != 0, uuids));
      continue;
    }
    // A link that is new in this edit has no earlier state to compare with, so its copies are
    // simply made from its sources.
    if (!linkById(before, id)) {
      work = TSR_TRY(regenerateCopyLink(work, *link, uuids));
      continue;
    }
    if (!axisById(before, axisId) || !axisById(work, axisId)) return symmetryFailure("symmetry.missingAxis");
    TSR_TRY(propagateLink(before, work, id, moved.count(axisId) != 0, previous, current, uuids));
  }
  return work == after ? after : work;
}

}  // namespace tsr::model
