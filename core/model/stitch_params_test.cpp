/*
 * Exercises the stitch parameter helpers: default records are passed through the validator, the
 * satin defaults have their width limited, and turn styles are tested for being retired. The last
 * test covers inputs that reversing a width profile must hand back untouched. The tests share no
 * state, so their order does not matter.
 */
#include "model/stitch_params.h"

#include <gtest/gtest.h>

namespace tsr::model {
namespace {

// New objects start from these records, so each must survive the reader
// that checks them on the next open.
TEST(DefaultStitchParams, EveryDefaultPassesItsValidator) {
  for (const char* mode : {"fill", "satin", "running", "quilt", "applique", "manual", "none"}) {
    SCOPED_TRACE(mode);
    std::optional<Json> defaults = defaultStitchParams(mode);
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(defaults.has_value());
    Result<Json> read = validateStitchParams(*defaults, "object 1");
    ASSERT_FALSE(read.isError()) << read.error().message;
    EXPECT_EQ(read.value()["mode"], mode);
  }
  EXPECT_FALSE(defaultStitchParams("ith").has_value());
}

TEST(SatinDefaults, WidthClampedAndAutoDensityRemoved) {
  const Json satin = {{"mode", "satin"}, {"widthMm", 12}, {"spacingMm", 0.24}, {"autoDensity", true}};
  const Json out = satinDefaultsForNewObjects(satin);
  EXPECT_EQ(out["widthMm"], 8);
  EXPECT_FALSE(out.contains("autoDensity"));
  EXPECT_EQ(clampSatinWidth(0.5), 1);
  // NaN compares false with both bounds, so a plain min/max clamp could let it through; it has to
  // land on the lower bound.
  EXPECT_EQ(clampSatinWidth(NAN), 1);
}

TEST(TurnStyle, RetiredStylesAndAbsenceCount) {
  const Json inset = "inset";
  const Json spiral = "spiral";
  EXPECT_TRUE(isRetiredTurnStyle(nullptr));
  EXPECT_TRUE(isRetiredTurnStyle(&inset));
  EXPECT_FALSE(isRetiredTurnStyle(&spiral));
  const Json fill = {{"mode", "fill"}, {"turnStyle", "inset"}};
  EXPECT_FALSE(withoutTurnStyle(fill).contains("turnStyle"));
}

TEST(ReverseWidthProfile, OtherRecordsComeBackUnchanged) {
  const Json running = {{"mode", "running"}, {"stitchLenMm", 2}};
  EXPECT_EQ(reverseWidthProfile(running), running);
  // The profile holds bare numbers where records are expected.
  const Json broken = {{"mode", "satin"}, {"widthProfile", Json::array({1, 2})}};
  EXPECT_EQ(reverseWidthProfile(broken), broken);
}

}  // namespace
}  // namespace tsr::model
