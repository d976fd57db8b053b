#include "fill/gradient_fill.h"

#include <functional>
#include <numbers>

#include <gtest/gtest.h>

#include "fill/fill_driver.h"
#include "fill/guide_curve_fill.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "geometry/test_shapes.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

GradientSpec spec(double position = 0.5, double width = 0.2) {
  return GradientSpec{.colorId = "thread-7", .position = position, .width = width};
}

TEST(GradientRowSplit, ColoursMeetInTheBandAndOverlap) {
  const GradientSpec g = spec();
  const double seed = gradientSeedOf(g);
  for (int row = 0; row < 60; ++row) {
    RowPieces pieces = gradientRowSplit(0, 50, row, 0, 50, g, seed);
    ASSERT_EQ(pieces.part1.size(), 1u);
    ASSERT_EQ(pieces.part2.size(), 1u);
    const double b = pieces.part1[0].x1 - 0.85;
    EXPECT_GE(b, 20 - 1e-9);
    EXPECT_LE(b, 30 + 1e-9);
    EXPECT_NEAR(pieces.part2[0].x0, b - 0.85, 1e-9);
    EXPECT_EQ(pieces.part1[0].x0, 0);
    EXPECT_EQ(pieces.part2[0].x1, 50);
  }
  // Reversed: part 1 stitches the far side.
  GradientSpec reversed = g;
  reversed.reversed = true;
  RowPieces flipped = gradientRowSplit(0, 50, 3, 0, 50, reversed, seed);
  ASSERT_EQ(flipped.part1.size(), 1u);
  EXPECT_EQ(flipped.part1[0].x1, 50);
  EXPECT_EQ(flipped.part2[0].x0, 0);
}

TEST(GradientRowSplit, ShortRowsGoWholeToOnePartByTheirMidpoint) {
  const GradientSpec g = spec(0.5, 0);  // the boundary sits at 25 on every row
  EXPECT_EQ(gradientRowSplit(23, 24.5, 0, 0, 50, g, 0).part1.size(), 1u);
  RowPieces after = gradientRowSplit(25.2, 26.9, 0, 0, 50, g, 0);
  EXPECT_TRUE(after.part1.empty());
  ASSERT_EQ(after.part2.size(), 1u);
  // An empty extent gives the whole row to part 1.
  EXPECT_EQ(gradientRowSplit(0, 10, 0, 5, 5, g, 0).part1.size(), 1u);
}

TEST(GradientSeed, FollowsColourPositionAndWidthUnlessSeeded) {
  EXPECT_EQ(gradientSeed(spec()), gradientSeed(spec()));
  EXPECT_NE(gradientSeed(spec()), gradientSeed(spec(0.6)));
  // FNV-1a of "a:0:1".
  std::uint32_t h = 2166136261u;
  for (char c : std::string("a:0:1")) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  EXPECT_EQ(gradientSeed(GradientSpec{.colorId = "a", .position = 0, .width = 1}), h / 4294967296.0);
  GradientSpec seeded = spec();
  seeded.seed = 0.25;
  EXPECT_EQ(gradientSeedOf(seeded), 0.25);
  EXPECT_NE(goldenFraction(4, 0.25), goldenFraction(4, 0.5));
  seeded.overlapMm = 5;
  EXPECT_EQ(gradientOverlap(seeded), 3.4);
}

// Half an annulus (radii 20 and 30 about the origin, on the side of
// negative y) with its guide curve along radius 25: the rows are arcs.
Rings halfAnnulus() {
  Polyline ring;
  for (int i = 0; i <= 90; ++i) {
    const double a = std::numbers::pi * i / 90;
    ring.push_back({30 * std::cos(a), -30 * std::sin(a)});
  }
  for (int i = 90; i >= 0; --i) {
    const double a = std::numbers::pi * i / 90;
    ring.push_back({20 * std::cos(a), -20 * std::sin(a)});
  }
  return {ring};
}

FillParams curvedParams(FillPattern pattern) {
  FillParams p;
  p.pattern = pattern;
  p.angleDeg = 0;
  p.spacingMm = 0.5;
  p.maxStitchLenMm = 3;
  p.gradient = spec();
  return p;
}

struct AlongRow {
  double along = 0;   // from the start of the row, in the rows' direction
  double length = 0;  // of the row (arc rows) or of the extent (straight ones)
  double offRow = 0;  // distance to the nearest row (arc rows only)
};

struct CurvedCase {
  const char* name;
  Rings rings;
  FillParams params;
  std::function<AlongRow(Point)> measure;
};

// Along a straight row of direction angleDeg, over the extent of the rings.
std::function<AlongRow(Point)> byProjection(const Rings& rings, double angleDeg) {
  const double theta = angleDeg * std::numbers::pi / 180;
  const Point dir{std::cos(theta), -std::sin(theta)};
  double lo = 1e9, hi = -1e9;
  for (const Polyline& ring : rings) {
    for (Point q : ring) lo = std::min(lo, dot(q, dir)), hi = std::max(hi, dot(q, dir));
  }
  return [=](Point q) { return AlongRow{dot(q, dir) - lo, hi - lo}; };
}

// Along the row nearest the point, by arc length from the row's end of
// lower x.
std::function<AlongRow(Point)> alongNearestRow(Runs rows) {
  for (Polyline& row : rows) {
    if (row.back().x < row.front().x) std::reverse(row.begin(), row.end());
  }
  return [rows](Point q) {
    double best = 1e9;
    AlongRow out;
    for (const Polyline& row : rows) {
      double walked = 0;
      for (std::size_t i = 1; i < row.size(); ++i) {
        const double seg = distance(row[i - 1], row[i]);
        const double d = pointSegmentDistance(q, row[i - 1], row[i]);
        if (d < best) {
          const double t = seg > 0 ? std::clamp(dot(subtract(q, row[i - 1]), subtract(row[i], row[i - 1])) / (seg * seg), 0.0, 1.0) : 0;
          best = d;
          out = {walked + t * seg, polylineLength(row), d};
        }
        walked += seg;
      }
    }
    return out;
  };
}

std::vector<CurvedCase> curvedCases() {
  std::vector<CurvedCase> cases;
  FillParams guided = curvedParams(FillPattern::kStandard);
  for (int i = 0; i <= 20; ++i) {
    const double a = std::numbers::pi * (1 - i / 20.0);
    guided.guideCurve.push_back({25 * std::cos(a), -25 * std::sin(a)});
  }
  // The guide rows themselves (clipped arcs, some in two pieces), each from
  // its end of lower x: the band sits on every row's own length.
  Result<Runs> rows = guideCurveFill(halfAnnulus(), guided.guideCurve,
                                     {.spacing = guided.spacingMm, .stitchLength = guided.maxStitchLenMm,
                                      .gradient = true});
  EXPECT_FALSE(rows.isError());
  cases.push_back({"guide curve", halfAnnulus(), guided, alongNearestRow(rows.value())});
  FillParams across = guided;
  across.guideAcross = true;
  // A straight curve gives no lines across; a bent one does.
  across.guideCurve = {{-25, 0}, {-18, -18}, {0, -25}, {18, -18}, {25, 0}};
  cases.push_back({"guide across", halfAnnulus(), across, byProjection(halfAnnulus(), fillAngle(across))});
  FillParams lines = curvedParams(FillPattern::kStandard);
  lines.fillAngleLines = {{{-2, 1}, {52, 1}}, {{-2, 19}, {52, 15}}};
  const Rings rectangle{geometry::testing::rectangleRing(0, 0, 50, 20)};
  cases.push_back({"angle lines", rectangle, lines, byProjection(rectangle, fillAngle(lines))});
  FillParams meander = curvedParams(FillPattern::kMeander);
  meander.spacingMm = 1.5;  // amplitude above 0.5 mm: rows cut on the grown outline
  cases.push_back({"meander", rectangle, meander, byProjection(rectangle, 0)});
  return cases;
}

double nearestEdge(Point q, const Rings& rings) {
  double best = 1e9;
  for (const Polyline& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      best = std::min(best, pointSegmentDistance(q, ring[i], ring[(i + 1) % ring.size()]));
    }
  }
  return best;
}

double nearestStitch(Point q, const Runs& runs) {
  double best = 1e9;
  for (const Polyline& run : runs) {
    for (std::size_t i = 1; i < run.size(); ++i) best = std::min(best, pointSegmentDistance(q, run[i - 1], run[i]));
  }
  return best;
}

// position 0.5, width 0.2, overlap 1.7: part 1 ends at most 0.85 mm after
// 60 % of each row, part 2 begins at least 0.85 mm before 40 %; between
// them every point of the shape is stitched.
TEST(GradientRunSplit, CurvedRowsSplitAtTheBandAndTogetherCoverTheShape) {
  for (const CurvedCase& c : curvedCases()) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? " reversed" : ""));
      FillParams params = c.params;
      params.gradient->reversed = reversed;
      const geometry::PathRef path = std::make_shared<const geometry::Path>(ringsPath(c.rings));
      Result<Runs> part1 = fillPath(path, params);
      params.gradient->part = 2;
      Result<Runs> part2 = fillPath(path, params);
      ASSERT_FALSE(part1.isError());
      ASSERT_FALSE(part2.isError());
      ASSERT_FALSE(part1.value().empty());
      ASSERT_FALSE(part2.value().empty());
      // Each part's rows are joined into a few serpentines, not left one run per row.
      EXPECT_LE(part1.value().size(), 6u);
      EXPECT_LE(part2.value().size(), 6u);
      constexpr double kTolerance = 0.3;  // stitch chords across the arcs, cleaned boundary stitches
      for (int part : {1, 2}) {
        const bool lowSide = (part == 1) != reversed;
        for (const Polyline& run : part == 1 ? part1.value() : part2.value()) {
          for (Point q : run) {
            const AlongRow m = c.measure(q);
            const double along = lowSide ? m.along : m.length - m.along;
            ASSERT_LE(along, 0.6 * m.length + 0.85 + kTolerance) << "part " << part << " at " << q.x << "," << q.y;
          }
        }
      }
      Runs both = part1.value();
      both.insert(both.end(), part2.value().begin(), part2.value().end());
      geometry::Box box;
      for (const Polyline& ring : c.rings) {
        for (Point q : ring) extendBox(box, q);
      }
      for (double x = box.minX + 1; x < box.maxX - 1; x += 1) {
        for (double y = box.minY + 1; y < box.maxY - 1; y += 1) {
          const Point q{x, y};
          if (!pointInRings(q, c.rings) || nearestEdge(q, c.rings) < 1) continue;
          ASSERT_LE(nearestStitch(q, both), params.spacingMm) << "gap at " << x << "," << y;
        }
      }
    }
  }
}



// Where the colours thin out in the band, the density balance stitches
// along the midline between two guide rows; those stitches stay inside the
// band, away from the turns.
TEST(GradientRunSplit, GuideRowsAreBalancedByMidlinesInTheBand) {
  const CurvedCase c = curvedCases()[0];
  FillParams params = c.params;
  params.gradient->reversed = true;
  const geometry::PathRef path = std::make_shared<const geometry::Path>(ringsPath(c.rings));
  int midway = 0;
  for (int part : {1, 2}) {
    params.gradient->part = part;
    Result<Runs> runs = fillPath(path, params);
    ASSERT_FALSE(runs.isError());
    for (const Polyline& run : runs.value()) {
      for (Point q : run) {
        const AlongRow m = c.measure(q);
        const double f = m.along / m.length;
        midway += f > 0.4 && f < 0.6 && std::abs(m.offRow - params.spacingMm / 2) < 0.05;
      }
    }
    Result<Runs> again = fillPath(path, params);
    EXPECT_EQ(again.value(), runs.value());
  }
  EXPECT_GT(midway, 3);
}

}  // namespace
}  // namespace tsr::fill
