#include "geometry/curve_restore.h"

#include <gtest/gtest.h>

#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::bezierCircle;

TEST(CurveChains, MissingHandlesSitAThirdAlongTheChord) {
  Path path = polylinePath({{0, 0}, {3, 0}, {3, 3}});
  path.subpaths[0].anchors[1].hOut = Point{4, 1};
  path.subpaths.push_back(Subpath{false, {Anchor{.p = {9, 9}}}});  // one anchor: no chain
  const auto chains = curveChains({std::make_shared<const Path>(path), nullptr});
  ASSERT_EQ(chains.size(), 1u);
  ASSERT_EQ(chains[0].cubics.size(), 2u);
  EXPECT_EQ(chains[0].cubics[0][1], (Point{1, 0}));
  EXPECT_EQ(chains[0].cubics[0][2], (Point{2, 0}));
  EXPECT_EQ(chains[0].cubics[1][1], (Point{4, 1}));
  EXPECT_EQ(chains[0].cubics[1][2], (Point{3, 2}));
  EXPECT_EQ(chains[0].boxes[1], (Box{3, 0, 4, 3}));
}

TEST(RestoreCurves, RingAlongOneClosedChainGivesItsCubics) {
  const PathRef circle = bezierCircle({0, 0}, 10);
  const auto chains = curveChains({circle});
  Polyline ring = subpathPolyline(circle->subpaths[0], 0.1);
  const auto restored = restoreCurves(ring, chains, 0.1);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->anchors, circle->subpaths[0].anchors);
  // Run the other way round, the same circle reversed.
  std::reverse(ring.begin(), ring.end());
  const auto reversed = restoreCurves(ring, chains, 0.1);
  ASSERT_TRUE(reversed);
  ASSERT_EQ(reversed->anchors.size(), 4u);
  for (const Anchor& anchor : reversed->anchors) {
    const auto& source = circle->subpaths[0].anchors;
    const auto same = std::find_if(source.begin(), source.end(), [&](const Anchor& a) {
      return a.p == anchor.p && a.hIn == anchor.hOut && a.hOut == anchor.hIn;
    });
    EXPECT_NE(same, source.end());
  }
}

TEST(RestoreCurves, ATwoAnchorLensComesBackWhole) {
  // Two anchors joined by an upper and a lower arc: fewer than three
  // anchors, yet the ring follows the chain all round.
  Subpath lens{true,
               {Anchor{{-10, 0}, Point{-10, 6}, Point{-10, -6}, true},
                Anchor{{10, 0}, Point{10, -6}, Point{10, 6}, true}}};
  const PathRef path = std::make_shared<const Path>(Path{{lens}});
  const auto restored = restoreCurves(subpathPolyline(lens, 0.1), curveChains({path}), 0.1);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->anchors, lens.anchors);
}

TEST(RestoreCurves, GivesUpOnSourcesPiledOnEachOther) {
  // The same circle 40,000 times over: every vertex lies in the boxes of
  // 40,000 cubics or more, past the matching budget over the whole ring.
  const PathRef circle = bezierCircle({0, 0}, 10);
  std::vector<PathRef> copies(40000, circle);
  const Polyline ring = subpathPolyline(circle->subpaths[0], 0.1);
  EXPECT_FALSE(restoreCurves(ring, curveChains(copies), 0.1));
  EXPECT_TRUE(restoreCurves(ring, curveChains({circle}), 0.1));
}

TEST(RestoreCurves, NothingToRestore) {
  const auto chains = curveChains({bezierCircle({0, 0}, 10)});
  EXPECT_FALSE(restoreCurves({{0, 0}, {1, 0}}, chains, 0.1));
  EXPECT_FALSE(restoreCurves({{50, 50}, {51, 50}, {51, 51}}, chains, 0.1));
  EXPECT_FALSE(restoreCurves({{0, 0}, {1, 0}, {1, 1}}, {}, 0.1));
}

TEST(RestoreCurves, PartlyAlongAChainKeepsStraightEdgesElsewhere) {
  // The left half of a circle closed by its diameter.
  const PathRef circle = bezierCircle({0, 0}, 10);
  const Polyline flat = subpathPolyline(circle->subpaths[0], 0.05);
  Polyline half;
  for (Point p : flat) {
    if (p.x <= 1e-9) half.push_back(p);
  }
  const auto restored = restoreCurves(half, curveChains({circle}), 0.1);
  ASSERT_TRUE(restored);
  EXPECT_LE(restored->anchors.size(), 4u);
  bool leftAnchorKept = false;
  for (const Anchor& anchor : restored->anchors) {
    if (anchor.p == Point{-10, 0}) {
      leftAnchorKept = anchor.hIn == circle->subpaths[0].anchors[2].hIn &&
                       anchor.hOut == circle->subpaths[0].anchors[2].hOut;
    }
  }
  EXPECT_TRUE(leftAnchorKept);
}

}  // namespace
}  // namespace tsr::geometry
