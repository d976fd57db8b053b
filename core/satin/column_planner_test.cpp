#include "satin/column_planner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "fill/internal/test_rings.h"
#include "satin/internal/test_shapes.h"
#include "tests/satin_letters.h"

namespace tsr::satin {
namespace {

using geometry::Path;
using geometry::Point;
using geometry::Polyline;

model::SatinParams withUnderlay(model::SatinUnderlay underlay) {
  model::SatinParams params;
  params.underlay = underlay;
  return params;
}

// A shape of corner anchors only whose outline is smooth enough that no
// anchor is sharp: every anchor gets handles a third of the way to its
// neighbours.
Path smoothRing(const Polyline& ring) {
  Path path = testing::ringsShape({ring});
  std::vector<geometry::Anchor>& anchors = path.subpaths[0].anchors;
  const std::size_t n = anchors.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point p = anchors[i].p;
    const Point prev = ring[(i + n - 1) % n];
    const Point next = ring[(i + 1) % n];
    const Point tangent = geometry::scale(geometry::subtract(next, prev), 1.0 / 6);
    anchors[i].hIn = geometry::subtract(p, tangent);
    anchors[i].hOut = geometry::add(p, tangent);
  }
  return path;
}

TEST(SatinColumnPlanner, ABandIsOneColumnAcrossItsWidth) {
  const Path band = testing::ringsShape({testing::stadium({0, 0}, 30, 3)});
  const std::optional<PlannerResult> planned = satinColumnPlanner(band, withUnderlay(model::SatinUnderlay::kNone), 0.4, 8, {});
  ASSERT_TRUE(planned);
  ASSERT_EQ(planned->cover.size(), 1u);
  EXPECT_TRUE(planned->underlay.empty());
  ASSERT_EQ(planned->rings.size(), 1u);
  const Polyline& run = planned->cover[0];
  EXPECT_GT(run.size(), 60u);
  EXPECT_LT(fill::testing::worstOutside({run}, planned->rings), 1e-9);
  for (std::size_t k = 1; k < run.size(); ++k) EXPECT_LT(geometry::distance(run[k - 1], run[k]), 3.2) << k;
}

TEST(SatinColumnPlanner, OpenRailsArePlannedThroughTheFallbackAsOneRing) {
  const Path rails = testing::openLines({{{0, 0}, {30, 0}}, {{0, 3}, {30, 3}}});
  std::vector<Polyline> seen;
  const PlannerFallback fallback = [&](PlannerContext& context) {
    seen = context.rings;
    return Runs{{{1, 1}, {2, 2}}};
  };
  const std::optional<PlannerResult> planned = satinColumnPlanner(rails, {}, 0.4, 8, fallback);
  ASSERT_TRUE(planned);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (Polyline{{0, 0}, {30, 0}, {30, 3}, {0, 3}}));
  EXPECT_EQ(planned->cover, (Runs{{{1, 1}, {2, 2}}}));
}

TEST(SatinColumnPlanner, ShapesWithoutRingsOrColumnsGiveNone) {
  const PlannerFallback nothing = [](PlannerContext&) { return Runs{}; };
  Path single = testing::ringsShape({testing::stadium({0, 0}, 30, 3)});
  single.subpaths[0].anchors.resize(2);
  const std::vector<std::pair<std::string, Path>> cases = {
      {"no subpath", Path{}},
      {"one open line", testing::openLines({{{0, 0}, {30, 0}}})},
      {"a ring of two points", single},
      // Two rings are no single band and the fallback gives nothing.
      {"an O", testing::ringsShape({fill::testing::disc({0, 0}, 10), fill::testing::disc({0, 0}, 6)})},
  };
  for (const auto& [name, path] : cases) EXPECT_FALSE(satinColumnPlanner(path, {}, 0.4, 8, nothing)) << name;
}

// A smooth shape that is no ribbon goes by its skeleton's main lines: a
// Y of three smooth strokes, stitched across each.
TEST(SatinColumnPlanner, AShapeWithBranchesIsStitchedAlongItsSkeleton) {
  Polyline y;
  for (Point p : Polyline{{-1.5, 0}, {-1.5, 14}, {-12, 24}, {-10, 26}, {0, 17}, {10, 26}, {12, 24}, {1.5, 14}, {1.5, 0}}) {
    y.push_back(p);
  }
  const Path shape = smoothRing(y);
  const std::optional<PlannerResult> planned = satinColumnPlanner(shape, {}, 0.4, 8, {});
  ASSERT_TRUE(planned);
  EXPECT_GE(planned->cover.size(), 2u);
  for (const Polyline& run : planned->cover) EXPECT_LT(fill::testing::worstOutside({run}, planned->rings), 1e-9);
}

TEST(SatinColumnPlanner, DegenerateShapesEndWithNoneOrStitchesInside) {
  Polyline jagged;
  for (int i = 0; i < 100000; ++i) {
    const double a = 2 * std::numbers::pi * i / 100000;
    const double r = 30 + (i % 2 == 0 ? -0.2 : 0.2);
    jagged.push_back({r * std::cos(a), r * std::sin(a)});
  }
  const std::vector<std::pair<std::string, Polyline>> cases = {
      {"a bow tie crossing itself", {{0, 0}, {20, 10}, {20, 0}, {0, 10}}},
      {"a jagged ring of 100,000 points", jagged},
      {"a stadium of 100,000 points", testing::stadium({0, 0}, 40, 3, 50000)},
      {"a band 4 m long", testing::stadium({0, 0}, 4000, 30)},
      {"a band far out", testing::stadium({1e7, 1e7}, 40, 3)},
      {"three points on one spot", Polyline(3, Point{3, 3})},
  };
  for (const auto& [name, ring] : cases) {
    const std::optional<PlannerResult> planned = satinColumnPlanner(testing::ringsShape({ring}), {}, 0.4, 8, {});
    if (!planned) continue;
    for (const Polyline& run : planned->cover) EXPECT_LT(fill::testing::worstOutside({run}, planned->rings), 1e-6) << name;
  }
}

TEST(SatinColumnPlanner, ARibbonTooLongToAlignIsStitchedByRungSatin) {
  // Sides of 160 mm would need 1,002 x 1,002 alignment cells.
  const Path band = testing::ringsShape({testing::stadium({0, 0}, 160, 3)});
  const std::optional<PlannerResult> planned = satinColumnPlanner(band, {}, 0.4, 8, {});
  ASSERT_TRUE(planned);
  ASSERT_EQ(planned->cover.size(), 1u);
  EXPECT_GT(planned->cover[0].size(), 380u);
  EXPECT_LT(fill::testing::worstOutside(planned->cover, planned->rings), 1e-9);
}

// Polygons that cut cleanly into columns are left to the decomposition;
// the same outline drawn with smooth nodes is planned.
TEST(SatinColumnPlanner, StepsAsideForPolygonsThatDecompose) {
  for (const char* name : {"L", "T", "H", "E"}) {
    const geometry::PathRef letter = tsr::testing::satinShape(name);
    EXPECT_FALSE(satinColumnPlanner(*letter, {}, 0.4, 8, {})) << name;
  }
  const geometry::PathRef l = tsr::testing::satinShape("L");
  EXPECT_TRUE(satinColumnPlanner(smoothRing(geometry::pathPolylines(*l, 0.05)[0]), {}, 0.4, 8, {}));
}

TEST(SatinColumnPlanner, UnderlayFollowsThePlannedColumnsInShortStitches) {
  const Path u = *tsr::testing::satinShape("u bend");
  for (model::SatinUnderlay kind :
       {model::SatinUnderlay::kCenterWalk, model::SatinUnderlay::kZigzag, model::SatinUnderlay::kCenterZigzag}) {
    const std::optional<PlannerResult> planned = satinColumnPlanner(u, withUnderlay(kind), 0.4, 8, {});
    ASSERT_TRUE(planned);
    ASSERT_FALSE(planned->underlay.empty());
    for (const Polyline& run : planned->underlay) {
      EXPECT_LE(testing::longestStitch(run), 4 + 1e-9);
      EXPECT_LT(fill::testing::worstOutside({run}, planned->rings), 1e-9);
    }
  }
}

// Grid points at least 1 mm inside the shape that lie farther than the
// spacing (and a grid step) from every stitch: holes in the cover.
int uncoveredPoints(const std::vector<Polyline>& rings, const Runs& runs, double spacing) {
  const geometry::SegmentIndex shape(rings);
  std::vector<std::pair<Point, Point>> stitches;
  for (const Polyline& run : runs) {
    for (std::size_t k = 1; k < run.size(); ++k) stitches.push_back({run[k - 1], run[k]});
  }
  geometry::Box box;
  for (const Polyline& ring : rings) {
    for (Point p : ring) geometry::extendBox(box, p);
  }
  constexpr double kStep = 0.2;
  int uncovered = 0;
  for (double y = box.minY; y <= box.maxY; y += kStep) {
    for (double x = box.minX; x <= box.maxX; x += kStep) {
      const Point p{x, y};
      if (!shape.contains(p) || shape.distance(p) < 1) continue;
      const bool covered = std::any_of(stitches.begin(), stitches.end(), [&](const auto& s) {
        return geometry::pointSegmentDistance(p, s.first, s.second) <= spacing + kStep;
      });
      uncovered += !covered;
    }
  }
  return uncovered;
}

bool allAnchorsSharp(const Path& path) {
  for (const geometry::Subpath& subpath : path.subpaths) {
    for (const geometry::Anchor& anchor : subpath.anchors) {
      if (anchor.hIn || anchor.hOut) return false;
    }
  }
  return true;
}

// Over the letters and bands the planner takes: needle points in the
// shape, no satin stitch above the longest, no needle point doubled, and no
// hole in the cover wider than the spacing.
TEST(SatinColumnPlanner, PlannedLettersAndBandsAreCoveredWithinTheRules) {
  int planned = 0;
  for (const tsr::testing::SatinShape& shape : tsr::testing::satinShapes()) {
    SCOPED_TRACE(shape.name);
    const std::optional<PlannerResult> result = satinColumnPlanner(*shape.path, {}, 0.4, 8, {});
    if (!result) continue;
    ++planned;
    for (const Polyline& run : result->cover) {
      EXPECT_LT(fill::testing::worstOutside({run}, result->rings), 1e-9);
      EXPECT_LE(testing::longestStitch(run), 8 + 1e-9);
      for (std::size_t k = 1; k < run.size(); ++k) EXPECT_GT(geometry::distance(run[k - 1], run[k]), 0.01) << k;
    }
    // Straight-edged letters are the column decomposition's; those it does
    // not cut (V, W, N, …) reach the planner, whose main lines turn
    // through their junctions and may leave a hole there (the foot of the
    // W's second V). Curved letters and the bands must be covered.
    if (!(shape.kind == "letter" && allAnchorsSharp(*shape.path))) {
      EXPECT_EQ(uncoveredPoints(result->rings, result->cover, 0.4), 0);
    }
  }
  EXPECT_GE(planned, 10);
}

}  // namespace
}  // namespace tsr::satin
