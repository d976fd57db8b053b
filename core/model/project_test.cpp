/*
 * Pins down how a new project is built from defaults, how colours added between two project
 * records are collected, and how the reader treats its object list. The tests share no state: each
 * starts from the built-in defaults and changes what it needs. Error messages and member order are
 * compared exactly, so rewording or reordering either breaks a test.
 */
#include "model/project.h"

#include <gtest/gtest.h>

namespace tsr::model {
namespace {

TEST(NewProject, PaletteEntriesAreLockedCopies) {
  ProjectDefaults defaults = ProjectDefaults::builtIn();
  // With the flag gone from the input, a locked entry in the result can only come from newProject
  // itself.
  defaults.palette[0].erase("locked");
  defaults.palette[0]["thread"] = {{"manufacturer", "M"}, {"series", "S"}, {"code", "1"}};
  const Json project = newProject(defaults);
  EXPECT_EQ(project["palette"].size(), 12u);
  EXPECT_EQ(project["palette"][0]["locked"], true);
  EXPECT_EQ(project["palette"][0]["thread"]["code"], "1");
  EXPECT_EQ(project["hoop"]["widthMm"], 100);
  Result<Json> read = normalizeProject(project);
  ASSERT_FALSE(read.isError()) << read.error().message;
}

TEST(RememberRecentColors, NothingCollectedReturnsAfterUnchanged) {
  const Json before = newProject(ProjectDefaults::builtIn());
  Json after = before;
  after["designName"] = "Rose";
  EXPECT_EQ(rememberRecentColors(before, after), after);
}

TEST(RememberRecentColors, NewEntryLandsBeforeTheHoop) {
  const Json before = newProject(ProjectDefaults::builtIn());
  Json after = before;
  after["palette"].push_back({{"id", "n"}, {"name", ""}, {"hex", "#ABCDEF"}});
  const Json out = rememberRecentColors(before, after);
  // The colour went in as #ABCDEF, so this also fixes the lower-case form.
  EXPECT_EQ(toJsonText(out["recentColors"]), R"(["#abcdef"])");
  std::vector<std::string> keys;
  for (const auto& [key, _] : out.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"designName", "objects", "palette", "recentColors",
                                            "hoop", "image"}));
}

class RememberAll final : public KnownObjects {
 public:
  bool isNormalizedObject(const Json& raw) const override { return raw.contains("trusted"); }
};

TEST(NormalizeProject, KnownObjectsAreNotCheckedAgain) {
  Json raw = newProject(ProjectDefaults::builtIn());
  raw["objects"].push_back({{"trusted", true}});
  RememberAll known;
  Result<Json> read = normalizeProject(raw, "", &known);
  ASSERT_FALSE(read.isError());
  EXPECT_EQ(read.value()["objects"][0], raw["objects"][0]);
  // Without the helper the same record is refused, and index 0 is reported as object 1.
  EXPECT_EQ(normalizeProject(raw).error().message, "invalid object 1");
}

TEST(NormalizeProject, TooManyObjectsNamesTheBound) {
  Json raw = newProject(ProjectDefaults::builtIn());
  raw["objects"] = Json::array();
  // The bound is inclusive, so this adds one entry too many; null entries suffice because the
  // count error is expected first.
  for (std::size_t i = 0; i <= kMaxObjects; ++i) raw["objects"].push_back(nullptr);
  EXPECT_EQ(normalizeProject(raw).error().message, "too many objects (at most 100000)");
}

}  // namespace
}  // namespace tsr::model
