#include "satin/satin_assembly.h"

#include <gtest/gtest.h>

#include <string>

#include "fill/internal/test_rings.h"

namespace tsr::satin {
namespace {

using fill::testing::rect;
using geometry::KeepOrder;
using geometry::Point;
using geometry::Polyline;

// A zigzag across the band y 0..4 from x0 to x1, stitches every 0.5 mm.
Polyline zigzag(double x0, double x1) {
  Polyline run;
  int k = 0;
  for (double x = x0; x <= x1 + 1e-9; x += 0.5, ++k) run.push_back({x, k % 2 == 0 ? 0.0 : 4.0});
  return run;
}

double longestStep(const Polyline& run) {
  double longest = 0;
  for (std::size_t i = 1; i < run.size(); ++i) longest = std::max(longest, geometry::distance(run[i - 1], run[i]));
  return longest;
}

TEST(OrderUnderlayRuns, GroupsGoInReverseAndEachRunEndsWhereTheNextBegins) {
  // Two columns side by side; each has a centre walk drawn left to right.
  const Runs underlay = {{{0, 2}, {10, 2}}, {{20, 2}, {30, 2}}};
  const Runs cover = {zigzag(0, 10), zigzag(20, 30)};
  const OrderedRuns ordered = orderUnderlayRuns(underlay, cover, {0, 1}, std::nullopt);
  ASSERT_EQ(ordered.underlay.size(), 2u);
  // The second column's underlay first, ending where the first column's
  // begins, which in turn ends at the first cover point.
  EXPECT_EQ(ordered.underlay[0], (Polyline{{30, 2}, {20, 2}}));
  EXPECT_EQ(ordered.underlay[1], (Polyline{{10, 2}, {0, 2}}));
  EXPECT_EQ(ordered.cover, cover);
}

struct HintCase {
  std::string name;
  SatinHints hints;
  bool reversed;
};

TEST(OrderUnderlayRuns, ALoneCoverRunTurnsToMeetTheHints) {
  const Polyline cover = zigzag(0, 20);
  const std::vector<HintCase> cases = {
      {"start near the far end", {.startNear = Point{21, 0}}, true},
      {"start near the first stitch", {.startNear = Point{-1, 0}}, false},
      {"end near the first stitch", {.endNear = Point{-1, 0}}, true},
      // Both hints met either way: the squared distances decide.
      {"both hints nearer forwards", {.startNear = Point{6, 0}, .endNear = Point{18, 0}, .trimMm = 100}, false},
      {"both hints nearer backwards", {.startNear = Point{14, 0}, .endNear = Point{3, 0}, .trimMm = 100}, true},
      // A locked start keeps the first point where it was.
      {"locked start", {.startNear = Point{21, 0}, .lockStart = true}, false},
  };
  for (const HintCase& c : cases) {
    const OrderedRuns ordered = orderUnderlayRuns({}, {cover}, {}, c.hints);
    ASSERT_EQ(ordered.cover.size(), 1u) << c.name;
    EXPECT_EQ(ordered.cover[0].front() == cover.back(), c.reversed) << c.name;
  }
}

TEST(OrderUnderlayRuns, AReversedCoverTakesItsUnderlayAlong) {
  const Runs underlay = {{{0, 2}, {20, 2}}};
  const OrderedRuns ordered = orderUnderlayRuns(underlay, {zigzag(0, 20)}, {0}, SatinHints{.startNear = Point{0, 2}});
  // Starting at the hint, the underlay runs out to the far end, where the
  // reversed cover begins.
  EXPECT_EQ(ordered.underlay[0], (Polyline{{0, 2}, {20, 2}}));
  EXPECT_EQ(ordered.cover[0].front(), (Point{20, 0}));
}

TEST(HintScore, CountsMissedHintsBeforeDistances) {
  const SatinHints hints{.startNear = Point{0, 0}, .endNear = Point{0, 0}, .trimMm = 5};
  EXPECT_EQ(hintScore({3, 4}, {0, 0}, hints).trims, 0);
  EXPECT_DOUBLE_EQ(hintScore({3, 4}, {0, 0}, hints).distance, 25);
  EXPECT_EQ(hintScore({6, 0}, {0, 9}, hints).trims, 2);
  EXPECT_EQ(hintScore({6, 0}, {0, 0}, SatinHints{}).trims, 0);
}

struct BridgeCase {
  std::string name;
  Runs runs;
  InsideTest inside;
  double tolerance;
  std::size_t expected;
};

TEST(BridgeCoveredGaps, MergesGapsTheCoverOrTheBandHides) {
  const Polyline cover = zigzag(0, 10);
  auto band = [](Point p) { return p.y >= -0.5 && p.y <= 4.5; };
  const std::vector<BridgeCase> cases = {
      {"touching runs", {{{0, 1}, {3, 1}}, {{3, 1}, {6, 1}}}, {}, 4, 1},
      {"a gap under the cover's first stitches", {{{0, 2}, {1, 2}}, {{3.5, 2}, {6, 2}}}, {}, 4, 1},
      {"a gap beside the cover", {{{0, 6}, {1, 6}}, {{3, 6}, {6, 6}}}, {}, 4, 2},
      {"a gap beside the cover but inside the band", {{{0, 4.2}, {1, 4.2}}, {{3, 4.2}, {6, 4.2}}}, band, 4, 1},
      {"a hidden gap longer than the tolerance", {{{0, 2}, {1, 2}}, {{7, 2}, {9, 2}}}, {}, 4, 2},
      {"the same gap within a wider tolerance", {{{0, 2}, {1, 2}}, {{7, 2}, {9, 2}}}, {}, 6.5, 1},
  };
  for (const BridgeCase& c : cases) {
    const Runs bridged = bridgeCoveredGaps(c.runs, {cover}, c.inside, c.tolerance);
    ASSERT_EQ(bridged.size(), c.expected) << c.name;
    if (c.expected == 1) {
      EXPECT_EQ(bridged[0].front(), c.runs.front().front()) << c.name;
      EXPECT_EQ(bridged[0].back(), c.runs.back().back()) << c.name;
      EXPECT_LE(longestStep(bridged[0]), 3 + 1e-9) << c.name;
    }
  }
}

TEST(BridgeCoveredGaps, LaysBridgeStitchesOfAtMostTwoMillimetres) {
  const Runs bridged = bridgeCoveredGaps({{{0, 2}, {0.5, 2}}, {{5, 2}, {6, 2}}}, {zigzag(0, 10)}, {}, 6);
  ASSERT_EQ(bridged.size(), 1u);
  EXPECT_EQ(bridged[0], (Polyline{{0, 2}, {0.5, 2}, {2, 2}, {3.5, 2}, {5, 2}, {6, 2}}));
}

struct ShortStitchCase {
  std::string name;
  Runs runs;
  double longest;
  Runs expected;
};

TEST(DropShortStitches, KeepsEndsAndTheLongestStitch) {
  const std::vector<ShortStitchCase> cases = {
      {"a doubled point", {{{0, 0}, {1, 0}, {1, 0}, {2, 0}}}, 8, {{{0, 0}, {1, 0}, {2, 0}}}},
      {"a short step inside", {{{0, 0}, {1, 0}, {1.05, 0}, {2, 0}}}, 8, {{{0, 0}, {1, 0}, {2, 0}}}},
      {"a short first stitch", {{{0, 0}, {0.05, 0}, {1, 0}}}, 8, {{{0, 0}, {1, 0}}}},
      {"a short last stitch", {{{0, 0}, {1, 0}, {1.05, 0}}}, 8, {{{0, 0}, {1.05, 0}}}},
      // Dropping (1.05, 0) leaves a stitch of 3 mm.
      {"dropped within the longest stitch", {{{0, 0}, {1, 0}, {1.05, 0}, {4, 0}}}, 3, {{{0, 0}, {1, 0}, {4, 0}}}},
      {"kept for the longest stitch", {{{0, 0}, {1, 0}, {1.05, 0}, {4, 0}}}, 2.96, {{{0, 0}, {1, 0}, {1.05, 0}, {4, 0}}}},
      {"a run shorter than the floor", {{{0, 0}, {0.05, 0}}, {{5, 0}, {6, 0}}}, 8, {{{5, 0}, {6, 0}}}},
  };
  for (const ShortStitchCase& c : cases) EXPECT_EQ(dropShortStitches(c.runs, c.longest), c.expected) << c.name;
}

TEST(JoinRunsInside, JoinsWithinTheLimitAndOnlyInside) {
  // A U: two legs 4 mm wide joined by a bottom bar.
  const std::vector<Polyline> rings = {{{0, 0}, {14, 0}, {14, 20}, {10, 20}, {10, 4}, {4, 4}, {4, 20}, {0, 20}}};
  const Runs legs = {{{2, 18}, {2, 2}}, {{12, 2}, {12, 18}}};
  // Straight across the bottom bar is 10 mm.
  EXPECT_EQ(joinRunsInside(legs, rings, JoinAcross::kNo, KeepOrder::kYes, 4).size(), 2u);
  const Runs joined = joinRunsInside(legs, rings, JoinAcross::kNo, KeepOrder::kYes, 12);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_LE(longestStep(joined[0]), 16 + 1e-9);  // the legs' own stitches
  // The legs' tops are 10 mm apart too, but only across the gap between them.
  const Runs tops = {{{2, 2}, {2, 18}}, {{12, 18}, {12, 2}}};
  EXPECT_EQ(joinRunsInside(tops, rings, JoinAcross::kNo, KeepOrder::kYes, 12).size(), 2u);
  const Runs around = joinRunsInside(tops, rings, JoinAcross::kYes, KeepOrder::kYes, 200);
  ASSERT_EQ(around.size(), 1u);
  for (Point p : around[0]) EXPECT_TRUE(geometry::pointInRings(p, rings)) << p.x << "," << p.y;
}

TEST(AssembleSatinRuns, UnderlayLeadsIntoTheCoverOfABand) {
  const std::vector<Polyline> rings = {rect(0, 0, 20, 4)};
  const Runs underlay = {{{1, 2}, {19, 2}}};
  const Runs cover = {zigzag(0, 20)};
  for (JoinAcross across : {JoinAcross::kNo, JoinAcross::kYes}) {
    const Runs runs = assembleSatinRuns(underlay, cover, rings, {.joinAcross = across, .groupStarts = {0}});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].front(), (Point{19, 2}));
    EXPECT_EQ(runs[0].back(), cover[0].back());
  }
}

TEST(AssembleSatinRuns, WithABandTestTheRunsAreBridgedNotRouted) {
  const std::vector<Polyline> rings = {rect(0, 0, 20, 4)};
  const Runs cover = {zigzag(0, 8), zigzag(12, 20)};
  auto band = [](Point p) { return p.y >= 0 && p.y <= 4 && p.x <= 9; };
  // The gap from 8 to 12 leaves the band at x 9: the runs stay apart even
  // though travel inside the rings could join them.
  const Runs runs = assembleSatinRuns({{{1, 2}, {7, 2}}}, cover, rings, {.inside = band});
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1], cover[1]);
  EXPECT_EQ(assembleSatinRuns({{{1, 2}, {7, 2}}}, cover, rings).size(), 1u);
}

}  // namespace
}  // namespace tsr::satin
