/*
 * Checks section counts, lengths and stitched points on small drawings whose results can be worked
 * out by hand. The graph tests mostly pass a Path and get a freshly computed graph, while the
 * route tests go through a PathRef and so through the cache as well. Small helpers build the
 * subpaths and count how often a stretch is travelled or how many section ends meet at a node.
 */
#include "line/redwork.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "geometry/cubic.h"
#include "geometry/polyline.h"

namespace tsr::line {

using geometry::Path;
using geometry::Point;
using geometry::Polyline;
using geometry::Subpath;

namespace {

// Handle length per unit of radius for a cubic quarter circle; a radius of 3 gives handles of
// about 1.657.
constexpr double kKappa = 0.5522847498307936;

// The anchors have no handles, so the pieces between them are straight. A closed line must not
// repeat its first point: the square is given by four points and still measures 40.
Subpath line(std::initializer_list<Point> points, bool closed = false) {
  Subpath s;
  s.closed = closed;
  for (Point p : points) s.anchors.push_back({p});
  return s;
}

// A circle of four cubic quarters, starting at (cx + r, cy).
Subpath circle(Point c, double r) {
  const double k = kKappa * r;
  Subpath s;
  s.closed = true;
  // An anchor lists its point, then the handle of the piece before it, then the handle of the
  // piece after it. The first quarter therefore leaves (cx + r, cy) towards (cx + r, cy + k).
  s.anchors = {
      {{c.x + r, c.y}, Point{c.x + r, c.y - k}, Point{c.x + r, c.y + k}},
      {{c.x, c.y + r}, Point{c.x + k, c.y + r}, Point{c.x - k, c.y + r}},
      {{c.x - r, c.y}, Point{c.x - r, c.y + k}, Point{c.x - r, c.y - k}},
      {{c.x, c.y - r}, Point{c.x - k, c.y - r}, Point{c.x + k, c.y - r}},
  };
  return s;
}

// An open S-like cubic from (0, 0) to (10, 0).
Subpath wave() {
  Subpath s;
  s.anchors = {{{0, 0}, {}, Point{3, -4}}, {{10, 0}, Point{7, 4}, {}}};
  return s;
}

// Two calls make two path records even for equal subpaths, so their graphs are cached apart.
geometry::PathRef pathOf(std::vector<Subpath> subpaths) {
  return std::make_shared<const Path>(Path{std::move(subpaths)});
}

// Compares neighbouring points only, so a run that turns round and comes back over itself does not
// count as a repeat.
bool repeatsAStitch(const Polyline& run) {
  for (std::size_t i = 1; i < run.size(); ++i) {
    if (distance(run[i - 1], run[i]) <= 1e-9) return true;
  }
  return false;
}

// How often the route travels each undirected stretch between consecutive
// points, keyed by the stretch's rounded midpoint.
std::map<std::pair<long, long>, int> traversals(const Polyline& route) {
  // A midpoint is the same in both directions, so the way out and the way back fall on one key:
  // (0, 0) to (5, 0) gives (2500, 0) either way. Different stretches with a common midpoint would
  // be counted together, so a drawing must not have such a pair.
  std::map<std::pair<long, long>, int> count;
  for (std::size_t i = 1; i < route.size(); ++i) {
    const Point m = lerp(route[i - 1], route[i], 0.5);
    ++count[{std::lround(m.x * 1000), std::lround(m.y * 1000)}];
  }
  return count;
}

// Expected results for one drawing at one gap. The section count includes connectors and
// sourceLengthMm leaves them out, so two lines bridged over 0.3 mm have three sections but a
// length of 19.7.
struct GraphCase {
  std::string name;
  std::vector<Subpath> subpaths;
  double gap;
  std::size_t sections;
  std::size_t components;
  int jumpCount;
  double sourceLengthMm;
  std::size_t connectors;
};

TEST(RedworkGraph, BuildsSectionsAndComponents) {
  // The lengths follow from the coordinates. For the end near the middle of a line, the bar is cut
  // at (5, 0) into two sections, the connector is the third and the 5.6 mm stem the fourth, which
  // gives 10 + 5.6 = 15.6. For the overlapping lines the stretch from 5 to 10 counts once, so 10 +
  // 10 becomes 15.
  const std::vector<GraphCase> cases = {
      {"single open line", {line({{0, 0}, {10, 0}})}, 0, 1, 1, 0, 10, 0},
      {"two crossing lines", {line({{-5, 0}, {5, 0}}), line({{0, -5}, {0, 5}})}, 0, 4, 1, 0, 20, 0},
      {"two separate lines", {line({{0, 0}, {10, 0}}), line({{10.3, 0}, {20, 0}})}, 0, 2, 2, 1, 19.7, 0},
      {"a gap of 0.5 bridges 0.3 mm", {line({{0, 0}, {10, 0}}), line({{10.3, 0}, {20, 0}})}, 0.5, 3, 1, 0,
       19.7, 1},
      {"a gap of 0.2 does not", {line({{0, 0}, {10, 0}}), line({{10.3, 0}, {20, 0}})}, 0.2, 2, 2, 1, 19.7, 0},
      {"a gap above 1 is used as 1", {line({{0, 0}, {10, 0}}), line({{11.5, 0}, {20, 0}})}, 5, 2, 2, 1, 18.5,
       0},
      {"a gap of 5 still bridges 0.9 mm", {line({{0, 0}, {10, 0}}), line({{10.9, 0}, {20, 0}})}, 5, 3, 1, 0,
       19.1, 1},
      {"an end near the middle of a line", {line({{0, 0}, {10, 0}}), line({{5, 0.4}, {5, 6}})}, 0.5, 4, 1, 0,
       15.6, 1},
      {"a T junction cuts the bar", {line({{0, 0}, {10, 0}}), line({{5, 0}, {5, 6}})}, 0, 3, 1, 0, 16, 0},
      {"a line drawn twice is one line", {line({{0, 0}, {10, 0}}), line({{10, 0}, {0, 0}})}, 0, 1, 1, 0, 10, 0},
      {"overlapping collinear lines", {line({{0, 0}, {10, 0}}), line({{5, 0}, {15, 0}})}, 0, 2, 1, 0, 15, 0},
      {"a square", {line({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)}, 0, 1, 1, 0, 40, 0},
      {"an empty drawing", {}, 0, 0, 0, 0, 0, 0},
      {"subpaths with one anchor are skipped", {line({{0, 0}})}, 0, 0, 0, 0, 0, 0},
      {"non-finite subpaths are skipped",
       {line({{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}}), line({{0, 5}, {3, 5}})}, 0, 1, 1, 0, 3,
       0},
  };
  for (const GraphCase& c : cases) {
    const RedworkGraph g = redworkGraph(Path{c.subpaths}, c.gap);
    EXPECT_EQ(g.sections.size(), c.sections) << c.name;
    EXPECT_EQ(g.components.size(), c.components) << c.name;
    EXPECT_EQ(g.jumpCount, c.jumpCount) << c.name;
    EXPECT_NEAR(g.sourceLengthMm, c.sourceLengthMm, 1e-9) << c.name;
    EXPECT_EQ(g.connectors.size(), c.connectors) << c.name;
    // Connectors are part of this sum, since the route travels them twice like the drawn lines.
    double all = 0;
    for (const RedworkSection& s : g.sections) all += polylineLength(s.points);
    EXPECT_NEAR(g.routeLengthMm, 2 * all, 1e-9) << c.name;
    for (const RedworkComponent& comp : g.components) {
      ASSERT_FALSE(comp.points.empty()) << c.name;
      EXPECT_EQ(comp.points.front(), comp.start) << c.name;
      EXPECT_EQ(comp.points.back(), comp.start) << c.name << ": a route ends where it starts";
    }
  }
}

// The crossing splits the two lines into four arms of 5 mm. Travelled both ways they make 4 × 5 ×
// 2 = 40, on four midpoints with a count of 2. The route begins at the first point drawn.
TEST(RedworkGraph, EveryStretchIsTravelledOnceEachWay) {
  const RedworkGraph g = redworkGraph(Path{{line({{-5, 0}, {5, 0}}), line({{0, -5}, {0, 5}})}});
  ASSERT_EQ(g.routes.size(), 1u);
  EXPECT_EQ(g.starts[0], (Point{-5, 0}));
  EXPECT_NEAR(polylineLength(g.routes[0]), 40, 1e-9);
  const auto count = traversals(g.routes[0]);
  EXPECT_EQ(count.size(), 4u);
  for (const auto& [key, n] : count) EXPECT_EQ(n, 2);
}

TEST(RedworkGraph, RetracedCurvesAreStitchedOnce) {
  Subpath back;
  // The same curve as wave() with its anchors and handles swapped, so it is drawn from the other
  // end.
  back.anchors = {{{10, 0}, {}, Point{7, 4}}, {{0, 0}, Point{3, -4}, {}}};
  const RedworkGraph twice = redworkGraph(Path{{wave(), wave()}});
  const RedworkGraph reversedCopy = redworkGraph(Path{{wave(), back}});
  const RedworkGraph once = redworkGraph(Path{{wave()}});
  EXPECT_NEAR(twice.sourceLengthMm, once.sourceLengthMm, 1e-9);
  EXPECT_NEAR(reversedCopy.sourceLengthMm, once.sourceLengthMm, 1e-9);
  EXPECT_EQ(twice.components.size(), 1u);

  // The first half of the wave drawn again on its own retraces that half.
  Subpath half;
  const auto halves = geometry::splitCubic({0, 0}, {3, -4}, {7, 4}, {10, 0}, 0.5);
  // Points 0 and 3 of the split curve are its ends, and points 1 and 2 become the handles facing
  // each other.
  half.anchors = {{halves[0][0], {}, halves[0][1]}, {halves[0][3], halves[0][2], {}}};
  const RedworkGraph partly = redworkGraph(Path{{wave(), half}});
  EXPECT_NEAR(partly.sourceLengthMm, once.sourceLengthMm, 1e-6);
  EXPECT_EQ(partly.components.size(), 1u);
}

TEST(RedworkGraph, AnAnchorOnACurveCutsIt) {
  // The curve passes through (5, 0) at t = 0.5; a line starts there.
  const RedworkGraph g = redworkGraph(Path{{wave(), line({{5, 0}, {5, 6}})}});
  // The two halves of the wave and the line meet at the cut. An uncut curve would leave two
  // sections in two components.
  EXPECT_EQ(g.sections.size(), 3u);
  EXPECT_EQ(g.components.size(), 1u);
}

// Per node the number of section ends there: its degree in the graph.
std::map<int, int> sectionDegrees(const RedworkGraph& g) {
  // A closed section adds two to its single node, so a plain ring shows a degree of 2 there.
  std::map<int, int> degree;
  for (const RedworkSection& s : g.sections) {
    ++degree[s.from];
    ++degree[s.to];
  }
  return degree;
}

int nodesOfDegree(const RedworkGraph& g, int d) {
  int n = 0;
  for (const auto& [node, degree] : sectionDegrees(g)) n += degree == d ? 1 : 0;
  return n;
}

// Two curves that cross or touch share a node with four section ends. The touching circles meet at
// (3, 0), which is an anchor on both.
TEST(RedworkGraph, CrossingCurvesMeetAtNodes) {
  struct Case {
    std::string name;
    std::vector<Subpath> subpaths;
    int crossings;  // nodes of degree 4
  };
  const std::vector<Case> cases = {
      {"a wave through a circle", {wave(), circle({5, 0}, 3)}, 2},
      {"two overlapping circles", {circle({0, 0}, 3), circle({2, 0}, 3)}, 2},
      {"two circles touching", {circle({0, 0}, 3), circle({6, 0}, 3)}, 1},
  };
  for (const Case& c : cases) {
    const RedworkGraph g = redworkGraph(Path{c.subpaths});
    EXPECT_EQ(nodesOfDegree(g, 4), c.crossings) << c.name;
    EXPECT_EQ(g.components.size(), 1u) << c.name;
  }
  const RedworkGraph circles = redworkGraph(Path{{circle({0, 0}, 3), circle({2, 0}, 3)}});
  // The degree picks out the crossings; other section ends, such as the start of a circle at (3,
  // 0), need not lie on x = 1.
  const std::map<int, int> degree = sectionDegrees(circles);
  for (const RedworkSection& s : circles.sections) {
    // The circles are mirror images about x = 1, so they cross on it.
    if (degree.at(s.from) == 4) {
      EXPECT_NEAR(s.points.front().x, 1, 1e-9);
    }
    if (degree.at(s.to) == 4) {
      EXPECT_NEAR(s.points.back().x, 1, 1e-9);
    }
  }
}

TEST(RedworkRoute, StitchesEachComponentAsOneRun) {
  // Five points lead out and four lead back, because the turning point at (10, 0) is not repeated.
  const auto runs = redworkRoute(pathOf({line({{0, 0}, {10, 0}})}), 2.5);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (Polyline{{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}, {7.5, 0}, {5, 0}, {2.5, 0}, {0, 0}}));
}

TEST(RedworkRoute, ACircleIsStitchedAroundOnceEachWay) {
  const auto path = pathOf({circle({0, 0}, 0.5)});
  const auto graph = redworkGraph(path);
  ASSERT_EQ(graph->sections.size(), 1u);
  EXPECT_EQ(graph->sections[0].from, graph->sections[0].to);
  const auto runs = redworkRoute(path, 2.5);  // longer than the loop: at least three stitches
  ASSERT_EQ(runs.size(), 1u);
  const Polyline& run = runs[0];
  // The loop is about 3.14 mm long, so its step is capped at a third of that. Three stitches have
  // four points, and the way back adds three more.
  EXPECT_GE(run.size(), 7u);
  EXPECT_EQ(run.front(), (Point{0.5, 0}));
  EXPECT_EQ(run.back(), (Point{0.5, 0}));
  // The two passes share the middle point, so the size is odd and this index is the turning point:
  // 3 for a run of 7. The run reads the same from both ends.
  const std::size_t half = run.size() / 2;
  EXPECT_EQ(run[half], (Point{0.5, 0}));
  for (std::size_t i = 0; i <= half; ++i) EXPECT_EQ(run[i], run[run.size() - 1 - i]);
}

// Counts round to the nearest, so a stitch may reach 1.5 stitch lengths
// (a 3 mm stub at 2.5 mm is one stitch).
TEST(RedworkRoute, RunsRepeatNoStitchAndStayNearTheStitchLength) {
  // The vertical line in the third drawing sticks out 3 mm beyond the square at both ends, which
  // gives the stubs that come out as single long stitches.
  const std::vector<std::vector<Subpath>> drawings = {
      {line({{-5, 0}, {5, 0}}), line({{0, -5}, {0, 5}})},
      {wave(), circle({5, 0}, 3)},
      {line({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), line({{5, -3}, {5, 13}})},
      {line({{0, 0}, {10, 0}}), line({{10.3, 0}, {20, 0}})},
  };
  for (std::size_t d = 0; d < drawings.size(); ++d) {
    const auto path = pathOf(drawings[d]);
    // A gap of 0.5 joins the two lines of the last drawing by a 0.3 mm connector, which is
    // stitched as a section of its own.
    for (double gap : {0.0, 0.5}) {
      const auto runs = redworkRoute(path, 2.5, gap, 0.15);
      ASSERT_FALSE(runs.empty()) << d;
      for (const Polyline& run : runs) {
        EXPECT_FALSE(repeatsAStitch(run)) << "drawing " << d << " gap " << gap;
        for (std::size_t i = 1; i < run.size(); ++i) {
          EXPECT_LT(distance(run[i - 1], run[i]), 1.5 * 2.5) << "drawing " << d;
        }
        EXPECT_EQ(run.front(), run.back()) << "drawing " << d;
      }
    }
  }
}

TEST(RedworkRoute, KeepsCornersAndRepeatsItsResult) {
  const auto path = pathOf({line({{0, 0}, {10, 0}, {10, 7}})});
  const auto runs = redworkRoute(path, 3);
  ASSERT_EQ(runs.size(), 1u);
  // Even spacing over the 17 mm would give six stitches of about 2.83 mm and step from 8.5 to
  // 11.3, missing the corner at 10.
  EXPECT_NE(std::find(runs[0].begin(), runs[0].end(), Point{10, 0}), runs[0].end());
  EXPECT_EQ(redworkRoute(pathOf({line({{0, 0}, {10, 0}, {10, 7}})}), 3), runs);
  // Shared pointers compare by address, so equality here means that the second call returned the
  // stored graph and not an equal copy.
  EXPECT_EQ(redworkGraph(path, 0.5), redworkGraph(path, 0.5)) << "memoised per path and gap";
  EXPECT_NE(redworkGraph(path, 0.5), redworkGraph(path, 0.25));
  EXPECT_TRUE(redworkRoute(pathOf({}), 2.5).empty());
  EXPECT_TRUE(redworkRoute(geometry::PathRef{}, 2.5).empty());
}

}  // namespace
}  // namespace tsr::line
