/*
 * Draws strokes and lines across the sectors of two simple axes and checks the shapes made from
 * them. Fitted shapes are checked by their properties (open or closed, a straight stretch on a
 * mirror line, an anchor at the centre, nothing outside the sector), since exact anchors depend on
 * the smoothing. clampStrokeToRegion does no fitting, so its points are compared one by one. The
 * last test covers lines that already exist as paths.
 */
#include "geometry/region_stroke.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tsr::geometry {
namespace {

// Sector 0 of this axis is the quarter x ≥ 0, y ≥ 0 (rays along +x and +y).
const SymmetryAxis kQuarters{.center = {0, 0}, .angleDeg = 0, .count = 2};
// Sector 0 of this one is the half-plane y ≥ 0.
const SymmetryAxis kHalves{.center = {0, 0}, .angleDeg = 0, .count = 1};

// Pointer samples every 0.3 mm along the corners given.
Polyline samples(const std::vector<Point>& corners) {
  Polyline out{corners.front()};
  for (std::size_t i = 1; i < corners.size(); ++i) {
    // The step count is rounded up, so 0.3 mm is the widest spacing: 1 mm gives ceil(3.33) = 4
    // steps of 0.25 mm. At least one step keeps the division valid for two equal corners.
    const int steps = std::max(1, static_cast<int>(std::ceil(distance(corners[i - 1], corners[i]) / 0.3)));
    for (int s = 1; s <= steps; ++s) out.push_back(lerp(corners[i - 1], corners[i], static_cast<double>(s) / steps));
  }
  return out;
}

Polyline circleSamples(Point c, double r) {
  Polyline out;
  // 181 points, 2° apart; the last falls on the first again but for rounding, so the stroke ends
  // where it began.
  for (int i = 0; i <= 180; ++i) {
    const double a = 2 * M_PI * i / 180;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

// A straight segment of more than 1 mm between corners along one of the
// sector's mirror lines (its handles, where the clip gave it some, on the line).
bool hasBoundarySegment(const Subpath& s, const SymmetryAxis& axis, int k) {
  const std::size_t n = s.anchors.size();
  // A closed subpath also has the segment from its last anchor to the first; an open one stops one
  // earlier. Adding to i instead of subtracting from n avoids unsigned wrapping when there are no
  // anchors.
  for (std::size_t i = 0; i + (s.closed ? 0 : 1) < n; ++i) {
    const Anchor& a = s.anchors[i];
    const Anchor& b = s.anchors[(i + 1) % n];
    const bool onLine = onSameBoundary(axis, k, a.p, b.p) && onSameBoundary(axis, k, a.p, a.hOut.value_or(a.p)) &&
                        onSameBoundary(axis, k, b.p, b.hIn.value_or(b.p));
    if (onLine && !a.smooth && !b.smooth && distance(a.p, b.p) > 1) return true;
  }
  return false;
}

bool hasAnchorAt(const Subpath& s, Point p) {
  for (const Anchor& a : s.anchors) {
    if (distance(a.p, p) < 1e-9) return true;
  }
  return false;
}

bool insideSector(const Path& path, const SymmetryAxis& axis, int k) {
  for (const Subpath& s : path.subpaths) {
    // The curves are flattened finely, so a bulge across a mirror line is caught even when the
    // anchors on both sides of it are inside.
    for (Point p : subpathPolyline(s, 0.01)) {
      for (double side : sectorSides(axis, k, p)) {
        // A negative side means outside; the small margin allows for rounding of points that lie
        // on the line.
        if (side < -1e-6) return false;
      }
    }
  }
  return true;
}

// What a case expects: no path at all, or one open or closed subpath.
enum class Shape { kNone, kOpen, kClosed };

struct Case {
  std::string name;
  SymmetryAxis axis;
  Polyline stroke;
  OpenEnds openEnds;
  Shape shape;
  bool boundarySegment;  // a straight stretch along a mirror line
  bool centreAnchor;
};

TEST(StrokeToRegionShape, ShapesOfStrokes) {
  // The stroke {-5, 5}, {10, 12}, {-5, 20} appears twice. Its samples cross x = 0 at y ≈ 7.3 and y
  // ≈ 17.3, and the outside ends fold onto the ray from 5 to 7.3 and from 17.3 to 20. With kKeep
  // those folds are the boundary stretches found; with kCloseThroughRegion they are trimmed and
  // the closing segment between the crossings takes their place. The centre anchor is expected
  // only where the two ends leave over different rays.
  const std::vector<Case> cases = {
      {"a stroke inside stays open and curved", kQuarters,
       samples({{5, 10}, {8, 13}, {12, 13}, {15, 10}}), OpenEnds::kCloseThroughRegion, Shape::kOpen, false, false},
      {"a stroke that leaves and comes back runs straight along the line", kQuarters,
       samples({{8, 10}, {-4, 14}, {8, 18}}), OpenEnds::kCloseThroughRegion, Shape::kOpen, true, false},
      {"a stroke from outside back out is closed along the line it crossed", kQuarters,
       samples({{-5, 5}, {10, 12}, {-5, 20}}), OpenEnds::kCloseThroughRegion, Shape::kClosed, true, false},
      {"a satin stroke from outside back out stays open", kQuarters,
       samples({{-5, 5}, {10, 12}, {-5, 20}}), OpenEnds::kKeep, Shape::kOpen, true, false},
      {"a stroke from one ray's outside to the other's closes through the centre", kQuarters,
       samples({{-5, 12}, {9, 9}, {12, -5}}), OpenEnds::kCloseThroughRegion, Shape::kClosed, true, true},
      {"a stroke under 1.5 mm makes nothing", kQuarters,
       samples({{5, 5}, {5.6, 5.5}, {6, 5.2}}), OpenEnds::kCloseThroughRegion, Shape::kNone, false, false},
      {"a half-plane closes along its one line", kHalves,
       samples({{-10, -5}, {0, 10}, {10, -5}}), OpenEnds::kCloseThroughRegion, Shape::kClosed, true, false},
      {"a circle inside closes by itself", kQuarters,
       circleSamples({15, 15}, 6), OpenEnds::kCloseThroughRegion, Shape::kClosed, false, false},
      {"a circle over a mirror line is cut flat along it", kQuarters,
       circleSamples({2, 15}, 6), OpenEnds::kCloseThroughRegion, Shape::kClosed, true, false},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share the same checks.
    SCOPED_TRACE(c.name);
    const RegionStrokeOptions options{.freehand = {.smoothing = 0.1, .autoClose = true}, .snapMm = 0.5,
                                      .openEnds = c.openEnds};
    Result<std::optional<Path>> result = strokeToRegionShape(c.stroke, c.axis, 0, options);
    // Making no shape is a valid result and not an error, so this has to hold for the kNone case
    // too.
    ASSERT_FALSE(result.isError()) << result.error().message;
    const std::optional<Path>& path = result.value();
    if (c.shape == Shape::kNone) {
      EXPECT_FALSE(path.has_value());
      continue;
    }
    ASSERT_TRUE(path.has_value());
    ASSERT_EQ(path->subpaths.size(), 1u);
    const Subpath& s = path->subpaths[0];
    EXPECT_EQ(s.closed, c.shape == Shape::kClosed);
    // Two anchors are enough for a line, but an area needs three; a shape of two curves gets a
    // middle anchor to meet this.
    EXPECT_GE(s.anchors.size(), s.closed ? 3u : 2u);
    EXPECT_EQ(hasBoundarySegment(s, c.axis, 0), c.boundarySegment);
    EXPECT_EQ(hasAnchorAt(s, c.axis.center), c.centreAnchor);
    EXPECT_TRUE(insideSector(*path, c.axis, 0));
  }
}

TEST(StrokeToRegionShape, AStrokeInsideFollowsTheFreehandSmoother) {
  // This stroke stays at least 5 mm from both rays, so neither clamping nor the 0.5 mm snap moves
  // a sample.
  const Polyline stroke = samples({{5, 10}, {8, 13}, {12, 13}, {15, 10}});
  const RegionStrokeOptions options{.freehand = {.smoothing = 0.1, .autoClose = true}, .snapMm = 0.5};
  const std::optional<Path> inRegion = strokeToRegionShape(stroke, kQuarters, 0, options).value();
  const std::optional<Subpath> free = smoothFreehand(stroke, options.freehand);
  ASSERT_TRUE(inRegion && free);
  // Compared exactly: a stroke that never touches the boundary must keep the end points the plain
  // freehand smoother gives it.
  EXPECT_EQ(inRegion->subpaths[0].anchors.front().p, free->anchors.front().p);
  EXPECT_EQ(inRegion->subpaths[0].anchors.back().p, free->anchors.back().p);
}

TEST(StrokeToRegionShape, RefusesARegionTheAxisDoesNotHave) {
  // An axis of count 2 has the sectors 0 to 3, so these are the nearest values outside on either
  // side.
  for (int k : {-1, 4}) {
    Result<std::optional<Path>> result = strokeToRegionShape(samples({{5, 5}, {9, 9}}), kQuarters, k, {});
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().message, "symmetry.joined.invalidRegion");
  }
  // Sector 0 would be in range here, so the error has to come from the axis check, which runs
  // before the sector check.
  const SymmetryAxis bad{.center = {0, 0}, .angleDeg = 0, .count = 13};
  Result<std::optional<Path>> result = strokeToRegionShape(samples({{5, 5}, {9, 9}}), bad, 0, {});
  ASSERT_TRUE(result.isError());
  EXPECT_EQ(result.error().message, "invalid symmetry count");
}

// Strokes that fold to almost nothing inside the region: no shape of no
// area, and nothing that leaves the region.
TEST(StrokeToRegionShape, StrokesThatFoldAwayGiveNoAreaOutside) {
  // These reduce to a point, to a stretch along the rays or to a path retraced on itself. The
  // circle round the centre has a radius equal to the snap distance of 0.5 mm.
  const std::vector<std::pair<std::string, Polyline>> strokes = {
      {"all outside, behind the centre", samples({{-5, -5}, {-12, -3}, {-6, -14}})},
      {"along a mirror line", samples({{0, 2}, {0, 20}})},
      {"outside beside one line", samples({{-3, 2}, {-3, 20}, {-8, 10}})},
      {"round the centre", circleSamples({0, 0}, 0.5)},
      {"back and forth on one spot", Polyline{{5, 5}, {8, 8}, {5, 5}, {8, 8}, {5, 5}}},
  };
  for (const auto& [name, stroke] : strokes) {
    SCOPED_TRACE(name);
    const RegionStrokeOptions options{.freehand = {.smoothing = 0.1, .autoClose = true}, .snapMm = 0.5,
                                      .openEnds = OpenEnds::kCloseThroughRegion};
    Result<std::optional<Path>> result = strokeToRegionShape(stroke, kQuarters, 0, options);
    ASSERT_FALSE(result.isError()) << result.error().message;
    // Either outcome is accepted; only a shape that does come back must stay inside and have
    // enough anchors.
    if (!result.value()) continue;
    EXPECT_TRUE(insideSector(*result.value(), kQuarters, 0));
    for (const Subpath& s : result.value()->subpaths) EXPECT_GE(s.anchors.size(), s.closed ? 3u : 2u);
  }
}

TEST(ClampStrokeToRegion, CrossingsComeInStrokeOrder) {
  // One long segment from beyond the +y ray to beyond the +x ray crosses
  // both inside the sector: first x = 0, then y = 0, and not via the centre.
  auto expectPoints = [](const Polyline& out, const Polyline& expected) {
    // A failed ASSERT leaves only this lambda, which must return void for that, and it keeps the
    // loop from indexing past a shorter list.
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_LT(distance(out[i], expected[i]), 1e-12) << i;
  };
  // The ends move to (0, 4) and (4, 0). The segment meets x = 0 at t = 2/6, at (0, 2), and y = 0
  // at t = 4/6, at (2, 0), so sorting by t gives the order expected.
  expectPoints(clampStrokeToRegion({{-2, 4}, {4, -2}}, kQuarters, 0), {{0, 4}, {0, 2}, {2, 0}, {4, 0}});
  // Passing behind the centre, outside, from one ray to the other.
  expectPoints(clampStrokeToRegion({{-1, 5}, {-3, -3}, {5, -1}}, kQuarters, 0), {{0, 5}, {0, 0}, {5, 0}});
}

Path line(std::vector<Anchor> anchors) { return Path{{Subpath{.closed = false, .anchors = std::move(anchors)}}}; }

TEST(CloseLineThroughRegion, ALineWithBothEndsOutsideBecomesAnArea) {
  // Both ends are outside at x = -5, while the handles pull the curve in as far as x = 13.75 at
  // its middle, so it encloses an area with the +y ray.
  const Path loop = line({Anchor{.p = {-5, 5}, .hOut = Point{20, 5}}, Anchor{.p = {-5, 20}, .hIn = Point{20, 20}}});
  const std::optional<Path> closed = closeLineThroughRegion(loop, kQuarters, 0).value();
  ASSERT_TRUE(closed);
  ASSERT_EQ(closed->subpaths.size(), 1u);
  EXPECT_TRUE(closed->subpaths[0].closed);
  EXPECT_GE(closed->subpaths[0].anchors.size(), 3u);
  EXPECT_TRUE(hasBoundarySegment(closed->subpaths[0], kQuarters, 0));
  EXPECT_TRUE(insideSector(*closed, kQuarters, 0));

  // One end inside: only clipped, still a line.
  const Path half = line({Anchor{.p = {5, 5}}, Anchor{.p = {-5, 20}}});
  // The start (5, 5) is inside the sector, and closing needs both ends outside.
  const std::optional<Path> open = closeLineThroughRegion(half, kQuarters, 0).value();
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->subpaths[0].closed);

  // A line lying outside folds onto the boundary and encloses nothing.
  const Path outside = line({Anchor{.p = {-5, 5}}, Anchor{.p = {-5, 20}}});
  // The outer value() shows the call succeeded; it is the optional inside that is empty.
  EXPECT_FALSE(closeLineThroughRegion(outside, kQuarters, 0).value().has_value());
}

}  // namespace
}  // namespace tsr::geometry
