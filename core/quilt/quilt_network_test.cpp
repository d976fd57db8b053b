#include "quilt/quilt_network.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/polyline.h"
#include "geometry/test_shapes.h"

namespace tsr::quilt {
namespace {

using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using geometry::testing::rectangleRing;

model::QuiltParams params(const char* pattern, double size, double angle = 0) {
  return model::QuiltParams{.pattern = pattern, .sizeMm = size, .angleDeg = angle};
}

PathRef rings(std::vector<Polyline> list) { return std::make_shared<const Path>(geometry::ringsPath(list)); }

std::string errorOf(const PathRef& path, const model::QuiltParams& p) {
  Result<QuiltGeometryRef> result = quiltNetwork(path, p);
  return result.isError() ? result.error().message : "";
}

TEST(QuiltNetwork, RefusesWhatCannotBeQuilted) {
  const PathRef open = std::make_shared<const Path>(geometry::polylinePath({{0, 0}, {10, 0}, {10, 10}}));
  const PathRef huge = rings({rectangleRing(0, 0, 300, 300)});
  EXPECT_EQ(errorOf(open, params("lines", 10)), "quilt.error.shapeRequired");
  EXPECT_EQ(errorOf(std::make_shared<const Path>(), params("lines", 10)), "quilt.error.shapeRequired");
  EXPECT_EQ(errorOf(huge, params("diamonds", 1)), "quilt.error.tooLarge");
  EXPECT_EQ(errorOf(huge, params("honeycomb", 1)), "quilt.error.tooLarge");
}

TEST(QuiltNetwork, LinesCutByAGapAreJoinedThroughTheOutline) {
  // A C shape opening to the right: every line through the gap falls in two.
  const PathRef c = rings({{{0, 0}, {30, 0}, {30, 8}, {10, 8}, {10, 22}, {30, 22}, {30, 30}, {0, 30}}});
  const QuiltGeometryRef geometry = quiltNetwork(c, params("lines", 4)).value();
  ASSERT_EQ(geometry->networks.size(), 1u);
  const QuiltNetwork& network = geometry->networks[0];
  int boundary = 0, lines = 0;
  for (const Chain& chain : network.chains) (chain.boundary ? boundary : lines) += 1;
  EXPECT_EQ(boundary, 1);
  // Rows at y = 4, 8 (along an edge), 12 … 28: those from 12 to 20 lie in
  // the C's back only.
  EXPECT_GE(lines, 7);
  // The pattern and the outline together.
  EXPECT_GT(geometry->sourceLengthMm, 30 * 4 + 8 * 20);
}

TEST(QuiltNetwork, OnlyHolesThePatternReachesAreStitched) {
  // Lines every 10 mm at y = 0, 10, 20, …: the hole between y = 12 and 18
  // is missed, the one across y = 30 is reached.
  Polyline missed = rectangleRing(20, 12, 26, 18);
  Polyline reached = rectangleRing(20, 27, 26, 33);
  std::reverse(missed.begin(), missed.end());
  std::reverse(reached.begin(), reached.end());
  const QuiltGeometryRef geometry =
      quiltNetwork(rings({rectangleRing(0, 0, 50, 45), missed, reached}), params("lines", 10)).value();
  ASSERT_EQ(geometry->networks.size(), 1u);
  for (const line::RedworkSection& section : geometry->networks[0].sections) {
    for (Point p : section.points) EXPECT_FALSE(p.x > 19 && p.x < 27 && p.y > 11 && p.y < 19) << p.x << "," << p.y;
  }
  int boundary = 0;
  for (const Chain& chain : geometry->networks[0].chains) boundary += chain.boundary;
  EXPECT_GE(boundary, 1);
}

TEST(QuiltNetwork, DiamondsAreSquaresTurnedByFortyFiveDegrees) {
  const QuiltGeometryRef geometry = quiltNetwork(rings({rectangleRing(0, 0, 40, 40)}), params("diamonds", 10)).value();
  ASSERT_EQ(geometry->networks.size(), 1u);
  int diagonal = 0, straight = 0;
  for (const line::RedworkSection& section : geometry->networks[0].sections) {
    for (std::size_t i = 1; i < section.points.size(); ++i) {
      const Point d = subtract(section.points[i], section.points[i - 1]);
      if (length(d) < 1e-6) continue;
      if (std::abs(std::abs(d.x) - std::abs(d.y)) < 1e-6 * length(d)) ++diagonal;
      else if (std::abs(d.x) < 1e-9 || std::abs(d.y) < 1e-9) ++straight;  // the outline
      else ADD_FAILURE() << d.x << "," << d.y;
    }
  }
  EXPECT_GT(diagonal, 20);
  EXPECT_GT(straight, 0);
}

TEST(QuiltNetwork, ChainsFollowEachSourceLine) {
  // Three lines across a square: each a chain of one section; the outline
  // a closed boundary chain through the six junctions (and the ring's own
  // start, where the section graph may keep a node).
  const QuiltGeometryRef geometry = quiltNetwork(rings({rectangleRing(0, 1, 10, 31)}), params("lines", 10)).value();
  const QuiltNetwork& network = geometry->networks[0];
  std::vector<const Chain*> boundary, lines;
  for (const Chain& chain : network.chains) (chain.boundary ? boundary : lines).push_back(&chain);
  ASSERT_EQ(boundary.size(), 1u);
  EXPECT_TRUE(boundary[0]->closed);
  EXPECT_GE(boundary[0]->steps.size(), 6u);
  double covered = 0;
  for (const RouteStep& step : boundary[0]->steps) covered += geometry::polylineLength(network.sections[step.section].points);
  EXPECT_NEAR(covered, 2 * (10 + 30), 1e-9);
  ASSERT_EQ(lines.size(), 3u);
  for (const Chain* chain : lines) {
    EXPECT_EQ(chain->steps.size(), 1u);
    EXPECT_FALSE(chain->closed);
  }
  // Cached per path and parameters, and shared by equal paths of other
  // records; a path a micron off is another geometry.
  const PathRef path = rings({rectangleRing(0, 0, 10, 10)});
  const QuiltGeometryRef first = quiltNetwork(path, params("lines", 3)).value();
  EXPECT_EQ(quiltNetwork(path, params("lines", 3)).value(), first);
  EXPECT_EQ(quiltNetwork(rings({rectangleRing(0, 0, 10, 10)}), params("lines", 3)).value(), first);
  EXPECT_NE(quiltNetwork(rings({rectangleRing(0, 0, 10, 10.001)}), params("lines", 3)).value(), first);
  EXPECT_NE(quiltNetwork(path, params("lines", 3, 1)).value(), first);
}

}  // namespace
}  // namespace tsr::quilt
