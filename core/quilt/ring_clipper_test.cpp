/*
 * Runs a table of lines through one clipper, built from a square with a hole, and compares the
 * resulting pieces point by point and in order.
 */
#include "quilt/ring_clipper.h"

#include <gtest/gtest.h>

namespace tsr::quilt {
namespace {

using geometry::Point;
using geometry::Polyline;

TEST(RingClipper, CutsWhereLinesLeaveTheRings) {
  // A 10 mm square with a 4 mm hole in the middle.
  const RingClipper clip({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}});
  struct Case {
    const char* name;
    Polyline line;
    std::vector<Polyline> pieces;
  };
  // Across the hole, the cuts fall at x = 0, 3, 7 and 10. The midpoint (5, 5) lies in both rings,
  // an even count, so the line breaks there.
  for (const Case& c : {
           Case{"across the hole", {{-5, 5}, {15, 5}}, {{{0, 5}, {3, 5}}, {{7, 5}, {10, 5}}}},
           Case{"outside", {{-5, -1}, {15, -1}}, {}},
           Case{"along an edge", {{-5, 0}, {15, 0}}, {{{0, 0}, {10, 0}}}},
           Case{"bending inside", {{1, 1}, {2, 1}, {2, 2}}, {{{1, 1}, {2, 1}, {2, 2}}}},
           Case{"out and back in", {{1, 1}, {1, -1}, {2, -1}, {2, 1}}, {{{1, 1}, {1, 0}}, {{2, 0}, {2, 1}}}},
       }) {
    SCOPED_TRACE(c.name);
    const std::vector<Polyline> got = clip.pieces(c.line);
    // Sizes are asserted first, since the loops index both lists together.
    ASSERT_EQ(got.size(), c.pieces.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].size(), c.pieces[i].size());
      for (std::size_t k = 0; k < got[i].size(); ++k) EXPECT_NEAR(distance(got[i][k], c.pieces[i][k]), 0, 1e-12);
    }
  }
}

}  // namespace
}  // namespace tsr::quilt
