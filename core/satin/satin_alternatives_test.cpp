#include "satin/satin_alternatives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fill/internal/test_rings.h"
#include "geometry/ring.h"
#include "satin/internal/test_shapes.h"

namespace tsr::satin {
namespace {

using fill::testing::rect;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using testing::ringsShape;

PathRef shape(Path path) { return std::make_shared<const Path>(std::move(path)); }

// Vertical zigzag stitches every `step` mm across y 0..h from x0 to x1.
Polyline columns(double x0, double x1, double h, double step) {
  Polyline run;
  int k = 0;
  for (double x = x0; x <= x1 + 1e-9; x += step, ++k) run.push_back({x, k % 2 == 0 ? 0.0 : h});
  return run;
}

struct CoverageCase {
  std::string name;
  Runs runs;
  double least, most;
};

TEST(UncoveredPercent, CountsTheGridPointsNoStitchPassesNear) {
  const std::vector<Polyline> square = {rect(0, 0, 10, 10)};
  const std::vector<CoverageCase> cases = {
      {"no stitches", {}, 100, 100},
      {"a dense zigzag", {columns(0, 10, 10, 0.4)}, 0, 1},
      {"the left half", {columns(0, 5, 10, 0.4)}, 45, 52},
      // Stitches 1 mm apart leave three grid columns bare between them.
      {"a sparse zigzag", {columns(0, 10, 10, 1)}, 20, 60},
  };
  for (const CoverageCase& c : cases) {
    const double bare = uncoveredPercent(square, c.runs);
    EXPECT_GE(bare, c.least) << c.name;
    EXPECT_LE(bare, c.most) << c.name;
  }
  EXPECT_EQ(uncoveredPercent({}, {columns(0, 10, 10, 0.4)}), 0);
}

TEST(BridgeHoleToOutline, SlitsTheNearestHoleOpenAtACorner) {
  // The hole's corner lies 5.7 mm from the outline's.
  const PathRef path = shape(ringsShape({rect(0, 0, 20, 20), rect(4, 4, 16, 16)}));
  const PathRef slit = bridgeHoleToOutline(*path);
  ASSERT_TRUE(slit);
  const std::vector<Polyline> rings = geometry::pathPolylines(*slit, 0.05);
  ASSERT_EQ(rings.size(), 1u);
  // The same region, less a slit cut 0.15 mm to each side of both ends.
  const double area = std::abs(geometry::ringArea(rings[0]));
  EXPECT_LT(area, 400 - 144);
  EXPECT_GT(area, 400 - 144 - 0.3 * std::sqrt(32));
  EXPECT_FALSE(geometry::pointInRings({10, 10}, rings));
  EXPECT_TRUE(geometry::pointInRings({2, 10}, rings));
  EXPECT_TRUE(geometry::pointInRings({18, 18}, rings));
  EXPECT_FALSE(geometry::pointInRings({2, 2}, rings));  // on the slit
}

TEST(BridgeHoleToOutline, LeavesShapesWithoutANearHoleAlone) {
  EXPECT_FALSE(bridgeHoleToOutline(ringsShape({rect(0, 0, 20, 20)})));
  // Every corner of the outline lies 21 mm from the hole.
  EXPECT_FALSE(bridgeHoleToOutline(ringsShape({rect(0, 0, 40, 40), rect(15, 15, 25, 25)})));
  // Nearer than 0.6 mm: a slit would leave slivers.
  EXPECT_FALSE(bridgeHoleToOutline(ringsShape({rect(0, 0, 20, 20), rect(0.3, 0.3, 19.7, 19.7)})));
}

// A band 30.4 mm long and 4 mm wide whose long sides carry teeth 0.04 mm high
// every 0.4 mm, as a traced outline would.
Polyline raggedBand() {
  Polyline ring;
  for (int i = 0; i <= 76; ++i) ring.push_back({i * 0.4, i % 2 == 0 ? 0.0 : 0.04});
  for (int i = 76; i >= 0; --i) ring.push_back({i * 0.4, i % 2 == 0 ? 4.0 : 3.96});
  return ring;
}

TEST(SmoothedBandShape, FlattensRaggedEdgesAndKeepsCorners) {
  const PathRef smooth = smoothedBandShape(shape(ringsShape({raggedBand()})));
  ASSERT_TRUE(smooth);
  const std::vector<Polyline> rings = geometry::pathPolylines(*smooth, 0.05);
  ASSERT_EQ(rings.size(), 1u);
  double nearCorner = 1e9;
  for (Point p : rings[0]) {
    if (p.x > 1 && p.x < 29.4) {
      const double off = p.y < 2 ? p.y : 4 - p.y;
      EXPECT_GT(off, 0.01) << p.x << "," << p.y;
      EXPECT_LT(off, 0.03) << p.x << "," << p.y;
    }
    nearCorner = std::min(nearCorner, geometry::distance(p, {30.4, 4}));
  }
  EXPECT_LT(nearCorner, 0.03);
}

TEST(SmoothedBandShape, IsNoneForSmallShapes) {
  EXPECT_FALSE(smoothedBandShape(shape(ringsShape({rect(0, 0, 2, 2)}))));
  EXPECT_FALSE(smoothedBandShape(shape(testing::openLines({{{0, 0}, {30, 0}}}))));
}

TEST(LongestStitchOf, IsTheLongestStepOfAnyRun) {
  EXPECT_EQ(longestStitchOf({}), 0);
  EXPECT_EQ(longestStitchOf({{{0, 0}, {3, 4}}, {{0, 0}, {1, 0}, {1, 6}}}), 6);
}

}  // namespace
}  // namespace tsr::satin
