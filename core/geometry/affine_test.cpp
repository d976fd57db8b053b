/*
 * Checks the affine helpers against hand-worked values and against each other: a composed
 * transform must match its operands applied in turn, and an inverse must cancel its transform from
 * both sides. Results that doubles hold without rounding are compared exactly, the others within a
 * tolerance. The angle checks also assert the half-open range, since a tolerance alone would not
 * exclude 360.
 */
#include "geometry/affine.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

void expectNearAffine(const Affine& actual, const Affine& expected, double tolerance) {
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

TEST(ApplyAffine, MapsXAndYByColumns) {
  // Columns (a, b) and (c, d) are the images of the unit vectors.
  const Affine m = {2, 3, 5, 7, 11, 13};
  // The image of (1, 0) is the column (2, 3) plus the translation (11, 13), which gives (13, 16).
  EXPECT_EQ(applyAffine(m, {1, 0}), (Point{13, 16}));
  EXPECT_EQ(applyAffine(m, {0, 1}), (Point{16, 20}));
  EXPECT_EQ(applyAffine(kIdentityAffine, {-4.5, 9}), (Point{-4.5, 9}));
}

TEST(ComposeAffine, AppliesTheRightOperandFirst) {
  const Affine scaleX = {2, 0, 0, 1, 0, 0};
  const Affine shift = {1, 0, 0, 1, 10, 0};
  const Point p{1, 1};
  // Scaling first takes (1, 1) to (2, 1) and the shift then gives (12, 1). With the operands
  // swapped, the shift gives (11, 1) and the scale doubles x to 22.
  EXPECT_EQ(applyAffine(composeAffine(shift, scaleX), p), (Point{12, 1}));
  EXPECT_EQ(applyAffine(composeAffine(scaleX, shift), p), (Point{22, 1}));

  const Affine a = {0.8, -0.6, 0.6, 0.8, 3, -7};
  const Affine b = {1.5, 0.25, -2, 3, 0.5, 4};
  const Point q{2.5, -1.25};
  const Point viaCompose = applyAffine(composeAffine(a, b), q);
  const Point inTurn = applyAffine(a, applyAffine(b, q));
  EXPECT_NEAR(viaCompose.x, inTurn.x, 1e-12);
  EXPECT_NEAR(viaCompose.y, inTurn.y, 1e-12);
}

TEST(InvertAffine, ComposesWithItsInverseToTheIdentity) {
  const Affine cases[] = {
      {0.8, -0.6, 0.6, 0.8, 3, -7},
      {1.5, 0.25, -2, 3, 0.5, 4},
      {-1, 0, 0, 1, 120, -35},
      {1e-5, 0, 0, 1e-5, 1, 1},  // det 1e-10: small but still invertible
  };
  for (const Affine& a : cases) {
    Result<Affine> inverse = invertAffine(a);
    // An ASSERT, so that the test ends before value() is read from a failed result.
    ASSERT_FALSE(inverse.isError());
    expectNearAffine(composeAffine(a, inverse.value()), kIdentityAffine, 1e-9);
    expectNearAffine(composeAffine(inverse.value(), a), kIdentityAffine, 1e-9);
  }
}

TEST(InvertAffine, FailsForSingularOrNonFiniteTransforms) {
  const Affine cases[] = {
      {1, 2, 2, 4, 0, 0},          // rows proportional: det exactly 0
      {1e-7, 0, 0, 1e-6, 0, 0},    // det 1e-13, below the 1e-12 floor
      {kInf, 0, 0, 1, 0, 0},       // det infinite
      {std::nan(""), 0, 0, 1, 0, 0},
  };
  // The NaN row depends on the finiteness check: comparisons with NaN are false, so the magnitude
  // check alone would let it through.
  for (const Affine& a : cases) {
    Result<Affine> inverse = invertAffine(a);
    ASSERT_TRUE(inverse.isError()) << a[0] << " " << a[3];
    EXPECT_EQ(inverse.error().message, "singular affine transform");
  }
}

TEST(TransformAngle, MapsDirectionsThroughTheLinearPart) {
  struct Case {
    const char* name;
    Affine m;
    double degrees;
    double expected;
  };
  const Case cases[] = {
      {"mirror in x axis", {1, 0, 0, -1, 0, 0}, 30, 330},
      {"identity wraps negative angles", kIdentityAffine, -90, 270},
      {"identity wraps a full turn", kIdentityAffine, 720 + 45, 45},
      {"quarter turn", {0, 1, -1, 0, 5, 5}, 10, 100},
      {"translation has no effect", {1, 0, 0, 1, 100, -100}, 123, 123},
      {"non-uniform scale skews the angle", {1, 0, 0, 2, 0, 0}, 45, 63.43494882292201},
      // degrees·π overflows here: 1e308 is 296 degrees past whole turns.
      {"an angle of 1e308 degrees", kIdentityAffine, 1e308, 296},
      {"an angle of -1e308 degrees mirrored", {-1, 0, 0, 1, 0, 0}, -1e308, 116},
      {"the largest double", kIdentityAffine, 1.7976931348623157e308, 128},
  };
  for (const Case& c : cases) {
    // In the mirrored -1e308 case, dropping whole turns leaves -296, the direction of 64 degrees,
    // and mirroring x gives 180 - 64 = 116.
    const double angle = transformAngle(c.m, c.degrees);
    EXPECT_NEAR(angle, c.expected, 1e-9) << c.name;
    EXPECT_GE(angle, 0) << c.name;
    EXPECT_LT(angle, 360) << c.name;
  }
}

TEST(TransformAngle, TinyNegativeAngleComesOutAsZeroNotFullTurn) {
  // atan2 of a direction a hair below the x axis is a tiny negative angle;
  // adding 360 to it rounds to exactly 360, which must wrap to 0.
  const double angle = transformAngle(kIdentityAffine, -1e-14);
  // Doubles just below 360 lie about 5.7e-14 apart, so -1e-14 + 360 rounds up to 360.
  EXPECT_LT(angle, 360);
  EXPECT_GE(angle, 0);
}

}  // namespace
}  // namespace tsr::geometry
