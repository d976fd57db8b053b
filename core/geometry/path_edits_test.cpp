#include "geometry/path_edits.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

Subpath corners(std::vector<Point> points, bool closed) {
  Subpath s{closed, {}};
  for (Point p : points) s.anchors.push_back(Anchor{p});
  return s;
}

Subpath squareRing(double x, double y, double size) {
  return corners({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
}

TEST(PathEdits, HolesAndEmptyRingsGoOutersAndIslandsInHolesStay) {
  // An outer ring, its hole, an island in the hole, and a ring of no area.
  const Path path{{squareRing(0, 0, 30), squareRing(5, 5, 20), squareRing(10, 10, 5),
                   corners({{40, 0}, {45, 0}, {50, 0}}, true)}};
  const HolesRemoved kept = removeHoles(path);
  EXPECT_EQ(kept.removed, 2);
  ASSERT_EQ(kept.path.subpaths.size(), 2u);
  EXPECT_EQ(kept.path.subpaths[0], path.subpaths[0]);
  EXPECT_EQ(kept.path.subpaths[1], path.subpaths[2]);
  EXPECT_EQ(removeHoles(Path{{squareRing(0, 0, 3)}}).removed, 0);
}

TEST(PathEdits, SmoothingRefitsCurvesAndKeepsCorners) {
  // A many-cornered circle becomes a few smooth curves.
  const Path polygon{{corners(testing::sampledCircle({0, 0}, 10, 64), true)}};
  const std::optional<Path> smooth = smoothPath(polygon);
  ASSERT_TRUE(smooth);
  ASSERT_EQ(smooth->subpaths.size(), 1u);
  EXPECT_TRUE(smooth->subpaths[0].closed);
  EXPECT_LT(smooth->subpaths[0].anchors.size(), 16u);
  EXPECT_TRUE(smooth->subpaths[0].anchors[1].smooth);
  // A square keeps its four corners.
  const std::optional<Path> square = smoothPath(Path{{squareRing(0, 0, 10)}});
  ASSERT_TRUE(square);
  EXPECT_EQ(square->subpaths[0].anchors.size(), 4u);
  EXPECT_FALSE(smoothPath(Path{}));
}

TEST(PathEdits, SmoothingStrengthFollowsTheSize) {
  struct Case {
    double size;
    double strength;
  };
  // 1 % of the diagonal, within 0.08 … 0.3 mm.
  for (const Case& c : {Case{2, 0.08}, Case{20, 0.01 * std::hypot(20, 20)}, Case{50, 0.3}}) {
    const Path square{{squareRing(0, 0, c.size)}};
    EXPECT_DOUBLE_EQ(*smoothStrength(square), c.strength) << c.size;
  }
  EXPECT_FALSE(smoothStrength(Path{}));

  // A wobbly circle: the strength of its own size by default, fewer curves
  // the stronger the smoothing, and nothing for a strength of no size.
  Polyline wobbly = testing::sampledCircle({0, 0}, 10, 90);
  for (std::size_t i = 0; i < wobbly.size(); i += 2) wobbly[i] = scale(wobbly[i], 1.02);
  const Path circle{{corners(wobbly, true)}};
  EXPECT_EQ(smoothPath(circle), smoothPath(circle, *smoothStrength(circle)));
  const std::size_t gentle = smoothPath(circle, 0.05)->subpaths[0].anchors.size();
  const std::size_t strong = smoothPath(circle, 0.6)->subpaths[0].anchors.size();
  EXPECT_LT(strong, gentle);
  EXPECT_FALSE(smoothPath(circle, 0));
  EXPECT_FALSE(smoothPath(circle, std::nan("")));
}

TEST(PathEdits, EndsOfOneLineClose) {
  const Path three{{corners({{0, 0}, {10, 0}, {10, 10}}, false)}};
  const std::optional<JoinedEnds> straight = joinPathEnds(three, {0, 2}, nullptr, {0, 0});
  ASSERT_TRUE(straight);
  EXPECT_TRUE(straight->path.subpaths[0].closed);
  EXPECT_EQ(straight->path.subpaths[0].anchors.size(), 3u);

  // Ends on one point merge: the first anchor takes the last's incoming handle.
  Path loop{{corners({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false)}};
  loop.subpaths[0].anchors[3].hIn = Point{-1, 5};
  const std::optional<JoinedEnds> merged = joinPathEnds(loop, {0, 0}, nullptr, {0, 3});
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->path.subpaths[0].anchors.size(), 3u);
  EXPECT_EQ(merged->path.subpaths[0].anchors[0].hIn, (Point{-1, 5}));

  struct Refused {
    const char* name;
    Path path;
    NodeRef a, b;
  } refused[] = {
      {"two anchors", Path{{corners({{0, 0}, {10, 0}}, false)}}, {0, 0}, {0, 1}},
      {"three anchors, the last on the first", Path{{corners({{0, 0}, {10, 0}, {0, 0}}, false)}}, {0, 0}, {0, 2}},
      {"an inner anchor", three, {0, 1}, {0, 2}},
      {"one end twice", three, {0, 2}, {0, 2}},
      {"a closed subpath", Path{{squareRing(0, 0, 5)}}, {0, 0}, {0, 3}},
      {"no such subpath", three, {0, 0}, {1, 0}},
  };
  for (const Refused& r : refused) EXPECT_FALSE(joinPathEnds(r.path, r.a, nullptr, r.b)) << r.name;
}

TEST(PathEdits, TwoLinesJoinIntoOneInTheFirstsPlace) {
  const Path first{{corners({{0, 0}, {10, 0}}, false), corners({{50, 50}, {60, 50}}, false)}};
  const Path second{{corners({{30, 5}, {20, 5}}, false), corners({{0, 40}, {5, 40}}, false)}};
  // The first's end meets the second's end: the second is turned.
  const std::optional<JoinedEnds> joined = joinPathEnds(first, {0, 1}, &second, {0, 1});
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->path.subpaths.size(), 3u);
  const std::vector<Anchor>& anchors = joined->path.subpaths[0].anchors;
  ASSERT_EQ(anchors.size(), 4u);
  EXPECT_EQ(anchors[2].p, (Point{20, 5}));
  EXPECT_EQ(anchors[3].p, (Point{30, 5}));
  EXPECT_EQ(joined->path.subpaths[2], second.subpaths[1]);

  // The first's start: the second goes before it, and a common point is merged.
  const Path meeting{{corners({{-5, 0}, {0, 0}}, false)}};
  const std::optional<JoinedEnds> before = joinPathEnds(first, {0, 0}, &meeting, {0, 1});
  ASSERT_TRUE(before);
  EXPECT_EQ(before->path.subpaths[0].anchors.size(), 3u);
  EXPECT_EQ(before->path.subpaths[0].anchors[0].p, (Point{-5, 0}));

  // Two subpaths of one path: the second goes.
  const std::optional<JoinedEnds> within = joinPathEnds(first, {0, 1}, nullptr, {1, 0});
  ASSERT_TRUE(within);
  ASSERT_EQ(within->path.subpaths.size(), 1u);
  EXPECT_EQ(within->path.subpaths[0].anchors.size(), 4u);
}

}  // namespace
}  // namespace tsr::geometry
