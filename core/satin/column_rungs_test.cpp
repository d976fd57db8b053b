#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "fill/internal/test_rings.h"
#include "satin/column_planner.h"
#include "satin/internal/ribbon_alignment.h"
#include "satin/internal/test_shapes.h"
#include "satin/rails.h"

namespace tsr::satin {
namespace {

using fill::testing::disc;
using fill::testing::rect;
using geometry::Closure;
using geometry::Point;
using geometry::Polyline;

constexpr double kHalfTurn = std::numbers::pi / 2;

struct SectionCase {
  std::string name;
  Point point;
  double angle;
  double offset;
  std::optional<std::pair<Point, Point>> ends;
};

TEST(CrossSection, TakesTheInsideStretchNearestThePoint) {
  // A 20 x 4 bar beside a 20 x 4 bar 2 mm further down, and a bar with a
  // 2 mm hole.
  const PlannerContext bars{{rect(0, 0, 20, 4), rect(0, 6, 20, 10)}, 0.4, {}};
  const std::vector<SectionCase> cases = {
      {"across the bar", {10, 2}, kHalfTurn, 1, std::pair{Point{10, 0.015}, Point{10, 3.985}}},
      {"along the bar", {10, 2}, 0, 1, std::pair{Point{0.015, 2}, Point{19.985, 2}}},
      // The gap between the bars is outside: the nearer bar, not the gap.
      {"from the gap", {10, 4.5}, kHalfTurn, 1, std::pair{Point{10, 0.015}, Point{10, 3.985}}},
      {"from the gap, nearer the second bar", {10, 5.8}, kHalfTurn, 1, std::pair{Point{10, 6.015}, Point{10, 9.985}}},
      {"too far from both", {10, 30}, kHalfTurn, 5, std::nullopt},
      {"beside the shape", {30, 2}, kHalfTurn, 5, std::nullopt},
  };
  for (const SectionCase& c : cases) {
    const std::optional<ColumnRung> section = crossSection(c.point, c.angle, c.offset, bars);
    ASSERT_EQ(section.has_value(), c.ends.has_value()) << c.name;
    if (!section) continue;
    EXPECT_NEAR(section->a.x, c.ends->first.x, 1e-9) << c.name;
    EXPECT_NEAR(section->a.y, c.ends->first.y, 1e-9) << c.name;
    EXPECT_NEAR(section->b.x, c.ends->second.x, 1e-9) << c.name;
    EXPECT_NEAR(section->b.y, c.ends->second.y, 1e-9) << c.name;
  }
  // The usable width is the section's length, or twice the centre's
  // distance to the outline where that is less (along the bar: 4 mm).
  EXPECT_NEAR(crossSection({10, 2}, kHalfTurn, 1, bars)->w, 3.97, 1e-9);
  EXPECT_NEAR(crossSection({10, 2}, 0, 1, bars)->w, 4, 1e-9);
  // Across a hole the section ends at the hole's edge.
  const PlannerContext holed{{rect(0, 0, 20, 10), rect(8, 4, 12, 6)}, 0.4, {}};
  const std::optional<ColumnRung> section = crossSection({10, 2}, kHalfTurn, 1, holed);
  ASSERT_TRUE(section);
  EXPECT_NEAR(section->b.y, 4 - 0.015, 1e-9);
}

std::vector<Rung> rungsAcross(double x0, double x1, double y0, double y1, int count) {
  std::vector<Rung> rungs;
  for (int i = 0; i < count; ++i) {
    const double x = x0 + (x1 - x0) * i / (count - 1);
    rungs.push_back({{x, y0}, {x, y1}});
  }
  return rungs;
}

TEST(ColumnRungStitches, ZigzagsAcrossTheColumnAtTheSpacing) {
  PlannerContext context{{rect(0, 0, 20, 3)}, 0.4, {}};
  // Rungs drawn slanted and short: each is measured again across the bar.
  std::vector<Rung> rungs;
  for (int i = 0; i < 11; ++i) rungs.push_back({{2.0 + 1.6 * i - 0.3, 0.8}, {2.0 + 1.6 * i + 0.3, 2.2}});
  const Polyline run = columnRungStitches(rungs, context);
  ASSERT_GT(run.size(), 35u);
  for (std::size_t k = 0; k < run.size(); ++k) {
    EXPECT_NEAR(run[k].y, k % 2 == 0 ? 0.015 : 2.985, 1e-4) << k;
    // The last rung is taken wherever the column ends.
    if (k >= 2 && k + 1 < run.size()) {
      EXPECT_NEAR(run[k].x - run[k - 2].x, 0.8, 0.07) << k;
    }
  }
  ASSERT_EQ(context.columns.size(), 1u);
  EXPECT_GT(context.columns[0].size(), 16 / 0.06);
  for (const ColumnRung& rung : context.columns[0]) EXPECT_NEAR(rung.w, 2.97, 0.01);
}

TEST(ColumnRungStitches, UnderlayKeepsInsideTheCoverAndRecordsNothing) {
  PlannerContext context{{rect(0, 0, 20, 3)}, 0.4, {}};
  const Polyline run = columnRungStitches(rungsAcross(2, 18, 0, 3, 9), context, Closure::kOpen, StitchLayer::kUnderlay);
  ASSERT_GT(run.size(), 8u);
  // Shrunk to min(3, 2.97 - 0.8, 0.6 x 2.97) = 1.782 about the centre.
  for (std::size_t k = 0; k < run.size(); ++k) EXPECT_NEAR(run[k].y, k % 2 == 0 ? 0.609 : 2.391, 1e-6) << k;
  for (std::size_t k = 2; k + 1 < run.size(); ++k) EXPECT_NEAR(run[k].x - run[k - 2].x, 3, 0.15) << k;
  EXPECT_TRUE(context.columns.empty());
}

struct LongRungCase {
  double drawnWidth;  // the rungs' own length, z
  bool kept;
};

// Across a 9 mm band a section is dropped when longer than max(8, 2z + 1):
// rungs drawn 3 mm long lose every station, 4 mm ones keep them.
TEST(ColumnRungStitches, DropsSectionsFarLongerThanTheirRungs) {
  for (const LongRungCase& c : {LongRungCase{3, false}, LongRungCase{4, true}}) {
    PlannerContext context{{rect(0, 0, 30, 9)}, 0.4, {}};
    const double y0 = 4.5 - c.drawnWidth / 2;
    const Polyline run = columnRungStitches(rungsAcross(3, 27, y0, y0 + c.drawnWidth, 13), context);
    EXPECT_EQ(!run.empty(), c.kept) << c.drawnWidth;
  }
}

// A column whose rungs are all under 1 mm is one centre run, each stitch
// once; one that only narrows in its middle gets the centre run there,
// stem-stitched, between zigzags.
TEST(ColumnRungStitches, NarrowStretchesRunAlongTheCentre) {
  PlannerContext narrow{{rect(0, 0, 20, 0.8)}, 0.4, {}};
  const Polyline centre = columnRungStitches(rungsAcross(1, 19, 0, 0.8, 10), narrow);
  ASSERT_GT(centre.size(), 16u);
  for (Point p : centre) EXPECT_NEAR(p.y, 0.4, 1e-6);
  for (std::size_t k = 1; k < centre.size(); ++k) {
    EXPECT_GT(centre[k].x, centre[k - 1].x) << "single: no stitch goes back";
    EXPECT_LE(centre[k].x - centre[k - 1].x, 1.1 + 1e-9);
  }
  // 3 mm, a waist of 0.6 mm from x = 8 to 12, and 3 mm again.
  const Polyline waist{{0, 0}, {7.5, 0}, {8, 1.2}, {12, 1.2}, {12.5, 0}, {20, 0},
                       {20, 3}, {12.5, 3}, {12, 1.8}, {8, 1.8}, {7.5, 3}, {0, 3}};
  PlannerContext context{{waist}, 0.4, {}};
  std::vector<Rung> rungs;
  for (int i = 0; i <= 40; ++i) {
    const double x = 0.5 * i;
    const double half = x < 7.5 || x > 12.5 ? 1.5 : 0.3;
    rungs.push_back({{x, 1.5 - half}, {x, 1.5 + half}});
  }
  const Polyline run = columnRungStitches(rungs, context);
  int alongCentre = 0;
  int backwards = 0;
  for (std::size_t k = 1; k < run.size(); ++k) {
    if (std::abs(run[k].y - 1.5) < 1e-6 && run[k].x > 8.5 && run[k].x < 11.5) ++alongCentre;
    if (run[k].x < run[k - 1].x - 0.05 && run[k].x > 8 && run[k].x < 12) ++backwards;
  }
  EXPECT_GT(alongCentre, 6);
  EXPECT_GT(backwards, 2) << "the stem stitch steps back";
  EXPECT_LT(fill::testing::worstOutside({run}, context.rings), 1e-9);
  int onSides = 0;
  for (Point p : run) onSides += p.x > 2 && p.x < 6 && (std::abs(p.y - 0.015) < 1e-6 || std::abs(p.y - 2.985) < 1e-6);
  EXPECT_GT(onSides, 8) << "zigzag where the column is 3 mm wide";
}

TEST(ColumnRungStitches, PresetRungsAreStitchedAsTheyCome) {
  PlannerContext context{{rect(0, 0, 20, 3)}, 1, {}};
  std::vector<Rung> rungs = rungsAcross(0, 10, 0.5, 2.5, 11);
  rungs[4].widthMm = 1.5;
  const Polyline run = columnRungStitches(rungs, context, Closure::kOpen, StitchLayer::kCover, RungSource::kPreset);
  ASSERT_EQ(run.size(), 11u);
  for (std::size_t k = 0; k < run.size(); ++k) {
    EXPECT_EQ(run[k], k % 2 == 0 ? rungs[k].a : rungs[k].b) << k;
  }
  ASSERT_EQ(context.columns.size(), 1u);
  EXPECT_DOUBLE_EQ(context.columns[0][4].w, 1.5);
  EXPECT_DOUBLE_EQ(context.columns[0][5].w, 2);
}

TEST(ColumnRungStitches, ClosedColumnsEndWhereTheyStart) {
  PlannerContext context{{disc({0, 0}, 10), disc({0, 0}, 7)}, 0.4, {}};
  std::vector<Rung> rungs;
  for (int i = 0; i < 72; ++i) {
    const double a = 2 * std::numbers::pi * i / 72;
    rungs.push_back({{7.5 * std::cos(a), 7.5 * std::sin(a)}, {9.5 * std::cos(a), 9.5 * std::sin(a)}});
  }
  const Polyline run = columnRungStitches(rungs, context, Closure::kClosed);
  ASSERT_GT(run.size(), 100u);
  EXPECT_EQ(run.front(), run.back());
  EXPECT_LT(fill::testing::worstOutside({run}, context.rings), 1e-9);
}

// Round a tight inner curve the inner side hardly moves between stitches:
// its penetrations step in and stagger rather than pile into one hole.
TEST(ColumnRungStitches, TheInsideOfATightCurveStaggers) {
  PlannerContext context{{disc({0, 0}, 6), disc({0, 0}, 1, 48)}, 0.4, {}};
  std::vector<Rung> rungs;
  for (int i = 0; i <= 36; ++i) {
    const double a = std::numbers::pi * i / 36;
    rungs.push_back({{1.2 * std::cos(a), 1.2 * std::sin(a)}, {5.8 * std::cos(a), 5.8 * std::sin(a)}});
  }
  const Polyline run = columnRungStitches(rungs, context);
  ASSERT_GT(run.size(), 30u);
  std::vector<double> inner;
  for (std::size_t k = 0; k < run.size(); k += 2) inner.push_back(geometry::distance(run[k], {0, 0}));
  const auto shifted = std::count_if(inner.begin(), inner.end(), [](double r) { return r > 1.05; });
  EXPECT_GT(shifted, static_cast<long>(inner.size() / 3));
  for (double r : inner) EXPECT_LT(r, 1.45);
  EXPECT_LT(fill::testing::worstOutside({run}, context.rings), 1e-9);
}

TEST(ColumnRungStitches, TooFewOrCoincidentRungsGiveNothing) {
  PlannerContext context{{rect(0, 0, 20, 3)}, 0.4, {}};
  EXPECT_TRUE(columnRungStitches({}, context).empty());
  EXPECT_TRUE(columnRungStitches({{{1, 0}, {1, 3}}}, context).empty());
  EXPECT_TRUE(columnRungStitches({{{1, 0}, {1, 3}}, {{1, 0}, {1, 3}}, {{1, 0}, {1, 3}}}, context).empty());
  EXPECT_TRUE(context.columns.empty());
}

TEST(AlignRibbon, PairsTheSidesAcrossAndRefusesHugeGrids) {
  const Polyline band = testing::stadium({0, 0}, 40, 3);
  const std::optional<Ribbon> ribbon = ribbonRails(testing::ringsShape({band}));
  ASSERT_TRUE(ribbon);
  const PlannerContext context{{band}, 0.4, {}};
  const std::optional<std::vector<Rung>> rungs = internal::alignRibbon(ribbon->pair, context);
  ASSERT_TRUE(rungs);
  int across = 0;
  for (const Rung& rung : *rungs) {
    const Point mid = geometry::lerp(rung.a, rung.b, 0.5);
    if (mid.x < 1 || mid.x > 39) continue;
    ++across;
    EXPECT_NEAR(std::abs(rung.b.x - rung.a.x), 0, 0.17) << mid.x;
    EXPECT_NEAR(geometry::distance(rung.a, rung.b), 2.97, 0.01) << mid.x;
    EXPECT_NEAR(*rung.widthMm, 3, 0.01) << mid.x;
    EXPECT_EQ(rung.innerMix, 0);
  }
  EXPECT_GT(across, 200);
  // Sides of 160 mm would need a grid of 1,002 x 1,002 samples.
  const Polyline longBand = testing::stadium({0, 0}, 160, 3);
  const std::optional<Ribbon> longRibbon = ribbonRails(testing::ringsShape({longBand}));
  ASSERT_TRUE(longRibbon);
  EXPECT_FALSE(internal::alignRibbon(longRibbon->pair, {{longBand}, 0.4, {}}));
}

// Both sides leave the cap's point in the middle of a square end; the
// column starts on the rung across the whole end, corner to corner, so the
// corners are stitched.
TEST(AlignRibbon, ASquareEndStartsOnTheRungAcrossIt) {
  const Polyline bar{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 3}, {20, 3}, {10, 3}, {0, 3}};
  const std::optional<Ribbon> ribbon = ribbonRails(testing::ringsShape({bar}));
  ASSERT_TRUE(ribbon);
  const std::optional<std::vector<Rung>> rungs = internal::alignRibbon(ribbon->pair, {{bar}, 0.4, {}});
  ASSERT_TRUE(rungs);
  for (const Rung& end : {rungs->front(), rungs->back()}) {
    // The samples fall within one 0.16 mm step of the corners.
    EXPECT_NEAR(geometry::distance(end.a, end.b), 3, 0.2);
    EXPECT_NEAR(end.a.x, end.b.x, 1e-6);
    EXPECT_TRUE(std::abs(end.a.x) < 1e-6 || std::abs(end.a.x - 30) < 1e-6) << end.a.x;
  }
}

TEST(AlignRibbon, KeepsTheRungsOfAUBendInside) {
  const Polyline u = testing::squareU(3, 10, 20);
  const std::optional<Ribbon> ribbon = ribbonRails(testing::ringsShape({u}));
  ASSERT_TRUE(ribbon);
  const std::optional<std::vector<Rung>> rungs = internal::alignRibbon(ribbon->pair, {{u}, 0.4, {}});
  ASSERT_TRUE(rungs);
  for (const Rung& rung : *rungs) {
    EXPECT_TRUE(fill::testing::sampledInside(rung.a, rung.b, {u}, 0.04));
    EXPECT_LT(geometry::distance(rung.a, rung.b), 3 * std::sqrt(2) + 0.01);
  }
}

}  // namespace
}  // namespace tsr::satin
