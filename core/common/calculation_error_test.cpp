/*
 * Checks how errors gain message keys, characters, objects and stages, and how later wraps treat
 * what earlier ones set. The cases go through diagnosticOf, wrapCalculationError and the two
 * result helpers, so the allow-lists are exercised through them.
 */
#include "common/calculation_error.h"

#include <gtest/gtest.h>

namespace tsr {
namespace {

// The text is no key and no known engine text, so any diagnostic in the tests below comes from the
// wrapping.
Error satinFailure() {
  return Error{.message = "satin rails do not meet"};
}

TEST(DiagnosticOf, MessagesBecomeKeys) {
  struct Case {
    const char* message;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"invalid ITH parameters", "compute.invalidParameters"},
      {"Stitch font pose invalid", "compute.fontGeometry"},
      {"fonts.originalSize", "fonts.originalSizeError"},
      {"ith.error.closed", "ith.error.closed"},
      {"quilt.error.tooLarge", "quilt.error.tooLarge"},
      {"ith.error.nonsense", std::nullopt},
      {"something broke", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Diagnostic> d = diagnosticOf(Error{.message = c.message});
    // For an unknown message nothing is left to report, so the whole diagnostic is absent and not
    // just its key.
    EXPECT_EQ(d ? d->messageKey : std::nullopt, c.key) << c.message;
  }
}

TEST(DiagnosticOf, MissingCharactersJoinTheFirst64) {
  Error error{.message = "fonts.missing"};
  // The 64 entries kept are 32 emoji of two units, 32 letters and 63 spaces: 159 units, well under
  // 512, so only the entry limit acts.
  for (int i = 0; i < 100; ++i) error.characters.push_back(i % 2 ? "A" : "😀");
  std::optional<Diagnostic> d = diagnosticOf(error);
  ASSERT_TRUE(d && d->missingChars);
  std::string expected;
  for (int i = 0; i < 64; ++i) expected += std::string(i ? " " : "") + (i % 2 ? "A" : "😀");
  EXPECT_EQ(*d->missingChars, expected);
}

TEST(DiagnosticOf, IthErrorNamesItsObjectUnlessTooLong) {
  EXPECT_EQ(diagnosticOf(ithError("closed", "obj-1"))->objectId, "obj-1");
  // 300 units exceed the limit of 256. The key still survives, which is why the diagnostic exists
  // and can be dereferenced.
  EXPECT_FALSE(diagnosticOf(ithError("closed", std::string(300, 'x')))->objectId.has_value());
}

TEST(WrapCalculationError, InnermostStageAndObjectStay) {
  const ObjectRef satin{"s1", "Satin"};
  const ObjectRef other{"o2", "Other"};
  Error inner = wrapCalculationError(satinFailure(), "satin", satin);
  // The inner diagnostic already names s1, so o2 is ignored unless forced; forcing replaces the
  // object but not the stage.
  Error outer = wrapCalculationError(inner, "stitch-plan", other);
  ASSERT_TRUE(outer.diagnostic);
  EXPECT_EQ(outer.diagnostic->stage, "satin");
  EXPECT_EQ(outer.diagnostic->objectId, "s1");
  EXPECT_EQ(outer.message, "satin rails do not meet");
  Error forced = wrapCalculationError(inner, "stitch-plan", other, /*forceObject=*/true);
  EXPECT_EQ(forced.diagnostic->objectId, "o2");
  EXPECT_EQ(forced.diagnostic->stage, "satin");
}

TEST(WithObjectIndex, FailureGetsStitchPlanStageAndIndex) {
  Result<int> failed = withObjectIndex(7, [] { return Result<int>(satinFailure()); });
  ASSERT_TRUE(failed.isError());
  EXPECT_EQ(failed.error().diagnostic->stage, "stitch-plan");
  EXPECT_EQ(failed.error().diagnostic->objectIndex, 7);
  // A success comes back with its value and is not wrapped.
  Result<int> passed = withStage("fill", std::nullopt, [] { return Result<int>(3); });
  EXPECT_EQ(passed.value(), 3);
}

}  // namespace
}  // namespace tsr
