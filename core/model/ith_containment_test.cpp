/*
 * Checks the containment answers for a framed outline, a curved outline and coordinates too large
 * for the polygon operations. The helpers build paths as JSON and toPath converts them, so the
 * cases take the same route through ithContainment as real drawings. Expected results are given
 * per case, with the edge cases chosen where areas, lines and points are judged differently.
 */
#include "model/ith_containment.h"

#include <cmath>

#include <gtest/gtest.h>

#include "geometry/path_json.h"
#include "model/internal/ith_test_projects.h"

namespace tsr::model {

using geometry::Path;

namespace {

using namespace testing;

// A path that cannot be read records a failure and becomes an empty path, so the error's value is
// not touched. EXPECT is used because the ASSERT macros need a function that returns void.
Path toPath(const Json& json) {
  Result<Path> path = geometry::pathFromJson(json);
  EXPECT_FALSE(path.isError());
  return path.isError() ? Path{} : path.value();
}

Json openLine(std::vector<std::pair<double, double>> points) { return pathOf({subpathOf(points, false)}); }

// Each pair becomes a subpath with one anchor, which buildRegion keeps as a point and not as a
// line.
Json singlePoints(std::vector<std::pair<double, double>> points) {
  std::vector<Json> subpaths;
  for (auto point : points) subpaths.push_back(subpathOf({point}, false));
  return pathOf(subpaths);
}

TEST(IthContainment, Table) {
  // The outline: the square 0…10 with the hole 3…7 (two rings, even-odd).
  const Path framed = toPath(pathOf({squareSubpath(0, 0, 10), squareSubpath(3, 3, 4)}));
  // On the edge the kinds differ: a square that only shares the edge has no area in common and is
  // outside, while a line or point on the edge is within the touch tolerance and counts as inside.
  // The empty path is outside because an empty box is apart from everything.
  const struct {
    const char* name;
    Json object;
    Containment expected;
  } cases[] = {
      {"square within the band", squarePath(0.5, 0.5, 2), Containment::kInside},
      {"square across the outer edge", squarePath(8, 8, 4), Containment::kPartial},
      {"square in the hole", squarePath(4, 4, 2), Containment::kOutside},
      {"square across the hole's edge", squarePath(2, 4, 2), Containment::kPartial},
      {"boxes apart", squarePath(20, 20, 2), Containment::kOutside},
      {"square touching the outer edge from outside", squarePath(10, 2, 2), Containment::kOutside},
      {"open line within the band", openLine({{1, 1}, {9, 1}}), Containment::kInside},
      {"open line along the outer edge", openLine({{0, 0}, {10, 0}}), Containment::kInside},
      {"open line into the hole", openLine({{1, 5}, {5, 5}}), Containment::kPartial},
      {"open line leaving the outline", openLine({{1, 1}, {15, 1}}), Containment::kPartial},
      {"open line wholly in the hole", openLine({{4, 4}, {6, 6}}), Containment::kOutside},
      {"single point in the band", singlePoints({{1, 5}}), Containment::kInside},
      {"single point on the edge", singlePoints({{10, 5}}), Containment::kInside},
      {"single point in the hole", singlePoints({{5, 5}}), Containment::kOutside},
      {"points on both sides", singlePoints({{1, 5}, {12, 5}}), Containment::kPartial},
      {"empty path", pathOf({}), Containment::kOutside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Containment> where = ithContainment(toPath(c.object), framed);
    ASSERT_FALSE(where.isError()) << where.error().message;
    // Compared by name, so that a failure prints the two words instead of enum values.
    EXPECT_STREQ(containmentName(where.value()), containmentName(c.expected));
  }
}

TEST(IthContainment, AreaOfTheOutlineIsJudgedAlongItsCurve) {
  // A disc of radius 5 drawn with four cubic segments. A square whose
  // corner lies 0.07 mm inside the curve is inside, though chords of the
  // usual 0.1 mm flattening could pass within it; 0.07 mm outside it crosses.
  constexpr double k = 5 * 0.5522847498;
  Json disc = Json{{"closed", true}, {"anchors", Json::array()}};
  const std::pair<double, double> at[] = {{5, 0}, {0, 5}, {-5, 0}, {0, -5}};
  for (int i = 0; i < 4; ++i) {
    const auto [x, y] = at[i];
    Json anchor = anchorAt(x, y);
    // The handles follow the circle's tangent and are k long: at (5, 0) hIn is (5, -k) and hOut is
    // (5, k), and at (0, 5) hIn is (k, 5).
    anchor["hIn"] = Json{{"x", x + y / 5 * k}, {"y", y - x / 5 * k}};
    anchor["hOut"] = Json{{"x", x - y / 5 * k}, {"y", y + x / 5 * k}};
    disc["anchors"].push_back(anchor);
  }
  const Path outline = toPath(pathOf({disc}));
  // The square starts at the centre, so its far corner lies at corner times the square root of 2.
  // 3.5855 gives 5.07, just beyond the radius, and 3.4855 below gives 4.93, just within it.
  const double corner = 5 / std::sqrt(2.0) + 0.05;
  Result<Containment> where = ithContainment(toPath(squarePath(0, 0, corner)), outline);
  ASSERT_FALSE(where.isError());
  EXPECT_EQ(where.value(), Containment::kPartial);
  where = ithContainment(toPath(squarePath(0, 0, corner - 0.1)), outline);
  ASSERT_FALSE(where.isError());
  EXPECT_EQ(where.value(), Containment::kInside);
}

TEST(IthContainment, CoordinatesBeyondTheBooleanRangeFail) {
  const Path outline = toPath(squarePath(0, 0, 10));
  // This square's box overlaps the outline's, so the early exit does not apply and the coordinates
  // near 20005 reach the polygon operations.
  EXPECT_TRUE(ithContainment(toPath(squarePath(5, 5, 20000)), outline).isError());
  // Apart by their boxes, no polygon operation is needed.
  EXPECT_FALSE(ithContainment(toPath(squarePath(20000, 0, 10)), outline).isError());
}

}  // namespace
}  // namespace tsr::model
