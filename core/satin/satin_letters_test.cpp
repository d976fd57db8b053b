// The letter and band fixture every satin construction is tested on: it
// must stay a set of clean outlines, or the satin tests would measure the
// fixture instead of the stitches.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "tests/satin_letters.h"

namespace tsr::testing {
namespace {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;
using geometry::pointInRing;
using geometry::segmentsIntersect;

// Counts crossings between edges that do not share an end.
int crossings(const std::vector<Polyline>& rings) {
  struct Edge {
    std::size_t ring, index;
    Point a, b;
  };
  std::vector<Edge> edges;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    for (std::size_t i = 0; i < rings[r].size(); ++i) {
      edges.push_back({r, i, rings[r][i], rings[r][(i + 1) % rings[r].size()]});
    }
  }
  int count = 0;
  for (std::size_t x = 0; x < edges.size(); ++x) {
    for (std::size_t y = x + 1; y < edges.size(); ++y) {
      const Edge& e = edges[x];
      const Edge& f = edges[y];
      const std::size_t n = rings[e.ring].size();
      const bool adjacent = e.ring == f.ring && (f.index == (e.index + 1) % n || e.index == (f.index + 1) % n);
      if (!adjacent && segmentsIntersect(e.a, e.b, f.a, f.b)) ++count;
    }
  }
  return count;
}

TEST(SatinLetters, AreCleanOutlinesOfTheRightSizeWithTheirHoles) {
  const std::map<std::string, int> holes = {{"A", 1}, {"B", 2}, {"D", 1}, {"O", 1},       {"P", 1},
                                            {"Q", 1}, {"R", 1}, {"necked o", 1}};
  int letters = 0;
  for (const SatinShape& shape : satinShapes()) {
    SCOPED_TRACE(shape.name);
    const std::vector<Polyline> rings = pathPolylines(*shape.path, 0.05);
    ASSERT_FALSE(rings.empty());
    EXPECT_EQ(crossings(rings), 0);
    const auto expected = holes.find(shape.name);
    EXPECT_EQ(rings.size() - 1, expected == holes.end() ? 0 : expected->second);
    for (std::size_t r = 1; r < rings.size(); ++r) EXPECT_TRUE(pointInRing(rings[r][0], rings[0]));
    if (shape.kind == "letter") {
      ++letters;
      const Box box = pathBox(*shape.path, 0.05);
      EXPECT_NEAR(box.maxY - box.minY, 40, 4);
    }
  }
  EXPECT_EQ(letters, 26);
}

}  // namespace
}  // namespace tsr::testing
