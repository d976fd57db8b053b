#include "fill/fill_underlay.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "geometry/segment_index.h"
#include "geometry/skeleton.h"
#include "geometry/test_shapes.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

using geometry::testing::rectangleRing;

RingsRef ringsOf(Rings rings) { return std::make_shared<const Rings>(std::move(rings)); }

FillParams paramsOf(FillUnderlay kind) {
  FillParams p;
  p.angleDeg = 0;
  p.maxStitchLenMm = 4;
  p.underlay = kind;
  return p;
}

// A plus sign centred on c: two bars of the given width crossing, each
// span long.
Polyline plusRing(Point c, double span, double width) {
  const double s = span / 2, w = width / 2;
  return {{c.x - w, c.y - s}, {c.x + w, c.y - s}, {c.x + w, c.y - w}, {c.x + s, c.y - w},
          {c.x + s, c.y + w}, {c.x + w, c.y + w}, {c.x + w, c.y + s}, {c.x - w, c.y + s},
          {c.x - w, c.y + w}, {c.x - s, c.y + w}, {c.x - s, c.y - w}, {c.x - w, c.y - w}};
}

// The safe margin of the underlay is 0.22 mm; the checks allow for the
// rounding of the safe candidates.
constexpr double kSafeCheckMm = 0.21;

// The first needle point or stitch sample closer than the margin to the
// outline or outside it (even-odd, so inside a hole counts as outside),
// described for the failure message; empty when every one is clear. Each
// stitch is sampled every 0.05 mm.
std::string firstUnsafe(const Runs& runs, const Rings& outline, double margin) {
  const geometry::SegmentIndex index(outline);
  // A negative margin lets points lie that far outside.
  auto clear = [&](Point p) {
    return margin < 0 ? index.contains(p) || index.distance(p) <= -margin
                      : index.contains(p) && index.distance(p) >= margin;
  };
  for (std::size_t r = 0; r < runs.size(); ++r) {
    for (std::size_t i = 0; i < runs[r].size(); ++i) {
      const Point a = runs[r][i];
      const Point b = i + 1 < runs[r].size() ? runs[r][i + 1] : a;
      const int samples = 1 + static_cast<int>(distance(a, b) / 0.05);
      for (int k = 0; k < samples; ++k) {
        const Point p = lerp(a, b, static_cast<double>(k) / samples);
        if (!clear(p)) {
          return "run " + std::to_string(r) + " point " + std::to_string(i) + " at (" +
                 std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        }
      }
    }
  }
  return "";
}

Polyline rowAt(double y, double x0, double x1, double step) {
  Polyline row;
  const int n = static_cast<int>(std::round(std::abs(x1 - x0) / step));
  for (int i = 0; i <= n; ++i) row.push_back({x0 + (x1 - x0) * i / n, y});
  return row;
}

double farthestFromLine(const Polyline& run, double y) {
  double most = 0;
  for (Point p : run) most = std::max(most, std::abs(p.y - y));
  return most;
}

TEST(OrderToEnd, EndsAtThePointWithRingsRotatedAndRunsReversed) {
  const Runs runs = {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}};
  Runs ordered = orderToEnd(runs, {31, 0});
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered.back().back(), (Point{30, 0}));
  EXPECT_EQ(ordered.front().back(), (Point{10, 0}));
  Runs reversed = orderToEnd(runs, {-1, 0});
  EXPECT_EQ(reversed.back().back(), (Point{0, 0}));
  const Polyline ring = {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}};
  Runs rotated = orderToEnd({ring}, {5.2, 5.1});
  EXPECT_EQ(rotated[0].front(), (Point{5, 5}));
  EXPECT_EQ(rotated[0].back(), (Point{5, 5}));
}

TEST(FillUnderlay, KindsGiveTheirRuns) {
  FillParams p;
  p.angleDeg = 0;
  const RingsRef rect = ringsOf({rectangleRing(0, 0, 30, 20)});
  p.underlay = FillUnderlay::kNone;
  EXPECT_TRUE(fillUnderlay(rect, {false}, p).value().empty());
  p.underlay = FillUnderlay::kZigzag;
  Runs zigzag = fillUnderlay(rect, {false}, p).value();
  ASSERT_FALSE(zigzag.empty());
  p.underlay = FillUnderlay::kGrid;
  Runs grid = fillUnderlay(rect, {false}, p).value();
  EXPECT_GT(grid.size(), zigzag.size() - 1);
  p.underlay = FillUnderlay::kEdgeRun;
  Runs edge = fillUnderlay(rect, {false}, p).value();
  ASSERT_EQ(edge.size(), 1u);
  for (Point q : edge[0]) {
    EXPECT_TRUE(std::abs(q.x - 0.5) < 1e-6 || std::abs(q.x - 29.5) < 1e-6 ||
                std::abs(q.y - 0.5) < 1e-6 || std::abs(q.y - 19.5) < 1e-6);
  }
}

TEST(PlannedFillUnderlay, NarrowRibbonGetsACentreWalkEndingAtTheTarget) {
  FillParams p;
  p.underlay = FillUnderlay::kZigzag;
  const RingsRef ribbon = ringsOf({rectangleRing(0, 0, 60, 5)});
  Runs runs = plannedFillUnderlay(ribbon, {false}, p, {60, 2.5}).value();
  ASSERT_FALSE(runs.empty());
  for (const Polyline& run : runs) {
    for (Point q : run) EXPECT_NEAR(q.y, 2.5, 0.6);
  }
  EXPECT_LT(distance(runs.back().back(), {60, 2.5}), 4);
}

TEST(PlannedFillUnderlay, GridRowsComeFirstThenTheZigzagEndingAtTheTarget) {
  FillParams p;
  p.angleDeg = 0;
  p.underlay = FillUnderlay::kGrid;
  const RingsRef square = ringsOf({rectangleRing(0, 0, 30, 30)});
  const Point target{29, 29};
  Runs runs = plannedFillUnderlay(square, {false}, p, target).value();
  ASSERT_GE(runs.size(), 2u);
  EXPECT_LT(distance(runs.back().back(), target), 8);
  // The first stitches run along the fill angle (horizontal).
  const Polyline& first = runs.front();
  EXPECT_NEAR(first[0].y, first[1].y, 1e-6);
}

TEST(UnderlayLeadIn, StartsNearThePenOnlyWhenThatGainsEnough) {
  const RingsRef rect = ringsOf({rectangleRing(0, 0, 30, 20)});
  auto index = segmentIndexFor(rect);
  const Runs runs = {{{20, 10}, {24, 10}}};
  // The pen just outside the left edge: the lead-in starts inside near it.
  Runs led = underlayLeadIn({-0.5, 10}, runs, *index, nullptr, 4);
  EXPECT_LT(distance(led.front().front(), {-0.5, 10}), 1.3);
  EXPECT_EQ(led.front().back(), (Point{24, 10}));
  for (std::size_t i = 1; i < led.front().size(); ++i) {
    EXPECT_LE(distance(led.front()[i - 1], led.front()[i]), 4 + 1e-9);
  }
  // Less than 1.5 mm to gain, or a pen farther than 30 mm from the shape: unchanged.
  EXPECT_EQ(underlayLeadIn({19, 10}, runs, *index, nullptr, 4), runs);
  EXPECT_EQ(underlayLeadIn({-40, 10}, runs, *index, nullptr, 4), runs);
}

TEST(FinishUnderlay, EveryStitchKeepsTheSafeMarginInsideTheFineOutline) {
  const Rings withHole = {rectangleRing(0, 0, 40, 20), rectangleRing(15, 5, 25, 15)};
  struct Case {
    const char* name;
    Rings outline;
    Runs runs;
    FillUnderlay kind;
  };
  const std::vector<Case> cases = {
      {"rows straight across a hole", withHole, {rowAt(10, 2, 38, 4), rowAt(7, 38, 2, 4)}, FillUnderlay::kZigzag},
      {"a walk along the border", {rectangleRing(0, 0, 30, 10)}, {rowAt(0.05, 1, 29, 2.5)}, FillUnderlay::kEdgeRun},
      {"a run leaving the shape and coming back", {rectangleRing(0, 0, 30, 10)},
       {{{2, 5}, {6, 5}, {10, 12}, {14, 5}, {18, 5}}}, FillUnderlay::kGrid},
      {"a run far outside and a valid one", {rectangleRing(0, 0, 30, 10)},
       {{{50, 50}, {60, 50}}, rowAt(5, 2, 28, 4)}, FillUnderlay::kCenterWalk},
      {"a pass stacked on another beside a hole", withHole,
       {rowAt(4.6, 2, 38, 3), rowAt(4.6, 38, 2, 3)}, FillUnderlay::kZigzag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RingsRef outline = ringsOf(c.outline);
    const Runs out = finishUnderlay(c.runs, outline, outline, paramsOf(c.kind));
    ASSERT_FALSE(out.empty());
    for (const Polyline& run : out) EXPECT_GE(run.size(), 2u);
    EXPECT_EQ(firstUnsafe(out, c.outline, kSafeCheckMm), "");
  }
}

TEST(FinishUnderlay, CorridorsWidenWhereTheUnderlayMayTravel) {
  // Two squares joined only through a corridor: without it the run splits
  // at the gap, with it the travel crosses through the corridor.
  const RingsRef outline = ringsOf({rectangleRing(0, 0, 10, 10), rectangleRing(14, 0, 24, 10)});
  const Runs runs = {{{2, 5}, {6, 5}, {18, 5}, {22, 5}}};
  const FillParams p = paramsOf(FillUnderlay::kCenterWalk);
  EXPECT_EQ(finishUnderlay(runs, outline, outline, p).size(), 2u);
  const Runs joined = finishUnderlay(runs, outline, outline, p, {{rectangleRing(8, 3, 16, 7)}});
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].back(), (Point{22, 5}));
}

TEST(FinishUnderlay, SpreadsOnlyPassesLaidOnTopOfEachOther) {
  const RingsRef outline = ringsOf({rectangleRing(0, 0, 50, 20)});
  const FillParams p = paramsOf(FillUnderlay::kCenterWalk);
  struct Case {
    const char* name;
    Runs runs;
    double secondMovesAtLeast;  // how far the second pass's middle leaves its line
  };
  const std::vector<Case> cases = {
      {"the same row back", {rowAt(10, 5, 45, 4), rowAt(10, 45, 5, 4)}, 0.5},
      {"the same row again in one run", {[] {
         Polyline run = rowAt(10, 5, 45, 4);
         Polyline back = rowAt(10, 45, 5, 4);
         run.insert(run.end(), back.begin() + 1, back.end());
         return run;
       }()},
       0.5},
      {"rows 2 mm apart", {rowAt(10, 5, 45, 4), rowAt(12, 45, 5, 4)}, 0},
      {"rows crossing", {rowAt(10, 5, 45, 4), {{25, 2}, {25, 6}, {25, 10}, {25, 14}, {25, 18}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Runs out = finishUnderlay(c.runs, outline, outline, p);
    ASSERT_EQ(out.size(), c.runs.size());
    if (c.secondMovesAtLeast == 0) {
      EXPECT_EQ(out, c.runs);
      continue;
    }
    // The stacked stretch moves aside in the middle and fades back to its
    // own ends, which stay where they were.
    EXPECT_EQ(out.front().front(), c.runs.front().front());
    EXPECT_EQ(out.back().back(), c.runs.back().back());
    // The second pass: the whole last run, or the back half of a single one.
    const Polyline& last = out.back();
    const std::size_t from = c.runs.size() == 2 ? 0 : last.size() / 2;
    Polyline middle;
    for (std::size_t i = from; i < last.size(); ++i) {
      if (last[i].x > 12 && last[i].x < 38) middle.push_back(last[i]);
    }
    ASSERT_FALSE(middle.empty());
    for (Point q : middle) EXPECT_GE(std::abs(q.y - 10), c.secondMovesAtLeast) << q.x;
    EXPECT_EQ(firstUnsafe(out, *outline, kSafeCheckMm), "");
  }
}

TEST(FinishUnderlay, StackedPassAlongTheBorderMovesInwards) {
  // Rows 0.6 mm inside the top edge: moving outwards would leave the safe
  // area, so the second pass goes inwards.
  const RingsRef outline = ringsOf({rectangleRing(0, 0, 50, 20)});
  const Runs runs = {rowAt(0.6, 5, 45, 4), rowAt(0.6, 45, 5, 4)};
  const Runs out = finishUnderlay(runs, outline, outline, paramsOf(FillUnderlay::kZigzag));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_GE(farthestFromLine(out[1], 0.6), 0.5);
  for (Point q : out[1]) EXPECT_GE(q.y, 0.6 - 1e-9);
}

TEST(FinishUnderlay, AHeapOfPassesOnOneRowStaysSafe) {
  // Hundreds of passes over one row: the spreader's work is bounded and
  // whatever it moves stays inside the safe area.
  const RingsRef outline = ringsOf({rectangleRing(0, 0, 50, 6)});
  Runs runs;
  for (int i = 0; i < 400; ++i) runs.push_back(i % 2 == 0 ? rowAt(3, 5, 45, 4) : rowAt(3, 45, 5, 4));
  const Runs out = finishUnderlay(runs, outline, outline, paramsOf(FillUnderlay::kZigzag));
  EXPECT_EQ(out.size(), runs.size());
  EXPECT_EQ(firstUnsafe(out, *outline, kSafeCheckMm), "");
}

TEST(FinishUnderlay, SpikesGoOnlyInBranchingShapes) {
  // A short leg out and straight back: the point at its tip is a spike.
  auto spiked = [](Point c) {
    return Runs{{{c.x - 6, c.y}, {c.x - 2, c.y}, {c.x - 1, c.y + 1.3}, {c.x, c.y}, {c.x + 4, c.y}}};
  };
  const Point tip{-1, 1.3};
  auto hasTip = [&](const Runs& runs, Point c) {
    for (const Polyline& run : runs) {
      for (Point q : run) {
        if (distance(q, add(c, tip)) < 1e-9) return true;
      }
    }
    return false;
  };
  const Point c{30, 30};
  const RingsRef plus = ringsOf({plusRing(c, 50, 14)});
  ASSERT_GE(rasterSkeleton(plus, {.pxPerMm = kPlanningPxPerMm})->size(), 3u);
  const RingsRef ribbon = ringsOf({rectangleRing(0, 23, 60, 37)});
  ASSERT_LT(rasterSkeleton(ribbon, {.pxPerMm = kPlanningPxPerMm})->size(), 3u);
  EXPECT_FALSE(hasTip(finishUnderlay(spiked(c), plus, plus, paramsOf(FillUnderlay::kZigzag)), c));
  EXPECT_TRUE(hasTip(finishUnderlay(spiked(c), ribbon, ribbon, paramsOf(FillUnderlay::kZigzag)), c));
  // Not a zigzag kind: the walk keeps its shape.
  EXPECT_TRUE(hasTip(finishUnderlay(spiked(c), plus, plus, paramsOf(FillUnderlay::kCenterWalk)), c));
}

TEST(PlannedFillUnderlay, JoinsTravelInsideAndNeverThroughAHole) {
  // Rows cut by two holes: the joins have to go round them. The inside
  // test allows the 0.05 mm tolerance of the inside travel.
  const Rings outline = {rectangleRing(0, 0, 60, 30), rectangleRing(10, 10, 20, 20),
                         rectangleRing(40, 10, 50, 20)};
  const RingsRef rings = ringsOf(outline);
  const std::vector<bool> holes = {false, true, true};
  // The kinds whose runs are joined by travel (an edge run's rings are
  // chords of the inset outline, which cut the holes' corners until
  // finishUnderlay keeps them safe).
  for (FillUnderlay kind : {FillUnderlay::kZigzag, FillUnderlay::kGrid, FillUnderlay::kCenterZigzag}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const Runs runs = plannedFillUnderlay(rings, holes, paramsOf(kind), {58, 28}).value();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(firstUnsafe(runs, outline, -kInsideToleranceMm), "");
    if (kind == FillUnderlay::kZigzag) EXPECT_EQ(runs.size(), 1u);
  }
}

TEST(PlannedFillUnderlay, SkeletonZigzagEndsNearTheTarget) {
  // A plus far from the origin with wide arms: the skeleton-guided route
  // has to end at the arm the target lies in, not near the origin.
  const Point c{80, 80};
  const RingsRef plus = ringsOf({plusRing(c, 60, 16)});
  for (const Point target : {Point{109, 80}, Point{80, 51}}) {
    SCOPED_TRACE(std::to_string(target.x) + "," + std::to_string(target.y));
    const Runs runs = plannedFillUnderlay(plus, {false}, paramsOf(FillUnderlay::kZigzag), target).value();
    ASSERT_FALSE(runs.empty());
    EXPECT_LT(distance(runs.back().back(), target), kGoodEnoughEndMm);
  }
}

TEST(PlannedFillUnderlay, CenterZigzagIsTheZigzagThenTheWalkEndingAtTheTarget) {
  // The centre line runs the whole length; the cover starts at its right end.
  const RingsRef rect = ringsOf({rectangleRing(0, 0, 60, 20)});
  const Point target{58, 10};
  FillParams p = paramsOf(FillUnderlay::kCenterZigzag);
  const Runs runs = plannedFillUnderlay(rect, {false}, p, target).value();
  p.underlay = FillUnderlay::kCenterWalk;
  const Runs walk = plannedFillUnderlay(rect, {false}, p, target).value();
  ASSERT_FALSE(walk.empty());
  ASSERT_GT(runs.size(), walk.size());
  // The walk comes last, unchanged, and ends at the target; the zigzag
  // before it ends at the end of the shape where the walk begins.
  const Runs tail(runs.end() - static_cast<std::ptrdiff_t>(walk.size()), runs.end());
  EXPECT_EQ(tail, walk);
  EXPECT_LT(distance(runs.back().back(), target), 3);
  const Point zigzagEnd = runs[runs.size() - walk.size() - 1].back();
  EXPECT_LT(distance(zigzagEnd, walk.front().front()), distance(zigzagEnd, walk.back().back()));
}

}  // namespace
}  // namespace tsr::fill
