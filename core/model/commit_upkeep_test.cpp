/*
 * Drives the commit upkeep with small hand-built pairs of projects, one before and one after an
 * edit, and checks the effect the difference must have or must not have. Helpers build the objects
 * and unwrap the result, so a test can read the project an editor would end up with. Some tests
 * feed one result in as the next "before", which makes their steps depend on each other's order. A
 * second part wraps projects in a source with hand-given record identities and holds the quick
 * idle check against the full upkeep.
 */
#include "model/commit_upkeep.h"

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "model/internal/ith_test_projects.h"

namespace tsr::model {
namespace {

using testing::fillObject;
using testing::objectOf;
using testing::pathOf;
using testing::projectOf;
using testing::squarePath;
using testing::subpathOf;

// An L-shaped outline turned by quarter turns about the origin, so the map
// between two versions is a pure rotation.
Json turnedL(int quarters) {
  // The outline looks different after each quarter turn; a square would map onto itself and leave
  // the angle ambiguous.
  std::vector<std::pair<double, double>> points = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
  for (auto& [x, y] : points) {
    // The pair is built from the old values before tie assigns them, so x is not overwritten
    // before it is read. One pass takes (4, 1) to (-1, 4), a second to (-4, -1).
    for (int q = 0; q < quarters; ++q) std::tie(x, y) = std::pair(-y, x);
  }
  return pathOf({subpathOf(points, true)});
}

// Takes the object by value, so the caller's version stays as the "before" of the comparison.
Json withPath(Json object, Json path) {
  object["path"] = std::move(path);
  return object;
}

std::vector<std::string> ids(const Json& project) {
  std::vector<std::string> out;
  for (const Json& object : project["objects"]) out.push_back(object["id"]);
  return out;
}

// Answers what the editor would hold after the commit. An unchanged result carries an empty
// project, so `next` has to stand in for it; reading the project regardless would make later
// lookups fail.
Json commit(const Json& previous, const Json& next, CommitUpkeepOptions options = {}) {
  Result<CommitUpkeep> done = commitUpkeep(previous, next, options);
  EXPECT_FALSE(done.isError()) << done.error().message;
  return done.value().changed ? done.value().project : next;
}

// The gradient has no "part", which makes the object a primary; only a partner carries part 2.
Json gradientFill(const std::string& id) {
  Json object = fillObject(id, squarePath(0, 0, 10));
  object["params"]["gradient"] = Json{{"colorId", "c2"}, {"position", 0.5}, {"width", 0.2}};
  return object;
}

TEST(CommitUpkeep, NothingToDoAnswersUnchanged) {
  const Json before = projectOf({fillObject("a", squarePath(0, 0, 5)), fillObject("b", squarePath(9, 9, 5))});
  Json after = before;
  // The rename makes the second object differ, so the test covers an edit that was looked at and
  // needed nothing, not merely two equal projects.
  after["objects"][1]["name"] = "renamed";
  Result<CommitUpkeep> done = commitUpkeep(before, after, {});
  ASSERT_FALSE(done.isError());
  EXPECT_FALSE(done.value().changed);
}

TEST(CommitUpkeep, RotationFollowsTurnedPaths) {
  struct Case {
    const char* name;
    int fromQuarters, toQuarters;
    Json storedAngle;  // null: absent
    Json editedAngle;  // null: absent in the edit
    Json expected;     // null: absent afterwards
  };
  // The turn is added to the stored angle and wrapped: none + 90 = 90, 90 + 90 = 180, 270 + 90 =
  // 360, which reads as 0. A differing angle in the edit wins over the turn, as 45 does over 10 +
  // 90.
  const Case cases[] = {
      {"a quarter turn without an angle", 0, 1, nullptr, nullptr, 90},
      {"a second quarter turn", 1, 2, 90, 90, 180},
      {"the last quarter of a full turn reads as none", 3, 4, 270, 270, 0},
      {"an angle the edit set stays", 0, 1, 10, 45, 45},
      {"an angle the edit dropped comes back", 0, 0, 30, nullptr, 30},
      {"an unchanged path without an angle gets none", 0, 0, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Json object = fillObject("a", turnedL(c.fromQuarters));
    if (!c.storedAngle.is_null()) object["rotationDeg"] = c.storedAngle;
    const Json before = projectOf({object});
    Json edited = withPath(object, turnedL(c.toQuarters));
    // Clears the angle copied from the stored object, so that a null editedAngle really means the
    // edit lacks the member.
    edited.erase("rotationDeg");
    edited["name"] = "edited";  // so the object differs even when its path does not
    if (!c.editedAngle.is_null()) edited["rotationDeg"] = c.editedAngle;
    const Json out = commit(before, projectOf({edited}))["objects"][0];
    if (c.expected.is_null()) {
      EXPECT_FALSE(out.contains("rotationDeg")) << c.name;
    } else {
      ASSERT_TRUE(out.contains("rotationDeg")) << c.name;
      EXPECT_NEAR(out["rotationDeg"].get<double>(), c.expected.get<double>(), 1e-9) << c.name;
    }
  }
}

TEST(CommitUpkeep, LoadingKeepsStoredAngles) {
  const Json before = projectOf({fillObject("a", turnedL(0))});
  // The same quarter turn gives 90 in the test above; here only the option differs, and no angle
  // may appear.
  const Json after = projectOf({fillObject("a", turnedL(1))});
  EXPECT_FALSE(commit(before, after, {.rotations = TrackRotations::kNo})["objects"][0].contains("rotationDeg"));
}

TEST(CommitUpkeep, GradientPartnersFollowTheirPrimaries) {
  const Json empty = projectOf({});
  // A new gradient gets its partner right after it.
  const Json added = commit(empty, projectOf({gradientFill("g"), fillObject("x", squarePath(0, 0, 2))}));
  // The position matters as well as the id: the partner stands between "g" and "x" and is not
  // appended at the end.
  ASSERT_EQ(ids(added), (std::vector<std::string>{"g", "g~verlauf2", "x"}));
  const Json& partner = added["objects"][1];
  EXPECT_EQ(partner["genId"], "g");
  EXPECT_EQ(partner["colorId"], "c2");
  EXPECT_EQ(partner["params"]["gradient"]["part"], 2);

  // An existing partner keeps its place, visibility and lock and takes the primary's new path.
  Json moved = added;
  // Moves the partner away from its primary, to the order g, x, partner, so a step that rebuilt it
  // right behind "g" would be noticed.
  std::swap(moved["objects"][1], moved["objects"][2]);
  moved["objects"][2]["locked"] = true;
  // Only the primary gets the new path; the partner must receive it through the upkeep.
  moved["objects"][0]["path"] = squarePath(5, 5, 10);
  const Json kept = commit(added, moved);
  ASSERT_EQ(ids(kept), (std::vector<std::string>{"g", "x", "g~verlauf2"}));
  EXPECT_EQ(kept["objects"][2]["path"], squarePath(5, 5, 10));
  EXPECT_EQ(kept["objects"][2]["locked"], true);

  // Without its primary the partner goes.
  Json removed = kept;
  // Index 0 is the primary "g". What is left is "x" and a partner whose genId names no object any
  // more.
  removed["objects"].erase(0);
  EXPECT_EQ(ids(commit(kept, removed)), (std::vector<std::string>{"x"}));
}

TEST(CommitUpkeep, EditingOneMemberDissolvesARadialPattern) {
  Json a = fillObject("a", squarePath(0, 0, 2));
  Json b = fillObject("b", squarePath(4, 0, 2));
  // Both objects carry the genId "r", the key of the generator record below, and that shared key
  // is what makes them members of one pattern.
  for (Json* o : {&a, &b}) {
    (*o)["genId"] = "r";
    (*o)["patternPose"] = Json{{"part", 0}, {"angle", 0}, {"x", 0}, {"y", 0}, {"rigid", true}};
  }
  Json before = projectOf({a, b});
  before["generators"] = Json{{"r", {{"kind", "pattern"}, {"radial", {{"baseSizeMm", 2}}}}}};

  Json renamed = before;
  // A name is no part of the pattern's shape, so this edit must leave the generator in place.
  renamed["objects"][0]["name"] = "only the name";
  EXPECT_TRUE(commit(before, renamed)["generators"].contains("r"));

  Json reshaped = before;
  // Only "b" changes, yet the loop below expects "a" to lose its genId and pose too: a pattern
  // dissolves as a whole.
  reshaped["objects"][1]["path"] = squarePath(4, 0, 3);
  const Json out = commit(before, reshaped);
  EXPECT_FALSE(out["generators"].contains("r"));
  for (const Json& object : out["objects"]) {
    EXPECT_FALSE(object.contains("genId"));
    EXPECT_FALSE(object.contains("patternPose"));
  }
}

TEST(CommitUpkeep, ShapeGeneratorsTakeTheirObjectsColour) {
  Json object = fillObject("s", squarePath(0, 0, 4));
  object["genId"] = "gen";
  Json before = projectOf({object});
  before["generators"] = Json{{"gen", {{"kind", "shape"}, {"colorId", "c1"}}}};
  Json recoloured = before;
  // The edit touches the object alone; the generator still says "c1" until the upkeep carries "c9"
  // over.
  recoloured["objects"][0]["colorId"] = "c9";
  EXPECT_EQ(commit(before, recoloured)["generators"]["gen"]["colorId"], "c9");
}

TEST(CommitUpkeep, MoreThanTenThousandSymmetricObjectsAreRefused) {
  Json objects = Json::array();
  // One more than the 10,000 allowed, the smallest count that must fail.
  for (int i = 0; i < 10'001; ++i) {
    Json object = objectOf("o" + std::to_string(i), squarePath(0, 0, 1), Json{{"mode", "running"}});
    object["symmetry"] = Json{{"linkId", "l"}, {"sourceId", "o0"}, {"variant", i}};
    objects.push_back(std::move(object));
  }
  Json next = projectOf({});
  next["objects"] = std::move(objects);
  next["symmetryLinks"] = Json{{"l", {{"id", "l"}, {"axisId", "x"}, {"sourceIds", {"o0"}}}}};
  Result<CommitUpkeep> done = commitUpkeep(projectOf({}), next, {});
  ASSERT_TRUE(done.isError());
  EXPECT_EQ(done.error().message, "symmetry.tooLarge");
}

TEST(CommitUpkeep, ChangedPaletteColoursAreRemembered) {
  Json before = projectOf({});
  before["palette"] = Json::array({Json{{"id", "c1"}, {"name", "Red"}, {"hex", "#ff0000"}}});
  Json after = before;
  // Upper case goes in and lower case is expected back, so the remembered colour is normalised on
  // the way.
  after["palette"][0]["hex"] = "#00FF00";
  EXPECT_EQ(commit(before, after)["recentColors"], Json::array({"#00ff00"}));
  EXPECT_FALSE(commit(before, after, {.colors = RememberColors::kNo}).contains("recentColors"));
}

}  // namespace
}  // namespace tsr::model

namespace tsr::model {
namespace {

// A project whose objects carry identities, as the record table's do: equal
// keys stand for the very same record.
class KeyedSource final : public ProjectSource {
 public:
  // Keeps a reference to the project, which must outlive the source, and takes one key per object
  // in object order.
  KeyedSource(const Json& project, std::vector<std::int64_t> keys) : m_project(project), m_keys(std::move(keys)) {}
  bool isRecord() const override { return true; }
  // The pointer leads into the project itself, and null stands for a member that is absent.
  const Json* member(std::string_view key) const override {
    auto found = m_project.find(key);
    return found == m_project.end() ? nullptr : &*found;
  }
  std::optional<std::size_t> objectCount() const override { return m_project["objects"].size(); }
  const Json& object(std::size_t i) const override { return m_project["objects"][i]; }
  const Json* objectMember(std::size_t i, std::string_view key) const override {
    const Json& object = m_project["objects"][i];
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
  }
  bool isNormalizedObject(std::size_t) const override { return false; }
  Json keptObject(std::size_t i) const override { return object(i); }
  // Indexes without a bounds check, so a key list shorter than the object list would be read past
  // its end.
  std::int64_t objectIdentity(std::size_t i) const override { return m_keys[i]; }

 private:
  const Json& m_project;
  std::vector<std::int64_t> m_keys;
};

TEST(CommitUpkeepIdle, TellsTheEditsThatNeedNoUpkeepFromTheOthers) {
  Json gradient = fillObject("g", squarePath(0, 0, 10));
  gradient["params"]["gradient"] = Json{{"colorId", "c2"}, {"position", 0.5}, {"width", 0.2}};
  // A steady design: the gradient's partner is in place.
  const Json before = commit(projectOf({}), projectOf({fillObject("a", turnedL(0)), fillObject("b", squarePath(9, 9, 2)), gradient}));
  // Three objects went in and the gradient's partner makes four. The keys and the indices in the
  // cases below rely on the order a, b, g, partner.
  ASSERT_EQ(before["objects"].size(), 4u);
  const KeyedSource previous(before, {1, 2, 3, 4});
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    // A kept number claims the record is untouched. A case that changes or adds an object must
    // give it the unused key 5, and one that removes an object must leave its key out.
    std::vector<std::int64_t> keys;
    bool idle;
  };
  // Moving "b" is idle because a shift carries no angle, while turning "a" is not. The palette
  // case keeps all four keys, as its change lies outside the objects.
  const Case cases[] = {
      {"nothing changed", [](Json&) {}, {1, 2, 3, 4}, true},
      {"an object moved", [](Json& p) { p["objects"][1]["path"] = squarePath(10, 9, 2); }, {1, 5, 3, 4}, true},
      {"an object turned", [](Json& p) { p["objects"][0]["path"] = turnedL(1); }, {5, 2, 3, 4}, false},
      {"a gradient edited", [](Json& p) { p["objects"][2]["name"] = "x"; }, {1, 2, 5, 4}, false},
      {"a gradient removed", [](Json& p) { p["objects"].erase(2); }, {1, 2, 4}, false},
      {"a plain object removed", [](Json& p) { p["objects"].erase(1); }, {1, 3, 4}, true},
      {"a palette colour changed", [](Json& p) { p["palette"] = Json::array({Json{{"id", "c1"}}}); }, {1, 2, 3, 4}, false},
      {"an in-the-hoop object added",
       [](Json& p) { p["objects"].push_back(testing::ithObject("i", squarePath(0, 0, 30))); }, {1, 2, 3, 4, 5}, false},
  };
  for (const Case& c : cases) {
    // Each case edits its own copy, so `previous` keeps referring to an unaltered project.
    Json after = before;
    c.edit(after);
    EXPECT_EQ(commitUpkeepIdle(previous, KeyedSource(after, c.keys), {}), c.idle) << c.name;
    // Whenever the check says idle, the upkeep indeed changes nothing.
    if (c.idle) EXPECT_FALSE(commitUpkeep(before, after, {}).value().changed) << c.name;
  }
}

}  // namespace
}  // namespace tsr::model
