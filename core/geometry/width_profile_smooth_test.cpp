/*
 * Checks how a width profile is sampled at even positions and how smoothing turns it into a calmer
 * one. Short lists of position and width pairs go through the library, and the results are held
 * against bounds on point count and width rather than against exact curves, while the two end
 * points are compared exactly. Profiles that are not valid must come back as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "geometry/width_profile.h"

namespace tsr::geometry {
namespace {

WidthProfile profileOf(std::initializer_list<std::pair<double, double>> points) {
  WidthProfile profile;
  for (auto [position, width] : points) profile.push_back({position, width});
  return profile;
}

double widest(const WidthProfile& profile) {
  double w = 0;
  for (const WidthProfilePoint& p : profile) w = std::max(w, p.widthMm);
  return w;
}

// A hand-drawn wobble of 32 points between 2 and 4 mm.
WidthProfile wobble() {
  WidthProfile out;
  // Dividing by 31 puts the last point exactly on position 1. Index 31 is odd, so the wobble
  // starts at 2 mm and ends at 4 mm, the ends its case expects.
  for (int i = 0; i < 32; ++i) out.push_back({i / 31.0, i % 2 == 0 ? 2.0 : 4.0});
  return out;
}

TEST(WidthProfileSamples, EvenPositionsOfTheMonotoneCurve) {
  // With 161 samples the step is 1/160, so sample 80 falls exactly on the peak at 0.5.
  const std::vector<double> samples = widthProfileSamples(profileOf({{0, 2}, {0.5, 4}, {1, 2}}), 161);
  ASSERT_EQ(samples.size(), 161u);
  EXPECT_EQ(samples.front(), 2);
  EXPECT_EQ(samples[80], 4);
  EXPECT_EQ(samples.back(), 2);
  EXPECT_LE(*std::max_element(samples.begin(), samples.end()), 4);
}

TEST(SmoothWidthProfile, CalmsTheProfileWithFewerPointsAndFixedEnds) {
  struct Case {
    std::string name;
    WidthProfile profile;
    WidthProfile expectedEnds;  // first and last point
    std::size_t maxPoints;
    double maxWidthMm;
  };
  const Case cases[] = {
      {"an even profile needs only its ends", profileOf({{0, 3}, {0.5, 3}, {1, 3}}), profileOf({{0, 3}, {1, 3}}), 2, 3},
      {"a narrow spike is flattened", profileOf({{0, 2}, {0.48, 2}, {0.5, 7}, {0.52, 2}, {1, 2}}), profileOf({{0, 2}, {1, 2}}), 5, 4},
      {"a wobble becomes a calm band of far fewer points", wobble(), profileOf({{0, 2}, {1, 4}}), 8, 4},
      {"end widths under 1 mm are raised to 1 mm", profileOf({{0, 0}, {0.5, 5}, {1, 0.5}}), profileOf({{0, 1}, {1, 1}}), 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WidthProfile smooth = smoothWidthProfile(c.profile);
    // Must stop the case on failure: a valid profile has at least two points, which front() and
    // back() below rely on.
    ASSERT_TRUE(isValidWidthProfile(smooth));
    EXPECT_EQ(smooth.front(), c.expectedEnds.front());
    EXPECT_EQ(smooth.back(), c.expectedEnds.back());
    // Smoothing may not add points either, so the input's own size also limits the result.
    EXPECT_LE(smooth.size(), std::min(c.maxPoints, c.profile.size()));
    EXPECT_LE(widest(smooth), c.maxWidthMm);
    for (const WidthProfilePoint& p : smooth) EXPECT_GE(p.widthMm, 1);
  }
}

TEST(SmoothWidthProfile, KeepsAGentleSwellCloseToItsShape) {
  // Wide, smooth features pass the blur nearly unchanged.
  const WidthProfile swell = profileOf({{0, 2}, {0.5, 6}, {1, 2}});
  const std::vector<double> before = widthProfileSamples(swell, 101);
  const std::vector<double> after = widthProfileSamples(smoothWidthProfile(swell), 101);
  // The peak of 6 mm may therefore sink to 5.4 mm, but no further.
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 0.6) << "at " << i;
}

TEST(SmoothWidthProfile, GivesBackWhatIsNoValidProfile) {
  const WidthProfile tooShort = profileOf({{0, 3}});
  EXPECT_EQ(smoothWidthProfile(tooShort), tooShort);
  const WidthProfile zero = profileOf({{0, 0}, {1, 0}});
  EXPECT_EQ(smoothWidthProfile(zero), zero);
}

}  // namespace
}  // namespace tsr::geometry
