#include "geometry/symmetry.h"

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

void expectAffine(const Affine& actual, const Affine& expected) {
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << "entry " << i;
}

TEST(SymmetryTransforms, VariantsOfAnAxis) {
  // Count 1: the identity and the mirror across the line at angleDeg.
  auto one = symmetryTransforms({.center = {0, 0}, .angleDeg = 90, .count = 1});
  ASSERT_FALSE(one.isError());
  ASSERT_EQ(one.value().size(), 2u);
  expectAffine(one.value()[0], kIdentityAffine);
  // The vertical line through the origin: x ↦ −x, and exactly so.
  EXPECT_EQ(one.value()[1], (Affine{-1, 0, 0, 1, 0, 0}));

  // Count 4 about (10, 0): rotations by 90, 180, 270, then four mirrors.
  auto four = symmetryTransforms({.center = {10, 0}, .angleDeg = 0, .count = 4});
  ASSERT_FALSE(four.isError());
  ASSERT_EQ(four.value().size(), 8u);
  EXPECT_EQ(four.value()[1], (Affine{0, 1, -1, 0, 10, -10}));
  EXPECT_EQ(four.value()[2], (Affine{-1, 0, 0, -1, 20, 0}));
  EXPECT_EQ(four.value()[4], (Affine{1, 0, 0, -1, 0, 0}));
  EXPECT_EQ(four.value()[6], (Affine{-1, 0, 0, 1, 20, 0}));
  // A mirror of count 4 at 45 degrees swaps the axes.
  expectAffine(four.value()[5], Affine{0, 1, 1, 0, 10, -10});
}

TEST(SymmetryTransforms, RefusesBadAxes) {
  const struct {
    SymmetryAxis axis;
    const char* message;
  } cases[] = {
      {{.center = {NAN, 0}, .angleDeg = 0, .count = 2}, "invalid symmetry axis"},
      {{.center = {0, 0}, .angleDeg = INFINITY, .count = 2}, "invalid symmetry axis"},
      {{.center = {10'000'001, 0}, .angleDeg = 0, .count = 2}, "invalid symmetry axis"},
      {{.center = {0, 0}, .angleDeg = 0, .count = 0}, "invalid symmetry count"},
      {{.center = {0, 0}, .angleDeg = 0, .count = 13}, "invalid symmetry count"},
      {{.center = {0, 0}, .angleDeg = 0, .count = 2.5}, "invalid symmetry count"},
  };
  for (const auto& c : cases) {
    auto result = symmetryTransforms(c.axis);
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().message, c.message);
  }
}

TEST(SymmetryTransforms, FillDirectionsFollowTheMirror) {
  const Affine vertical = {-1, 0, 0, 1, 0, 0};
  const Json fill = {{"mode", "fill"}, {"angleDeg", 45}, {"guidePathId", "g"},
                     {"gradient", {{"colorId", "c2"}, {"position", 0.5}, {"width", 0.2}}},
                     {"guideCurve", Json::array({{{"x", 1}, {"y", 2}}, {{"x", 3}, {"y", 4}}})}};
  const Json mirrored = transformStitchParams(fill, vertical);
  EXPECT_EQ(mirrored["angleDeg"], 135);
  EXPECT_FALSE(mirrored.contains("guidePathId"));
  EXPECT_EQ(mirrored["guideCurve"][1], Json({{"x", -3}, {"y", 4}}));
  // 135 stays below 180: the gradient keeps its side without turning.
  EXPECT_FALSE(mirrored["gradient"].contains("reversed"));

  // A half turn sends 45 to 225, folded to 45 with the gradient reversed; twice gives it back.
  const Affine halfTurn = {-1, 0, 0, -1, 0, 0};
  const Json turned = transformStitchParams(fill, halfTurn);
  EXPECT_EQ(turned["angleDeg"], 45);
  EXPECT_EQ(turned["gradient"]["reversed"], true);
  EXPECT_FALSE(transformStitchParams(turned, halfTurn)["gradient"].contains("reversed"));

  const Json satin = {{"mode", "satin"}, {"widthMm", 2}};
  EXPECT_EQ(transformStitchParams(satin, halfTurn), satin);
}

TEST(SymmetryTransforms, ObjectCarriesItsPlacement) {
  const Json object = {{"id", "a"},
                       {"path", {{"subpaths", Json::array({{{"closed", false},
                                                            {"anchors", Json::array({{{"p", {{"x", 1}, {"y", 2}}},
                                                                                      {"hIn", nullptr},
                                                                                      {"hOut", {{"x", 2}, {"y", 2}}},
                                                                                      {"smooth", false}}})}}})}}},
                       {"params", {{"mode", "quilt"}, {"angleDeg", 30}}}};
  const Affine shift = {1, 0, 0, 1, 5, 0};
  const Json moved = transformObject(object, shift);
  const Json& anchor = moved["path"]["subpaths"][0]["anchors"][0];
  EXPECT_EQ(anchor["p"], Json({{"x", 6}, {"y", 2}}));
  EXPECT_TRUE(anchor["hIn"].is_null());
  EXPECT_EQ(anchor["hOut"], Json({{"x", 7}, {"y", 2}}));
  EXPECT_EQ(moved["stitchPlacement"], Json::array({1, 0, 0, 1, 5, 0}));
  EXPECT_EQ(moved["rotationDeg"], 0);
  EXPECT_EQ(transformObject(moved, shift)["stitchPlacement"], Json::array({1, 0, 0, 1, 10, 0}));
}

TEST(SymmetrySectors, WedgeTests) {
  const SymmetryAxis three{.center = {0, 0}, .angleDeg = 0, .count = 3};
  // Sector 0 runs from 0 to 60 degrees (y down: clockwise on screen).
  EXPECT_TRUE(inSector(three, 0, {10, 1}));
  EXPECT_FALSE(inSector(three, 0, {10, -1}));
  EXPECT_EQ(symmetrySector(three, {10, 1}), 0);
  EXPECT_EQ(symmetrySector(three, {10, -1}), 5);
  EXPECT_EQ(symmetrySector(three, {-10, 1}), 2);
  // Outside points fold onto the nearer boundary ray; inside ones stay.
  const Point clamped = clampToSector(three, 0, {10, -1});
  EXPECT_NEAR(clamped.x, 10, 1e-12);
  EXPECT_NEAR(clamped.y, 0, 1e-12);
  EXPECT_EQ(clampToSector(three, 0, {10, 1}), (Point{10, 1}));
  // Behind the centre both ray projections are the centre itself.
  const Point behind = clampToSector(three, 0, {-10, -10});
  EXPECT_NEAR(behind.x, 0, 1e-12);
  EXPECT_NEAR(behind.y, 0, 1e-12);
  // Too close to a boundary for the minimum distance: snapped onto it.
  const Point near = clampToSector(three, 0, {10, 0.5}, 1);
  EXPECT_NEAR(near.y, 0, 1e-12);
  EXPECT_TRUE(onSameBoundary(three, 0, {5, 0}, {9, 0}));
  EXPECT_FALSE(onSameBoundary(three, 0, {5, 0}, {9, 1}));
  // Count 1: one side, the two half-planes of the line.
  const SymmetryAxis line{.center = {0, 0}, .angleDeg = 90, .count = 1};
  EXPECT_EQ(sectorSides(line, 0, {-1, 0}).size(), 1u);
  EXPECT_TRUE(inSector(line, 0, {-1, 5}));
  EXPECT_TRUE(inSector(line, 1, {1, 5}));
}

}  // namespace
}  // namespace tsr::geometry
