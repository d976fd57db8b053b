/*
 * Checks how objects linked to a symmetry axis are created, kept in step, released and read back
 * from a file. Small JSON projects are built around an axis "ax", linkSymmetry adds the mirrored
 * and turned copies, and a test then edits a copy of that project by hand. propagateSymmetry
 * receives the project before and after the edit and must either carry the change to the other
 * members or refuse it with a message key. Expected points are plain arithmetic on a square whose
 * first corner is the position given to the builder. The last tests leave links aside and cover
 * selection widening, the reader's consistency checks and the clamping of strokes to one wedge.
 */
#include "model/symmetry_registry.h"

#include <gtest/gtest.h>

#include "common/uuid.h"
#include "model/project.h"
#include "model/internal/symmetry_test_project.h"
#include "model/project_file.h"

namespace tsr::model {

using geometry::Point;

namespace {

// Anchors run from (x, y) through (x + size, y) and round to (x, y + size), with null handles for
// straight edges. The given corner comes first, which is what lets firstPoint compare positions
// directly.
Json square(double x, double y, double size = 4) {
  Json anchors = Json::array();
  for (auto [px, py] : {std::pair{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}) {
    anchors.push_back({{"p", {{"x", px}, {"y", py}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return {{"subpaths", Json::array({{{"closed", true}, {"anchors", anchors}}})}};
}

// The fill angle of 30 is neither 0 nor 90, so a mirror across a horizontal line visibly changes
// it.
Json fillObject(const std::string& id, double x, double y) {
  return {{"id", id},
          {"name", "Objekt " + id},
          {"path", square(x, y)},
          {"colorId", "c1"},
          {"params", {{"mode", "fill"}, {"angleDeg", 30}, {"spacingMm", 0.4}, {"maxStitchLenMm", 4}, {"pullCompMm", 0.2},
                      {"underlay", "none"}}}};
}

using testing::projectWithAxis;

// The pointer refers into the given project, so that project must outlive it and keep its objects
// array unchanged. An unknown id gives null.
const Json* find(const Json& project, const std::string& id) {
  for (const Json& object : project["objects"]) {
    if (object["id"] == id) return &object;
  }
  return nullptr;
}

// The source counts as a member too: it carries its own id as sourceId and variant 0.
const Json* memberOf(const Json& project, const std::string& source, int variant) {
  for (const Json& object : project["objects"]) {
    // The contains test has to come first, because indexing a const object with an absent key is
    // not allowed and plain objects have no "symmetry" entry.
    if (object.contains("symmetry") && object["symmetry"]["sourceId"] == source &&
        object["symmetry"]["variant"] == variant) {
      return &object;
    }
  }
  return nullptr;
}

Json firstPoint(const Json& object) { return object["path"]["subpaths"][0]["anchors"][0]["p"]; }

// A success turns into a fixed text, so a refusal that did not happen shows up as an ordinary
// string mismatch instead of a read of an error that is not there.
std::string errorOf(const Result<Json>& result) { return result.isError() ? result.error().message : "(no error)"; }

// Works on a copy, so the caller still holds the state before the edit to pass along with the
// result. Only the path shifts; stitchPlacement and every other field stay as they were. An id
// that is not found returns an equal project.
Json moved(const Json& project, const std::string& id, double dx, double dy) {
  Json out = project;
  for (Json& object : out["objects"]) {
    if (object["id"] != id) continue;
    for (Json& anchor : object["path"]["subpaths"][0]["anchors"]) {
      anchor["p"]["x"] = anchor["p"]["x"].get<double>() + dx;
      anchor["p"]["y"] = anchor["p"]["y"].get<double>() + dy;
    }
  }
  return out;
}

// GoogleTest builds a new fixture for each test, so every test starts its own id sequence. Ids are
// still read from the project rather than written out in the expectations.
class CopyLinks : public ::testing::Test {
 protected:
  SequenceUuidSource uuids;
  // Links only "a"; other objects passed in stay plain, which lets a test see that they are left
  // alone.
  Json linked(int count, Json objects) {
    Result<Json> out = linkSymmetry(projectWithAxis(count, std::move(objects)), "ax", {"a"}, uuids);
    // An ASSERT cannot be used here because it returns without a value, so a failure is recorded
    // and a null project handed back.
    EXPECT_FALSE(out.isError()) << out.error().message;
    return out.isError() ? Json() : out.value();
  }
};

TEST_F(CopyLinks, LinkingMakesOneCopyPerVariant) {
  // Count 2 gives two rotations and two reflections, so "a" becomes four members, and with the
  // plain "b" there are five objects. "b" moves from index 1 to index 4.
  Json project = linked(2, Json::array({fillObject("a", 5, 1), fillObject("b", 20, 20)}));
  // Sources in object order, then their copies directly after the last source.
  ASSERT_EQ(project["objects"].size(), 5u);
  EXPECT_EQ(project["objects"][0]["id"], "a");
  EXPECT_EQ(project["objects"][0]["symmetry"]["variant"], 0);
  // The source's placement is the identity.
  EXPECT_EQ(project["objects"][0]["stitchPlacement"], Json::array({1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(project["objects"][4]["id"], "b");
  // Variant 1 of count 2 is the half turn: (5, 1) goes to (−5, −1).
  EXPECT_EQ(firstPoint(*memberOf(project, "a", 1)), Json({{"x", -5}, {"y", -1}}));
  // Variant 2 mirrors across the line at 0 degrees: y flips, the fill angle too.
  EXPECT_EQ(firstPoint(*memberOf(project, "a", 2)), Json({{"x", 5}, {"y", -1}}));
  // Mirrored across the horizontal, 30 degrees becomes −30, which is 150 as a line direction
  // between 0 and 180.
  EXPECT_EQ((*memberOf(project, "a", 2))["params"]["angleDeg"], 150);

  // The written file reads back as the same project: the reader's registry check accepts it.
  Result<std::string> text = serializeProject(project);
  ASSERT_FALSE(text.isError()) << text.error().message;
  EXPECT_EQ(Json::parse(text.value())["version"], 8);
  Result<Json> again = parseProject(text.value());
  ASSERT_FALSE(again.isError()) << again.error().message;
  EXPECT_TRUE(registryEqual(again.value(), project));
  // Regenerating an untouched link changes nothing.
  Result<Json> same = regenerateCopyLink(project, project["symmetryLinks"].begin().value(), uuids);
  ASSERT_FALSE(same.isError());
  // Full equality covers the ids as well: regenerating must keep the existing copies' ids and not
  // hand out new ones.
  EXPECT_EQ(same.value(), project);
}

TEST_F(CopyLinks, LinkRefusals) {
  // Each refusal below starts from this valid project and changes one thing, so the message can
  // only come from that change.
  Json project = projectWithAxis(4, Json::array({fillObject("a", 5, 1)}));
  EXPECT_EQ(errorOf(linkSymmetry(project, "nope", {"a"}, uuids)), "symmetry.missingAxis");
  EXPECT_EQ(errorOf(linkSymmetry(project, "ax", {}, uuids)), "symmetry.unsupported");
  Json locked = project;
  locked["objects"][0]["locked"] = true;
  EXPECT_EQ(errorOf(linkSymmetry(locked, "ax", {"a"}, uuids)), "symmetry.unsupported");
  Json manual = project;
  manual["objects"][0]["params"] = {{"mode", "manual"}};
  EXPECT_EQ(errorOf(linkSymmetry(manual, "ax", {"a"}, uuids)), "symmetry.unsupported");
  // 1,250 sources on an axis of count 4 would make 10,000 members; one more is too many.
  Json many = Json::array();
  // With eight members per source, 1,251 sources come to 10,008. They may all lie on the same
  // spot, since only their number matters here.
  for (int i = 0; i < 1251; ++i) many.push_back(fillObject("o" + std::to_string(i), 5, 1));
  Json big = projectWithAxis(4, many);
  std::vector<std::string> ids;
  for (int i = 0; i < 1251; ++i) ids.push_back("o" + std::to_string(i));
  EXPECT_EQ(errorOf(linkSymmetry(big, "ax", ids, uuids)), "symmetry.tooLarge");
}

TEST_F(CopyLinks, EditingACopyMovesItsSourceAndTheOtherCopies) {
  const Json project = linked(2, Json::array({fillObject("a", 5, 1)}));
  // Variant 2 stands at (5, −1). Moved by 5 it is at (5, 4), whose mirror image is (5, −4), the
  // expected source; the half turn of that is (−5, 4).
  const std::string copy = (*memberOf(project, "a", 2))["id"];
  // The mirror flips y: moving the copy down moves the source up.
  Result<Json> out = propagateSymmetry(project, moved(project, copy, 0, 5), uuids);
  ASSERT_FALSE(out.isError()) << out.error().message;
  EXPECT_EQ(firstPoint(*find(out.value(), "a")), Json({{"x", 5}, {"y", -4}}));
  EXPECT_EQ(firstPoint(*memberOf(out.value(), "a", 1)), Json({{"x", -5}, {"y", 4}}));
  // The edited copy keeps its id, so references to it still hold after the propagation.
  EXPECT_EQ((*memberOf(out.value(), "a", 2))["id"], copy);

  // Two copies of one source moved apart cannot both be right.
  const std::string turn = (*memberOf(project, "a", 1))["id"];
  // The mirrored copy asks for a source at (5, −4), while the turned copy, now at (−2, −1), asks
  // for one at (2, 1).
  Json both = moved(moved(project, copy, 0, 5), turn, 3, 0);
  EXPECT_EQ(errorOf(propagateSymmetry(project, both, uuids)), "symmetry.conflict");

  // A change of group cannot be carried back.
  Json grouped = project;
  for (Json& o : grouped["objects"]) {
    if (o["id"] == copy) o["groupId"] = "g";
  }
  EXPECT_EQ(errorOf(propagateSymmetry(project, grouped, uuids)), "symmetry.dissolveFirst");
  // A moved axis carries the copies along.
  Json axisMoved = editSymmetryAxis(project, "ax", {{"center", {{"x", 10}, {"y", 0}}}}).value();
  Result<Json> recentred = propagateSymmetry(project, axisMoved, uuids);
  ASSERT_FALSE(recentred.isError()) << recentred.error().message;
  // A half turn about (10, 0) takes (5, 1) to (2·10 − 5, −1) = (15, −1). The source is the fixed
  // part and stays where it was.
  EXPECT_EQ(firstPoint(*memberOf(recentred.value(), "a", 1)), Json({{"x", 15}, {"y", -1}}));
  EXPECT_EQ(firstPoint(*find(recentred.value(), "a")), Json({{"x", 5}, {"y", 1}}));
  // Nothing changed: the very project comes back.
  EXPECT_EQ(propagateSymmetry(project, project, uuids).value(), project);
}

TEST_F(CopyLinks, DeletingACopyDropsItsSourceFromTheLink) {
  const Json two = linked(1, Json::array({fillObject("a", 5, 1), fillObject("b", 20, 20)}));
  // Linked directly because the fixture's helper links only "a". Count 1 has two variants, the
  // source and one mirror image, so two sources make four objects.
  Json both = linkSymmetry(projectWithAxis(1, Json::array({fillObject("a", 5, 1), fillObject("b", 20, 20)})), "ax",
                           {"a", "b"}, uuids)
                  .value();
  ASSERT_EQ(both["objects"].size(), 4u);
  const std::string copyOfA = (*memberOf(both, "a", 1))["id"];
  Json deleted = both;
  Json kept = Json::array();
  for (const Json& o : both["objects"]) {
    if (o["id"] != copyOfA) kept.push_back(o);
  }
  deleted["objects"] = kept;
  Result<Json> out = propagateSymmetry(both, deleted, uuids);
  ASSERT_FALSE(out.isError()) << out.error().message;
  // Three objects go in and two come out: "a" is removed along with its deleted copy rather than
  // left behind as a plain object, and "b" keeps its pair.
  EXPECT_EQ(out.value()["objects"].size(), 2u);
  EXPECT_EQ(out.value()["symmetryLinks"].begin().value()["sourceIds"], Json::array({"b"}));
  // The last source gone: the link goes too.
  Json last = two;
  // Here the source and its copy are both gone, leaving only the object that was never linked.
  last["objects"] = Json::array({*find(two, "b")});
  Result<Json> none = propagateSymmetry(two, last, uuids);
  ASSERT_FALSE(none.isError()) << none.error().message;
  // The whole key disappears; no empty registry stays in the project.
  EXPECT_FALSE(none.value().contains("symmetryLinks"));
}

TEST_F(CopyLinks, MovingTheWholeSymmetryMovesTheAxis) {
  const Json project = linked(3, Json::array({fillObject("a", 5, 1)}));
  // Mirror everything across the vertical line x = 0.
  Json mirrored = project;
  // Remembers which object held each variant before the flip, so the renumbering can be followed
  // by id.
  std::map<int, std::string> idByVariant;
  for (Json& o : mirrored["objects"]) {
    idByVariant[o["symmetry"]["variant"].get<int>()] = o["id"];
    for (Json& anchor : o["path"]["subpaths"][0]["anchors"]) anchor["p"]["x"] = -anchor["p"]["x"].get<double>();
    Json& m = o["stitchPlacement"];
    // Negating entries 0, 2 and 4 negates the x row of the matrix, which puts the mirror after the
    // existing placement. The path gets the same flip, so shape and stitches agree.
    m = Json::array({-m[0].get<double>(), m[1], -m[2].get<double>(), m[3], -m[4].get<double>(), m[5]});
  }
  Result<Json> out = propagateSymmetry(project, mirrored, uuids);
  ASSERT_FALSE(out.isError()) << out.error().message;
  EXPECT_EQ(out.value()["symmetryAxes"]["ax"]["angleDeg"], 180);
  // Rotations 1 and 2 swap, so do reflections 4 and 5; 0 and 3 stay.
  EXPECT_EQ((*memberOf(out.value(), "a", 2))["id"], idByVariant[1]);
  EXPECT_EQ((*memberOf(out.value(), "a", 1))["id"], idByVariant[2]);
  EXPECT_EQ((*memberOf(out.value(), "a", 5))["id"], idByVariant[4]);
  EXPECT_EQ((*memberOf(out.value(), "a", 3))["id"], idByVariant[3]);
  EXPECT_EQ(firstPoint(*find(out.value(), "a")), Json({{"x", -5}, {"y", 1}}));

  Json lockedProject = project;
  // The lock is set before and after, so it is not itself a change. What is refused is the move
  // that would have to shift a locked axis.
  lockedProject["symmetryAxes"]["ax"]["locked"] = true;
  Json lockedMirror = mirrored;
  lockedMirror["symmetryAxes"]["ax"]["locked"] = true;
  EXPECT_EQ(errorOf(propagateSymmetry(lockedProject, lockedMirror, uuids)), "symmetry.dissolveFirst");
}

TEST_F(CopyLinks, AxisEditsUnlinkAndRetain) {
  Json project = linked(2, Json::array({fillObject("a", 5, 1)}));
  project["symmetryAxes"]["ax"]["locked"] = true;
  // An edit of a locked axis is no error; it succeeds and gives the project back unchanged.
  Result<Json> ignored = editSymmetryAxis(project, "ax", {{"center", {{"x", 5}, {"y", 5}}}});
  ASSERT_FALSE(ignored.isError());
  EXPECT_EQ(ignored.value(), project);
  // A patch that also clears the lock is applied in full, including the new centre in the same
  // call.
  Result<Json> unlocked = editSymmetryAxis(project, "ax", {{"center", {{"x", 5}, {"y", 5}}}, {"locked", false}});
  ASSERT_FALSE(unlocked.isError());
  EXPECT_EQ(unlocked.value()["symmetryAxes"]["ax"]["center"], Json({{"x", 5}, {"y", 5}}));
  // These patches carry "locked": false so that they get past the lock and reach the value checks.
  EXPECT_EQ(errorOf(editSymmetryAxis(project, "ax", {{"angleDeg", "x"}, {"locked", false}})), "symmetry.invalidAxis");
  EXPECT_EQ(errorOf(editSymmetryAxis(project, "ax", {{"count", 13}, {"locked", false}})), "invalid symmetry count");
  EXPECT_EQ(errorOf(editSymmetryAxis(project, "zz", {})), "symmetry.missingAxis");

  Result<Json> unlinked = unlinkSymmetry(project, {project["symmetryLinks"].begin().key()});
  ASSERT_FALSE(unlinked.isError());
  // Unlinking deletes nothing: all four members stay as plain objects without a symmetry entry.
  EXPECT_EQ(unlinked.value()["objects"].size(), 4u);
  EXPECT_FALSE(unlinked.value().contains("symmetryLinks"));
  for (const Json& o : unlinked.value()["objects"]) EXPECT_FALSE(o.contains("symmetry"));

  const std::string copy = (*memberOf(project, "a", 1))["id"];
  // Retaining one copy drops the other three members, the source among them.
  Result<Json> retained = retainSymmetrySelection(project, {copy});
  ASSERT_FALSE(retained.isError());
  ASSERT_EQ(retained.value()["objects"].size(), 1u);
  EXPECT_EQ(retained.value()["objects"][0]["id"], copy);

  // The axis is still locked here; the lock stops edits but not deletion, and the four objects
  // remain.
  Result<Json> deleted = deleteSymmetryAxis(project, "ax");
  ASSERT_FALSE(deleted.isError());
  EXPECT_FALSE(deleted.value().contains("symmetryAxes"));
  EXPECT_EQ(deleted.value()["objects"].size(), 4u);
}

TEST(SymmetrySelection, WidensByGroupsAndGradientPartners) {
  Json a = fillObject("a", 0, 0);
  a["params"]["gradient"] = {{"colorId", "c2"}, {"position", 0.5}, {"width", 0.2}};
  Json partner = a;
  // The partner is tied to its main object by genId and marked as part 2 of the gradient.
  partner["id"] = "a~verlauf2";
  partner["genId"] = "a";
  partner["colorId"] = "c2";
  partner["params"]["gradient"]["part"] = 2;
  Json b = fillObject("b", 0, 0);
  b["groupId"] = "g";
  Json c = fillObject("c", 0, 0);
  c["groupId"] = "g";
  const Json project = projectWithAxis(1, Json::array({a, partner, b, c, fillObject("d", 0, 0)}));
  // The partner brings in "a" and the group "g" brings in "b" through "c", while "d" has no tie
  // and stays out. The vectors are compared in order, so "a" must come before the partner that was
  // selected.
  EXPECT_EQ(symmetrySelection(project, {"a~verlauf2", "c"}),
            (std::vector<std::string>{"a", "a~verlauf2", "b", "c"}));
}

TEST(SymmetryReader, RefusesInconsistentRegistries) {
  SequenceUuidSource uuids;
  const Json project = linkSymmetry(projectWithAxis(2, Json::array({fillObject("a", 5, 1)})), "ax", {"a"}, uuids)
                           .value();
  // Starts from text the serializer wrote itself. Object 0 is the source and objects 1 to 3 are
  // its copies, the indices the cases below rely on.
  const Json file = Json::parse(serializeProject(project).value());
  const std::string link = project["symmetryLinks"].begin().key();
  using P = Json::json_pointer;
  // Each call edits a fresh copy, so cases cannot affect one another. Assigning through a pointer
  // also creates a last key that is absent, which is how "joined" gets added to a link.
  auto edit = [&](const std::string& at, const Json& value) {
    Json f = file;
    f[P(at)] = value;
    return f.dump();
  };
  auto without = [&](std::size_t object) {
    Json f = file;
    f["project"]["objects"].erase(object);
    return f.dump();
  };
  // Every entry breaks one rule, and the exact message shows which check caught it. With count 2
  // the variants run from 0 to 3, so 4 is the first one out of range.
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"symmetry in version 7", edit("/version", 7), "symmetry requires project version 8"},
      {"axes as a list", edit("/project/symmetryAxes", Json::array()), "invalid symmetry registry"},
      {"axis under another id", edit("/project/symmetryAxes/ax/id", "bx"), "invalid symmetry axis"},
      {"axis count 13", edit("/project/symmetryAxes/ax/count", 13), "invalid symmetry axis"},
      {"axis centre far away", edit("/project/symmetryAxes/ax/center/x", 2e7), "invalid symmetry axis"},
      {"link to a missing axis", edit("/project/symmetryLinks/" + link + "/axisId", "zz"), "invalid symmetry link"},
      {"link id reserved", edit("/project/symmetryLinks/" + link + "/id", "__proto__"), "invalid symmetry link"},
      {"source not an object", edit("/project/symmetryLinks/" + link + "/sourceIds/0", "zz"), "invalid symmetry source"},
      {"duplicate ids", edit("/project/objects/1/id", "a"), "duplicate object ids"},
      {"variant out of range", edit("/project/objects/1/symmetry/variant", 4), "invalid symmetry occurrence"},
      {"copy without placement",
       [&] { Json f = file; f["project"]["objects"][1].erase("stitchPlacement"); return f.dump(); }(),
       "invalid symmetry occurrence"},
      {"two copies of one variant", edit("/project/objects/2/symmetry/variant", 1), "duplicate symmetry occurrence"},
      {"copy moved away from its source", edit("/project/objects/1/path/subpaths/0/anchors/0/p/x", 40),
       "inconsistent symmetry geometry"},
      {"copy missing", without(3), "missing symmetry occurrence"},
      {"joined link in version 15",
       edit("/project/symmetryLinks/" + link + "/joined", {{"sector", 0}}), "joined symmetry requires project version 16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Json> read = parseProject(c.text);
    // EXPECT lets the loop go on after a mismatch, and a file that is wrongly accepted is reported
    // under the traced case name.
    EXPECT_EQ(read.isError() ? read.error().message : "(read without error)", c.message);
  }
}

TEST(StrokeInSector, StaysInsideTheWedge) {
  // Count 4 divides the plane into eight wedges of 45 degrees each.
  const geometry::SymmetryAxis axis{.center = {0, 0}, .angleDeg = 0, .count = 4};
  // Sector 0 is the wedge from 0 to 45 degrees; a stroke leaving it is folded back.
  const std::vector<Point> out = clampStrokeToSector({{10, 2}, {10, -5}, {20, 3}}, axis, 0);
  // The outside point clamps onto the crossing already kept, so it is not repeated.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], (Point{10, 2}));
  // The segment from (10, 2) to (10, −5) leaves the wedge at (10, 0), which is also the nearest
  // wedge point to (10, −5).
  EXPECT_NEAR(out[1].x, 10, 1e-12);
  EXPECT_NEAR(out[1].y, 0, 1e-12);
  // The way back from (10, −5) to (20, 3) reaches y = 0 after 5/8 of its length, at x = 10 + 6.25.
  // Computed points get a tolerance; points already inside must come through exactly.
  EXPECT_NEAR(out[2].x, 16.25, 1e-12);
  EXPECT_NEAR(out[2].y, 0, 1e-12);
  EXPECT_EQ(out[3], (Point{20, 3}));
}

}  // namespace
}  // namespace tsr::model
