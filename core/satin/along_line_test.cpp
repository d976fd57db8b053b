#include "satin/along_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/segment_index.h"
#include "geometry/width_profile.h"
#include "satin/internal/fanned_corners.h"
#include "satin/internal/line_ends.h"
#include "satin/internal/line_stations.h"
#include "satin/internal/test_shapes.h"

namespace tsr::satin {
namespace {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;

constexpr double kDegree = std::numbers::pi / 180;

using testing::longestStitch;

double distanceToLine(Point p, const Polyline& line) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < line.size(); ++i) best = std::min(best, geometry::pointSegmentDistance(p, line[i - 1], line[i]));
  return best;
}

// A line turning once by turnDeg at (10, 0), arriving along +x.
Polyline bentLine(double turnDeg) {
  const double t = turnDeg * kDegree;
  return {{0, 0}, {10, 0}, {10 + 10 * jsCos(t), 10 * jsSin(t)}};
}

TEST(SatinAlongLine, StraightLineZigzagsAtTheSpacing) {
  const Polyline run = satinAlongLine({{0, 0}, {10, 0}}, Closure::kOpen, 3, 0.4);
  ASSERT_EQ(run.size(), 26u);
  for (std::size_t i = 0; i < run.size(); ++i) {
    EXPECT_NEAR(run[i].x, 0.4 * i, 1e-9) << i;
    EXPECT_DOUBLE_EQ(run[i].y, i % 2 == 0 ? -1.5 : 1.5) << i;
  }
  // The spacing floor: a spacing of 0 stitches every 0.1 mm.
  EXPECT_EQ(satinAlongLine({{0, 0}, {10, 0}}, Closure::kOpen, 3, 0).size(), 101u);
}

TEST(SatinAlongLine, StraightLineIsNeverSplit) {
  const Polyline run = satinAlongLine({{0, 0}, {10, 0}}, Closure::kOpen, 12, 0.4, {.splitMm = 8});
  EXPECT_EQ(run.size(), 26u);
  EXPECT_GT(longestStitch(run), 12);
}

TEST(SatinAlongLine, WidthFunctionSetsEachStitchesHalfWidth) {
  const geometry::WidthProfile profile{{0, 1}, {0.5, 4}, {1, 2}};
  const auto width = geometry::satinWidthProfile(profile);
  const Polyline run = satinAlongLine({{0, 0}, {10, 0}}, Closure::kOpen, 4, 0.4, {.width = width});
  ASSERT_GT(run.size(), 20u);
  for (Point p : run) EXPECT_NEAR(std::abs(p.y), width(p.x / 10) / 2, 1e-9) << p.x;
}

TEST(SatinAlongLine, CurvesStitchCloserSoTheOuterEdgeKeepsTheSpacing) {
  // A half circle of radius 5, 4 mm wide: along the centre the stations
  // come closer than the spacing, by the half width per radian turned.
  const Polyline line = testing::arcLine({0, 0}, 5, 0, std::numbers::pi, 400);
  const Polyline run = satinAlongLine(line, Closure::kOpen, 4, 0.4);
  const double centreLength = 5 * std::numbers::pi;
  const double turnAllowance = 2 * std::numbers::pi;
  EXPECT_NEAR(static_cast<double>(run.size() - 1), (centreLength + turnAllowance) / 0.4, 2);
  for (Point p : run) EXPECT_NEAR(distanceToLine(p, line), 2, 1e-3);
}

struct FanFixture {
  internal::PreparedLine line;
  std::vector<internal::Station> stations;
  std::vector<internal::LineCorner> corners;
  Polyline run;
};

FanFixture fan(const Polyline& points, double width, double splitMm) {
  FanFixture f;
  f.line = *internal::prepareLine(points, Closure::kOpen, width);
  f.stations = internal::lineStations(f.line, width / 2, 0.4, {});
  f.corners = internal::lineCorners(f.line, width / 2, {});
  f.run = internal::fannedStitches(f.line, f.stations, f.corners,
                                   {.widthMm = width, .spacingMm = 0.4, .miterRatio = splitMm > 0 ? 6.0 : 2.5});
  return f;
}

TEST(SatinAlongLine, CornerStitchesFollowTheBisectorLengthenedWithinTheMiter) {
  struct Case {
    double turnDeg;
    double splitMm;
    double halfLength;  // in half widths, of the stitches next to the corner
  };
  // 90 degrees: lengthened by 1/cos 45° = √2. 150 degrees: by 1/cos 75°,
  // past the miter limit of 2.5 half widths when nothing is split later.
  for (const Case& c : {Case{90, 0, std::sqrt(2.0)}, Case{90, 8, std::sqrt(2.0)},
                        Case{150, 8, 1 / jsCos(75 * kDegree)}, Case{150, 0, 2.5}}) {
    const FanFixture f = fan(bentLine(c.turnDeg), 3, c.splitMm);
    ASSERT_EQ(f.corners.size(), 1u);
    const double turn = c.turnDeg * kDegree;
    // The corner's stitch direction: across the mean of the two directions.
    const Point across = geometry::perpendicular(geometry::normalize({1 + jsCos(turn), jsSin(turn)}));
    const double fullyTurned = std::min(4 * std::clamp((160 - c.turnDeg) / 30, 0.0, 1.0) * 0.4, 0.6 * 10);
    int near = 0;
    for (std::size_t i = 0; i < f.stations.size(); ++i) {
      if (std::abs(f.stations[i].arc - 10) > fullyTurned) continue;
      ++near;
      const Point stitch = geometry::subtract(f.run[i], f.stations[i].p);
      EXPECT_NEAR(geometry::length(stitch), 1.5 * c.halfLength, 1e-9) << c.turnDeg << " " << i;
      EXPECT_NEAR(std::abs(geometry::cross(stitch, across)), 0, 1e-9) << c.turnDeg << " " << i;
    }
    EXPECT_GE(near, 2) << c.turnDeg;
  }
}

TEST(SatinAlongLine, WhichVerticesAreCorners) {
  struct Case {
    double turnDeg;
    bool anchored;
    bool corner;
  };
  for (const Case& c : {Case{30, false, false}, Case{30, true, true}, Case{45, false, true}, Case{150, false, true},
                        Case{160, false, true}, Case{170, false, false}, Case{170, true, false}}) {
    const internal::PreparedLine line = *internal::prepareLine(bentLine(c.turnDeg), Closure::kOpen, 2);
    const Polyline anchors = c.anchored ? Polyline{{10.03, 0.02}} : Polyline{};
    EXPECT_EQ(internal::lineCorners(line, 1, anchors).size(), c.corner ? 1u : 0u) << c.turnDeg;
  }
}

TEST(SatinAlongLine, LongStitchesOfACornerAreSplitOnAStaggeredLattice) {
  const Polyline line{{0, 0}, {12, 4}, {0, 8}};
  const Polyline run = satinAlongLine(line, Closure::kOpen, 4, 0.4, {.splitMm = 3});
  EXPECT_LE(longestStitch(run), 3 + 1e-9);
  const Polyline unsplit = satinAlongLine(line, Closure::kOpen, 4, 0.4);
  EXPECT_GT(longestStitch(unsplit), 6);
  // Split and unsplit stitches reach no farther than the miter allows.
  for (Point p : run) EXPECT_LE(distanceToLine(p, line), 6 * 2 + 1e-9);
  for (Point p : unsplit) EXPECT_LE(distanceToLine(p, line), 2.5 * 2 + 1e-9);
}

TEST(SatinAlongLine, SplitPiecesDropCutsNearTheEnds) {
  // An 8.8 mm stitch at split 8: the lattice cut at 8 mm lies within 1 mm
  // of the end, so the stitch is cut at its middle instead. Odd stitches
  // shift the lattice by half: their cut lands at 4 mm.
  const Polyline run = internal::splitAcross({{0, 0}, {8.8, 0}, {0, 0.1}}, 8);
  ASSERT_EQ(run.size(), 5u);
  EXPECT_NEAR(run[1].x, 4.4, 1e-12);
  EXPECT_NEAR(run[3].x, 8.8 - 4 * 8.8 / geometry::distance({8.8, 0}, {0, 0.1}), 1e-9);
}

TEST(SatinAlongLine, RoundCapsArcRoundTheEnds) {
  const Polyline line{{0, 0}, {8, 0}};
  const Polyline plain = satinAlongLine(line, Closure::kOpen, 4, 0.4);
  const Polyline capped = satinAlongLine(line, Closure::kOpen, 4, 0.4, {.caps = SatinCaps{true, true}});
  ASSERT_GT(capped.size(), plain.size() + 6);
  // The start cap: from 0.3 mm off the axis at the tip to the column's
  // edge, on the side opposite the column's first stitch.
  const std::size_t startCap = (capped.size() - plain.size()) / 2;
  EXPECT_NEAR(std::abs(capped.front().y), 0.3, 1e-12);
  EXPECT_LT(capped.front().x, -1.9);
  EXPECT_NEAR(capped[startCap - 1].x, 0, 1e-12);
  EXPECT_NEAR(capped[startCap - 1].y, 2, 1e-12);
  EXPECT_EQ(capped[startCap], plain.front());
  for (std::size_t i = 0; i < startCap; ++i) EXPECT_NEAR(geometry::length(capped[i]), 2, 1e-12);
  EXPECT_NEAR(capped.back().x, 10, 0.03);
  // A half width of 0.3 mm or less has no room for a cap.
  EXPECT_EQ(satinAlongLine(line, Closure::kOpen, 0.5, 0.4, {.caps = SatinCaps{true, true}}),
            satinAlongLine(line, Closure::kOpen, 0.5, 0.4));
}

TEST(SatinAlongLine, ProfileCapsFollowTheWidthAtTheEnd) {
  const internal::EndFrame end{{0, 0}, {1, 0}, {0, 1}};
  struct Case {
    double half;
    std::size_t points;
  };
  for (const Case& c : {Case{0.02, 0}, Case{0.3, 1}, Case{1.5, 0}}) {
    const Polyline cap = internal::profileCap(end, c.half, 0, 0.4, 1);
    if (c.points > 0) {
      EXPECT_EQ(cap.size(), c.points) << c.half;
    }
    if (c.half < 0.5 && !cap.empty()) {
      // Only the tip: a flat profile's cap is a half ellipse as long as the half width.
      EXPECT_NEAR(cap.front().x, c.half, 1e-12);
      EXPECT_EQ(cap.front().y, 0);
    }
  }
  const Polyline cap = internal::profileCap(end, 1.5, 0, 0.4, 1);
  ASSERT_GE(cap.size(), 4u);
  EXPECT_NEAR(cap.front().x, 1.5, 1e-12);
  // The stitches start where the cap is a millimetre wide and end at its
  // base on the asked side.
  EXPECT_NEAR(std::abs(cap[1].y), 0.5, 1e-9);
  EXPECT_NEAR(cap.back().x, 0, 1e-12);
  EXPECT_NEAR(cap.back().y, 1.5, 1e-12);
  for (std::size_t i = 2; i < cap.size(); ++i) EXPECT_LT(cap[i].y * cap[i - 1].y, 0) << i;
}

TEST(SatinAlongLine, FoamBarsCrossBothEndsAndReplaceCaps) {
  const Polyline line{{0, 0}, {8, 0}};
  const Polyline plain = satinAlongLine(line, Closure::kOpen, 4, 0.4);
  const Polyline foam = satinAlongLine(line, Closure::kOpen, 4, 0.4, {.foam = true});
  ASSERT_EQ(foam.size(), plain.size() + 4);
  EXPECT_EQ(foam[0], (Point{0, -2}));
  EXPECT_EQ(foam[1], (Point{0, 2}));
  EXPECT_EQ(foam[2], (Point{0, -2}));
  EXPECT_EQ(foam[foam.size() - 2].y, -foam.back().y);
  EXPECT_EQ(satinAlongLine(line, Closure::kOpen, 4, 0.4, {.foam = true, .caps = SatinCaps{true, true}}), foam);
  // Closed lines have no ends.
  const Polyline square{{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  EXPECT_EQ(satinAlongLine(square, Closure::kClosed, 3, 0.4, {.foam = true}),
            satinAlongLine(square, Closure::kClosed, 3, 0.4));
}

TEST(SatinAlongLine, ClosedLineComesBackToItsStart) {
  Polyline circle = testing::arcLine({0, 0}, 6, 0, 2 * std::numbers::pi, 120);
  circle.pop_back();
  const Polyline run = satinAlongLine(circle, Closure::kClosed, 2, 0.4);
  ASSERT_GT(run.size(), 80u);
  // The last station is the first again; its stitch lies on its side.
  const Point start{6, 0};
  EXPECT_NEAR(geometry::distance(run.front(), start), 1, 1e-9);
  EXPECT_NEAR(geometry::distance(run.back(), start), 1, 1e-9);
  for (std::size_t i = 0; i < run.size(); ++i) EXPECT_NEAR(geometry::length(run[i]), i % 2 == 0 ? 7 : 5, 0.02) << i;
}

TEST(TiltedSatin, FarEndsLeanBackAlongTheLine) {
  const Polyline line{{0, 0}, {10, 0}};
  // 2 mm × tan 30° / 0.4 = 2.9: the far end lies 3 stations back.
  const Polyline rope = tiltedSatin(line, Closure::kOpen, 2, 0.4, 30);
  ASSERT_GT(rope.size(), 60u);
  const Polyline tail(rope.end() - 3, rope.end());
  EXPECT_NEAR(tail[0].x, 10, 1e-9);
  EXPECT_EQ(tail[0].y, -1);
  EXPECT_NEAR(tail[1].x, 10 - 3 * 0.4, 1e-9);
  EXPECT_EQ(tail[1].y, 1);
  EXPECT_EQ(tail[2], tail[0]);
  // The first station has no line behind it: only its near point.
  EXPECT_EQ(rope[0], (Point{0, -1}));
  EXPECT_NEAR(rope[1].x, 0.4, 1e-9);
  // Tilts beyond 75 degrees act as 75, either way.
  EXPECT_EQ(tiltedSatin(line, Closure::kOpen, 2, 0.4, 80), tiltedSatin(line, Closure::kOpen, 2, 0.4, 75));
  EXPECT_EQ(tiltedSatin(line, Closure::kOpen, 2, 0.4, -80), tiltedSatin(line, Closure::kOpen, 2, 0.4, -75));
  // A negative tilt leans forward.
  const Polyline forward = tiltedSatin(line, Closure::kOpen, 2, 0.4, -30);
  EXPECT_NEAR(forward[1].x, 3 * 0.4, 1e-9);
}

TEST(TiltedSatin, ClosedRopeWrapsAndEndsWhereItBegan) {
  Polyline circle = testing::arcLine({0, 0}, 6, 0, 2 * std::numbers::pi, 120);
  circle.pop_back();
  const Polyline rope = tiltedSatin(circle, Closure::kClosed, 2, 0.4, 45);
  ASSERT_GT(rope.size(), 200u);
  EXPECT_EQ(rope.back(), rope.front());
  EXPECT_EQ((rope.size() - 1) % 3, 0u) << "every station has its far point";
  EXPECT_TRUE(tiltedSatin({{0, 0}, {0.15, 0}}, Closure::kOpen, 2, 0.4, 30).empty()) << "fewer than 3 stations";
}

TEST(SatinCaps, WhichEndsAreCapped) {
  const Polyline line{{0, 0}, {10, 0}};
  const FreeEndTest onlyStartFree = [](Point p, double half) { return p.x == 0 && half == 1.5; };
  struct Case {
    const char* cap;
    Closure closure;
    bool withTest;
    bool start;
    bool end;
  };
  for (const Case& c : {Case{"none", Closure::kOpen, false, false, false}, Case{"", Closure::kOpen, false, false, false},
                        Case{"start", Closure::kOpen, false, true, false}, Case{"end", Closure::kOpen, false, false, true},
                        Case{"both", Closure::kOpen, false, true, true}, Case{"both", Closure::kClosed, false, false, false},
                        Case{"auto", Closure::kOpen, false, true, true}, Case{"auto", Closure::kOpen, true, true, false},
                        Case{"round", Closure::kOpen, false, false, false}}) {
    const SatinCaps caps = satinCaps(c.cap, line, c.closure, 3, c.withTest ? onlyStartFree : FreeEndTest{});
    EXPECT_EQ(caps.start, c.start) << c.cap;
    EXPECT_EQ(caps.end, c.end) << c.cap;
  }
  // The end is asked with its own half width.
  const SatinCaps widerEnd = satinCaps("auto", line, Closure::kOpen, 3, [](Point, double half) { return half == 2; }, 4);
  EXPECT_FALSE(widerEnd.start);
  EXPECT_TRUE(widerEnd.end);
  EXPECT_FALSE(satinCaps("both", {{1, 1}}, Closure::kOpen, 3).start);
}

TEST(LineCentreWalk, ResamplesEveryTwoMillimetresClosingClosedLines) {
  const Polyline square{{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  const Polyline closed = lineCentreWalk(square, Closure::kClosed);
  ASSERT_EQ(closed.size(), 17u);
  EXPECT_EQ(closed.back(), closed.front());
  EXPECT_EQ(lineCentreWalk(square, Closure::kOpen).size(), 13u);
  EXPECT_TRUE(lineCentreWalk({}, Closure::kOpen).empty());
}

TEST(SatinAlongLine, BadLinesGiveNothingOrFiniteStitches) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Polyline line;
    Closure closure;
    double width;
    bool any;
  };
  Polyline crossing{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  Polyline zigzag;
  for (int i = 0; i < 100000; ++i) zigzag.push_back({0.6 * i, (i % 2) * 0.6});
  for (const Case& c : {Case{"zero width", {{0, 0}, {5, 0}}, Closure::kOpen, 0, false},
                        Case{"negative width", {{0, 0}, {5, 0}}, Closure::kOpen, -2, false},
                        Case{"width not a number", {{0, 0}, {5, 0}}, Closure::kOpen, nan, false},
                        Case{"single point", {{1, 1}}, Closure::kOpen, 3, false},
                        Case{"repeated point", {{1, 1}, {1, 1}}, Closure::kOpen, 3, false},
                        Case{"closed of two points", {{0, 0}, {5, 0}}, Closure::kClosed, 3, false},
                        Case{"point not a number", {{0, 0}, {nan, 0}, {5, 0}}, Closure::kOpen, 3, false},
                        Case{"infinite point", {{0, 0}, {inf, 0}}, Closure::kOpen, 3, false},
                        Case{"overflowing length", {{-1e308, 0}, {1e308, 0}}, Closure::kOpen, 3, false},
                        Case{"self-crossing", crossing, Closure::kOpen, 3, true},
                        Case{"self-crossing closed", crossing, Closure::kClosed, 3, true},
                        Case{"wide", {{0, 0}, {10, 0}, {10, 10}}, Closure::kOpen, 50, true},
                        Case{"100,000 points", zigzag, Closure::kOpen, 3, true}}) {
    // Every vertex is also an anchor: the corner search must stay linear.
    for (const Polyline& run : {satinAlongLine(c.line, c.closure, c.width, 0.4,
                                               {.cornerAnchors = c.line, .splitMm = 8, .caps = SatinCaps{true, true}}),
                                tiltedSatin(c.line, c.closure, c.width, 0.4, 30)}) {
      EXPECT_EQ(!run.empty(), c.any) << c.name;
      for (Point p : run) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
    }
  }
}

}  // namespace
}  // namespace tsr::satin
