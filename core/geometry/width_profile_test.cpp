/*
 * Pins down the width profile geometry from validation to the finished outline. Profiles are first
 * accepted or rejected, then interpolated into a width curve, chosen for an object by its path,
 * role and foam setting, and finally turned into outline rings with or without rounded caps. The
 * later tests build on simple lines and squares whose slopes, areas and extents can be worked out
 * by hand. The tests share no state, but some change one parameter record step by step, so the
 * order of their checks matters.
 */
#include "geometry/width_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/ring.h"

namespace tsr::geometry {
namespace {

WidthProfile profileOf(std::initializer_list<std::pair<double, double>> points) {
  WidthProfile profile;
  for (auto [position, width] : points) profile.push_back({position, width});
  return profile;
}

// The object rule is the stricter one: it also rejects steps under 0.001, all-zero widths and more
// than 32 points, which a subpath profile may have. Both want at least two points, positions that
// rise from exactly 0 to exactly 1, and finite widths within the limit.
TEST(WidthProfileValidation, ObjectAndSubpathRules) {
  struct Case {
    WidthProfile profile;
    bool object;
    bool subpath;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {profileOf({{0, 1}, {1, 2}}), true, true},
      {profileOf({{0, 1}, {0.0005, 2}, {1, 2}}), false, true},  // step under 0.001
      {profileOf({{0, 0}, {1, 0}}), false, true},               // all widths zero
      {profileOf({{0, 1}}), false, false},
      {profileOf({{0.1, 1}, {1, 1}}), false, false},
      {profileOf({{0, 1}, {0.99, 1}}), false, false},
      {profileOf({{0, 1}, {0.5, 9}, {1, 1}}), false, false},
      {profileOf({{0, 1}, {0.5, nan}, {1, 1}}), false, false},
      {profileOf({{0, 1}, {0.5, 1}, {0.5, 1}, {1, 1}}), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidWidthProfile(c.profile), c.object) << c.profile.size();
    EXPECT_EQ(isValidSubpathProfile(c.profile), c.subpath) << c.profile.size();
  }
  WidthProfile many;
  // The inclusive bound gives 33 points. Their steps of 1/32 are far above 0.001, so only the
  // count can make the object rule refuse them.
  for (int i = 0; i <= 32; ++i) many.push_back({i / 32.0, 1});
  EXPECT_FALSE(isValidWidthProfile(many));
  EXPECT_TRUE(isValidSubpathProfile(many));
}

TEST(SatinWidthProfile, MonotoneWithoutOvershoot) {
  const auto width = satinWidthProfile(profileOf({{0, 2}, {0.5, 4}, {1, 2}}));
  EXPECT_DOUBLE_EQ(width(0), 2);
  EXPECT_DOUBLE_EQ(width(0.5), 4);
  // A position before the start takes the first width instead of extrapolating the curve.
  EXPECT_DOUBLE_EQ(width(-3), 2);
  for (int i = 0; i <= 1000; ++i) EXPECT_LE(width(i / 1000.0), 4);
  // A flat interior tangent at the peak: symmetric just around it.
  EXPECT_NEAR(width(0.49), width(0.51), 1e-12);
  // The flat stretches on both sides of a steep rise would show any dip or overshoot of the
  // interpolation; the slack of 1e-12 only absorbs rounding.
  const auto step = satinWidthProfile(profileOf({{0, 0}, {0.4, 0}, {0.6, 8}, {1, 8}}));
  double last = 0;
  for (int i = 0; i <= 1000; ++i) {
    const double w = step(i / 1000.0);
    EXPECT_GE(w, last - 1e-12);
    last = w;
  }
}

TEST(ObjectWidthProfile, RoleFoamAndClosedPaths) {
  const WidthProfile profile = profileOf({{0, 1}, {1, 3}});
  const Path open = polylinePath({{0, 0}, {10, 0}});
  const Path closed = ringsPath({{{0, 0}, {10, 0}, {10, 10}}});
  SatinProfileParams params{.widthMm = 2, .widthProfile = profile};
  EXPECT_EQ(objectWidthProfile(open, params), profile);
  // The same profile is refused for a closed path until its role is "centerline", and a path
  // without subpaths has none.
  EXPECT_FALSE(objectWidthProfile(closed, params));
  EXPECT_FALSE(objectWidthProfile(Path{}, params));
  params.pathRole = "centerline";
  EXPECT_EQ(objectWidthProfile(closed, params), profile);
  params.subpathWidthProfiles = std::vector<WidthProfile>{profileOf({{0, 0}, {1, 0}})};
  EXPECT_EQ(objectWidthProfile(closed, params, 0), profileOf({{0, 0}, {1, 0}}));
  // The list holds an entry for subpath 0 only, so subpath 1 falls back to the object's profile.
  EXPECT_EQ(objectWidthProfile(closed, params, 1), profile);
  // Foam wins over the profile even on the open line that accepted it above.
  params.foam = true;
  EXPECT_FALSE(objectWidthProfile(open, params));
}

TEST(MaxSatinWidth, BranchesProfileAndPlainWidth) {
  SatinProfileParams params{.widthMm = 2};
  EXPECT_EQ(maxSatinWidth(params), 2);
  params.widthProfile = profileOf({{0, 1}, {1, 5}});
  EXPECT_EQ(maxSatinWidth(params), 5);
  params.foam = true;
  // Foam switches the object's profile off, so the plain 2 mm counts again instead of 5.
  EXPECT_EQ(maxSatinWidth(params), 2);
  params.pathRole = "centerline";
  params.subpathWidthProfiles = std::vector<WidthProfile>{profileOf({{0, 1}, {1, 6}})};
  // Foam is still on here, yet the subpath profile's 6 mm counts.
  EXPECT_EQ(maxSatinWidth(params), 6);
}

TEST(ProfileEndSlope, OutwardHalfWidthSlopePerMm) {
  // Widening from 1 to 3 mm over a 10 mm line: the half width grows by
  // 0.1 per mm towards the end, so it shrinks outwards at the start.
  const WidthProfile widening = profileOf({{0, 1}, {1, 3}});
  EXPECT_DOUBLE_EQ(profileEndSlope(widening, 10, LineEnd::kEnd), 0.1);
  EXPECT_DOUBLE_EQ(profileEndSlope(widening, 10, LineEnd::kStart), -0.1);
  const WidthProfile peak = profileOf({{0, 1}, {0.25, 3}, {0.5, 2}, {1, 0}});
  // Only the outermost segment matters. At the end it covers 0.5 of 4 mm, which is 2 mm, while the
  // half width falls from 1 to 0: -0.5 per mm. At the start it covers 1 mm and the half width
  // grows inwards by 1, so outwards the slope is -1.
  EXPECT_DOUBLE_EQ(profileEndSlope(peak, 4, LineEnd::kEnd), -0.5);
  EXPECT_DOUBLE_EQ(profileEndSlope(peak, 4, LineEnd::kStart), -1);
  // A line without length and a profile with a single point have no slope to measure; both give 0
  // rather than a division by zero.
  EXPECT_EQ(profileEndSlope(widening, 0, LineEnd::kEnd), 0);
  EXPECT_EQ(profileEndSlope(profileOf({{0, 1}}), 10, LineEnd::kEnd), 0);
}

// A level edge gives a cap as long as the half width, with bend 1. A slope of either sign shortens
// it: from 2 to about 0.83 when narrowing by 1 per mm, and to 0.64 when widening, where the bend
// also rises to 1.64. A negative half width becomes 0, and a slope that is not a number leaves the
// bend at 1.
TEST(CapShape, SlopesAndDegenerateHalves) {
  const Cap flat = capShape(2, 0);
  EXPECT_DOUBLE_EQ(flat.length, 2);
  EXPECT_DOUBLE_EQ(flat.bend, 1);
  const Cap narrowing = capShape(2, -1);
  EXPECT_NEAR(narrowing.length, 2 / (std::sqrt(2.0) + 1), 1e-12);
  const Cap widening = capShape(2, 1);
  EXPECT_NEAR(widening.length, 0.64, 1e-12);
  EXPECT_NEAR(widening.bend, 1 + 2 * 0.64 / 2, 1e-12);
  const Cap none = capShape(-1, 0);
  EXPECT_EQ(none.half, 0);
  EXPECT_EQ(capShape(1, std::nan("")).bend, 1);
}

TEST(CapOutline, SemicircleFromEdgeToEdge) {
  const Cap cap = capShape(1, 0);
  // The outline runs from the side opposite the normal (0, 1), over the tip at (1, 0), to the side
  // of the normal. With 25 points, index 12 is the tip.
  const Polyline outline = capOutline({0, 0}, {1, 0}, {0, 1}, cap);
  ASSERT_EQ(outline.size(), 25u);
  EXPECT_NEAR(outline.front().y, -1, 1e-12);
  EXPECT_NEAR(outline[12].x, 1, 1e-12);
  EXPECT_NEAR(outline.back().y, 1, 1e-12);
  for (Point p : outline) EXPECT_NEAR(length(p), 1, 1e-9);
}

TEST(WidthProfileOutline, OpenLineWithAutoCaps) {
  const Path line = polylinePath({{0, 0}, {10, 0}});
  SatinProfileParams params{.widthMm = 2, .widthProfile = profileOf({{0, 2}, {1, 2}}),
                            .cap = "auto"};
  const auto rings = widthProfileOutline(line, params);
  ASSERT_TRUE(rings);
  ASSERT_EQ(rings->size(), 1u);
  // Caps reach one half width beyond each end.
  Box box;
  for (Point p : (*rings)[0]) extendBox(box, p);
  EXPECT_NEAR(box.minX, -1, 1e-9);
  EXPECT_NEAR(box.maxX, 11, 1e-9);
  EXPECT_NEAR(box.maxY, 1, 1e-9);
  // The band is 10 by 2 mm and the two caps add up to one disc of radius 1. The tolerance leaves
  // room for the arcs being made of straight pieces.
  EXPECT_NEAR(std::abs(ringArea((*rings)[0])), 20 + std::numbers::pi, 0.01);
  params.cap = "none";
  const auto plain = widthProfileOutline(line, params);
  EXPECT_NEAR(std::abs(ringArea((*plain)[0])), 20, 1e-6);
  params.tiltDeg = 10;
  params.cap = "both";
  // A tilt drops the caps even when both are asked for, so the area is that of the bare band
  // again.
  EXPECT_NEAR(std::abs(ringArea((*widthProfileOutline(line, params))[0])), 20, 1e-6);
  // Without a profile there is no outline at all, not one of constant width.
  EXPECT_FALSE(widthProfileOutline(line, SatinProfileParams{.widthMm = 2}));
}

TEST(WidthProfileOutline, ClosedCenterlineGivesBothSides) {
  const Path square = ringsPath({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  SatinProfileParams params{.widthMm = 2, .widthProfile = profileOf({{0, 2}, {1, 2}}),
                            .pathRole = "centerline"};
  const auto rings = widthProfileOutline(square, params);
  ASSERT_TRUE(rings);
  // A closed line has no ends to join its two edges, so each edge becomes a ring of its own, where
  // the open line gave a single ring.
  EXPECT_EQ(rings->size(), 2u);
}

TEST(NormalizedArcLength, ZeroLengthLine) {
  // With a total length of zero the shares stay 0 instead of becoming 0/0.
  EXPECT_EQ(normalizedArcLength({{1, 1}, {1, 1}}), (std::vector<double>{0, 0}));
  EXPECT_EQ(normalizedArcLength({{0, 0}, {1, 0}, {4, 0}}), (std::vector<double>{0, 0.25, 1}));
}

}  // namespace
}  // namespace tsr::geometry
