#include "satin/skeleton_satin.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "common/js_math.h"
#include "geometry/segment_index.h"
#include "geometry/test_shapes.h"
#include "satin/internal/test_skeleton_lines.h"
#include "satin/internal/skeleton_column.h"
#include "satin/internal/skeleton_support.h"
#include "tests/satin_letters.h"

namespace tsr::satin {
namespace {

using geometry::Box;
using geometry::Closure;
using geometry::Path;
using geometry::Point;
using geometry::Polyline;
using geometry::ringsPath;

using geometry::testing::rectangleRing;
using testing::straightLine;

Polyline ellipse(Point c, double rx, double ry, double turnRad, int count = 64) {
  Polyline ring;
  for (int k = 0; k < count; ++k) {
    const double t = 2 * std::numbers::pi * k / count;
    ring.push_back(rotate({c.x + rx * jsCos(t), c.y + ry * jsSin(t)}, turnRad, c));
  }
  return ring;
}

TEST(DotSatin, ALoneDotIsStitchedAcrossItsNarrowDirection) {
  const double turn = std::numbers::pi / 6;
  const Point axis{jsCos(turn), jsSin(turn)};
  const internal::ColumnRungs rungs = internal::dotRungs(ellipse({5, 5}, 1.6, 0.7, turn), 0.4);
  // Its 3.2 mm extent less 0.2 mm at either end, at 0.4 mm: 7 steps.
  ASSERT_EQ(rungs.rungs.size(), 8u);
  for (const Rung& rung : rungs.rungs) {
    EXPECT_LT(std::abs(dot(normalize(subtract(rung.b, rung.a)), axis)), 1e-6);
    EXPECT_LE(distance(rung.a, rung.b), 1.4 + 1e-9);
  }
  EXPECT_GT(rungs.maxWidthMm, 1.3);
  // A dot no skeleton reaches is found among the shape's rings, and stitched.
  const Path path = ringsPath({rectangleRing(0, 4, 3, 24), ellipse({1.5, 1.5}, 1.2, 1, 0)});
  ASSERT_EQ(smallDots(path).size(), 1u);
  const SatinPieces pieces = skeletonSatin(path, 0.4, 1.5, model::SatinUnderlay::kNone);
  ASSERT_EQ(pieces.cover.size(), 2u);
  for (Point p : pieces.cover.back()) EXPECT_LT(distance(p, {1.5, 1.5}), 1.3);
}

TEST(SkeletonColumn, AStrokeWithABlobAtItsEndIsCutBeforeTheBlob) {
  SkeletonLine line = straightLine({0, 0}, {12, 0}, 2, 0.25);
  const std::size_t n = line.points.size();
  for (std::size_t k = n - 6; k < n; ++k) line.widths[k] = 5;  // the last 1.25 mm
  const internal::ColumnRungs rungs = internal::skeletonColumnRungs(line, 0.4, 0, std::nullopt, nullptr);
  ASSERT_FALSE(rungs.rungs.empty());
  for (const Rung& rung : rungs.rungs) {
    EXPECT_LT(lerp(rung.a, rung.b, 0.5).x, 12 - 1.25 + 1e-9);
    EXPECT_LE(distance(rung.a, rung.b), 2 + 1e-9);
  }
}

TEST(SkeletonColumn, RobustStitchEndsAreMeasuredAgainstTheOutline) {
  // The raster says 2.4 mm and runs off centre; the band is 3.5 mm wide.
  const std::vector<Polyline> band = {rectangleRing(0, 0, 20, 3.5)};
  const auto outline = internal::outlineIndex(band);
  const SkeletonLine line = straightLine({1, 1.5}, {19, 1.5}, 2.4);
  const internal::ColumnRungs robust = internal::skeletonColumnRungs(line, 0.4, 0, 1.2, outline.get());
  const internal::ColumnRungs plain = internal::skeletonColumnRungs(line, 0.4, 0, std::nullopt, nullptr);
  ASSERT_GT(robust.rungs.size(), 10u);
  for (std::size_t i = 2; i + 2 < robust.rungs.size(); ++i) {
    const Rung& r = robust.rungs[i];
    EXPECT_NEAR(lerp(r.a, r.b, 0.5).y, 1.75, 1e-6) << "recentred between the sides";
    EXPECT_NEAR(distance(r.a, r.b), 3.5, 1e-6) << "the band's width";
    EXPECT_NEAR(distance(plain.rungs[i].a, plain.rungs[i].b), 2.4, 1e-6) << "the raster's width";
  }
  // The underlay keeps 0.4 mm inside either side.
  const internal::ColumnRungs under = internal::skeletonColumnRungs(line, 1.5, 0.4, 1.2, outline.get());
  ASSERT_FALSE(under.rungs.empty());
  for (const Rung& r : under.rungs) {
    EXPECT_GE(std::min(r.a.y, r.b.y), 0.4 - 1e-6);
    EXPECT_LE(std::max(r.a.y, r.b.y), 3.1 + 1e-6);
  }
}

TEST(SkeletonColumn, ARingColumnAlternatesSidesAndStaysInsideANeck) {
  // A ring band whose raster widths miss its neck: the stitches still end
  // at the outline.
  const std::vector<Polyline> rings = shapeRings(*tsr::testing::satinShape("necked o"));
  const auto outline = internal::outlineIndex(rings);
  SkeletonLine ring;
  ring.closure = Closure::kClosed;
  for (int k = 0; k < 120; ++k) {
    const double t = 2 * std::numbers::pi * k / 120;
    ring.points.push_back({12.5 * jsCos(t), 12.5 * jsSin(t)});
    ring.widths.push_back(5);
  }
  const internal::ColumnRungs rungs = internal::skeletonColumnRungs(ring, 0.4, 0, std::nullopt, outline.get());
  ASSERT_EQ(rungs.rungs.size() % 2, 0u) << "a ring has an even count of stations";
  for (std::size_t i = 0; i < rungs.rungs.size(); ++i) {
    // The needle goes in on side a at even stations, on side b at odd ones.
    const Point p = i % 2 == 0 ? rungs.rungs[i].a : rungs.rungs[i].b;
    EXPECT_TRUE(outline->contains(p) || outline->distance(p) < 1e-6) << p.x << "," << p.y;
  }
}

// Over every fixture shape: needle points inside the shape, one group per
// line, every column covered, and the same stitches every time.
TEST(SkeletonSatin, CoversTheLettersAndBandsFromInside) {
  for (const tsr::testing::SatinShape& shape : tsr::testing::satinShapes()) {
    SCOPED_TRACE(shape.name);
    const std::vector<Polyline> rings = shapeRings(*shape.path);
    const auto index = internal::outlineIndex(rings);
    const SatinPieces pieces = skeletonSatin(*shape.path, 0.4, 1.5, model::SatinUnderlay::kCenterZigzag);
    ASSERT_FALSE(pieces.cover.empty());
    EXPECT_LE(pieces.groupStarts.size(), pieces.cover.size());
    for (std::size_t g = 1; g < pieces.groupStarts.size(); ++g) {
      EXPECT_GE(pieces.groupStarts[g], pieces.groupStarts[g - 1]);
    }
    for (const Runs* runs : {&pieces.underlay, &pieces.cover}) {
      for (const satin::Run& run : *runs) {
        for (Point p : run) EXPECT_TRUE(index->contains(p) || index->distance(p) <= 0.05) << p.x << "," << p.y;
      }
    }
    // Interior points more than 0.5 mm from every cover stitch: few, and
    // only where strokes meet.
    Box box;
    for (const Polyline& ring : rings) {
      for (Point p : ring) extendBox(box, p);
    }
    int inside = 0, bare = 0;
    for (double y = box.minY + 0.25; y < box.maxY; y += 0.5) {
      for (double x = box.minX + 0.25; x < box.maxX; x += 0.5) {
        const Point p{x, y};
        if (!index->contains(p) || index->distance(p) < 0.3) continue;
        ++inside;
        double nearest = 1e9;
        for (const satin::Run& run : pieces.cover) {
          for (std::size_t k = 1; k < run.size(); ++k) nearest = std::min(nearest, pointSegmentDistance(p, run[k - 1], run[k]));
        }
        bare += nearest > 0.5 ? 1 : 0;
      }
    }
    EXPECT_LT(bare, std::max(2, inside / 10));
    const SatinPieces again = skeletonSatin(*shape.path, 0.4, 1.5, model::SatinUnderlay::kCenterZigzag);
    EXPECT_EQ(again.cover, pieces.cover);
  }
}

TEST(SkeletonSatin, DegenerateShapesGiveNothingWithoutHanging) {
  Polyline many = geometry::testing::sampledCircle({0, 0}, 20, 100'000);
  const std::vector<Path> shapes = {
      Path{},
      ringsPath({{{0, 0}, {10, 0}, {20, 0}}}),                  // no area
      ringsPath({{{0, 0}, {20, 10}, {20, 0}, {0, 10}}}),        // a bow tie crossing itself
      ringsPath({rectangleRing(0, 0, 0.05, 30)}),               // thinner than the raster sees
      ringsPath({many}),                                        // a 100,000-point disc
  };
  for (const Path& path : shapes) {
    const SatinPieces pieces = skeletonSatin(path, 0.4, 1.5, model::SatinUnderlay::kCenterZigzag);
    for (const satin::Run& run : pieces.cover) EXPECT_GE(run.size(), 2u);
  }
}

}  // namespace
}  // namespace tsr::satin
