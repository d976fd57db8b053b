/*
 * Pins down the sign and turning conventions of the vector helpers, and how a box grows from empty
 * and reacts to NaN.
 */
#include "geometry/point.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

TEST(Vectors, ConventionsOfAYDownPlane) {
  EXPECT_EQ(cross({1, 0}, {0, 1}), 1) << "+x to +y is a positive turn";
  EXPECT_EQ(perpendicular({1, 0}), (Point{0, 1}));
  EXPECT_EQ(normalize({0, 0}), (Point{0, 0})) << "zero stays zero, not NaN";
  EXPECT_EQ(normalize({3, -4}), (Point{0.6, -0.8}));
  EXPECT_EQ(lerp({1, 1}, {3, 5}, 0.25), (Point{1.5, 2}));
  EXPECT_EQ(distance({1, 1}, {4, 5}), 5);
}

TEST(Vectors, RotateTurnsAboutTheCentre) {
  // The offset from the centre is (1, 0); a quarter turn makes it (0, 1), which lands on (2, 2).
  // The checks allow 1e-15 because pi / 2 is rounded, so its cosine is not exactly 0.
  const Point turned = rotate({3, 1}, std::numbers::pi / 2, {2, 1});
  EXPECT_NEAR(turned.x, 2, 1e-15);
  EXPECT_NEAR(turned.y, 2, 1e-15);
  const Point aboutOrigin = rotate({1, 0}, std::numbers::pi);
  EXPECT_NEAR(aboutOrigin.x, -1, 1e-15);
  EXPECT_NEAR(aboutOrigin.y, 0, 1e-15);
}

TEST(Box, EmptyUntilExtendedThenTakesExtremes) {
  Box box;
  EXPECT_TRUE(isEmptyBox(box));
  EXPECT_EQ(box.minX, INFINITY);
  EXPECT_EQ(box.maxY, -INFINITY);
  extendBox(box, {2, -1});
  EXPECT_FALSE(isEmptyBox(box));
  EXPECT_EQ(box, (Box{2, -1, 2, -1}));
  extendBox(box, {-3, 5});
  extendBox(box, {0, 0});
  EXPECT_EQ(box, (Box{-3, -1, 2, 5}));
}

TEST(Box, NaNPoisonsTheBoxLikeMathMin) {
  Box box{0, 0, 1, 1};
  // The NaN x spoils both x bounds, while y = 0.5 lies inside and leaves minY alone.
  extendBox(box, {std::nan(""), 0.5});
  EXPECT_TRUE(std::isnan(box.minX));
  EXPECT_TRUE(std::isnan(box.maxX));
  EXPECT_EQ(box.minY, 0);
}

}  // namespace
}  // namespace tsr::geometry
