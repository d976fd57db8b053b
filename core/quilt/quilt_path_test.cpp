#include "quilt/quilt_path.h"

#include <gtest/gtest.h>

#include "common/cache_registry.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "geometry/test_shapes.h"

namespace tsr::quilt {
namespace {

using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using geometry::testing::rectanglePath;
using geometry::testing::rectangleRing;

model::QuiltParams params(model::QuiltStyle style, const char* pattern = "lines", double size = 5) {
  return model::QuiltParams{.pattern = pattern, .sizeMm = size, .stitchLenMm = 2.5, .style = style};
}

TEST(QuiltPath, OneRunInsideTheShapeWithNoLongStitch) {
  const PathRef square = rectanglePath(0, 0, 40, 30);
  const geometry::SegmentIndex outline({rectangleRing(0, 0, 40, 30)});
  for (const char* pattern : {"lines", "diamonds", "honeycomb", "stars3", "triangles1"}) {
    SCOPED_TRACE(pattern);
    const std::vector<QuiltRun> runs = quiltPath(square, params(model::QuiltStyle::kPlain, pattern, 8)).value();
    ASSERT_EQ(runs.size(), 1u);
    const Polyline& points = runs[0].points;
    ASSERT_GT(points.size(), 100u);
    EXPECT_EQ(runs[0].seams.front(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_TRUE(outline.contains(points[i]) || outline.distance(points[i]) < 1e-6);
      if (i > 0) EXPECT_LE(distance(points[i - 1], points[i]), 2.5 + 1e-9);
    }
  }
}

TEST(QuiltPath, StylesRepeatWhatTheySew) {
  const PathRef square = rectanglePath(0, 0, 40, 30);
  const std::size_t plain = quiltPath(square, params(model::QuiltStyle::kPlain)).value()[0].points.size();
  const std::size_t twice = quiltPath(square, params(model::QuiltStyle::kDouble)).value()[0].points.size();
  const Polyline bean = quiltPath(square, params(model::QuiltStyle::kBean)).value()[0].points;
  // Double sews every section twice with no travel; plain sews each once
  // plus its travel, which is less than everything again.
  EXPECT_GT(twice, plain);
  // Bean: each sewn stitch a → b becomes a, b, a, b.
  EXPECT_GT(bean.size(), 2 * plain);
  EXPECT_EQ(bean[0], bean[2]);
  EXPECT_EQ(bean[1], bean[3]);
}

TEST(QuiltPath, APinnedQuiltStartsAtItsPin) {
  const PathRef square = rectanglePath(0, 0, 40, 30);
  const std::vector<QuiltRun> runs = quiltPath(square, params(model::QuiltStyle::kPlain), Point{0, 0}).value();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].points.front(), (Point{0, 0}));
  EXPECT_EQ(runs[0].points.back(), (Point{0, 0}));
  EXPECT_EQ(runs[0].seams.front(), 0);
  for (int seam : runs[0].seams) EXPECT_LT(seam, static_cast<int>(runs[0].points.size()));
}

TEST(QuiltPath, RoutesAreKeptPerGeometryAndStyle) {
  const PathRef square = rectanglePath(0, 0, 40, 30);
  auto routeHits = [] {
    for (const CacheCounters& c : CacheRegistry::current().counters()) {
      if (c.name == "quilt.routes") return c.hits;
    }
    return std::uint64_t{0};
  };
  const std::vector<QuiltRun> first = quiltPath(square, params(model::QuiltStyle::kBean)).value();
  const std::uint64_t before = routeHits();
  const std::vector<QuiltRun> again = quiltPath(square, params(model::QuiltStyle::kBean)).value();
  EXPECT_EQ(routeHits(), before + 1);
  EXPECT_EQ(again[0].points, first[0].points);
  // A pinned route is made once for the geometry (one more look-up); another
  // pin turns the kept route rather than routing afresh.
  const auto at = quiltPath(square, params(model::QuiltStyle::kBean), Point{40, 30}).value();
  const auto there = quiltPath(square, params(model::QuiltStyle::kBean), Point{0, 30}).value();
  EXPECT_EQ(at[0].points.front(), (Point{40, 30}));
  EXPECT_EQ(there[0].points.front(), (Point{0, 30}));
  EXPECT_EQ(routeHits(), before + 3);
}

TEST(QuiltPath, SeparateIslandsGiveSeparateRuns) {
  const PathRef two = std::make_shared<const geometry::Path>(
      geometry::ringsPath({rectangleRing(0, 0, 20, 20), rectangleRing(30, 0, 50, 20)}));
  EXPECT_EQ(quiltPath(two, params(model::QuiltStyle::kPlain)).value().size(), 2u);
}

TEST(QuiltPath, AFinePatternPastThePreferredWalksBudgetIsStillSewn) {
  // 1.5 mm diamonds over 100 mm: thousands of shared square edges, more
  // searches than whole-line ordering may spend; the fallback walk sews them.
  const std::vector<QuiltRun> runs =
      quiltPath(rectanglePath(0, 0, 100, 100), params(model::QuiltStyle::kPlain, "diamonds", 1.5)).value();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_GT(runs[0].points.size(), 5'000u);
}

TEST(QuiltPath, TooManyStitchesIsTooLarge) {
  // Lines 1 mm apart over 2.5 m square sew far more than two million points.
  const PathRef big = rectanglePath(0, 0, 2500, 2500);
  model::QuiltParams p = params(model::QuiltStyle::kPlain, "lines", 1);
  p.stitchLenMm = 1;
  EXPECT_EQ(quiltPath(big, p).error().message, "quilt.error.tooLarge");
}

}  // namespace
}  // namespace tsr::quilt
