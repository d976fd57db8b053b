/*
 * Checks the path from raw JSON through validateStitchParams to stitchParamsFrom, so the
 * validator's stored keys and the reader's defaults are tested as a pair. Most records go through
 * typed(), while the in-the-hoop test validates by hand because it edits a prepared record first.
 * The last test skips the validator, which would refuse an unknown mode before the reader saw it.
 * A change to a key, a clamp or a default on either side can therefore show up here.
 */
#include "model/stitch_modes.h"

#include <gtest/gtest.h>

#include "model/internal/ith_test_projects.h"
#include "model/stitch_params.h"

namespace tsr::model {
namespace {

// The typed record of what the validator kept: read straight after it, as
// the object view does.
StitchParams typed(const char* raw) {
  // ASSERT macros need a function returning void, so this uses EXPECT and carries on. A refused
  // record becomes an empty Json, which reads as kUnknown; the caller's null check then stops the
  // test without value() being called on an error.
  Result<Json> valid = validateStitchParams(Json::parse(raw), "object 1");
  EXPECT_FALSE(valid.isError()) << raw;
  return stitchParamsFrom(valid.isError() ? Json() : valid.value());
}

TEST(StitchParamsFrom, EachModeReadsWhatItsValidatorKept) {
  const StitchParams fill = typed(
      R"({"mode":"fill","angleDeg":30,"spacingMm":0.4,"maxStitchLenMm":3,"pullCompMm":0.1,"underlay":"grid",
          "pattern":"brick","coverThin":true,"gradient":{"colorId":"c2","position":1.7,"width":0.2}})");
  // Stops the test before the lines below dereference a null pointer.
  ASSERT_NE(fill.as<FillParams>(), nullptr);
  EXPECT_EQ(fill.mode, StitchMode::kFill);
  EXPECT_EQ(fill.as<FillParams>()->underlay, FillUnderlay::kGrid);
  EXPECT_EQ(fill.as<FillParams>()->pattern, FillPattern::kBrick);
  EXPECT_TRUE(fill.as<FillParams>()->coverThin);
  // The validator clamps the raw position 1.7 to the range 0 to 1, so 1 arrives.
  EXPECT_EQ(fill.as<FillParams>()->gradient->position, 1);

  // "grid" is no satin underlay: the validator stores "none".
  const StitchParams satin = typed(
      R"({"mode":"satin","widthMm":3,"spacingMm":0.3,"underlay":"grid","cap":"both","tiltDeg":10,
          "widthProfile":[{"position":0,"widthMm":1},{"position":1,"widthMm":2}]})");
  ASSERT_NE(satin.as<SatinParams>(), nullptr);
  EXPECT_EQ(satin.as<SatinParams>()->underlay, SatinUnderlay::kNone);
  EXPECT_EQ(satin.as<SatinParams>()->profile.widthMm, 3);
  EXPECT_EQ(satin.as<SatinParams>()->profile.cap, "both");
  EXPECT_EQ(satin.as<SatinParams>()->profile.widthProfile->size(), 2u);

  // Both bean and basting: bean wins, and a bean run is no basting run.
  const StitchParams running = typed(R"({"mode":"running","stitchLenMm":2,"bean":true,"basting":true})");
  ASSERT_NE(running.as<RunningParams>(), nullptr);
  EXPECT_EQ(running.as<RunningParams>()->style, RunningStyle::kBean);
  EXPECT_FALSE(running.as<RunningParams>()->basting);
  // Without bean the basting flag survives, which shows that the case above lost it to bean and
  // not to the reader.
  const StitchParams basting = typed(R"({"mode":"running","stitchLenMm":2,"basting":true})");
  EXPECT_TRUE(basting.as<RunningParams>()->basting);

  // A false frame still has to be a boolean to pass; QuiltParams has no field for it, so nothing
  // is checked afterwards.
  const StitchParams quilt = typed(
      R"({"mode":"quilt","pattern":"stars2","sizeMm":12,"angleDeg":15,"stitchLenMm":3,"style":"bean","frame":false})");
  ASSERT_NE(quilt.as<QuiltParams>(), nullptr);
  EXPECT_EQ(quilt.as<QuiltParams>()->pattern, "stars2");
  EXPECT_EQ(quilt.as<QuiltParams>()->style, QuiltStyle::kBean);

  // Three repairs in one record: "zigzag" is no cover and becomes satin, the absent running length
  // becomes 2.5, and the gap whose sub is text is dropped, leaving one of two.
  const StitchParams applique = typed(
      R"({"mode":"applique","placementStitchLenMm":2,"tackStitchLenMm":2,"coverWidthMm":3,"coverSpacingMm":0.3,
          "fabricHex":"#aabbcc","coverStitch":"zigzag","coverGaps":[{"sub":0,"from":0.1,"to":0.2},{"sub":"x"}]})");
  ASSERT_NE(applique.as<AppliqueParams>(), nullptr);
  EXPECT_EQ(applique.as<AppliqueParams>()->coverStitch, AppliqueCover::kSatin);
  EXPECT_EQ(applique.as<AppliqueParams>()->coverRunStitchLenMm, 2.5);
  EXPECT_EQ(applique.as<AppliqueParams>()->coverGaps.size(), 1u);

  // The validator stores tie because it is false but omits a true splitLong, so the second
  // expectation rests on the reader's default being on.
  const StitchParams manual = typed(R"({"mode":"manual","tie":false,"splitLong":true})");
  ASSERT_NE(manual.as<ManualParams>(), nullptr);
  EXPECT_FALSE(manual.as<ManualParams>()->tie);
  EXPECT_TRUE(manual.as<ManualParams>()->splitLong);

  EXPECT_EQ(typed(R"({"mode":"none"})").mode, StitchMode::kNone);
}

TEST(StitchParamsFrom, InTheHoopRecordKeepsStepsAndReferences) {
  Json raw = testing::turnFlatParams();
  // With the front offset erased, the expected 1.5 can come from the back inset set here.
  raw["backSeamInsetMm"] = 1.5;
  raw.erase("frontSeamOffsetMm");
  raw["steps"][3]["objectIds"] = Json::array({"m1", "m2"});
  Result<Json> valid = validateStitchParams(raw, "object 1");
  ASSERT_FALSE(valid.isError()) << valid.error().message;
  const StitchParams params = stitchParamsFrom(valid.value());
  // The pointer refers into params, so params has to outlive its use.
  const IthParams* ith = params.as<IthParams>();
  ASSERT_NE(ith, nullptr);
  EXPECT_EQ(ith->kind, IthKind::kTurnFlat);
  EXPECT_EQ(ith->passes, 2);
  EXPECT_EQ(ith->frontSeamOffsetMm, 1.5);
  ASSERT_EQ(ith->openings.size(), 1u);
  EXPECT_EQ(ith->openings[0].purpose, "turn");
  // The size is asserted first because the lines below index up to step 3.
  ASSERT_EQ(ith->steps.size(), 7u);
  EXPECT_EQ(ith->steps[1].kind, IthStepKind::kAction);
  EXPECT_EQ(ith->steps[1].layerIds, std::vector<std::string>{"front"});
  EXPECT_EQ(ith->steps[3].objectIds, (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(ith->layers[1].face, "wrong");
}

TEST(StitchParamsFrom, UnknownOrMissingModeCarriesNoValues) {
  // Called directly, since validateStitchParams fails on "cross"; the reader keeps the text and
  // reports kUnknown.
  const StitchParams cross = stitchParamsFrom(Json{{"mode", "cross"}});
  EXPECT_EQ(cross.mode, StitchMode::kUnknown);
  EXPECT_EQ(cross.modeName, "cross");
  EXPECT_EQ(stitchParamsFrom(Json()).mode, StitchMode::kUnknown);
  EXPECT_EQ(stitchParamsFrom(Json()).modeName, "");
}

}  // namespace
}  // namespace tsr::model
