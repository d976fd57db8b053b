#include "geometry/snapping.h"

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

Box box(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }

// Units of width 10 and height 5 in a row along x, their tops at y = 0,
// each after the one before by the gap given.
std::vector<SpacingUnit> row(std::initializer_list<double> gaps) {
  std::vector<SpacingUnit> units{{"o:0", box(0, 0, 10, 5)}};
  double x = 10;
  for (double gap : gaps) {
    units.push_back({"o:" + std::to_string(units.size()), box(x + gap, 0, 10, 5)});
    x += gap + 10;
  }
  return units;
}

std::vector<SpacingRun> runsAlong(const std::vector<SpacingUnit>& units, Axis axis, CrossFeature feature) {
  std::vector<SpacingRun> out;
  for (const SpacingRun& run : equalSpacingRuns(units)) {
    if (run.axis == axis && run.feature == feature) out.push_back(run);
  }
  return out;
}

TEST(EqualSpacing, GapsWithinTheirToleranceFormARun) {
  struct Case {
    const char* name;
    std::vector<SpacingUnit> units;
    std::size_t runs;
  } cases[] = {
      {"equal gaps", row({12, 12}), 1},
      // 0.002 × 10.015 = 0.02003 allows a difference of 0.015.
      {"gaps 10.00 and 10.015", row({10, 10.015}), 1},
      {"gaps 10.0 and 10.1", row({10, 10.1}), 0},
      {"gaps 10.00 and 10.03 differ by more than 0.002 of the larger", row({10, 10.03}), 0},
      // Below 5 mm the floor of 0.01 mm counts.
      {"small gaps 1.00 and 1.009", row({1, 1.009}), 1},
      {"two boxes alone", row({12}), 0},
      {"overlapping boxes", row({-2, -2}), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runsAlong(c.units, Axis::kX, CrossFeature::kMin).size(), c.runs) << c.name;
  }
}

TEST(EqualSpacing, ARunReachesOverEveryEqualGapAndTheNextMayShareItsLastPair) {
  const std::vector<SpacingRun> long_ = runsAlong(row({12, 12, 12}), Axis::kX, CrossFeature::kMin);
  ASSERT_EQ(long_.size(), 1u);
  EXPECT_EQ(long_[0].last, box(66, 0, 10, 5));
  EXPECT_EQ(long_[0].leading[0], (Gap{10, 22}));
  EXPECT_EQ(long_[0].trailing[1], (Gap{54, 66}));

  const std::vector<SpacingRun> runs = runsAlong(row({12, 12, 20, 20}), Axis::kX, CrossFeature::kMin);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].gap, 12);
  EXPECT_EQ(runs[0].first, box(0, 0, 10, 5));
  EXPECT_EQ(runs[0].last, box(44, 0, 10, 5));
  EXPECT_EQ(runs[1].first, box(44, 0, 10, 5));
  EXPECT_EQ(runs[1].gap, 20);
}

TEST(EqualSpacing, UnitsOnlyShareARowWhenTheirFeatureAgrees) {
  std::vector<SpacingUnit> units = row({12, 12});
  units[1].bounds = box(22, 0.05, 10, 8);  // top within 0.1 mm, bottom not
  EXPECT_EQ(runsAlong(units, Axis::kX, CrossFeature::kMin).size(), 1u);
  EXPECT_EQ(runsAlong(units, Axis::kX, CrossFeature::kMax).size(), 0u);
  units[1].bounds = box(22, 0.2, 10, 5);
  EXPECT_EQ(runsAlong(units, Axis::kX, CrossFeature::kMin).size(), 0u);
}

SnapTargets targetsOf(const std::vector<Box>& boxes, std::optional<HoopSize> hoop = std::nullopt) {
  std::vector<SnapItem> items;
  for (std::size_t i = 0; i < boxes.size(); ++i) items.push_back({boxes[i], "o:" + std::to_string(i)});
  return snapTargets(items, hoop);
}

TEST(SnapTargets, LinesOfEveryItemAndTheHoopAndRunsOfUnitedUnits) {
  // Two halves of one group make one unit, so the three units are evenly spaced.
  const std::vector<SnapItem> items = {
      {box(0, 0, 10, 5), "o:a"}, {box(22, 0, 4, 5), "g:1"}, {box(28, 0, 4, 5), "g:1"}, {box(44, 0, 10, 5), "o:b"},
      {box(100, 100, 1, 1), std::nullopt}};
  const SnapTargets targets = snapTargets(items, HoopSize{100, 80});
  EXPECT_EQ(targets.xs.size(), 3u * 6);
  EXPECT_EQ(targets.xs[1].pos, 5);
  EXPECT_EQ(targets.xs[1].min, 0);
  EXPECT_EQ(targets.xs[1].max, 5);
  EXPECT_EQ(targets.ys.back().pos, 40);
  EXPECT_EQ(targets.ys.back().min, -50);
  ASSERT_FALSE(targets.spacing.empty());
  EXPECT_EQ(targets.spacing[0].gap, 12);
}

TEST(SnapMove, ABoxNearARowTakesItsGapAndShowsEveryGap) {
  const SnapTargets targets = targetsOf({box(0, 0, 10, 5), box(22, 0, 10, 5), box(44, 0, 10, 5)});
  // The moved box (10 × 8, top at 0) lies 1 mm short of 12 mm after the third.
  const MoveSnap snap = snapMove(box(0, 30, 10, 8), {65, -30}, targets, 2);
  EXPECT_DOUBLE_EQ(snap.delta.x, 66);
  EXPECT_DOUBLE_EQ(snap.delta.y, -30);
  std::vector<GuideLine> gaps;
  for (const GuideLine& g : snap.guides.lines) {
    if (g.spacingMm) gaps.push_back(g);
  }
  ASSERT_EQ(gaps.size(), 3u);
  for (const GuideLine& g : gaps) {
    EXPECT_EQ(g.axis, Axis::kY);
    EXPECT_EQ(*g.spacingMm, 12);
    EXPECT_DOUBLE_EQ(g.pos, -4);  // the tops, less twice the tolerance
  }
  EXPECT_DOUBLE_EQ(gaps.back().min, 54);
  EXPECT_DOUBLE_EQ(gaps.back().max, 66);
}

TEST(SnapMove, TheNearestLineWinsAndIsDrawnOverTheMovedBox) {
  const SnapTargets targets = targetsOf({box(0, 0, 10, 10)});
  // Left edge 0.4 from x = 10, centre 0.6 from nothing nearer.
  const MoveSnap snap = snapMove(box(0, 50, 4, 4), {10.4, 0}, targets, 1);
  EXPECT_DOUBLE_EQ(snap.delta.x, 10);
  EXPECT_EQ(snap.delta.y, 0);
  ASSERT_EQ(snap.guides.lines.size(), 1u);
  EXPECT_EQ(snap.guides.lines[0].pos, 10);
  EXPECT_EQ(snap.guides.lines[0].min, 0);
  EXPECT_EQ(snap.guides.lines[0].max, 54);
  // Nothing within the tolerance leaves the move alone.
  const MoveSnap free = snapMove(box(0, 50, 4, 4), {13, 0}, targets, 1);
  EXPECT_EQ(free.delta.x, 13);
  EXPECT_TRUE(free.guides.lines.empty());
}

TEST(SnapCopyMove, ADragNearADirectionLocksToIt) {
  const SnapTargets none;
  const MoveSnap across = snapCopyMove(box(0, 0, 10, 10), {20, 1}, none, 2);
  EXPECT_EQ(across.delta.x, 20);
  EXPECT_EQ(across.delta.y, 0);
  ASSERT_EQ(across.guides.lines.size(), 1u);
  EXPECT_EQ(across.guides.lines[0].axis, Axis::kY);
  EXPECT_EQ(across.guides.lines[0].pos, 5);
  EXPECT_EQ(across.guides.lines[0].min, 5);
  EXPECT_EQ(across.guides.lines[0].max, 25);

  const MoveSnap diagonal = snapCopyMove(box(0, 0, 10, 10), {10, -9}, none, 2);
  EXPECT_EQ(diagonal.delta.x, 9.5);
  EXPECT_EQ(diagonal.delta.y, -9.5);
  ASSERT_EQ(diagonal.guides.segments.size(), 1u);
  EXPECT_EQ(diagonal.guides.segments[0].b, (Point{14.5, -4.5}));

  const MoveSnap free = snapCopyMove(box(0, 0, 10, 10), {20, 8}, none, 2);
  EXPECT_EQ(free.delta, (Point{20, 8}));
}

TEST(SnapCopyMove, AHorizontalLockStillAlignsAlongItsAxis) {
  // The copy of the original's box may align with the original's right edge.
  const SnapTargets targets = targetsOf({box(0, 0, 10, 10)});
  const MoveSnap snap = snapCopyMove(box(0, 0, 10, 10), {9.5, 0.5}, targets, 1);
  EXPECT_EQ(snap.delta, (Point{10, 0}));
}

TEST(SnapScale, ACornerWithItsAspectKeptTakesTheNearerLine) {
  // The dragged corner goes to (22, 22): x = 24 lies 2 from it, y = 21.5 only 0.5.
  const SnapTargets targets = targetsOf({box(24, 100, 1, 1), box(100, 21.5, 5, 5)});
  const ScaleSnap kept = snapScale(box(0, 0, 10, 10), {1, 1}, 2.2, 2.2, targets, 2, Aspect::kKept);
  EXPECT_DOUBLE_EQ(kept.sx, 2.15);
  EXPECT_DOUBLE_EQ(kept.sy, 2.15);
  ASSERT_EQ(kept.guides.lines.size(), 1u);
  EXPECT_EQ(kept.guides.lines[0].axis, Axis::kY);

  const ScaleSnap free = snapScale(box(0, 0, 10, 10), {1, 1}, 2.2, 2.2, targets, 2, Aspect::kFree);
  EXPECT_DOUBLE_EQ(free.sx, 2.4);
  EXPECT_DOUBLE_EQ(free.sy, 2.15);
  EXPECT_EQ(free.guides.lines.size(), 2u);

  // A side handle scales its own axis only; the west handle's anchor is the east edge.
  const ScaleSnap side = snapScale(box(0, 0, 10, 10), {-1, 0}, 1.5, 1, targetsOf({box(-6.4, 50, 0.4, 1)}), 1, Aspect::kKept);
  EXPECT_DOUBLE_EQ(side.sx, 1.6);
  EXPECT_EQ(side.sy, 1);
}

TEST(SnapImageMove, EachAxisTakesTheNearestHoopLine) {
  // A 20 × 10 image: its centre 0.5 right of the hoop centre, its top 1 below the top edge.
  const ImageSnap snap = snapImageMove(-9.5, -39, 20, 10, HoopSize{100, 80}, 2);
  EXPECT_EQ(snap.delta, (Point{-0.5, -1}));
  ASSERT_EQ(snap.guides.lines.size(), 2u);
  EXPECT_EQ(snap.guides.lines[0].pos, 0);
  EXPECT_EQ(snap.guides.lines[0].min, -40);
  EXPECT_EQ(snap.guides.lines[1].pos, -40);
  EXPECT_EQ(snap.guides.lines[1].max, 50);
  const ImageSnap far = snapImageMove(10, 10, 5, 5, HoopSize{100, 80}, 2);
  EXPECT_EQ(far.delta, (Point{0, 0}));
  EXPECT_TRUE(far.guides.lines.empty());
}

}  // namespace
}  // namespace tsr::geometry
