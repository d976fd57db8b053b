/*
 * Runs the corner check over a table of small paths, each expected to have a corner or not.
 */
#include "geometry/path_corners.h"

#include <gtest/gtest.h>

#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

// Anchors get no handles, so edges are straight and turn exactly at the given points.
Path polyline(std::vector<Point> points, bool closed) {
  Subpath subpath{closed, {}};
  for (Point p : points) subpath.anchors.push_back(Anchor{p, std::nullopt, std::nullopt, false});
  return Path{{subpath}};
}

TEST(PathCorners, TellsCornersFromBendsAndEnds) {
  struct Case {
    const char* what;
    Path path;
    bool corners;
  };
  // The open turns end in a 10 long edge at 30 and 20 degrees, on either side of the 28 degree
  // limit. The doubled point is merged during flattening, so no edge of zero length remains there.
  const Case cases[] = {
      {"a square's corners", polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), true},
      {"a circle bends smoothly", *testing::bezierCircle({0, 0}, 20), false},
      {"a straight open line", polyline({{0, 0}, {5, 0}, {10, 0}}, false), false},
      {"an open line's ends are not corners", polyline({{0, 0}, {10, 0}}, false), false},
      {"an open line turning 30 degrees", polyline({{0, 0}, {10, 0}, {10 + 8.660254, 5}}, false), true},
      {"an open line turning 20 degrees", polyline({{0, 0}, {10, 0}, {10 + 9.396926, 3.420201}}, false), false},
      {"a doubled point is no corner", polyline({{0, 0}, {5, 0}, {5, 0}, {10, 0}}, false), false},
      {"no subpaths", Path{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(hasPathCorners(c.path), c.corners) << c.what;
}

}  // namespace
}  // namespace tsr::geometry
