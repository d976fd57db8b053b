/*
 * Runs pressureWidthProfile on straight strokes whose pressure is a function of the position from
 * 0 to 1, and checks the end widths, the number of points and the refusals.
 */
#include "geometry/pressure_profile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tsr::geometry {
namespace {

// Gives 101 evenly spaced samples along the x axis, both ends included; a lambda passed as
// pressure must capture nothing to convert to the function pointer.
std::vector<PressureSample> line(double lengthMm, double (*pressure)(double t)) {
  std::vector<PressureSample> out;
  const int count = 100;
  for (int i = 0; i <= count; ++i) {
    const double t = static_cast<double>(i) / count;
    out.push_back({{t * lengthMm, 0}, pressure(t)});
  }
  return out;
}

TEST(PressureWidthProfile, ConstantPressureGivesTwoPoints) {
  const std::optional<WidthProfile> profile = pressureWidthProfile(line(20, [](double) { return 0.8; }), 4);
  ASSERT_TRUE(profile);
  // 4 mm × 0.8 is 3.2 mm at each station, so no refinement is due and just the two ends remain.
  ASSERT_EQ(profile->size(), 2u);
  EXPECT_DOUBLE_EQ((*profile)[0].widthMm, 3.2);
  EXPECT_DOUBLE_EQ((*profile)[1].widthMm, 3.2);
}

TEST(PressureWidthProfile, NoPressureIsTheOneMillimetreMinimum) {
  const std::optional<WidthProfile> profile = pressureWidthProfile(line(20, [](double t) { return t < 0.5 ? 0.0 : 1.0; }), 6);
  ASSERT_TRUE(profile);
  // The first width would be 6 × 0 = 0 and is raised to 1. The ends are not smoothed, so both can
  // be compared exactly.
  EXPECT_DOUBLE_EQ(profile->front().widthMm, 1);
  EXPECT_DOUBLE_EQ(profile->back().widthMm, 6);
  EXPECT_GT(profile->size(), 2u);
  for (std::size_t i = 1; i < profile->size(); ++i) EXPECT_GT((*profile)[i].position, (*profile)[i - 1].position);
}

TEST(PressureWidthProfile, FollowsAPressureSwellWithinTheSlack) {
  auto swell = [](double t) { return 0.3 + 0.6 * std::sin(t * 3.14159265358979); };
  const std::optional<WidthProfile> profile = pressureWidthProfile(line(40, swell), 5);
  ASSERT_TRUE(profile);
  const auto width = satinWidthProfile(*profile);
  // The peak pressure is 0.3 + 0.6 = 0.9, which makes 4.5 mm; the tolerance leaves room for
  // smoothing and thinning.
  EXPECT_NEAR(width(0.5), 4.5, 0.3);
  // Two end points plus at most 30 refinements.
  EXPECT_LE(profile->size(), 32u);
}

TEST(PressureWidthProfile, NothingFromTooFewSamplesOrATinyStroke) {
  EXPECT_FALSE(pressureWidthProfile({{{0, 0}, 0.7}}, 4));
  EXPECT_FALSE(pressureWidthProfile({{{0, 0}, 0.7}, {{0.005, 0}, 0.9}}, 4));
}

}  // namespace
}  // namespace tsr::geometry
