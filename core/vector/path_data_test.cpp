/*
 * Pins the exact text of rounded numbers and path data, since a drawing is compared character by
 * character. Both tests run a table of inputs through one function. The number or the case's name
 * is printed on a mismatch to tell which row failed.
 */
#include "vector/path_data.h"

#include <gtest/gtest.h>

namespace tsr::vector {
namespace {

using geometry::Anchor;
using geometry::Path;
using geometry::Point;

TEST(VectorNumber, RoundsToThousandthsInShortestForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.25, "1.25"},       {2.0, "2"},          {-0.0004, "0"},  // a rounded negative zero is plain 0
      {-0.0, "0"},          {12.34567, "12.346"}, {-12.3455, "-12.345"},  // halves go towards +infinity
      {0.0005, "0.001"},    {1e-7, "0"},          {123456.7894, "123456.789"},
      {0.1 + 0.2, "0.3"},   {-7.5, "-7.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(vectorNumber(c.value), c.text) << c.value;
}

Path pathOf(std::vector<geometry::Subpath> subpaths) { return Path{std::move(subpaths)}; }

TEST(PathData, WritesLinesCurvesAndClosings) {
  const Anchor a{{0, 0}};
  // The second member of an anchor is its incoming handle and the third its outgoing one. So b
  // leaves through (12, 0) and c is entered through (12, 5), which makes b to c a curve while a to
  // b stays a line.
  const Anchor b{{10, 0}, std::nullopt, Point{12, 0}};
  const Anchor c{{10, 5}, Point{12, 5}};
  const struct {
    const char* name;
    Path path;
    const char* d;
  } cases[] = {
      {"open straight", pathOf({{false, {a, Anchor{{10, 0}}}}}), "M 0 0 L 10 0"},
      {"closed straight leaves the closing segment to Z", pathOf({{true, {a, Anchor{{10, 0}}, Anchor{{10, 5}}}}}),
       "M 0 0 L 10 0 L 10 5 Z"},
      {"a missing handle stands at its anchor", pathOf({{false, {a, b, c}}}), "M 0 0 L 10 0 C 12 0 12 5 10 5"},
      {"a curved closing segment is written", pathOf({{true, {Anchor{{0, 0}, Point{-1, 1}}, Anchor{{4, 0}}}}}),
       "M 0 0 L 4 0 C 4 0 -1 1 0 0 Z"},
      {"subpaths joined by a space, empty ones skipped",
       pathOf({{false, {a, Anchor{{1, 1}}}}, {false, {}}, {true, {Anchor{{2, 2}}, Anchor{{3, 2.00049}}}}}),
       "M 0 0 L 1 1 M 2 2 L 3 2 Z"},
      {"an empty path", pathOf({}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pathData(c.path), c.d) << c.name;
}

}  // namespace
}  // namespace tsr::vector
