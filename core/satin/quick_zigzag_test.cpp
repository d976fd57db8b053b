/*
 * Checks the quick zigzag mostly on a straight 10 mm line along x, where x shows the step and y
 * the distance to the side. The cases cover the spacing, the lower limits, a width profile, the
 * caps and lines without length.
 */
#include "satin/quick_zigzag.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tsr::satin {
namespace {

using geometry::Point;
using geometry::Polyline;

const Polyline kStraight{{0, 0}, {10, 0}};

TEST(QuickZigzag, AlternatesSidesAtHalfTheWidthOnEvenSteps) {
  const satin::Run run = quickZigzag(kStraight, {.widthMm = 3, .spacingMm = 0.5});
  // 10 mm at 0.5 mm makes 20 steps and so 21 needles.
  ASSERT_EQ(run.size(), 21u);
  for (std::size_t i = 0; i < run.size(); ++i) {
    EXPECT_NEAR(run[i].x, 0.5 * static_cast<double>(i), 1e-9) << i;
    EXPECT_NEAR(run[i].y, i % 2 == 0 ? -1.5 : 1.5, 1e-9) << i;  // the first stitch on side −1
  }
}

TEST(QuickZigzag, KeepsItsFloorsOfStepAndWidth) {
  const satin::Run run = quickZigzag(kStraight, {.widthMm = 0, .spacingMm = 0.01});
  // 0.15 mm steps, and never narrower than 0.2 mm.
  ASSERT_EQ(run.size(), 68u);
  // 10 / 0.15 is 66.7, so the line gets 67 equal steps and 68 needles.
  EXPECT_NEAR(run[1].x - run[0].x, 10.0 / 67, 1e-9);
  EXPECT_NEAR(std::abs(run[0].y), 0.1, 1e-9);
}

TEST(QuickZigzag, FollowsAWidthProfileByArcFraction) {
  const satin::Run run = quickZigzag(kStraight, {.widthMm = 4, .spacingMm = 0.5, .profile = geometry::WidthProfile{{0, 1}, {1, 5}}});
  EXPECT_NEAR(std::abs(run.front().y), 0.5, 1e-9);
  // Needle 10 of 0 to 20 is at position 0.5, where the width is 3 mm and half of it 1.5.
  EXPECT_NEAR(std::abs(run[10].y), 1.5, 1e-6);
  EXPECT_NEAR(std::abs(run.back().y), 2.5, 1e-9);
}

TEST(QuickZigzag, CapsReachBeyondTheEndsOnlyWhereAsked) {
  const QuickZigzagOptions plain{.widthMm = 3, .spacingMm = 0.4};
  QuickZigzagOptions start = plain;
  start.caps = {true, false};
  QuickZigzagOptions both = plain;
  both.caps = {true, true};
  const satin::Run none = quickZigzag(kStraight, plain);
  const satin::Run one = quickZigzag(kStraight, start);
  const satin::Run two = quickZigzag(kStraight, both);
  // The extra points are the cap's and come before the unchanged column, so the cap's last point
  // has index one.size() - none.size() - 1.
  EXPECT_GT(one.size(), none.size());
  EXPECT_LT(one.front().x, -1.4);  // the start cap's tip, near the semicircle's apex
  EXPECT_NEAR(one.back().x, 10, 1e-9);
  EXPECT_GT(two.back().x, 11.4);
  // The column carries on across each cap: its last point lies opposite the column's first stitch.
  EXPECT_LT(one[one.size() - none.size() - 1].y * none.front().y, 0);
}

TEST(QuickZigzag, GivesNothingForALineWithoutLength) {
  EXPECT_TRUE(quickZigzag({{1, 1}}, {.widthMm = 3, .spacingMm = 0.4}).empty());
  // Two equal points pass a plain count of two but still have no length.
  EXPECT_TRUE(quickZigzag({{1, 1}, {1, 1}}, {.widthMm = 3, .spacingMm = 0.4}).empty());
}

}  // namespace
}  // namespace tsr::satin
