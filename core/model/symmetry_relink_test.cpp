/*
 * Checks what relinkSymmetryCopies does with pasted copies of mirrored objects: give them a
 * symmetry link of their own, or leave them standing alone. The fixtures build a project with a
 * plain or a joined link, pasted() adds shifted copies and records each original with its copy's
 * id, and dataOf() or joinedDataOf() supplies the symmetry data that goes with the paste. Each
 * test hands these to the relink call and reads the project that comes back. Fixtures and relink
 * calls draw their ids from one shared source.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "common/uuid.h"
#include "geometry/symmetry.h"
#include "model/internal/symmetry_test_project.h"
#include "model/symmetry_registry.h"

namespace tsr::model {
namespace {

Json square(double x, double y) {
  Json anchors = Json::array();
  // The corners run round the square in order, so the closed flag supplies the fourth side. The
  // first corner spells out std::pair because the bare braces after it take their type from it.
  for (auto [px, py] : {std::pair{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}}) {
    anchors.push_back({{"p", {{"x", px}, {"y", py}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return {{"subpaths", Json::array({{{"closed", true}, {"anchors", anchors}}})}};
}

// One id source for the whole test, as one page's core has.
SequenceUuidSource uuids;

Json linkedProject() {
  Json object = {{"id", "a"}, {"name", "a"}, {"path", square(5, 1)}, {"colorId", "c1"},
                 {"params", {{"mode", "running"}, {"stitchLenMm", 2.5}}}};
  // Callers count on at least two objects in the result: one case pastes allIds(project)[1] as a
  // lone member of the link.
  Result<Json> linked = linkSymmetry(testing::projectWithAxis(1, Json::array({object})), "ax", {"a"}, uuids);
  EXPECT_FALSE(linked.isError()) << linked.error().message;
  return linked.value();
}

// The clipboard's symmetry data of a project.
Json dataOf(const Json& project) {
  return {{"symmetryAxes", project["symmetryAxes"]}, {"symmetryLinks", project["symmetryLinks"]}};
}

// The project with copies "<id>'" of the objects, moved by (dx, 0).
Json pasted(Json into, const Json& from, const std::vector<std::string>& ids, double dx,
            std::vector<CopiedObject>& copies) {
  for (const Json& object : from["objects"]) {
    const std::string id = object["id"];
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
    // The copy keeps every field of its original, including a symmetry entry that still names the
    // old link and a stitchPlacement from before the move. Putting those two right is left to the
    // relink call under test.
    Json copy = object;
    copy["id"] = id + "'";
    // The fifth matrix entry is the shift in x: with dx 10 the corner (5, 1) lands on (15, 1).
    copy["path"] = geometry::transformPathJson(object["path"], {1, 0, 0, 1, dx, 0});
    into["objects"].push_back(copy);
    // The original is recorded unmoved, so a test can compare the copy with the state before the
    // paste.
    copies.push_back({object, id + "'"});
  }
  return into;
}

std::vector<std::string> allIds(const Json& project) {
  std::vector<std::string> ids;
  for (const Json& object : project["objects"]) ids.push_back(object["id"]);
  return ids;
}

const Json& objectNamed(const Json& project, const std::string& id) {
  for (const Json& object : project["objects"]) {
    if (object["id"] == id) return object;
  }
  // Static, because the function returns a reference and a local value would be gone by then. A
  // found object is likewise a reference into the project passed in, which has to outlive it.
  static const Json none;
  return none;
}

TEST(SymmetryRelink, AWholeLinkPastedInPlaceIsLinkedToTheSameAxis) {
  const Json project = linkedProject();
  std::vector<CopiedObject> copies;
  const Json withCopies = pasted(project, project, allIds(project), 0, copies);
  const Json out = relinkSymmetryCopies(withCopies, dataOf(project), copies, LinkCopies::kYes, uuids).value();
  // The original link stays and the copies bring a second one. The axis count stays at 1, as a
  // paste with no shift can use the axis already there.
  ASSERT_EQ(out["symmetryLinks"].size(), 2u);
  EXPECT_EQ(out["symmetryAxes"].size(), 1u);
  const Json& source = objectNamed(out, "a'");
  ASSERT_TRUE(source.contains("symmetry"));
  const std::string link = source["symmetry"]["linkId"];
  EXPECT_EQ(out["symmetryLinks"][link]["axisId"], "ax");
  EXPECT_EQ(out["symmetryLinks"][link]["sourceIds"], Json::array({"a'"}));
  // The new link has to be closed in itself: copies name a' as their source, not a, while each
  // keeps the variant its original had.
  for (const CopiedObject& copied : copies) {
    const Json& copy = objectNamed(out, copied.copyId);
    EXPECT_EQ(copy["symmetry"]["sourceId"], "a'");
    EXPECT_EQ(copy["symmetry"]["variant"], copied.original["symmetry"]["variant"]);
  }
}

TEST(SymmetryRelink, CopiesThatCannotBeLinkedStandAlone) {
  const Json project = linkedProject();
  // Each case spoils one thing the successful paste above had: the shift of 0, the full set of
  // members, or the caller's wish to link.
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    double dx;
    LinkCopies link;
  } cases[] = {
      {"moved off the project's only axis", allIds(project), 10, LinkCopies::kYes},
      {"one member of the link", {allIds(project)[1]}, 0, LinkCopies::kYes},
      {"duplicated in a grid", allIds(project), 0, LinkCopies::kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CopiedObject> copies;
    const Json withCopies = pasted(project, project, c.ids, c.dx, copies);
    const Json out = relinkSymmetryCopies(withCopies, dataOf(project), copies, c.link, uuids).value();
    // The one link left is that of the originals, so a refused relink adds none.
    EXPECT_EQ(out["symmetryLinks"].size(), 1u);
    for (const CopiedObject& copied : copies) {
      const Json& copy = objectNamed(out, copied.copyId);
      EXPECT_FALSE(copy.contains("symmetry"));
      // The placement went along with the copy's move.
      EXPECT_EQ(copy["stitchPlacement"][4], copied.original["stitchPlacement"][4].get<double>() + c.dx);
    }
  }
}

TEST(SymmetryRelink, IntoAProjectWithoutAxesTheMovedAxisComesAlong) {
  const Json project = linkedProject();
  Json empty = testing::projectWithAxis(1, Json::array());
  // The key itself is removed, not just emptied, so the target offers no axis that the copies
  // could be matched with.
  empty.erase("symmetryAxes");
  std::vector<CopiedObject> copies;
  const Json withCopies = pasted(empty, project, allIds(project), 10, copies);
  const Json out = relinkSymmetryCopies(withCopies, dataOf(project), copies, LinkCopies::kYes, uuids).value();
  ASSERT_EQ(out["symmetryAxes"].size(), 1u);
  const Json& axis = out["symmetryAxes"].begin().value();
  // The axis is shifted like the copies, by 10 in x, and its angle stays 0.
  EXPECT_EQ(axis["center"]["x"], 10);
  EXPECT_EQ(axis["angleDeg"], 0);
  EXPECT_EQ(out["symmetryLinks"].begin().value()["axisId"], axis["id"]);
}

// A square of a running stitch above the horizontal axis, joined with its
// mirror image below: two components, one per variant.
Json joinedProject() {
  Json object = {{"id", "j"}, {"name", "j"}, {"path", square(5, 1)}, {"colorId", "c1"},
                 {"params", {{"mode", "running"}, {"stitchLenMm", 2.5}}}};
  const Json project = testing::projectWithAxis(1, Json::array({object}));
  // (7, 3) is the middle of the square, which spans x 5 to 9 and y 1 to 5, so the sector is the
  // one the source lies in.
  const int sector = geometry::symmetrySector(symmetryAxisOf(project["symmetryAxes"]["ax"]), {7, 3});
  Result<Json> joined = createJoinedSymmetry(project, "ax", {"j"}, sector, uuids);
  EXPECT_FALSE(joined.isError()) << joined.error().message;
  return joined.value();
}

Json joinedDataOf(const Json& project) {
  Json data = dataOf(project);
  Json members = Json::object();
  for (const Json& object : project["objects"]) {
    // The first use of a link id creates a null entry, which push_back turns into an array. The
    // list covers the whole project, so with only one component pasted it still names both, and
    // the copied set can be seen to be incomplete.
    if (object.contains("symmetry")) members[object["symmetry"]["linkId"].get<std::string>()].push_back(object["id"]);
  }
  data["joinedMembers"] = std::move(members);
  return data;
}

TEST(SymmetryRelink, AWholeJoinedLinkIsMadeAgainOnTheAxisItsCopiesMovedTo) {
  const Json project = joinedProject();
  ASSERT_EQ(project["objects"].size(), 2u);
  // Both cases must end in a new link. They differ in whether the target already holds a matching
  // axis or has to receive a shifted one.
  struct Case {
    const char* name;
    Json into;
    double dx;
  } cases[] = {
      {"pasted in place, onto the same axis", project, 0},
      {"into a project without axes, with its axis moved along", [] {
         Json empty = testing::projectWithAxis(1, Json::array());
         empty.erase("symmetryAxes");
         return empty;
       }(), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CopiedObject> copies;
    const Json withCopies = pasted(c.into, project, allIds(project), c.dx, copies);
    const Result<Json> out = relinkSymmetryCopies(withCopies, joinedDataOf(project), copies, LinkCopies::kYes, uuids);
    ASSERT_FALSE(out.isError()) << out.error().message;
    const Json& first = objectNamed(out.value(), copies[0].copyId);
    ASSERT_TRUE(first.contains("symmetry"));
    const std::string linkId = first["symmetry"]["linkId"];
    const Json& link = out.value()["symmetryLinks"][linkId];
    // A new id shows that the copies were not simply attached to the originals' link, which is
    // also present in the first case.
    EXPECT_NE(linkId, copies[0].original["symmetry"]["linkId"]);
    // The stored source has to move with the paste: for dx 10 the square starts at (15, 1) instead
    // of (5, 1).
    EXPECT_EQ(link["joined"]["source"]["path"], geometry::transformPathJson(square(5, 1), {1, 0, 0, 1, c.dx, 0}));
    // The copies are the new link's components, where they were pasted.
    for (const CopiedObject& copied : copies) {
      const Json& copy = objectNamed(out.value(), copied.copyId);
      EXPECT_EQ(copy["symmetry"]["linkId"], linkId);
      EXPECT_EQ(copy["symmetry"]["variants"], copied.original["symmetry"]["variants"]);
      EXPECT_EQ(copy["path"], geometry::transformPathJson(copied.original["path"], {1, 0, 0, 1, c.dx, 0}));
    }
    // Relinking has to take over the pasted components and not add freshly made ones beside them.
    // Pasting in place gives 2 + 2 = 4 objects before and after.
    EXPECT_EQ(out.value()["objects"].size(), withCopies["objects"].size());
    const Result<Json> consistent = checkJoinedSymmetryConsistency(out.value());
    EXPECT_FALSE(consistent.isError()) << consistent.error().message;
  }
}

TEST(SymmetryRelink, JoinedCopiesThatCannotBeLinkedStandAlone) {
  const Json project = joinedProject();
  // The same three obstacles as for plain links. In the middle case joinedMembers still lists both
  // components while one was copied.
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    double dx;
    LinkCopies link;
  } cases[] = {
      {"moved off the project's only axis", allIds(project), 10, LinkCopies::kYes},
      {"one component of the link", {allIds(project)[1]}, 0, LinkCopies::kYes},
      {"duplicated in a grid", allIds(project), 0, LinkCopies::kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CopiedObject> copies;
    const Json withCopies = pasted(project, project, c.ids, c.dx, copies);
    const Json out = relinkSymmetryCopies(withCopies, joinedDataOf(project), copies, c.link, uuids).value();
    EXPECT_EQ(out["symmetryLinks"].size(), 1u);
    for (const CopiedObject& copied : copies) EXPECT_FALSE(objectNamed(out, copied.copyId).contains("symmetry"));
  }
}

}  // namespace
}  // namespace tsr::model
