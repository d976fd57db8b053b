/*
 * Feeds synthetic rings, measured in millimetres, through fillPath and judges the returned stitch
 * runs by their geometry instead of comparing them with stored stitches. The tests start from one
 * set of base parameters and change the few fields they are about. Where the returned runs are not
 * enough, capture callbacks copy out the cover or the underlay on its own, because the driver sews
 * the two into one sequence. The small helpers build the shapes, count long gaps and check that
 * stitches stay out of holes.
 */
#include "fill/fill_driver.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "common/calculation_error.h"
#include "fill/gradient_fill.h"
#include "geometry/ring.h"
#include "geometry/test_shapes.h"

namespace tsr::fill {

using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;

namespace {

using geometry::testing::rectangleRing;
using geometry::testing::sampledCircle;

PathRef pathOf(const Rings& rings) { return std::make_shared<const geometry::Path>(ringsPath(rings)); }

// Later bounds depend on these numbers: 4 mm is the longest stitch the underlay test accepts, and
// the 0.4 mm spacing lies behind the 0.6 mm coverage distance and the 0.1 mm sliver that is less
// than half a row.
FillParams standard(double angle = 45) {
  FillParams p;
  p.angleDeg = angle;
  p.spacingMm = 0.4;
  p.maxStitchLenMm = 4;
  return p;
}

// Gaps between consecutive runs longer than the trim distance.
int trims(const Runs& runs) {
  // Runs must not contain an empty run, since back() and front() are read unchecked. Zero or one
  // run gives 0, because the loop starts at the second.
  int n = 0;
  for (std::size_t i = 1; i < runs.size(); ++i) n += distance(runs[i - 1].back(), runs[i].front()) > 8;
  return n;
}

// Two donuts side by side: holes and islands.
Rings twoDonuts() {
  // The discs span x from -50 to -10 and from 10 to 50, so the 20 mm between them is well over the
  // 8 mm that counts as a trim. Each hole has a radius of 8 mm, which leaves a band 12 mm wide.
  return {sampledCircle({-30, 0}, 20, 90), sampledCircle({-30, 0}, 8, 45),
          sampledCircle({30, 0}, 20, 90), sampledCircle({30, 0}, 8, 45)};
}

// Tests the middle of each stitch, because a stitch that cuts across a hole can have both ends on
// the border. A 4 mm chord across the 8 mm radius hole has its middle about 0.25 mm inside the
// hole, beyond a tolerance of 0.1. The ASSERT leaves this helper alone, so the calling test goes
// on after a failure.
void expectInsideAndHolesEmpty(const Runs& runs, const Rings& rings, double tolerance) {
  for (const Polyline& run : runs) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      const Point mid = lerp(run[i - 1], run[i], 0.5);
      if (pointInRings(mid, rings)) continue;
      double nearest = 1e9;
      for (const Polyline& ring : rings) {
        // The modulo adds the closing edge from the last point to the first, as the rings do not
        // repeat their first point.
        for (std::size_t k = 0; k < ring.size(); ++k) {
          nearest = std::min(nearest, pointSegmentDistance(mid, ring[k], ring[(k + 1) % ring.size()]));
        }
      }
      ASSERT_LE(nearest, tolerance) << mid.x << "," << mid.y;
    }
  }
}

TEST(FillPath, PatternsStayInTheirShapeAndLeaveHolesEmpty) {
  const Rings rings = twoDonuts();
  const PathRef path = pathOf(rings);
  for (FillPattern pattern : {FillPattern::kStandard, FillPattern::kBrick, FillPattern::kRandom,
                              FillPattern::kTile, FillPattern::kCrosshatch, FillPattern::kSatin,
                              FillPattern::kMeander, FillPattern::kChevron}) {
    SCOPED_TRACE(patternName(pattern));
    // With no pull compensation the tolerance is 0.1 mm; with 0.3 it grows to 0.4, so the same
    // check serves both.
    for (double pull : {0.0, 0.3}) {
      FillParams p = standard();
      p.pattern = pattern;
      p.underlay = FillUnderlay::kZigzag;
      p.pullCompMm = pull;
      auto runs = fillPath(path, p);
      // The streamed message is evaluated on failure only, so error() is not called on a
      // successful result.
      ASSERT_FALSE(runs.isError()) << runs.error().message;
      ASSERT_FALSE(runs.value().empty());
      // Row ends reach out by the pull compensation, nothing further.
      expectInsideAndHolesEmpty(runs.value(), rings, pull + 0.1);
    }
  }
}

TEST(FillPath, IslandsWithHolesFillCompletelyWithFewTrims) {
  const Rings rings = twoDonuts();
  FillParams p = standard();
  p.underlay = FillUnderlay::kZigzag;
  Runs cover;
  // Coverage is measured on the captured cover alone. Taken from the returned runs, underlay
  // stitches could hide a gap in the cover. The callback receives a reference, so the runs are
  // copied for use after the call.
  auto runs = fillPath(pathOf(rings), p, {}, {.captureCover = [&](const Runs& c) { cover = c; }});
  ASSERT_FALSE(runs.isError());
  // Every point well inside the shape has a cover stitch within a row spacing.
  std::vector<Point> points;
  for (const Polyline& run : cover) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      // Eight samples per stitch put the points of a 4 mm stitch 0.5 mm apart. The end point is
      // left out because the next stitch starts with it.
      for (int k = 0; k < 8; ++k) points.push_back(lerp(run[i - 1], run[i], k / 8.0));
    }
  }
  int missing = 0, tested = 0;
  for (double x = -50; x <= 50; x += 1.7) {
    for (double y = -20; y <= 20; y += 1.3) {
      if (!pointInRings({x, y}, rings)) continue;
      bool far = true;
      for (const Polyline& ring : rings) {
        for (std::size_t k = 0; k < ring.size(); ++k) {
          // Points within 0.5 mm of an outline are skipped, so the result does not depend on how
          // rows turn at the border.
          if (pointSegmentDistance({x, y}, ring[k], ring[(k + 1) % ring.size()]) < 0.5) far = false;
        }
      }
      if (!far) continue;
      ++tested;
      double nearest = 1e9;
      for (Point q : points) nearest = std::min(nearest, distance(q, {x, y}));
      // Between rows 0.4 mm apart a point is at most 0.2 mm from a row and 0.25 mm along it from a
      // sample, about 0.32 mm in all, so 0.6 leaves room for uneven turns.
      missing += nearest > 0.6;
    }
  }
  // Guards against an empty check: with no point tested, missing would be 0 as well.
  EXPECT_GT(tested, 300);
  EXPECT_EQ(missing, 0);
  // One trim between the islands and at most one per hole within each.
  EXPECT_LE(trims(runs.value()), 3);
}

TEST(FillPath, BelowTheFloorsIsTheFloor) {
  const PathRef path = pathOf({rectangleRing(0, 0, 3, 2)});
  FillParams low = standard(0);
  // Taken literally, these values would ask for 2000 rows of 3000 stitches on the 3 by 2 mm
  // rectangle. At the floors it is about 40 rows of 10.
  low.spacingMm = 0.001;
  low.maxStitchLenMm = 0.001;
  FillParams floor = standard(0);
  floor.spacingMm = 0.05;
  floor.maxStitchLenMm = 0.3;
  auto a = fillPath(path, low);
  auto b = fillPath(path, floor);
  ASSERT_FALSE(a.isError());
  ASSERT_FALSE(b.isError());
  // The comparison is exact, point by point, so both calls must compute with identical numbers and
  // not merely similar ones.
  EXPECT_EQ(a.value(), b.value());
}

TEST(FillPath, DegenerateShapesGiveNoRunsOrAClearError) {
  // Zero area, a sliver narrower than half a row, a self-crossing bow tie.
  EXPECT_TRUE(fillPath(pathOf({{{0, 0}, {10, 0}, {20, 0}}}), standard()).value().empty());
  EXPECT_TRUE(fillPath(pathOf({rectangleRing(0, 0, 10, 0.1)}), standard(0)).value().empty());
  // The edges cross at (5, 5), which leaves two triangles, one on the left and one on the right.
  // The crossing must neither fail nor swallow the shape.
  auto bow = fillPath(pathOf({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}), standard(0));
  ASSERT_FALSE(bow.isError());
  EXPECT_FALSE(bow.value().empty());
  // A million zigzag vertices: refused with a calculation error, not a hang.
  Polyline comb;
  // The teeth are 0.0004 mm apart and 150 mm high, 200 mm in total. A horizontal row below y = 150
  // crosses about a million edges, and some 375 rows lie there.
  for (int i = 0; i < 500000; ++i) {
    comb.push_back({i * 0.0004, 0});
    comb.push_back({i * 0.0004 + 0.0002, 150});
  }
  // These two points close the comb with a solid bar from y = 150 to 160.
  comb.push_back({200, 160});
  comb.push_back({0, 160});
  // A million vertices on a circle: simplified within 0.01 mm and filled.
  FillParams withUnderlay = standard();
  withUnderlay.underlay = FillUnderlay::kZigzag;
  auto dense = fillPath(pathOf({sampledCircle({0, 0}, 50, 1000000)}), withUnderlay);
  ASSERT_FALSE(dense.isError()) << dense.error().message;
  EXPECT_FALSE(dense.value().empty());
  // Pull compensation far beyond any hoop.
  FillParams pulled = standard();
  pulled.pullCompMm = 1e9;
  pulled.edgeContour = true;
  auto tooFar = fillPath(pathOf({rectangleRing(0, 0, 10, 10)}), pulled);
  ASSERT_TRUE(tooFar.isError());
  // The message has to name the setting at fault, so that the user can tell which value to change.
  EXPECT_NE(tooFar.error().message.find("pull compensation"), std::string::npos);
  auto refused = fillPath(pathOf({comb}), standard(0));
  ASSERT_TRUE(refused.isError());
  // The diagnostic is tested before it is dereferenced below. The expected stage is the string
  // fillFailure hands to wrapCalculationError.
  ASSERT_TRUE(refused.error().diagnostic);
  EXPECT_EQ(refused.error().diagnostic->stage, "fill");
}

TEST(FillPath, OtherConstructionsFillTheShapeThroughTheDriver) {
  FillParams p = standard();
  p.pattern = FillPattern::kContour;
  auto runs = fillPath(pathOf({rectangleRing(0, 0, 10, 10)}), p);
  ASSERT_FALSE(runs.isError()) << runs.error().message;
  ASSERT_FALSE(runs.value().empty());
  for (const Polyline& run : runs.value()) {
    for (Point q : run) {
      // The 0.1 mm slack allows for rounding and small offsets at the border of the square.
      EXPECT_TRUE(q.x >= -0.1 && q.x <= 10.1 && q.y >= -0.1 && q.y <= 10.1) << q.x << ", " << q.y;
    }
  }
  // A guide curve fills as well.
  FillParams guided = standard();
  // Two points are the fewest fillAngle accepts as a guide. For a pattern that follows guides,
  // this one gives an angle of about -16.7 degrees.
  guided.guideCurve = {{0, 0}, {10, 3}};
  auto rows = fillPath(pathOf({rectangleRing(0, 0, 10, 10)}), guided);
  ASSERT_FALSE(rows.isError());
  EXPECT_FALSE(rows.value().empty());
}

TEST(FillPath, UnderlayComesFirstAndIsSewnIntoTheCoverWithoutATrim) {
  FillParams p = standard();
  for (FillUnderlay kind : {FillUnderlay::kZigzag, FillUnderlay::kGrid, FillUnderlay::kEdgeRun,
                            FillUnderlay::kCenterWalk, FillUnderlay::kCenterZigzag}) {
    SCOPED_TRACE(static_cast<int>(kind));
    p.underlay = kind;
    Runs cover, underlay;
    auto runs = fillPath(pathOf({rectangleRing(0, 0, 40, 30)}), p, {},
                         {.captureCover = [&](const Runs& c) { cover = c; },
                          .captureUnderlay = [&](const Runs& u) { underlay = u; }});
    ASSERT_FALSE(runs.isError());
    ASSERT_FALSE(underlay.empty());
    ASSERT_FALSE(cover.empty());
    // One run from the underlay's start through the whole first cover run:
    // the travel between them is sewn, never jumped.
    ASSERT_EQ(runs.value().size(), cover.size());
    const Polyline& first = runs.value().front();
    EXPECT_EQ(first.front(), underlay.front().front());
    // Needed before the std::equal below, which reads as many points from the first run as the
    // cover run has.
    ASSERT_GE(first.size(), cover.front().size());
    // Reverse iterators compare the tails, so the first run must end with the complete first cover
    // run, whatever precedes it.
    EXPECT_TRUE(std::equal(cover.front().rbegin(), cover.front().rend(), first.rbegin()));
    // The limit also covers the travel from underlay to cover, with 1e-9 for rounding.
    for (std::size_t i = 1; i < first.size(); ++i) ASSERT_LE(distance(first[i - 1], first[i]), 4 + 1e-9) << i;
    // The underlay keeps its margin off the border, where it would show.
    for (const Polyline& run : underlay) {
      for (Point q : run) {
        EXPECT_TRUE(q.x > 0.2 && q.x < 39.8 && q.y > 0.2 && q.y < 29.8) << q.x << "," << q.y;
      }
    }
  }
}

TEST(FillPath, StartNearPlansTheUnderlayFromThere) {
  FillParams p = standard();
  p.underlay = FillUnderlay::kZigzag;
  // The zigzag rows run across the fill angle and end at the corners
  // (0, 30) and (40, 0); either pen gets the underlay started at its side.
  const Point pens[] = {{1, 29}, {39, 1}};
  for (int i = 0; i < 2; ++i) {
    auto runs = fillPath(pathOf({rectangleRing(0, 0, 40, 30)}), p, {}, {.startNear = pens[i]});
    ASSERT_FALSE(runs.isError());
    const Point first = runs.value().front().front();
    // A pen lies about 1.4 mm from its own corner and about 48.6 mm from the opposite one, so 8 mm
    // clearly separates the two sides.
    EXPECT_LT(distance(first, pens[i]), 8) << first.x << "," << first.y;
  }
}

TEST(FillPath, EdgeContourFollowsEachIsland) {
  FillParams p = standard();
  p.edgeContour = true;
  const Rings rings = {rectangleRing(0, 0, 10, 10), rectangleRing(30, 0, 40, 10)};
  Runs cover;
  auto runs = fillPath(pathOf(rings), p, {}, {.captureCover = [&](const Runs& c) { cover = c; }});
  ASSERT_FALSE(runs.isError());
  // Each island's last run ends on its own outline.
  int onLeft = 0, onRight = 0;
  for (const Polyline& run : cover) {
    const Point e = run.back();
    // The first condition picks the left island, the others ask for one of its four sides. A run
    // ending at (5, 10) counts, one ending at (5, 5) does not.
    if (e.x <= 10 + 1e-6 && (e.x < 1e-6 || e.x > 10 - 1e-6 || e.y < 1e-6 || e.y > 10 - 1e-6)) ++onLeft;
    if (e.x >= 30 - 1e-6 && (e.x < 30 + 1e-6 || e.x > 40 - 1e-6 || e.y < 1e-6 || e.y > 10 - 1e-6)) ++onRight;
  }
  // At least one, as other cover runs of the island may end in its interior.
  EXPECT_GE(onLeft, 1);
  EXPECT_GE(onRight, 1);
}

TEST(FillPath, GradientOnAnInapplicablePatternFillsWithPartOneAlone) {
  FillParams p = standard();
  p.pattern = FillPattern::kCrosshatch;
  p.underlay = FillUnderlay::kZigzag;
  p.gradient = GradientSpec{.colorId = "c2", .position = 0.5, .width = 0.2};
  const PathRef path = pathOf({rectangleRing(0, 0, 20, 20)});
  auto part1 = fillPath(path, p);
  ASSERT_FALSE(part1.isError());
  EXPECT_FALSE(part1.value().empty());
  // Part two must come back empty and without an error, or the shape would be stitched a second
  // time in the other colour.
  p.gradient->part = 2;
  auto part2 = fillPath(path, p);
  ASSERT_FALSE(part2.isError());
  EXPECT_TRUE(part2.value().empty());
}

TEST(FillPath, GradientPartsShareTheRowsAndPartTwoHasNoUnderlay) {
  FillParams p = standard(0);
  p.underlay = FillUnderlay::kZigzag;
  p.gradient = GradientSpec{.colorId = "c2", .position = 0.5, .width = 0.2};
  // At angle 0 the rows run along x, so the gradient can be read from x alone: its middle is at
  // 0.5 * 50 = 25 mm and its width is 0.2 * 50 = 10 mm.
  const PathRef path = pathOf({rectangleRing(0, 0, 50, 20)});
  Runs cover1, under2;
  auto part1 = fillPath(path, p, {}, {.captureCover = [&](const Runs& c) { cover1 = c; }});
  p.gradient->part = 2;
  auto part2 = fillPath(path, p, {}, {.captureUnderlay = [&](const Runs& u) { under2 = u; }});
  ASSERT_FALSE(part1.isError());
  ASSERT_FALSE(part2.isError());
  EXPECT_TRUE(under2.empty());
  double max1 = 0, min2 = 1e9;
  for (const Polyline& run : cover1) {
    for (Point q : run) max1 = std::max(max1, q.x);
  }
  for (const Polyline& run : part2.value()) {
    for (Point q : run) min2 = std::min(min2, q.x);
  }
  // The band runs from 20 to 30 mm; the colours overlap by 0.85 on each side.
  EXPECT_LE(max1, 30.85 + 1e-6);
  // Part one may end anywhere from 20 + 0.85 to 30 + 0.85, and part two may start anywhere from 20
  // - 0.85 to 30 - 0.85.
  EXPECT_GE(max1, 20.85 - 1e-6);
  EXPECT_GE(min2, 19.15 - 1e-6);
  EXPECT_LE(min2, 29.15 + 1e-6);
}

TEST(FillPath, MeanderGradientPartsStitchTheirOwnSides) {
  FillParams p = standard(0);
  p.pattern = FillPattern::kMeander;
  p.gradient = GradientSpec{.colorId = "c2", .position = 0.5, .width = 0.2};
  const PathRef path = pathOf({rectangleRing(0, 0, 60, 20)});
  auto extent = [](const Runs& runs) {
    // With no runs these starting values come back unchanged and fail the checks below: 1e9 is not
    // below 1, and -1e9 is not above 59.
    double lo = 1e9, hi = -1e9;
    for (const Polyline& run : runs) {
      for (Point q : run) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
    }
    return std::pair{lo, hi};
  };
  auto part1 = fillPath(path, p);
  p.gradient->part = 2;
  auto part2 = fillPath(path, p);
  ASSERT_FALSE(part1.isError());
  ASSERT_FALSE(part2.isError());
  // The band spans 24 … 36 mm; each part keeps to its side of it.
  auto [lo1, hi1] = extent(part1.value());
  auto [lo2, hi2] = extent(part2.value());
  // The outer ends must come within 1 mm of the rectangle's sides at 0 and 60, while the inner
  // ends may pass the band by up to 2 mm, to 38 and to 22.
  EXPECT_LT(lo1, 1);
  EXPECT_LT(hi1, 38);
  EXPECT_GT(lo2, 22);
  EXPECT_GT(hi2, 59);
}

}  // namespace
}  // namespace tsr::fill
