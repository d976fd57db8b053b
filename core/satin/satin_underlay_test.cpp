/*
 * Checks the narrow-column run, the centre run, long-stitch splitting and both underlays on small
 * shapes whose results can be worked out by hand. Helpers build straight columns with a chosen
 * width and measure the runs that come back. Later tests run the column planner on sample letters
 * and feed in NaN, huge and very long input. Comparisons are exact where the arithmetic allows it
 * and otherwise leave a small tolerance for rounding.
 */
#include "satin/satin_underlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "geometry/test_shapes.h"
#include "satin/column_planner.h"
#include "satin/internal/test_shapes.h"
#include "tests/satin_letters.h"

namespace tsr::satin {
namespace {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;
using model::SatinUnderlay;

using geometry::testing::rectangleRing;
using testing::longestStitch;

// Rungs across a column along x whose width at x is width(x), every step.
std::vector<Rung> columnRungs(double length, double step, const std::function<double(double)>& width) {
  // x is summed step by step, so the 1e-9 keeps the last rung when rounding carries it just past
  // the length. Length 2 with step 0.5 gives five rungs.
  std::vector<Rung> rungs;
  for (double x = 0; x <= length + 1e-9; x += step) {
    const double w = width(x);
    rungs.push_back({{x, -w / 2}, {x, w / 2}});
  }
  return rungs;
}

// Tests the needle points only, not the stitches between them; the 1e-9 forgives rounding at
// exactly the clearance.
bool allInside(const Polyline& run, const std::vector<Polyline>& rings, double clearance) {
  const geometry::SegmentIndex index(rings);
  for (Point p : run) {
    if (!index.contains(p) || index.distance(p) < clearance - 1e-9) return false;
  }
  return true;
}

TEST(NarrowColumnRun, WideColumnZigzagsFromSideToSide) {
  const std::vector<Rung> rungs = columnRungs(2, 0.5, [](double) { return 3.0; });
  const Polyline run = narrowColumnRun(rungs);
  ASSERT_EQ(run.size(), rungs.size());
  for (std::size_t i = 0; i < run.size(); ++i) EXPECT_EQ(run[i], i % 2 == 0 ? rungs[i].a : rungs[i].b);
  // A single rung has no opposite side to go to, so the run is empty.
  EXPECT_TRUE(narrowColumnRun({rungs[0]}).empty());
  // Five rungs end on side a at x = 2, away from the start, so closing has to append the first
  // point.
  const Polyline closed = narrowColumnRun(rungs, Closure::kClosed);
  EXPECT_EQ(closed.back(), closed.front());
}

TEST(NarrowColumnRun, ColumnUnderTheNarrowLimitIsOneCentreLine) {
  // A declared usable width wins over the rung's length.
  std::vector<Rung> rungs = columnRungs(9, 0.4, [](double) { return 3.0; });
  // The side points stay 3 mm apart. Were the distance used instead, the run would zigzag and
  // leave the axis.
  for (Rung& rung : rungs) rung.widthMm = 0.8;
  const Polyline run = narrowColumnRun(rungs);
  // The last rung stands at 8.8 mm, which takes at least five stitches of up to 2 mm, hence six
  // points.
  ASSERT_GE(run.size(), 6u);
  EXPECT_EQ(run.front(), (Point{0, 0}));
  EXPECT_NEAR(run.back().x, rungs.back().a.x, 1e-12);
  for (Point p : run) EXPECT_EQ(p.y, 0);
  EXPECT_LE(longestStitch(run), 2 + 1e-9);
  // A column that is narrow all along gets no underlay, though the same rungs do give a cover.
  EXPECT_TRUE(narrowColumnRun(rungs, Closure::kOpen, StitchLayer::kUnderlay).empty());
}

TEST(NarrowColumnRun, NarrowWaistIsStitchedAlongItsCentreBetweenOneMillimetrePoints) {
  // 3 mm, down to 0.5 mm over x = 4…6, back to 3 mm over 6…8: the width is
  // exactly 1 mm at x = 4 + 2·(2/2.5) = 5.6 and at 8.4 on the way back.
  auto width = [](double x) {
    if (x <= 4) return 3.0;
    if (x <= 6) return 3 - 2.5 * (x - 4) / 2;
    if (x <= 8) return 0.5;
    if (x <= 10) return 0.5 + 2.5 * (x - 8) / 2;
    return 3.0;
  };
  const std::vector<Rung> rungs = columnRungs(14, 0.4, width);
  const Polyline run = narrowColumnRun(rungs);
  std::vector<std::size_t> onAxis;
  for (std::size_t i = 0; i < run.size(); ++i) {
    // The rungs lie symmetrically about the axis, so a midpoint has y exactly 0 while a side point
    // never does.
    if (run[i].y == 0) onAxis.push_back(i);
  }
  ASSERT_GE(onAxis.size(), 3u);
  // The centre stretch is one unbroken block of points on the axis.
  EXPECT_EQ(onAxis.back() - onAxis.front() + 1, onAxis.size());
  // The first 1 mm point lies between the rungs at 5.6 and 6.0, where the
  // interpolated rung is 1 mm wide.
  const Point narrowing = run[onAxis.front()];
  const Point widening = run[onAxis.back()];
  // The bounds lie one rung step either side of 5.6 and 8.4. Rungs stand almost exactly there, and
  // the rounding of the summed x decides whether such a rung counts as wide or narrow.
  EXPECT_GT(narrowing.x, 5.2);
  EXPECT_LT(narrowing.x, 6.0);
  EXPECT_GT(widening.x, 8.0);
  EXPECT_LT(widening.x, 8.8);
  for (std::size_t i = 0; i < onAxis.front(); ++i) EXPECT_NE(run[i].y, 0) << i;
  for (std::size_t i = onAxis.back() + 1; i < run.size(); ++i) EXPECT_NE(run[i].y, 0) << i;
  // A zigzag stitch over 3 mm that advances 0.4 mm is about 3.03 mm long, so the limit sits a
  // little above the width.
  EXPECT_LE(longestStitch(run), 3.2);
}

TEST(ColumnCenterRun, KindsRepeatTheStitches) {
  const std::vector<Polyline> rings{rectangleRing(-1, -1, 6, 1)};
  const Polyline line{{0, 0}, {5, 0}};
  const Polyline single = columnCenterRun(line, rings, CenterRunKind::kSingle);
  // Five millimetres at no more than 1.1 mm a stitch need at least five stitches, so six points.
  ASSERT_GE(single.size(), 6u);
  EXPECT_LE(longestStitch(single), 1.1 + 1e-9);
  const std::size_t stitches = single.size() - 1;
  // Every stitch adds three points after the shared first one: five stitches would give 16.
  EXPECT_EQ(columnCenterRun(line, rings, CenterRunKind::kTriple).size(), 1 + 3 * stitches);
  const Polyline stem = columnCenterRun(line, rings, CenterRunKind::kStem);
  // The first stitch contributes two points and each later one three: five stitches would give 14.
  EXPECT_EQ(stem.size(), 2 + 3 * (stitches - 1));
  EXPECT_EQ(stem[1], single[1]);
  // The order is 0, 1, 2, 1, 2, so index 3 is the step back and index 4 the second step forward.
  EXPECT_EQ(stem[3], single[1]);
  EXPECT_EQ(stem[4], single[2]);
}

TEST(ColumnCenterRun, CentreRoundATightBendStaysInsideTheBand) {
  // An L-shaped band 0.8 mm wide; its centre line turns at (5, 0). Straight
  // stitches of the simplified line would cut the inner corner.
  const std::vector<Polyline> rings{{{-0.4, -0.4}, {5.4, -0.4}, {5.4, 5}, {4.6, 5}, {4.6, 0.4}, {-0.4, 0.4}}};
  // Samples every 0.1 mm along both arms, with the corner point given once.
  Polyline line;
  for (int k = 0; k <= 50; ++k) line.push_back({0.1 * k, 0});
  for (int k = 1; k <= 45; ++k) line.push_back({5, 0.1 * k});
  const Polyline run = columnCenterRun(line, rings, CenterRunKind::kSingle);
  const geometry::SegmentIndex index(rings);
  for (std::size_t i = 1; i < run.size(); ++i) {
    const std::vector<double> cuts = index.segmentCuts(run[i - 1], run[i]);
    // Two cuts are what a stitch that stays on one side of the outline is expected to report; more
    // mean that it crosses.
    EXPECT_EQ(cuts.size(), 2u) << "stitch " << i << " crosses the outline";
    // The cut count alone would also accept a stitch lying wholly outside, so its middle is tested
    // as well.
    EXPECT_TRUE(index.contains(geometry::lerp(run[i - 1], run[i], 0.5)));
  }
  EXPECT_LE(longestStitch(run), 1.1 + 1e-9);
  // The search may choose among the points between, but the run must still begin and end where the
  // line does.
  EXPECT_EQ(run.front(), line.front());
  EXPECT_EQ(run.back(), line.back());
}

TEST(ColumnCenterRun, DegenerateLines) {
  const std::vector<Polyline> rings{rectangleRing(-1, -1, 6, 1)};
  EXPECT_TRUE(columnCenterRun({}, rings, CenterRunKind::kTriple).empty());
  // The two equal points collapse into one, and a line of one point comes back without repeats.
  EXPECT_EQ(columnCenterRun({{1, 0}, {1, 0}}, rings, CenterRunKind::kStem), (Polyline{{1, 0}}));
  // Without a shape no stitch counts as inside: the simplified line stands.
  EXPECT_EQ(columnCenterRun({{0, 0}, {2, 0}}, {}, CenterRunKind::kSingle), (Polyline{{0, 0}, {1, 0}, {2, 0}}));
}

TEST(SatinSplitLong, LongStitchesAreCutWithAlternatingJitter) {
  const std::vector<Polyline> rings{rectangleRing(-1, -1, 21, 21)};
  // Two 20 mm satin stitches: the first (even) cut before the thirds, the
  // second (odd) after them, by 6 % of the stitch.
  const Runs out = satinSplitLong({{{0, 0}, {20, 0}, {20, 20}}}, rings, 8);
  ASSERT_EQ(out.size(), 1u);
  // The first stitch falls into pieces of 5.47, 6.67 and 7.87 mm and the second has them in
  // reverse, so the longest stays under 8 mm.
  const Polyline expected{{0, 0}, {20 * (1.0 / 3 - 0.06), 0}, {20 * (2.0 / 3 - 0.06), 0}, {20, 0},
                     {20, 20 * (1.0 / 3 + 0.06)}, {20, 20 * (2.0 / 3 + 0.06)}, {20, 20}};
  ASSERT_EQ(out[0].size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(out[0][i].x, expected[i].x, 1e-12) << i;
    EXPECT_NEAR(out[0][i].y, expected[i].y, 1e-12) << i;
  }
  EXPECT_LE(longestStitch(out[0]), 8);
}

TEST(SatinSplitLong, JitterNeverMakesAPieceLongerThanAllowed) {
  const std::vector<Polyline> rings{rectangleRing(-1, -1, 30, 1)};
  // The lengths include 24, where three pieces are exactly 8 mm and leave no room for jitter, and
  // 23.9, which leaves hardly any.
  for (double length : {8.01, 9.5, 12.0, 16.5, 23.9, 24.0, 29.0}) {
    const Polyline run{{0, 0}, {length, 0}, {0, 0.5}};
    const Runs out = satinSplitLong({run}, rings, 8, 0);
    ASSERT_EQ(out.size(), 1u) << length;
    EXPECT_LE(longestStitch(out[0]), 8 + 1e-12) << length;
    // The jitter must not be paid for with extra pieces. For length 24 the way out takes 3 and the
    // slightly longer way back 4, so the run has 8 points.
    const double pieces = std::ceil(length / 8) + std::ceil(geometry::distance(run[1], run[2]) / 8);
    EXPECT_EQ(out[0].size(), 1 + static_cast<std::size_t>(pieces)) << length;
  }
}

TEST(SatinSplitLong, LongestThatIsNotAPositiveNumberSplitsNothing) {
  const Runs runs{{{0, 0}, {20, 0}}, {{5, 5}}};
  for (double longest : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    // The runs come back untouched: the stitch leaving the small rectangle is not cut, and the
    // single point outside it is kept.
    EXPECT_EQ(satinSplitLong(runs, {rectangleRing(-1, -1, 1, 1)}, longest), runs) << longest;
  }
}

TEST(SatinSplitLong, StitchCrossingAHoleIsCutAtItsEdges) {
  // The second ring lies inside the first and is a hole from x = 8 to 12, so the stitch at y = 5
  // has to stop at one edge and resume at the other.
  const std::vector<Polyline> rings{rectangleRing(0, 0, 20, 10), rectangleRing(8, 2, 12, 8)};
  const Runs out = satinSplitLong({{{1, 5}, {19, 5}, {19, 6}}}, rings, 8);
  // Both remaining pieces are 7 mm long, under the limit, so only the hole divides the run.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].front(), (Point{1, 5}));
  EXPECT_NEAR(out[0].back().x, 8, 1e-12);
  EXPECT_NEAR(out[1].front().x, 12, 1e-12);
  EXPECT_EQ(out[1].back(), (Point{19, 6}));
  // A needle point too close to its predecessor goes, the run carries on.
  const Runs close = satinSplitLong({{{1, 1}, {3, 1}, {3.01, 1}, {5, 1}}}, rings, 8, 0);
  EXPECT_EQ(close, (Runs{{{1, 1}, {3, 1}, {5, 1}}}));
  // Wholly outside, or a single point: nothing.
  EXPECT_TRUE(satinSplitLong({{{9, 5}, {11, 5}}, {{1, 1}}}, rings, 8).empty());
}

TEST(SatinSplitLong, CrowdedPointsGoWhereTheSkippingStitchStaysInside) {
  const std::vector<Polyline> rings{rectangleRing(0, 0, 10, 10)};
  const Polyline crowded{{1, 1}, {3, 1}, {3.1, 1.01}, {5, 1}};
  // The two middle points are about 0.1005 mm apart, under the default 0.2 mm step, and it is the
  // earlier one that goes.
  EXPECT_EQ(satinSplitLong({crowded}, rings, 8), (Runs{{{1, 1}, {3.1, 1.01}, {5, 1}}}));
  // With the step at 0 the same pair stays, as its spacing is not under the minimum.
  EXPECT_EQ(satinSplitLong({crowded}, rings, 8, 0), (Runs{crowded}));
  // The clearance keeps the chord 0.3 mm off the outline: the run along the
  // edge keeps its points.
  const Polyline alongEdge{{1, 0.1}, {3, 0.1}, {3.1, 0.1}, {5, 0.1}};
  // The points lie only 0.1 mm from the edge, so no stitch that skips one can keep the 0.3 mm
  // clearance.
  EXPECT_EQ(satinSplitLong({alongEdge}, rings, 8, 0.2, 0.3), (Runs{alongEdge}));
}

TEST(SatinSplitLong, HugeAndBrokenCoordinatesEndQuickly) {
  const double huge = 1e300;
  const Runs out = satinSplitLong({{{0, 0}, {huge, 0}}, {{0, 0}, {std::nan(""), 1}, {2, 2}}}, {}, 8);
  // Splitting 1e300 mm into 8 mm pieces would never finish, so the number of points has to be
  // bounded whatever the length.
  for (const Polyline& run : out) EXPECT_LE(run.size(), 200002u);
  // A longest stitch far under the spacing floor splits at the floor.
  const Runs fine = satinSplitLong({{{0, 0}, {1, 0}}}, {}, 1e-9);
  ASSERT_EQ(fine.size(), 1u);
  // One millimetre in eleven points means ten pieces of 0.1 mm, not the billion that 1e-9 asks
  // for.
  EXPECT_EQ(fine[0].size(), 11u);
}

TEST(CentreWalkUnderlay, WalksTheLineEveryTwoMillimetresWhereThereIsRoom) {
  const std::vector<Polyline> band{rectangleRing(-1, -2, 11, 2)};
  const Polyline line{{0, 0}, {10, 0}};
  // The ends lie 1 mm from the short sides and so count as 2 mm wide; both points are wide and the
  // 10 mm line is resampled into six points.
  const Polyline walk = centreWalkUnderlay(line, Closure::kOpen, band);
  ASSERT_EQ(walk.size(), 6u);
  for (std::size_t i = 0; i < walk.size(); ++i) EXPECT_NEAR(walk[i].x, 2.0 * i, 1e-9);
  // No point lies 0.5 mm inside a band 0.8 mm wide.
  EXPECT_TRUE(centreWalkUnderlay(line, Closure::kOpen, {rectangleRing(-1, -0.4, 11, 0.4)}).empty());
  // One point makes one rung, too few for a run.
  EXPECT_TRUE(centreWalkUnderlay({{0, 0}}, Closure::kOpen, band).empty());
}

// A straight column along x, rungs every 0.4 mm, in its own rectangle.
struct StraightColumn {
  std::vector<Polyline> rings;
  std::vector<Column> columns;
};
// The rectangle ends exactly at the first and last rung, so those rungs lie on the outline.
StraightColumn straightColumn(double length, double width) {
  Column column;
  for (double x = 0; x <= length + 1e-9; x += 0.4) {
    column.push_back({{x, -width / 2}, {x, width / 2}, {x, 0}, width});
  }
  return {{rectangleRing(0, -width / 2, length, width / 2)}, {column}};
}

// The column's axis is y = 0, so a point off it can only come from a zigzag leg.
std::size_t pointsOffAxis(const Runs& runs) {
  std::size_t count = 0;
  for (const Polyline& run : runs) {
    for (Point p : run) count += std::abs(p.y) > 1e-9;
  }
  return count;
}

TEST(SatinColumnUnderlay, WidthDecidesWhichUnderlayAColumnGets) {
  struct Case {
    double width;
    SatinUnderlay kind;
    bool any;
    bool zigzag;
  };
  // At 1 mm there is no underlay at all, at 3 mm a zigzag request gives points on the axis only,
  // and at 6 mm the legs appear. The centre walk stays on the axis at either width.
  for (const Case& c : {Case{1, SatinUnderlay::kCenterZigzag, false, false},
                        Case{3, SatinUnderlay::kZigzag, true, false},
                        Case{3, SatinUnderlay::kCenterWalk, true, false},
                        Case{6, SatinUnderlay::kZigzag, true, true},
                        Case{6, SatinUnderlay::kCenterZigzag, true, true},
                        Case{6, SatinUnderlay::kCenterWalk, true, false},
                        Case{6, SatinUnderlay::kNone, false, false}}) {
    const StraightColumn column = straightColumn(20, c.width);
    const Runs runs = satinColumnUnderlay(column.columns, column.rings, c.kind);
    EXPECT_EQ(!runs.empty(), c.any) << c.width << " " << static_cast<int>(c.kind);
    EXPECT_EQ(pointsOffAxis(runs) > 0, c.zigzag) << c.width << " " << static_cast<int>(c.kind);
  }
}

TEST(SatinColumnUnderlay, UnderlayKeepsOffTheOutlineWithShortStitches) {
  // A quarter ring band 5 mm wide: the zigzag legs cross a curved column.
  const testing::QuarterBand band = testing::quarterBand(6, 11, 90);
  const Column& column = band.column;
  const std::vector<Polyline> rings{band.ring};
  for (SatinUnderlay kind : {SatinUnderlay::kCenterWalk, SatinUnderlay::kZigzag, SatinUnderlay::kCenterZigzag}) {
    const Runs runs = satinColumnUnderlay({column}, rings, kind);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.size(), 1u) << "the pieces join into one run";
    for (const Polyline& run : runs) {
      EXPECT_TRUE(allInside(run, rings, 0.3)) << static_cast<int>(kind);
      // Centre walk steps are at most 2 mm, while the zigzag kinds may take up to 4 mm.
      EXPECT_LE(longestStitch(run), kind == SatinUnderlay::kCenterWalk ? 2 + 1e-9 : 4 + 1e-9);
      for (std::size_t i = 1; i < run.size(); ++i) {
        // A lower limit too: where pieces are joined, no tiny stitch may be left.
        EXPECT_GE(geometry::distance(run[i - 1], run[i]), 0.25) << static_cast<int>(kind) << " " << i;
      }
    }
  }
}

// The underlay of every planned letter and band keeps off the outline, with
// stitches no longer than its 4 mm legs.
TEST(SatinColumnUnderlay, PlannedLettersKeepTheirUnderlayInside) {
  model::SatinParams params;
  int underlaid = 0;
  for (const tsr::testing::SatinShape& shape : tsr::testing::satinShapes()) {
    SCOPED_TRACE(shape.name);
    for (SatinUnderlay kind : {SatinUnderlay::kZigzag, SatinUnderlay::kCenterZigzag}) {
      params.underlay = kind;
      const std::optional<PlannerResult> planned = satinColumnPlanner(*shape.path, params, 0.4, 8, {});
      // The planner may return nothing for a shape, which is then skipped.
      if (!planned) continue;
      // The clearance is measured against the rings the planner worked with, which it returns with
      // the plan.
      const geometry::SegmentIndex index(planned->rings);
      for (const Polyline& run : planned->underlay) {
        ++underlaid;
        EXPECT_LE(longestStitch(run), 4 + 1e-9);
        for (Point p : run) {
          ASSERT_TRUE(index.contains(p)) << p.x << " " << p.y;
          EXPECT_GE(index.distance(p), 0.3 - 1e-9) << p.x << " " << p.y;
        }
      }
    }
  }
  // Without this count the test would pass even if every shape were skipped or had no underlay.
  EXPECT_GT(underlaid, 10);
}

TEST(SatinUnderlayStitching, BrokenInputGivesNothingOrFinitePoints) {
  const double nan = std::nan("");
  const std::vector<Polyline> rings{rectangleRing(-1, -3, 101, 3)};
  // A hundred thousand rungs only 0.001 mm apart, to show that the work and the output stay
  // bounded.
  std::vector<Rung> many;
  Column long_;
  for (int i = 0; i < 100000; ++i) {
    const double x = 0.001 * i;
    many.push_back({{x, -2}, {x, 2}});
    long_.push_back({{x, -2}, {x, 2}, {x, 0}, 4});
  }
  // NaN sits in a side point twice and once in the declared width of an otherwise sound rung.
  const std::vector<Rung> broken{{{0, 0}, {nan, 1}}, {{1, 0}, {1, nan}}, {{2, -1}, {2, 1}, nan}};
  const std::vector<Rung> huge{{{0, -1e300}, {0, 1e300}}, {{1, -1e300}, {1, 1e300}}};
  for (const Polyline& run : {narrowColumnRun(many), narrowColumnRun(broken), narrowColumnRun(huge),
                              narrowColumnRun(broken, Closure::kClosed, StitchLayer::kUnderlay),
                              columnCenterRun({{0, 0}, {nan, 0}, {3, 0}}, rings, CenterRunKind::kStem),
                              columnCenterRun(Polyline(100000, Point{1, 1}), rings, CenterRunKind::kTriple),
                              centreWalkUnderlay({{0, 0}, {nan, nan}, {5, 0}}, Closure::kClosed, rings)}) {
    // Only the size is checked here, because wide rungs pass their side points on as they are, NaN
    // included.
    EXPECT_LE(run.size(), 400000u);
  }
  // An empty column and one of three zero rungs go along with the long one; neither may bring in a
  // point that is not finite.
  const Runs underlay = satinColumnUnderlay({long_, {}, Column(3)}, rings, SatinUnderlay::kCenterZigzag);
  for (const Polyline& run : underlay) {
    for (Point p : run) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  EXPECT_TRUE(satinColumnUnderlay({long_}, {}, SatinUnderlay::kZigzag).empty()) << "no shape, no room";
}

}  // namespace
}  // namespace tsr::satin
