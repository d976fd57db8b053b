/*
 * Checks SegmentIndex, a spatial index over closed rings, mostly by putting the same question to
 * it and to a plain loop over the edges and demanding equal answers. The shapes steer the queries
 * down different internal routes: too few points for an index, bands, and the box tree behind
 * crowded or absent bands. Where the route matters, hasBins() or edges() is asserted first,
 * because otherwise a case could pass without reaching it. Further tests fix the answers for
 * empty, degenerate and non-finite input, the sharing done by segmentIndexFor, and the segment
 * helpers.
 */
#include "geometry/segment_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/ring.h"

namespace tsr::geometry {
namespace {

// The first point is not repeated at the end: the angle stops one step short of a full turn, and
// readers join the last point to the first. Point 0 lies straight to the right of the centre.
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
        // The modulo adds the closing edge from the last point to the first; without it the
        // reference distance would miss one edge of the ring.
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

// Where a band holds too many edges to scan, or the index has no bands at
// all, the inside test asks the box tree for the edges beside the point's
// ray; its answers must be the plain test's, on vertices and edges too.
TEST(SegmentIndex, CrowdedBandsAndBandlessIndexesAnswerLikeThePlainTest) {
  Polyline comb;  // 400 teeth 0.1 mm apart, every band crowded by them
  for (int k = 0; k < 400; ++k) {
    comb.insert(comb.end(), {{k * 0.1, 0}, {k * 0.1, 5.0 + k % 7}, {k * 0.1 + 0.05, 5.0 + k % 7}, {k * 0.1 + 0.05, 0.5}});
  }
  comb.insert(comb.end(), {{40, -1}, {0, -1}});
  Polyline stairs;  // risers of 0.005 mm: 400 of them in every band
  for (int k = 0; k < 4000; ++k) stairs.insert(stairs.end(), {{k * 0.01, k * 0.005}, {k * 0.01 + 0.01, k * 0.005}});
  stairs.insert(stairs.end(), {{40, 30}, {0, 30}});
  struct Case {
    const char* name;
    std::vector<Polyline> rings;
    bool bins;
  } cases[] = {
      {"a circle of 80,000 points has too many band entries for bands", {circleRing({0, 0}, 50, 80000)}, false},
      {"a comb", {comb}, true},
      {"stairs", {stairs}, true},
      {"a circle with a hole, both finely sampled", {circleRing({0, 0}, 20, 30000), circleRing({1, 0}, 10, 30000)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SegmentIndex index(c.rings);
    // Pins the route first: without bands the queries go to the box tree, with them to the bands
    // unless these are too crowded.
    ASSERT_EQ(index.hasBins(), c.bins);
    const Polyline& ring = c.rings.front();
    Box box;
    for (Point p : ring) extendBox(box, p);
    for (std::size_t k = 0; k < 1000; ++k) {
      // The ring sizes here are 80000, 1602, 8002 and 30000, and the prime 7919 divides none of
      // them, so the 1000 picks are distinct vertices scattered round the ring.
      const Point vertex = ring[(k * 7919) % ring.size()];
      const Point next = ring[((k * 7919) + 1) % ring.size()];
      // The third probe lies left of the box at exactly the vertex's height. A level line from it
      // runs through the vertex, where a crossing could be counted twice or missed.
      const Point probes[] = {vertex, lerp(vertex, next, 0.5), {box.minX - 1, vertex.y},
                              {box.minX + (box.maxX - box.minX) * (k % 101) / 100.0,
                               box.minY + (box.maxY - box.minY) * (k % 97) / 96.0}};
      for (Point p : probes) ASSERT_EQ(index.contains(p), pointInRings(p, c.rings)) << p.x << " " << p.y;
    }
  }
}

TEST(SegmentIndex, ThirtyOnePointsAnswerLikeTheIndexedForm) {
  // The same square outline once with 31 points and once with 32 (one edge
  // split at its middle): every answer must agree.
  Polyline small;
  // Points 0 to 15 run along y = 0 from x = 0 to 15, points 16 to 30 come back along y = 5 from x
  // = 15 to 1, and the closing edge slants from (1, 5) to (0, 0).
  for (int i = 0; i < 31; ++i) small.push_back(i < 16 ? Point{i * 1.0, 0} : Point{15.0 - (i - 16), 5});
  Polyline large = small;
  // Index 16 falls between (15, 0) and (15, 5), so the new point halves that side and leaves the
  // shape unchanged.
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
  // The probes lie on the bottom and top sides of the square hole, where the answer hangs on the
  // tie rule alone, so the test asks only for the plain test's answer.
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
  // The segment is 20 long, so y = -3 is reached at 7 / 20 = 0.35 and y = 3 at 13 / 20 = 0.65;
  // with the fixed 0 and 1 that makes at least four cuts.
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
  // Both ends lie outside here. The two checks after it show that a clearance of zero or NaN is
  // refused even for the segment that passes with clearance 1.
  EXPECT_FALSE(index.clearSegment({15, 0}, {16, 0}, 1e9));
  EXPECT_FALSE(index.clearSegment({-5, 0}, {5, 0}, 0));
  EXPECT_FALSE(index.clearSegment({-5, 0}, {5, 0}, NAN));
}

TEST(SegmentIndex, HugeOrNonFiniteCoordinatesMakeItInvalid) {
  for (double bad : {2e9, double(INFINITY), double(NAN)}) {
    std::vector<Polyline> rings = {circleRing({0, 0}, 10, 40)};
    // One bad point out of 40 makes the whole index invalid. Cuts then shrink to the two ends and
    // clearSegment refuses, while contains still has to match the plain test.
    rings[0][3] = {bad, 0};
    const SegmentIndex index(rings);
    EXPECT_FALSE(index.valid());
    EXPECT_EQ(index.segmentCuts({-20, 0}, {20, 0}), (std::vector<double>{0, 1}));
    EXPECT_EQ(index.contains({0, 0.5}), pointInRings({0, 0.5}, rings));
    EXPECT_FALSE(index.clearSegment({0, 0}, {1, 0}, 0.1));
  }
  const SegmentIndex index({circleRing({0, 0}, 10, 40)});
  EXPECT_FALSE(index.contains({NAN, 0}));
  // The limit on ring coordinates does not hold for the queried point: 3e9 is beyond the 2e9
  // refused above, yet the distance must come out within 1.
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
  // The copy is another record with equal points, so this passes only if the lookup goes by
  // content as well.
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
  // The foot of the perpendicular would be at x = -3, before the segment starts, so the distance
  // runs to the end (0, 0) and is the hypotenuse of 3 and 4.
  EXPECT_DOUBLE_EQ(pointSegmentDistance({-3, 4}, {0, 0}, {2, 0}), 5);
  const auto crossing = closestPointsOfSegments({0, 0}, {2, 2}, {0, 2}, {2, 0});
  EXPECT_EQ(crossing.p, (Point{1, 1}));
  EXPECT_EQ(crossing.q, (Point{1, 1}));
  const auto apart = closestPointsOfSegments({0, 0}, {4, 0}, {2, 1}, {2, 3});
  EXPECT_EQ(apart.p, (Point{2, 0}));
  EXPECT_EQ(apart.q, (Point{2, 1}));
}

}  // namespace
}  // namespace tsr::geometry
