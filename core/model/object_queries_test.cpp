/*
 * Pins down how the object queries treat records that were not validated: wrong types fall back to
 * defaults and are never converted.
 */
#include "model/object_queries.h"

#include <gtest/gtest.h>

namespace tsr::model {
namespace {

// Records as the planner meets them: validated, but also raw ones from a
// worker or a test, where members may be missing or of another type.
TEST(ObjectQueries, MissingAndMistypedMembersReadAsTheDefault) {
  // The rows separate near misses from real values: the number 1 and the text "true" do not set a
  // flag, a null visible still means visible, and params stored as a text gives no mode.
  const struct {
    const char* object;
    const char* id;
    const char* mode;
    bool visible;
    bool stopAfter;
  } cases[] = {
      {R"({"id":"a","params":{"mode":"fill"},"visible":true,"stopAfter":true})", "a", "fill", true, true},
      {R"({})", "", "", true, false},
      {R"({"id":7,"params":"fill","visible":null,"stopAfter":1})", "", "", true, false},
      {R"({"params":{"mode":3},"visible":false,"stopAfter":"true"})", "", "", false, false},
      {R"([1,2])", "", "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    const Json object = Json::parse(c.object);
    EXPECT_EQ(objectId(object), c.id);
    EXPECT_EQ(objectMode(object), c.mode);
    EXPECT_EQ(objectVisible(object), c.visible);
    EXPECT_EQ(objectFlag(object, "stopAfter"), c.stopAfter);
  }
}

TEST(ObjectQueries, AnUnreadablePathIsEmpty) {
  const Json square = Json::parse(R"({"path":{"subpaths":[{"closed":true,"anchors":[
      {"p":{"x":0,"y":0},"hIn":null,"hOut":null,"smooth":false},
      {"p":{"x":4,"y":0},"hIn":null,"hOut":null,"smooth":false},
      {"p":{"x":4,"y":4},"hIn":null,"hOut":null,"smooth":false}]}]}})");
  // An ASSERT, because the next line indexes subpaths[0] and must not run on an empty list.
  ASSERT_EQ(objectPath(square)->subpaths.size(), 1u);
  EXPECT_EQ(objectPath(square)->subpaths[0].anchors[1].p.x, 4);
  // Absent, null and malformed inside: the last has a proper subpath list whose anchors are a
  // number, and the whole path is dropped.
  for (const char* broken : {R"({})", R"({"path":null})", R"({"path":{"subpaths":[{"anchors":7}]}})"}) {
    SCOPED_TRACE(broken);
    EXPECT_TRUE(objectPath(Json::parse(broken))->subpaths.empty());
  }
}

}  // namespace
}  // namespace tsr::model
