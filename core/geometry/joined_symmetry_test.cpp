/*
 * Checks that the mirrored and rotated copies of a path are merged where they touch and kept apart
 * where they do not. Shapes are built by hand around an axis at the origin, passed through
 * joinedSymmetry or clipToSector, and judged by component count, variant numbers, anchors and
 * area. The sector argument is the one the shape is drawn in, so the coordinates must suit the
 * axis angle and count. Refusals are compared by message code.
 */
#include "geometry/joined_symmetry.h"

#include <gtest/gtest.h>

#include "geometry/region.h"

namespace tsr::geometry {
namespace {

// Four cubic arcs starting at the topmost point, y down. Handles of about 0.5523 r make each
// quarter follow the circle closely, so r = 10 gives handles 5.52 long and an area near 314.
Path circle(Point c, double r) {
  const double k = 0.5522847498 * r;
  Subpath s{.closed = true};
  s.anchors = {Anchor{.p = {c.x, c.y - r}, .hIn = Point{c.x - k, c.y - r}, .hOut = Point{c.x + k, c.y - r}, .smooth = true},
               Anchor{.p = {c.x + r, c.y}, .hIn = Point{c.x + r, c.y - k}, .hOut = Point{c.x + r, c.y + k}, .smooth = true},
               Anchor{.p = {c.x, c.y + r}, .hIn = Point{c.x + k, c.y + r}, .hOut = Point{c.x - k, c.y + r}, .smooth = true},
               Anchor{.p = {c.x - r, c.y}, .hIn = Point{c.x - r, c.y + k}, .hOut = Point{c.x - r, c.y - k}, .smooth = true}};
  return Path{{s}};
}

// A success yields "(no error)", so an unexpected success fails the comparison instead of reading
// an error that is not there.
std::string errorOf(const Result<JoinedResult>& r) { return r.isError() ? r.error().message : "(no error)"; }

TEST(JoinedSymmetry, CircleOnTheCentreIsOneComponentOfAllVariants) {
  const SymmetryAxis axis{.center = {0, 0}, .angleDeg = 0, .count = 3};
  auto joined = joinedSymmetry(circle({0, 0}, 10), axis, 0);
  ASSERT_FALSE(joined.isError()) << joined.error().message;
  ASSERT_EQ(joined.value().components.size(), 1u);
  const JoinedComponent& c = joined.value().components[0];
  // A count of 3 gives six variants, a turned and a mirrored one per step. All of them cover the
  // same disc, so they merge into one component.
  EXPECT_EQ(c.variants, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(c.key, "0.1.2.3.4.5#0");
  EXPECT_FALSE(c.centerline);
  // The union is the whole disc again.
  auto area = regionArea(pathRegion(c.path).value());
  EXPECT_NEAR(area, 314.16, 4);  // flattened at 0.1 mm
}

TEST(JoinedSymmetry, SeparateCopiesStaySeparate) {
  const SymmetryAxis axis{.center = {0, 0}, .angleDeg = 0, .count = 2};
  // A small circle well inside sector 0 (0 to 90 degrees, y down).
  auto joined = joinedSymmetry(circle({10, 10}, 2), axis, 0);
  ASSERT_FALSE(joined.isError()) << joined.error().message;
  // A count of 2 gives four variants. The circle spans 8 to 12 on both axes, so its copies stay
  // well clear of each other.
  ASSERT_EQ(joined.value().components.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(joined.value().components[i].variants.size(), 1u);
}

TEST(JoinedSymmetry, LineTouchingTheMirrorJoinsIntoOneCentreLine) {
  const SymmetryAxis axis{.center = {0, 0}, .angleDeg = 90, .count = 1};
  // From the mirror line x = 0 out to the left: sector 0 lies at x ≤ 0.
  const Path line = polylinePath({{0, 0}, {-10, 5}});
  // Width 1 belongs to the end on the mirror line and width 3 to the free end. After joining, the
  // mirror end sits at position 0.5 and both ends of the new line are free ends.
  const WidthProfile profile{{0, 1}, {1, 3}};
  auto joined = joinedSymmetry(line, axis, 0, profile);
  ASSERT_FALSE(joined.isError()) << joined.error().message;
  ASSERT_EQ(joined.value().components.size(), 1u);
  const JoinedComponent& c = joined.value().components[0];
  EXPECT_TRUE(c.centerline);
  EXPECT_EQ(c.variants, (std::vector<int>{0, 1}));
  ASSERT_EQ(c.path.subpaths.size(), 1u);
  // Two anchors from each half, with the one on the mirror line shared: 2 + 2 - 1 = 3.
  EXPECT_EQ(c.path.subpaths[0].anchors.size(), 3u);
  ASSERT_TRUE(c.profiles);
  const WidthProfile& p = (*c.profiles)[0];
  EXPECT_EQ(p.front().position, 0);
  EXPECT_EQ(p.back().position, 1);
  // Wide at both ends, narrow where the halves meet on the mirror line.
  EXPECT_NEAR(p.front().widthMm, 3, 1e-9);
  EXPECT_NEAR(p.back().widthMm, 3, 1e-9);
  EXPECT_NEAR(satinWidthProfile(p)(0.5), 1, 0.02);
}

TEST(JoinedSymmetry, Refusals) {
  const SymmetryAxis axis{.center = {0, 0}, .angleDeg = 0, .count = 2};
  Path mixed = circle({10, 10}, 2);
  mixed.subpaths.push_back(polylinePath({{5, 5}, {6, 8}}).subpaths[0]);
  EXPECT_EQ(errorOf(joinedSymmetry(mixed, axis, 0)), "symmetry.joined.unsupported");
  // Four sectors are numbered 0 to 3, so 4 is the first index out of range.
  EXPECT_EQ(errorOf(joinedSymmetry(circle({10, 10}, 2), axis, 4)), "symmetry.joined.invalidRegion");
  // Entirely in another sector: nothing is left of it in sector 0.
  EXPECT_EQ(errorOf(joinedSymmetry(circle({-10, -10}, 2), axis, 0)), "symmetry.joined.empty");
  Path big;
  // The lines are all open and lie at x ≥ 0, y > 0, so neither mixed subpaths nor an empty sector
  // can be the cause of this refusal.
  for (int i = 0; i < 7000; ++i) {
    big.subpaths.push_back(polylinePath({{double(i), 1}, {double(i), 2}}).subpaths[0]);
  }
  EXPECT_EQ(errorOf(joinedSymmetry(big, axis, 0)), "symmetry.tooLarge");
}

TEST(ClipToSector, KeepsTheInsideAndFoldsTheRest) {
  const SymmetryAxis axis{.center = {0, 0}, .angleDeg = 0, .count = 2};
  // A line from inside sector 0 across the boundary y = 0 into sector 3.
  auto clipped = clipToSector(polylinePath({{5, 5}, {5, -5}}), axis, 0);
  ASSERT_FALSE(clipped.isError());
  ASSERT_EQ(clipped.value().subpaths.size(), 1u);
  const auto& anchors = clipped.value().subpaths[0].anchors;
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchors[0].p, (Point{5, 5}));
  EXPECT_NEAR(anchors[1].p.y, 0, 1e-9);
  // A closed shape across the boundary is cut by it.
  auto half = clipToSector(circle({10, 0}, 2), axis, 0);
  ASSERT_FALSE(half.isError());
  // Half of a disc of radius 2 is π × 4 / 2 = 6.28; the tolerance leaves room for flattening.
  EXPECT_NEAR(regionArea(pathRegion(half.value()).value()), 3.1416 * 2, 0.25);
}

}  // namespace
}  // namespace tsr::geometry
