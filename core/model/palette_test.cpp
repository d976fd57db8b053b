/*
 * Checks palette replacement and merging through their results and error messages, on small
 * palettes written as JSON text. The merge tests feed a counting id source, so the fresh ids can
 * be compared with fixed text.
 */
#include "model/palette.h"

#include <gtest/gtest.h>

namespace tsr::model {
namespace {

const Json kPalette = Json::parse(
    R"([{"id":"c1","name":"","hex":"#111111"},{"id":"c2","name":"","hex":"#222222"}])");

TEST(ReplacePalette, EqualContentReturnsTheSameProject) {
  const Json project = {{"objects", Json::array()}, {"palette", kPalette}};
  // The palette goes through text and back, so it is equal by content but a separate value.
  Result<Json> same = replacePalette(project, Json::parse(toJsonText(kPalette)));
  ASSERT_FALSE(same.isError());
  EXPECT_EQ(same.value(), project);
}

TEST(ReplacePalette, FailureLeavesTheDesignAsItWas) {
  const Json project = Json::parse(R"({"objects":[{"id":"o","colorId":"c1"}],"palette":[]})");
  const Json before = project;
  EXPECT_EQ(replacePalette(project, Json::parse(R"([{"id":"c2","name":"","hex":"#222"}])"))
                .error().message,
            "used colour needs replacement");
  EXPECT_EQ(project, before);
}

TEST(MergePalette, EveryTakenIdGetsItsOwnFreshId) {
  SequenceUuidSource uuids;
  // Both additions carry c1, which kPalette already holds; they land at indices 2 and 3 under the
  // first and second counted ids.
  const Json additions = Json::parse(
      R"([{"id":"c1","name":"A","hex":"#333"},{"id":"c1","name":"B","hex":"#444"}])");
  Result<Json> merged = mergePalette(kPalette, additions, uuids);
  ASSERT_FALSE(merged.isError());
  ASSERT_EQ(merged.value().size(), 4u);
  EXPECT_EQ(merged.value()[2]["id"], "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(merged.value()[3]["id"], "00000000-0000-4000-8000-000000000002");
}

TEST(MergePalette, InvalidAdditionFailsTheMerge) {
  SequenceUuidSource uuids;
  EXPECT_EQ(mergePalette(kPalette, Json::parse(R"([{"id":"x","name":"","hex":"red"}])"), uuids)
                .error().message,
            "invalid thread colour");
}

}  // namespace
}  // namespace tsr::model
