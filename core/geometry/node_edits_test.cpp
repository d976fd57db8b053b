/*
 * Checks the path edits and the snap index on small shapes whose results can be worked out by
 * hand. Shapes are built from plain corner points, and handles or smooth flags are set afterwards
 * where a case needs them. Refused edits are tested next to successful ones, and the table-driven
 * cases add a trace so that a failure names its row. Computed coordinates are mostly compared with
 * a tolerance, while untouched or merely reordered anchors are compared exactly.
 */
#include "geometry/node_edits.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

// The anchors get a position only, so they are corners without handles and each segment is
// straight.
Subpath corners(std::vector<Point> points, bool closed) {
  Subpath s{closed, {}};
  for (Point p : points) s.anchors.push_back(Anchor{p});
  return s;
}

// The tolerance absorbs rounding from square roots and divisions.
void expectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
}

const Subpath kTriangle = corners({{0, 0}, {10, 0}, {5, 8}}, true);
const Subpath kSquare = corners({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, true);

TEST(NodeEdits, DeletingKeepsEnoughAnchorsOrDropsTheSubpath) {
  // Two of a triangle's three anchors: alone it cannot lose them, beside a
  // second subpath it goes whole.
  EXPECT_FALSE(deleteNodes(Path{{kTriangle}}, {{0, 0}, {0, 1}}));
  // Losing two of three anchors would leave one, below the three a ring needs. The square moves up
  // to index 0 in the result.
  const std::optional<Path> rest = deleteNodes(Path{{kTriangle, kSquare}}, {{0, 0}, {0, 1}});
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->subpaths, std::vector<Subpath>{kSquare});
  // Highest first, so both named anchors go and not their neighbours.
  const std::optional<Path> fewer = deleteNodes(Path{{corners({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false)}}, {{0, 1}, {0, 3}, {0, 1}});
  ASSERT_TRUE(fewer);
  EXPECT_EQ(fewer->subpaths[0], corners({{0, 0}, {2, 0}}, false));
  // An open line keeps two anchors; nothing named that exists → none.
  EXPECT_FALSE(deleteNodes(Path{{corners({{0, 0}, {5, 0}}, false)}}, {{0, 0}}));
  // The first reference has a bad anchor index and the second a bad subpath index, so neither is
  // collected for deletion.
  EXPECT_FALSE(deleteNodes(Path{{kSquare}}, {{0, 9}, {3, 0}}));
}

TEST(NodeEdits, CornerTurnsSmoothAlongItsNeighboursAndBack) {
  const Path path{{corners({{0, 0}, {3, 0}, {3, 6}}, false)}};
  const std::optional<Path> smooth = toggleSmooth(path, {0, 1});
  ASSERT_TRUE(smooth);
  const Anchor& a = smooth->subpaths[0].anchors[1];
  EXPECT_TRUE(a.smooth);
  // Along (3, 6) − (0, 0): a third of 3 before, a third of 6 after.
  const Point unit = normalize({3, 6});
  expectNear(*a.hIn, subtract({3, 0}, unit));
  expectNear(*a.hOut, add({3, 0}, scale(unit, 2)));
  // At an open end only the handle towards the one neighbour.
  const std::optional<Path> atEnd = toggleSmooth(path, {0, 0});
  ASSERT_TRUE(atEnd);
  const Anchor& end = atEnd->subpaths[0].anchors[0];
  // The only neighbour is (3, 0), at distance 3, so the handle lies one third along, at (1, 0).
  expectNear(*end.hOut, {1, 0});
  EXPECT_FALSE(end.hIn);
  // Toggling back restores the exact start because this anchor had no handles to lose.
  EXPECT_EQ(toggleSmooth(*smooth, {0, 1})->subpaths[0], path.subpaths[0]);
  // A lone anchor only changes its flag.
  const std::optional<Path> alone = toggleSmooth(Path{{corners({{1, 1}}, false)}}, {0, 0});
  ASSERT_TRUE(alone);
  const Anchor& lone = alone->subpaths[0].anchors[0];
  EXPECT_TRUE(lone.smooth);
  EXPECT_FALSE(lone.hIn || lone.hOut);
}

TEST(NodeEdits, HandleDragsFollowTheAnchorsKind) {
  Path path{{corners({{0, 0}, {10, 0}, {20, 0}}, false)}};
  // A reference into path, so the changes through mid also reach the moveHandle calls further
  // down.
  Anchor& mid = path.subpaths[0].anchors[1];
  mid.smooth = true;
  // The handles are 2 and 4 long on purpose: keeping the length and mirroring then give different
  // results.
  mid.hIn = Point{8, 0};
  mid.hOut = Point{14, 0};
  struct Case {
    const char* name;
    HandleRule rule;
    bool smooth;
    Point in;
  };
  // The out handle goes to (10, 3): straight up, 3 long.
  const Case cases[] = {
      {"smooth keeps the other handle's length, turned opposite", HandleRule::kKeepLength, true, {10, -2}},
      {"Shift mirrors it exactly", HandleRule::kMirror, true, {10, -3}},
      {"Alt makes a corner and leaves it", HandleRule::kCorner, false, {8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Path> moved = moveHandle(path, {0, 1}, HandleSide::kOut, {10, 3}, c.rule);
    ASSERT_TRUE(moved);
    const Anchor& a = moved->subpaths[0].anchors[1];
    expectNear(*a.hOut, {10, 3});
    expectNear(*a.hIn, c.in);
    EXPECT_EQ(a.smooth, c.smooth);
  }
  // A handle pulled onto its anchor gives no direction: the other stays.
  expectNear(*moveHandle(path, {0, 1}, HandleSide::kOut, {10, 0}, HandleRule::kKeepLength)->subpaths[0].anchors[1].hIn, {8, 0});
  // As a corner, the anchor lets its in handle move alone, and the out handle stays at (14, 0).
  mid.smooth = false;
  expectNear(*moveHandle(path, {0, 1}, HandleSide::kIn, {5, 5}, HandleRule::kKeepLength)->subpaths[0].anchors[1].hOut, {14, 0});
}

TEST(NodeEdits, InsertingPutsTheAnchorWhereTheSegmentShowsT) {
  const Path line{{corners({{0, 0}, {16, 0}}, false)}};
  // At t = 0.5 the fraction is 0.75 - 0.25 = 0.5, so the anchor lands halfway along the 16 units.
  expectNear(insertNode(line, 0, 0, 0.5)->subpaths[0].anchors[1].p, {8, 0});
  // 3t² − 2t³ at t = 0.25 is 0.15625.
  const Anchor inserted = insertNode(line, 0, 0, 0.25)->subpaths[0].anchors[1];
  // 16 times 0.15625 is 2.5.
  expectNear(inserted.p, {2.5, 0});
  EXPECT_FALSE(inserted.smooth);
  // A closed subpath has its closing segment too; past it there is none.
  EXPECT_EQ(insertNode(Path{{kTriangle}}, 0, 2, 0.5)->subpaths[0].anchors.size(), 4u);
  // An open line of two anchors has segment 0 only.
  EXPECT_FALSE(insertNode(line, 0, 1, 0.5));

  Path curve = line;
  curve.subpaths[0].anchors[0].hOut = Point{0, 8};
  curve.subpaths[0].anchors[1].hIn = Point{16, 8};
  const std::optional<Path> split = insertNode(curve, 0, 0, 0.5);
  ASSERT_TRUE(split);
  const auto& anchors = split->subpaths[0].anchors;
  ASSERT_EQ(anchors.size(), 3u);
  // Halving the control polygon gives (0, 4), (8, 8) and (16, 4), then (4, 6) and (12, 6), and
  // last (8, 6). The handle checks below read the same points.
  expectNear(anchors[1].p, {8, 6});
  EXPECT_TRUE(anchors[1].smooth);
  expectNear(*anchors[0].hOut, {0, 4});
  expectNear(*anchors[1].hIn, {4, 6});
  expectNear(*anchors[1].hOut, {12, 6});
  expectNear(*anchors[2].hIn, {16, 4});
}

TEST(NodeEdits, ClosingAtAnEndAndOpeningAtAnAnchor) {
  Path open{{corners({{0, 0}, {10, 0}, {10, 10}, {0, 0.2}}, false)}};
  // This handle shapes the segment into the end that gets dropped, so it has to reappear on the
  // first anchor.
  open.subpaths[0].anchors[3].hIn = Point{2, 5};
  const std::optional<Path> closed = closeAtEnd(open, {0, 3});
  ASSERT_TRUE(closed);
  EXPECT_TRUE(closed->subpaths[0].closed);
  ASSERT_EQ(closed->subpaths[0].anchors.size(), 3u);
  expectNear(*closed->subpaths[0].anchors[0].hIn, {2, 5});
  // Either end may be named, while the inner anchor on the next line is refused.
  EXPECT_TRUE(closeAtEnd(open, {0, 0}));
  EXPECT_FALSE(closeAtEnd(open, {0, 1}));
  // Three anchors would leave two after the drop, too few for a ring.
  EXPECT_FALSE(closeAtEnd(Path{{corners({{0, 0}, {1, 0}, {0, 0}}, false)}}, {0, 2}));
  // A subpath that is already closed has no end to drop.
  EXPECT_FALSE(closeAtEnd(Path{{kSquare}}, {0, 0}));

  const std::optional<Path> opened = openAtNode(Path{{kSquare}}, {0, 2});
  ASSERT_TRUE(opened);
  // Anchor 2 comes first and the rest follow in ring order, so (30, 0), which used to lead into
  // it, is now last.
  EXPECT_EQ(opened->subpaths[0], corners({{30, 10}, {20, 10}, {20, 0}, {30, 0}}, false));
  EXPECT_FALSE(openAtNode(open, {0, 1}));
}

TEST(NodeEdits, MovingShiftsEachNamedAnchorOnceWithItsHandles) {
  Path path{{kSquare}};
  path.subpaths[0].anchors[0].hOut = Point{22, 1};
  // The repeat must not move the anchor a second time, and index 7 does not exist in the square.
  const Path moved = moveNodes(path, {{0, 0}, {0, 0}, {0, 7}}, {1, 2});
  expectNear(moved.subpaths[0].anchors[0].p, {21, 2});
  expectNear(*moved.subpaths[0].anchors[0].hOut, {23, 3});
  // A neighbour that is not named stays exactly equal.
  EXPECT_EQ(moved.subpaths[0].anchors[1], path.subpaths[0].anchors[1]);
}

TEST(NodeEdits, NearestPointSamplesEverySegment) {
  const std::optional<PathHit> hit = nearestOnPath(Path{{kSquare}}, {19, 5});
  ASSERT_TRUE(hit);
  // Segment 3 is the closing one, from (20, 10) to (20, 0). Its middle sample, 16 of 32, is (20,
  // 5), at distance 1 from the point.
  EXPECT_EQ(hit->segment, 3u);
  EXPECT_DOUBLE_EQ(hit->t, 0.5);
  expectNear(hit->point, {20, 5});
  EXPECT_DOUBLE_EQ(hit->distance, 1);
  // A lone anchor has no segment, so there is nothing to sample.
  EXPECT_FALSE(nearestOnPath(Path{{corners({{1, 1}}, false)}}, {0, 0}));
}

TEST(NodeSnapIndex, NearestWithinTheRadiusTiesToTheEarlier) {
  // Sorting puts "a" at x = -2 before "b" at x = 2, although "b" has the lower order. A tie at the
  // origin therefore shows that order decides, not the scan.
  const NodeSnapIndex index({
      {"far", {50, 0}, false, 0},
      {"b", {2, 0}, true, 1},
      {"a", {-2, 0}, false, 2},
      {"nan", {std::nan(""), 0}, false, 3},
  });
  // The NaN target is left out when the index is built.
  EXPECT_EQ(index.targets().size(), 3u);
  struct Case {
    Point at;
    double radius;
    const char* key;
  };
  // Rows cover a hit exactly on the radius, a near miss, refused radii and a target off the x
  // axis. For the last row the distance is the square root of 2, below the radius of 2.
  const Case cases[] = {
      {{0, 0}, 2, "b"},  // both at exactly the radius: the earlier
      {{0, 0}, 1.999, nullptr},
      {{-1, 0}, 1, "a"},
      {{0, 0}, 0, nullptr},
      {{0, 0}, -1, nullptr},
      {{0, 0}, std::numeric_limits<double>::infinity(), nullptr},
      {{49, 1}, 2, "far"},
  };
  for (const Case& c : cases) {
    const SnapTarget* hit = index.nearest(c.at, c.radius);
    SCOPED_TRACE(c.radius);
    // A null key marks a row that expects no target.
    if (!c.key) {
      EXPECT_EQ(hit, nullptr);
    } else {
      // The assertion ends the test on null, before the next line reads through the pointer.
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->key, c.key);
    }
  }
}

}  // namespace
}  // namespace tsr::geometry
