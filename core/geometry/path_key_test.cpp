/*
 * Fixes the exact text of path and polyline keys, since a changed format would change every key
 * compared or stored by it. The literals cover separators, absent handles, number forms and both
 * treatments of negative zero. The shared-reference overloads are called twice on one record, to
 * check the computed and then the cached answer.
 */
#include "geometry/path_key.h"

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

Anchor corner(double x, double y) { return Anchor{.p = {x, y}}; }

TEST(PathKey, WritesSubpathsAnchorsAndHandles) {
  struct Case {
    const char* name;
    Path path;
    const char* key;
  };
  // The numbers lie at the edges of JavaScript's notation: 1e21 and 1e-7 are written with an
  // exponent, -0.000001 still as a decimal.
  const Case cases[] = {
      {"open line", polylinePath({{0, 0}, {1.5, -2}}), "o0,0>*>*;1.5,-2>*>*"},
      {"empty path", Path{}, ""},
      {"empty closed subpath", Path{{Subpath{.closed = true}}}, "c"},
      {"handles and several subpaths",
       Path{{Subpath{.closed = true,
                     .anchors = {Anchor{.p = {0, 0}, .hIn = Point{-1, 0.25}, .hOut = Point{1, 0}},
                                 corner(2, 2)}},
             Subpath{.anchors = {corner(1e21, 1e-7)}}}},
       "c0,0>-1,0.25>1,0;2,2>*>*|o1e+21,1e-7>*>*"},
      {"shortest round-trip digits", polylinePath({{0.1 + 0.2, 1.0 / 3}, {-0.000001, 2}}),
       "o0.30000000000000004,0.3333333333333333>*>*;-0.000001,2>*>*"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathKey(c.path), c.key) << c.name;
  }
}

// The two paths differ only in the sign of a zero, once in an anchor and once in a handle.
TEST(PathKey, TellsNegativeZeroFromZero) {
  const Path negative{{Subpath{.anchors = {Anchor{.p = {-0.0, 1}, .hOut = Point{2, -0.0}}}}}};
  const Path positive{{Subpath{.anchors = {Anchor{.p = {0.0, 1}, .hOut = Point{2, 0.0}}}}}};
  EXPECT_EQ(pathKey(negative), "o-0,1>*>2,-0");
  EXPECT_NE(pathKey(negative), pathKey(positive));
}

TEST(PathKey, IgnoresSmoothFlags) {
  Path path = polylinePath({{0, 0}, {1, 1}});
  const std::string corners = pathKey(path);
  // The path is changed in place between two calls, which works here because the overload taking a
  // Path computes its key anew each time.
  path.subpaths[0].anchors[1].smooth = true;
  EXPECT_EQ(pathKey(path), corners);
}

TEST(PathKey, CachedKeyEqualsComputedKey) {
  const auto path = std::make_shared<const Path>(polylinePath({{-0.0, 3}, {4, 5}}));
  EXPECT_EQ(pathKey(path), pathKey(*path));
  EXPECT_EQ(pathKey(path), "o-0,3>*>*;4,5>*>*") << "second, cached call";
  EXPECT_EQ(pathKey(PathRef()), "");
}

TEST(PolylineKey, JoinsPointsAndPolylines) {
  const std::vector<Polyline> polylines = {{{0, 0}, {1.5, -2}}, {{3, 4}}, {}};
  // The empty third polyline adds no points, only the separator before it, hence the "|" at the
  // end.
  EXPECT_EQ(polylineKey(polylines), "0,0;1.5,-2|3,4|");
  // The type is spelled out because a bare {} could also mean a null PolylinesRef, and the call
  // would be ambiguous.
  EXPECT_EQ(polylineKey(std::vector<Polyline>{}), "");
  // Written as JavaScript's String writes numbers: -0 reads "0" here.
  EXPECT_EQ(polylineKey({{{-0.0, 1e21}}}), "0,1e+21");

  const auto shared = std::make_shared<const std::vector<Polyline>>(polylines);
  EXPECT_EQ(polylineKey(shared), polylineKey(polylines));
  EXPECT_EQ(polylineKey(shared), "0,0;1.5,-2|3,4|") << "second, cached call";
}

}  // namespace
}  // namespace tsr::geometry
