/*
 * Checks how paths made of anchors turn into polylines, boxes and text keys, and how paths are
 * built and mapped. Expected results come from a golden file, from numbers worked out by hand, or
 * from the overload that takes a plain Path, which serves as the reference for the one that takes
 * a shared PathRef. The cache tests compare returned references for identity and dereferenced ones
 * for content. Work that must begin with an empty cache runs on a thread of its own, which is
 * joined before its results are read.
 */
#include "geometry/path.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <new>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/cache_registry.h"
#include "geometry/cubic.h"
#include "geometry/path_json.h"
#include "geometry/path_key.h"

namespace tsr::geometry {
namespace {

Anchor corner(double x, double y) { return Anchor{.p = {x, y}}; }

// Handle positions are absolute, not offsets from p; pass {} for a handle the anchor does not
// have.
Anchor handles(Point p, std::optional<Point> hIn, std::optional<Point> hOut) {
  return Anchor{.p = p, .hIn = hIn, .hOut = hOut};
}

// Plain == would call -0 and 0 equal and would reject a NaN that matches its twin; comparing the
// 64-bit patterns does neither.
bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Golden cases shared with the WebAssembly parity suite; expected numbers
// are compared bit for bit, so -0 and last-place differences both show.
TEST(FlattenPath, MatchesGoldenCases) {
  std::ifstream file(TSR_CORE_TEST_DATA "/flatten_cases.json");
  ASSERT_TRUE(file) << "cannot open flatten_cases.json";
  const Json golden = Json::parse(file);
  // With an empty list the loop would check nothing and the test would pass, so an empty list
  // counts as a failure.
  ASSERT_FALSE(golden.at("cases").empty());
  for (const Json& c : golden.at("cases")) {
    const std::string name = c.at("name");
    SCOPED_TRACE(name);
    Result<Path> path = pathFromJson(c.at("path"));
    ASSERT_FALSE(path.isError()) << path.error().message;
    EXPECT_EQ(pathKey(path.value()), c.at("pathKey").get<std::string>());
    const auto flat = flattenPath(path.value(), c.at("tolerance").get<double>());
    const Json& expected = c.at("flatten");
    // Asserted rather than expected: the loop indexes both sides with the same i, so differing
    // counts must end the test before it reads past the shorter side.
    ASSERT_EQ(flat.size(), expected.size());
    for (std::size_t i = 0; i < flat.size(); ++i) {
      EXPECT_EQ(flat[i].closed, expected[i].at("closed").get<bool>()) << "polyline " << i;
      const Json& points = expected[i].at("points");
      ASSERT_EQ(flat[i].points.size(), points.size()) << "polyline " << i;
      for (std::size_t j = 0; j < points.size(); ++j) {
        const Point p = flat[i].points[j];
        EXPECT_TRUE(sameBits(p.x, points[j][0].get<double>()) &&
                    sameBits(p.y, points[j][1].get<double>()))
            << "polyline " << i << " point " << j << ": (" << p.x << ", " << p.y << ") vs "
            << points[j].dump();
      }
    }
  }
}

TEST(SubpathPolyline, StraightTwoAnchorLineIsItsEndsAtAnyTolerance) {
  const Subpath line{.closed = false, .anchors = {corner(0, 0), corner(7.25, -3)}};
  const Polyline ends = {{0, 0}, {7.25, -3}};
  // Without handles there is no curve to approximate, so the tolerance must not matter: 0 must not
  // split the line, and 1e9, far above its length, must not merge its ends.
  for (double tolerance : {0.0, 1e-12, 0.01, 0.1, 5.0, 1e9}) {
    EXPECT_EQ(subpathPolyline(line, tolerance), ends) << "tolerance " << tolerance;
    const auto flat = flattenPath(Path{{line}}, tolerance);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].points, ends) << "tolerance " << tolerance;
  }
}

TEST(SubpathPolyline, ClosedSubpathDoesNotRepeatItsFirstPoint) {
  // The last anchor repeats the first: its segment and the closing one both
  // end on the first point. The polyline drops only the final copy; the
  // flattening's ring check drops the other.
  const Subpath repeated{.closed = true,
                         .anchors = {corner(0, 0), corner(4, 0), corner(4, 3), corner(0, 0)}};
  EXPECT_EQ(subpathPolyline(repeated), (Polyline{{0, 0}, {4, 0}, {4, 3}, {0, 0}}));
  const auto flat = flattenPath(Path{{repeated}}, 0.1);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(flat[0], (FlatPolyline{{{0, 0}, {4, 0}, {4, 3}}, true}));

  // The closing segment itself leads back to the first point, which is
  // then dropped, so a plain closed triangle also has three points.
  const Subpath triangle{.closed = true, .anchors = {corner(0, 0), corner(4, 0), corner(4, 3)}};
  EXPECT_EQ(subpathPolyline(triangle), (Polyline{{0, 0}, {4, 0}, {4, 3}}));

  // 1e-8 away is beyond the polyline's 1e-9 but within flattening's 1e-6.
  const Subpath nearly{.closed = true,
                       .anchors = {corner(0, 0), corner(4, 0), corner(4, 3), corner(0, 1e-8)}};
  EXPECT_EQ(subpathPolyline(nearly).size(), 4u);
  EXPECT_EQ(flattenPath(Path{{nearly}}, 0.1)[0].points.size(), 3u);
}

TEST(SubpathPolyline, OneHandleMakesACubicWithTheOtherControlAtItsAnchor) {
  // Cubic (0,0) (0,10) (10,0) (10,0) passes through (5, 3.75) at t = 0.5.
  // A quadratic through the handle would pass through (2.5, 5) instead, a
  // cubic with a one-third handle through (5, 2.5).
  const Point mid{5, 3.75};
  const Subpath outOnly{.anchors = {handles({0, 0}, {}, Point{0, 10}), corner(10, 0)}};
  // The same curve drawn from its other end, with the lone handle now incoming. Here t becomes 1 -
  // t, so the parameters 0.25, 0.5 and 0.75 still reach the same three points.
  const Subpath inOnly{.anchors = {corner(10, 0), handles({0, 0}, Point{0, 10}, {})}};
  for (const Subpath& subpath : {outOnly, inOnly}) {
    const Polyline polyline = subpathPolyline(subpath, 0.01);
    EXPECT_NE(std::find(polyline.begin(), polyline.end(), mid), polyline.end());
    for (double t : {0.25, 0.75}) {
      // At t = 0.25 the weights 27, 27, 9 and 1 over 64 give (1.5625, 4.21875); t = 0.75 gives
      // (8.4375, 1.40625). Doubles hold these fractions exactly, so a search with == works,
      // provided the flattening puts vertices at these parameters.
      const Point onCurve = cubicPoint({0, 0}, {0, 10}, {10, 0}, {10, 0}, t);
      EXPECT_NE(std::find(polyline.begin(), polyline.end(), onCurve), polyline.end()) << t;
    }
  }
}

TEST(PathPolylines, SkipsSubpathsWithFewerThanTwoPoints) {
  // One anchor, then none, then two: only the last subpath has a segment to draw.
  const auto path = std::make_shared<const Path>(
      Path{{Subpath{.anchors = {corner(5, 5)}}, Subpath{.closed = true},
            Subpath{.anchors = {corner(0, 0), corner(1, 1)}}}});
  const std::vector<Polyline> expected = {{{0, 0}, {1, 1}}};
  EXPECT_EQ(pathPolylines(*path), expected);
  EXPECT_EQ(*pathPolylines(path), expected);
}

TEST(PathPolylines, CachesPerRecordAndTolerance) {
  // An S-curve whose point at t = 0.5 is (6, 0), exactly on the chord from (0,0) to (12,0). A
  // flatness test that looked only at the middle would take it for a straight line at both
  // tolerances.
  const Subpath s{.anchors = {handles({0, 0}, {}, Point{4, -8}), handles({12, 0}, Point{8, 8}, {})}};
  const auto path = std::make_shared<const Path>(Path{{s}});
  const PolylinesRef coarse = pathPolylines(path, 0.1);
  EXPECT_EQ(pathPolylines(path, 0.1), coarse) << "same record and tolerance share one result";
  const PolylinesRef fine = pathPolylines(path, 0.01);
  EXPECT_NE(fine, coarse);
  EXPECT_EQ(*coarse, pathPolylines(*path, 0.1));
  EXPECT_EQ(*fine, pathPolylines(*path, 0.01));
  EXPECT_GT(fine->front().size(), coarse->front().size());

  // An equal record is a different record: it gets its own result.
  const auto twin = std::make_shared<const Path>(*path);
  EXPECT_NE(pathPolylines(twin, 0.1), coarse);
  EXPECT_EQ(*pathPolylines(twin, 0.1), *coarse);
}

TEST(PathPolylines, FlatteningOneRecordTwiceIsOneMissAndOneHit) {
  const auto path = std::make_shared<const Path>(polylinePath({{0, 0}, {3, 4}}));
  CacheCounters counters;
  // A thread of its own starts with an empty registry.
  std::thread engine([&] {
    // Neither call keeps its result, so the second can only be answered from what the cache itself
    // holds.
    pathPolylines(path, 0.1);
    pathPolylines(path, 0.1);
    // Read on this thread because current() answers for the calling thread; the copy outlives the
    // thread, and the join makes it visible to the checks below.
    counters = CacheRegistry::current().counters("geometry.flatten");
  });
  engine.join();
  EXPECT_EQ(counters.misses, 1u);
  EXPECT_EQ(counters.hits, 1u);
  EXPECT_EQ(counters.entries, 1u);
  // Only a lower bound, 32 bytes for two points of two doubles each, so the cache is free to count
  // overhead as well.
  EXPECT_GE(counters.weight, 2 * sizeof(Point)) << "the two points are weighed";
}

TEST(PathPolylines, EachThreadKeepsItsOwnCache) {
  const auto path = std::make_shared<const Path>(polylinePath({{0, 0}, {3, 4}}));
  const PolylinesRef here = pathPolylines(path);
  PolylinesRef there;
  std::thread worker([&] { there = pathPolylines(path); });
  worker.join();
  EXPECT_NE(there, here);
  EXPECT_EQ(*there, *here);
}

// Records placed into one buffer so that the second one certainly reuses the
// first one's address; an address-keyed cache must still not answer for it.
class ReusedAddressTest : public ::testing::Test {
 protected:
  // The deleter runs the destructor but frees nothing, since the fixture owns the memory. There is
  // room for one record: release the previous PathRef before placing another, or two live objects
  // would overlap.
  PathRef place(Path path) {
    return PathRef(new (m_storage) Path(std::move(path)), [](const Path* p) { p->~Path(); });
  }

 private:
  // Placement new needs storage aligned for Path, which a plain byte array does not promise.
  alignas(Path) unsigned char m_storage[sizeof(Path)];
};

TEST_F(ReusedAddressTest, CachesDoNotAnswerForAFreedRecord) {
  PathRef first = place(polylinePath({{0, 0}, {1, 1}}));
  const Path* address = first.get();
  // These three calls fill the caches with answers for the first record, the ones that must not
  // come back for the second.
  const std::string firstKey = pathKey(first);
  const Box firstBox = pathBox(first);
  pathPolylines(first);
  // Must come before the next place(), which writes into the same buffer. From here on address is
  // only compared, never dereferenced.
  first.reset();

  const PathRef second = place(polylinePath({{-3, 2}, {8, 9}, {4, 4}}));
  // If the address were not reused, the checks below would prove nothing.
  ASSERT_EQ(second.get(), address);
  EXPECT_EQ(pathKey(second), pathKey(*second));
  // Shows that the two records really have different keys; otherwise a stale answer would look
  // correct.
  EXPECT_NE(pathKey(second), firstKey);
  EXPECT_EQ(pathBox(second), pathBox(*second));
  EXPECT_NE(pathBox(second), firstBox);
  EXPECT_EQ(*pathPolylines(second), pathPolylines(*second));
}

// With epsilon 0.5, the creeping case drops 0.3, keeps 0.6 and drops 0.9, which is only 0.3 past
// the kept 0.6. Closed input also compares its end with its first point, so (0.4, 0) goes, but a
// single remaining point is not dropped as a duplicate of itself.
TEST(DedupePolyline, DropsPointsNotFartherThanEpsilonFromTheLastKept) {
  struct Case {
    const char* name;
    Polyline points;
    Closure closure;
    Polyline expected;
  };
  const Case cases[] = {
      {"exactly epsilon apart is a duplicate", {{0, 0}, {0.5, 0}, {2, 0}}, Closure::kOpen,
       {{0, 0}, {2, 0}}},
      // Measured from the last kept point, not the last seen one, so a creep
      // of small steps still advances.
      {"creeping steps", {{0, 0}, {0.3, 0}, {0.6, 0}, {0.9, 0}}, Closure::kOpen,
       {{0, 0}, {0.6, 0}}},
      {"open keeps a last point near the first", {{0, 0}, {2, 0}, {2, 2}, {0.4, 0}},
       Closure::kOpen, {{0, 0}, {2, 0}, {2, 2}, {0.4, 0}}},
      {"closed drops a last point near the first", {{0, 0}, {2, 0}, {2, 2}, {0.4, 0}},
       Closure::kClosed, {{0, 0}, {2, 0}, {2, 2}}},
      {"closed keeps a lone point", {{1, 1}, {1.2, 1}}, Closure::kClosed, {{1, 1}}},
      {"empty", {}, Closure::kClosed, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dedupePolyline(c.points, c.closure, 0.5), c.expected) << c.name;
  }
}

TEST(FlattenPath, SkipsSubpathsMergedBelowTwoPoints) {
  // The first pair lies 5e-7 apart, within the merging distance of 1e-6, and the second coincides,
  // so each shrinks to one point. The third keeps two distinct points, which is enough even for a
  // closed subpath.
  const Path path{{Subpath{.anchors = {corner(1, 1), corner(1, 1.0000005)}},
                   Subpath{.closed = true, .anchors = {corner(2, 2), corner(2, 2)}},
                   Subpath{.closed = true, .anchors = {corner(0, 0), corner(3, 0)}}}};
  const auto flat = flattenPath(path, 0.1);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(flat[0], (FlatPolyline{{{0, 0}, {3, 0}}, true}));
}

TEST(PathBox, BoundsTheFlattenedPolylines) {
  // A lens whose curves bulge to y = ±3.75, beyond the anchors' y = 0.
  const auto lens = std::make_shared<const Path>(
      Path{{Subpath{.closed = true,
                    .anchors = {handles({0, 0}, Point{0, 5}, Point{0, -5}),
                                handles({10, 0}, Point{10, -5}, Point{10, 5})}}}});
  // The upper curve has control heights 0, -5, -5, 0, so its middle is at 3/4 of -5, which is
  // -3.75; the lower one mirrors it. The handles at ±5 must not widen the box.
  const Box expected{0, -3.75, 10, 3.75};
  EXPECT_EQ(pathBox(*lens), expected);
  EXPECT_EQ(pathBox(lens), expected);
  EXPECT_EQ(pathBox(lens), expected) << "cached answer";
  EXPECT_EQ(pathBox(lens, 0.001), pathBox(*lens, 0.001));

  // A path without subpaths and a null PathRef both give the default box, whose infinite corners
  // compare equal with ==.
  const Box empty = pathBox(std::make_shared<const Path>());
  EXPECT_TRUE(isEmptyBox(empty));
  EXPECT_EQ(empty, Box{});
  EXPECT_EQ(pathBox(PathRef()), Box{});
}

// Handles are positions, so a translation moves them with their anchor: (3, 4) becomes (13, 3). An
// absent handle stays absent, and the closed and smooth flags carry over.
TEST(MapPath, MapsPointsAndPresentHandlesOnly) {
  const Path path{{Subpath{.closed = true,
                           .anchors = {Anchor{.p = {1, 2}, .hOut = Point{3, 4}, .smooth = true},
                                       corner(5, 6)}}}};
  const Path moved = translatePath(path, 10, -1);
  const Path expected{{Subpath{.closed = true,
                               .anchors = {Anchor{.p = {11, 1}, .hOut = Point{13, 3}, .smooth = true},
                                           corner(15, 5)}}}};
  EXPECT_EQ(moved, expected);
  const Path doubled = mapPath(path, [](Point p) { return scale(p, 2); });
  EXPECT_EQ(doubled.subpaths[0].anchors[0].hOut, (Point{6, 8}));
  EXPECT_FALSE(doubled.subpaths[0].anchors[0].hIn.has_value());
}

TEST(PolylinePath, BuildsCornerSubpaths) {
  // A single point has no segment, so the result has no subpath at all rather than one with a lone
  // anchor.
  EXPECT_TRUE(polylinePath({{1, 1}}).subpaths.empty());
  const Path line = polylinePath({{0, 0}, {1, 0}, {1, 1}});
  ASSERT_EQ(line.subpaths.size(), 1u);
  EXPECT_FALSE(line.subpaths[0].closed);
  // In the key, o marks an open subpath and c a closed one, and each * stands for a handle the
  // corner lacks.
  EXPECT_EQ(pathKey(line), "o0,0>*>*;1,0>*>*;1,1>*>*");

  const Path rings = ringsPath({{{0, 0}, {1, 0}}, {{0, 0}, {2, 0}, {2, 2}}});
  EXPECT_EQ(pathKey(rings), "c0,0>*>*;2,0>*>*;2,2>*>*") << "the two-point ring is dropped";
}

}  // namespace
}  // namespace tsr::geometry
