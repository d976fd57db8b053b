#include "geometry/segment_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/ring.h"

namespace tsr {
namespace {

Polyline circleRing(Point centre, double radius, int count) {
  Polyline ring;
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * std::numbers::pi * i / count;
    ring.push_back({centre.x + radius * jsCos(angle), centre.y + radius * jsSin(angle)});
  }
  return ring;
}

// A star with a hole: 16 points outside, 16 inside, so it has the 32 points
// the indexed form needs; with one point fewer it is answered by plain loops.
std::vector<Polyline> starWithHole(int holePoints) {
  Polyline star;
  for (int i = 0; i < 16; ++i) {
    const double angle = 2 * std::numbers::pi * i / 16;
    const double r = i % 2 == 0 ? 10 : 6;
    star.push_back({r * jsCos(angle), r * jsSin(angle)});
  }
  return {star, circleRing({0, 0}, 3, holePoints)};
}

TEST(SegmentIndex, IndexedAndBruteForceAgree) {
  const SegmentIndex indexed(starWithHole(16));
  const SegmentIndex plain(starWithHole(15));
  ASSERT_TRUE(indexed.hasBins());
  ASSERT_FALSE(indexed.root().empty());
  ASSERT_TRUE(plain.edges().empty());
  const SegmentIndex plainSame(starWithHole(16));
  for (int i = 0; i < 400; ++i) {
    const Point p{-12 + 0.061 * i, -11 + 0.057 * (i % 37) * 1.3};
    const Point q{12 - 0.05 * i, 7 - 0.031 * i};
    EXPECT_EQ(indexed.contains(p), pointInRings(p, indexed.rings())) << i;
    double brute = INFINITY;
    for (const Polyline& ring : indexed.rings()) {
      for (std::size_t k = 0; k < ring.size(); ++k) {
        brute = std::min(brute, pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
      }
    }
    EXPECT_DOUBLE_EQ(indexed.distance(p), brute) << i;
    EXPECT_EQ(plain.contains(p), pointInRings(p, plain.rings()));
    const auto cuts = indexed.segmentCuts(p, q);
    EXPECT_EQ(cuts.front(), 0);
    EXPECT_EQ(cuts.back(), 1);
    EXPECT_TRUE(std::is_sorted(cuts.begin(), cuts.end()));
    EXPECT_EQ(cuts, SegmentIndex(indexed.rings()).segmentCuts(p, q));
  }
}

TEST(SegmentIndex, ThirtyOnePointsAnswerLikeTheIndexedForm) {
  // The same square outline once with 31 points and once with 32 (one edge
  // split at its middle): every answer must agree.
  Polyline small;
  for (int i = 0; i < 31; ++i) small.push_back(i < 16 ? Point{i * 1.0, 0} : Point{15.0 - (i - 16), 5});
  Polyline large = small;
  large.insert(large.begin() + 16, Point{15, 2.5});
  const SegmentIndex a({small});
  const SegmentIndex b({large});
  ASSERT_TRUE(a.edges().empty());
  ASSERT_FALSE(b.edges().empty());
  for (double y = -1; y <= 6; y += 0.37) {
    for (double x = -1; x <= 16; x += 0.53) {
      EXPECT_EQ(a.contains({x, y}), b.contains({x, y}));
      EXPECT_NEAR(a.distance({x, y}), b.distance({x, y}), 1e-12);
      EXPECT_EQ(a.segmentCuts({x, y}, {7, 2}), b.segmentCuts({x, y}, {7, 2}));
      EXPECT_EQ(a.clearSegment({x, y}, {7, 2}, 0.5), b.clearSegment({x, y}, {7, 2}, 0.5));
    }
  }
}

TEST(SegmentIndex, PointOnHorizontalEdgeFollowsHalfOpenRule) {
  const std::vector<Polyline> rings = {circleRing({0, 0}, 5, 40),
                                       {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}};
  const SegmentIndex index(rings);
  ASSERT_TRUE(index.hasBins());
  for (Point p : {Point{0, -2}, Point{0, 2}, Point{1, -2}, Point{-1, 2}}) {
    EXPECT_EQ(index.contains(p), pointInRings(p, rings));
  }
}

TEST(SegmentIndex, CutsAlongAnEdgeGiveItsEnds) {
  Polyline ring = circleRing({0, 0}, 20, 40);
  ring[0] = {20, 0};
  ring.insert(ring.begin() + 1, Point{20, 3});
  ring.insert(ring.begin(), Point{20, -3});
  const SegmentIndex index({ring});
  // From (20, -10) to (20, 10): overlaps the edges from (20, -3) over (20, 0) to (20, 3).
  const auto cuts = index.segmentCuts({20, -10}, {20, 10});
  ASSERT_GE(cuts.size(), 4u);
  EXPECT_NE(std::find_if(cuts.begin(), cuts.end(), [](double t) { return std::abs(t - 0.35) < 1e-12; }),
            cuts.end());
  EXPECT_NE(std::find_if(cuts.begin(), cuts.end(), [](double t) { return std::abs(t - 0.65) < 1e-12; }),
            cuts.end());
  EXPECT_EQ(index.segmentCuts({1, 1}, {1, 1}), (std::vector<double>{0, 1}));
}

TEST(SegmentIndex, ClearSegment) {
  const SegmentIndex index({circleRing({0, 0}, 10, 64)});
  EXPECT_TRUE(index.clearSegment({-5, 0}, {5, 0}, 1));
  EXPECT_FALSE(index.clearSegment({-5, 0}, {9.5, 0}, 1));  // too close to the outline
  EXPECT_FALSE(index.clearSegment({-5, 0}, {15, 0}, 0.1));  // ends outside
  EXPECT_FALSE(index.clearSegment({15, 0}, {16, 0}, 1e9));
  EXPECT_FALSE(index.clearSegment({-5, 0}, {5, 0}, 0));
  EXPECT_FALSE(index.clearSegment({-5, 0}, {5, 0}, NAN));
}

TEST(SegmentIndex, HugeOrNonFiniteCoordinatesMakeItInvalid) {
  for (double bad : {2e9, double(INFINITY), double(NAN)}) {
    std::vector<Polyline> rings = {circleRing({0, 0}, 10, 40)};
    rings[0][3] = {bad, 0};
    const SegmentIndex index(rings);
    EXPECT_FALSE(index.valid());
    EXPECT_EQ(index.segmentCuts({-20, 0}, {20, 0}), (std::vector<double>{0, 1}));
    EXPECT_EQ(index.contains({0, 0.5}), pointInRings({0, 0.5}, rings));
    EXPECT_FALSE(index.clearSegment({0, 0}, {1, 0}, 0.1));
  }
  const SegmentIndex index({circleRing({0, 0}, 10, 40)});
  EXPECT_FALSE(index.contains({NAN, 0}));
  EXPECT_NEAR(index.distance({3e9, 0}), 3e9 - 10, 1);
}

TEST(SegmentIndex, EmptyAndDegenerateRings) {
  const SegmentIndex empty({});
  EXPECT_FALSE(empty.contains({0, 0}));
  EXPECT_EQ(empty.distance({0, 0}), INFINITY);
  EXPECT_EQ(empty.segmentCuts({0, 0}, {1, 1}), (std::vector<double>{0, 1}));
  // All points on one spot: zero-length edges everywhere.
  const SegmentIndex spot({Polyline(40, Point{1, 1})});
  EXPECT_FALSE(spot.contains({1, 1}));
  EXPECT_DOUBLE_EQ(spot.distance({4, 5}), 5);
}

TEST(SegmentIndexFor, SharedPerRecordAndByContent) {
  auto rings = std::make_shared<const std::vector<Polyline>>(
      std::vector<Polyline>{circleRing({0, 0}, 10, 40)});
  auto copy = std::make_shared<const std::vector<Polyline>>(*rings);
  const auto first = segmentIndexFor(rings);
  EXPECT_EQ(segmentIndexFor(rings), first);
  EXPECT_EQ(segmentIndexFor(copy), first);
  auto small = std::make_shared<const std::vector<Polyline>>(
      std::vector<Polyline>{circleRing({0, 0}, 10, 8)});
  EXPECT_EQ(segmentIndexFor(small), segmentIndexFor(small));
  EXPECT_FALSE(segmentIndexFor(nullptr)->contains({0, 0}));
}

TEST(SegmentTests, IntersectDistanceAndClosestPoints) {
  EXPECT_TRUE(segmentsIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}));
  EXPECT_TRUE(segmentsIntersect({0, 0}, {2, 0}, {2, 0}, {3, 1}));  // touching
  EXPECT_TRUE(segmentsIntersect({0, 0}, {2, 0}, {1, 0}, {3, 0}));  // collinear overlap
  EXPECT_FALSE(segmentsIntersect({0, 0}, {2, 0}, {3, 0}, {4, 0}));
  EXPECT_FALSE(segmentsIntersect({0, 0}, {2, 0}, {0, 1}, {2, 1}));
  EXPECT_DOUBLE_EQ(pointSegmentDistance({1, 1}, {0, 0}, {2, 0}), 1);
  EXPECT_DOUBLE_EQ(pointSegmentDistance({3, 4}, {0, 0}, {0, 0}), 5);
  EXPECT_DOUBLE_EQ(pointSegmentDistance({-3, 4}, {0, 0}, {2, 0}), 5);
  const auto crossing = closestPointsOfSegments({0, 0}, {2, 2}, {0, 2}, {2, 0});
  EXPECT_EQ(crossing.p, (Point{1, 1}));
  EXPECT_EQ(crossing.q, (Point{1, 1}));
  const auto apart = closestPointsOfSegments({0, 0}, {4, 0}, {2, 1}, {2, 3});
  EXPECT_EQ(apart.p, (Point{2, 0}));
  EXPECT_EQ(apart.q, (Point{2, 1}));
}

}  // namespace
}  // namespace tsr
