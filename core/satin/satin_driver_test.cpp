/*
 * Exercises satinPath through small shapes built in code: its independence of position, the
 * hand-over of raw runs, the choice of construction, splitting, and the handling of input that
 * cannot be sewn. Most tests compare two calls that must agree, or count the raw runs in a
 * SatinCollector, where underlay and cover are still apart. runsOf is the common way in for calls
 * expected to succeed, while refused input calls satinPath directly to read the error. turnLoneRun
 * is tested on its own with hand-made runs.
 */
#include "satin/satin_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "fill/internal/test_rings.h"
#include "model/satin_params.h"
#include "satin/along_line.h"
#include "satin/internal/driver.h"
#include "satin/internal/test_shapes.h"
#include "satin/satin_style.h"

namespace tsr::satin {
namespace {

using fill::testing::disc;
using fill::testing::rect;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using model::SatinParams;
using model::SatinUnderlay;
using testing::openLines;
using testing::ringsShape;

PathRef shape(Path path) { return std::make_shared<const Path>(std::move(path)); }

// Spacing is fixed at 0.4 mm, above the driver's floor of 0.1, so the tests vary only width,
// underlay and style unless they change a field themselves.
SatinParams satin(double widthMm, SatinUnderlay underlay = SatinUnderlay::kNone,
                  std::optional<model::SatinStyle> style = std::nullopt) {
  SatinParams params;
  params.profile.widthMm = widthMm;
  params.spacingMm = 0.4;
  params.underlay = underlay;
  params.style = style;
  return params;
}

// An error is recorded as a failed expectation and turned into no runs, so the calling test
// carries on. Tests that compare two results need a separate check that the runs are not empty.
Runs runsOf(const PathRef& path, const SatinParams& params, const SatinPathOptions& options = {}) {
  Result<Runs> runs = satinPath(path, params, options);
  EXPECT_FALSE(runs.isError()) << (runs.isError() ? runs.error().message : "");
  return runs.isError() ? Runs{} : runs.releaseValue();
}

Runs moved(Runs runs, Point by) {
  for (Polyline& run : runs) {
    for (Point& p : run) p = geometry::add(p, by);
  }
  return runs;
}

std::size_t pointCount(const Runs& runs) {
  std::size_t n = 0;
  for (const Polyline& run : runs) n += run.size();
  return n;
}

double longest(const Runs& runs) {
  double most = 0;
  for (const Polyline& run : runs) most = std::max(most, testing::longestStitch(run));
  return most;
}

// A square O, 3 mm between its rings, its first anchor at the origin.
Path squareO() { return ringsShape({rect(0, 0, 20, 20), rect(3, 3, 17, 17)}); }
// An L outline with 5 mm strokes.
Path outlineL() { return ringsShape({{{0, 0}, {5, 0}, {5, 25}, {20, 25}, {20, 30}, {0, 30}}}); }
Path lineL() { return openLines({{{0, 0}, {30, 0}, {30, 30}}}); }
Path twoRails(double apart) { return openLines({{{0, 0}, {30, 0}}, {{0, apart}, {30, apart}}}); }

struct ShiftCase {
  std::string name;
  Path path;
  SatinParams params;
  std::optional<SatinHints> hints;
};

// The shapes start at the origin, so the unmoved one is sewn directly while the moved one takes
// the detour through satinAtOrigin. Both work on the same coordinates and must agree exactly, not
// just within a tolerance.
TEST(SatinPath, GivesTheSameStitchesWhereverTheShapeStands) {
  SatinParams capped = satin(3, SatinUnderlay::kCenterZigzag);
  capped.profile.cap = "both";
  const std::vector<ShiftCase> cases = {
      {"rails of a square O", squareO(), satin(2.5, SatinUnderlay::kZigzag), std::nullopt},
      {"an L line with caps", lineL(), capped, SatinHints{.startNear = Point{31, 31}}},
      {"an L outline", outlineL(), satin(2.5, SatinUnderlay::kCenterZigzag), SatinHints{.endNear = Point{1, 1}}},
      {"two open rails", twoRails(3), satin(2.5, SatinUnderlay::kZigzag), std::nullopt},
  };
  // Whole millimetres keep the shift and its reversal free of rounding for these coordinates,
  // which the exact comparison relies on.
  const Point offset{10, 20};
  for (const ShiftCase& c : cases) {
    const PathRef here = shape(c.path);
    const PathRef there = shape(geometry::translatePath(c.path, offset.x, offset.y));
    SatinPathOptions hereOptions{.hints = c.hints};
    SatinPathOptions thereOptions{.hints = c.hints};
    // The hints belong to the shape's surroundings and must be shifted with it; otherwise the
    // moved shape would be asked for a different start or end.
    if (c.hints && c.hints->startNear) thereOptions.hints->startNear = geometry::add(*c.hints->startNear, offset);
    if (c.hints && c.hints->endNear) thereOptions.hints->endNear = geometry::add(*c.hints->endNear, offset);
    const Runs at = runsOf(here, c.params, hereOptions);
    // Without this, two empty results would count as equal.
    ASSERT_FALSE(at.empty()) << c.name;
    EXPECT_EQ(runsOf(there, c.params, thereOptions), moved(at, offset)) << c.name;

    // The same check for the collector's path, which moves the raw runs back separately from
    // assembled ones. The direct answer must then be empty.
    SatinCollector rawHere;
    SatinCollector rawThere;
    hereOptions.collector = &rawHere;
    thereOptions.collector = &rawThere;
    EXPECT_TRUE(runsOf(here, c.params, hereOptions).empty()) << c.name;
    EXPECT_TRUE(runsOf(there, c.params, thereOptions).empty()) << c.name;
    EXPECT_EQ(rawThere.underlay, moved(rawHere.underlay, offset)) << c.name;
    EXPECT_EQ(rawThere.cover, moved(rawHere.cover, offset)) << c.name;
  }
}

// The line starts at (10, 5), so it is sewn in shifted coordinates. The test must nevertheless be
// asked about the caller's own points, which checks the wrapper in satinAtOrigin.
TEST(SatinPath, AsksTheFreeEndTestAboutTheShapeWhereItStands) {
  SatinParams params = satin(3);
  params.profile.cap = "auto";
  std::vector<Point> asked;
  const FreeEndTest freeEnd = [&](Point p, double half) {
    asked.push_back(p);
    // Half of the 3 mm width; a length is not changed by the shift.
    EXPECT_DOUBLE_EQ(half, 1.5);
    return p.x < 20;  // only the start is free
  };
  const Runs runs = runsOf(shape(openLines({{{10, 5}, {40, 5}}})), params, {.freeEndTest = freeEnd});
  // Each end is asked about once, the start first.
  EXPECT_EQ(asked, (std::vector<Point>{{10, 5}, {40, 5}}));
  ASSERT_EQ(runs.size(), 1u);
  // A round cap reaches past the free start; the end stops square.
  double leftmost = 1e9;
  double rightmost = -1e9;
  for (Point p : runs[0]) {
    leftmost = std::min(leftmost, p.x);
    rightmost = std::max(rightmost, p.x);
  }
  // A round cap on a half width of 1.5 could reach x = 8.5; asking only for less than 9 leaves
  // room for where the needle points fall.
  EXPECT_LT(leftmost, 10 - 1);
  EXPECT_NEAR(rightmost, 40, 0.2);
}

// Asks for the contour style on two rings. That gives 2 × 2 underlay runs and 2 covers, and
// assembly must join these six into fewer runs without ending up with fewer points.
TEST(SatinPath, HandsTheRawRunsToACollector) {
  const PathRef path = shape(squareO());
  const SatinParams params = satin(2.5, SatinUnderlay::kCenterZigzag, model::SatinStyle::kContour);
  SatinCollector raw;
  EXPECT_TRUE(runsOf(path, params, {.collector = &raw}).empty());
  EXPECT_EQ(raw.underlay.size(), 4u);  // zigzag and centre walk along each ring
  EXPECT_EQ(raw.cover.size(), 2u);
  const Runs assembled = runsOf(path, params);
  EXPECT_LT(assembled.size(), raw.underlay.size() + raw.cover.size());
  EXPECT_GE(pointCount(assembled), pointCount(raw.underlay) + pointCount(raw.cover));
}

TEST(SatinPath, TakesARequestedRailsStyleAsAuto) {
  // "rails" is the driver's own answer, not a style a record may ask for.
  const Json asked = Json::parse(R"({"mode": "satin", "widthMm": 2.5, "spacingMm": 0.4, "style": "rails"})");
  const Json automatic = Json::parse(R"({"mode": "satin", "widthMm": 2.5, "spacingMm": 0.4})");
  // A ring with a hole, a closed outline and an open line, so that the agreement does not rest on
  // one kind of shape.
  for (const Path& path : {squareO(), outlineL(), lineL()}) {
    const PathRef p = shape(path);
    EXPECT_EQ(runsOf(p, model::satinParamsFrom(asked)), runsOf(p, model::satinParamsFrom(automatic)));
  }
}

// A disc of radius 15 resolves to kContour even when the centre-line style is requested, so both
// requests must give identical runs.
TEST(SatinPath, SewsACenterlineShapeWithoutStrokesAsContour) {
  const PathRef wide = shape(ringsShape({disc({0, 0}, 15)}));
  // Secures the premise: if the disc resolved to another style, the comparison below would test
  // something else.
  ASSERT_EQ(resolveSatinStyle(wide, model::SatinStyle::kCenterline), ResolvedSatinStyle::kContour);
  EXPECT_EQ(runsOf(wide, satin(2.5, SatinUnderlay::kZigzag, model::SatinStyle::kCenterline)),
            runsOf(wide, satin(2.5, SatinUnderlay::kZigzag, model::SatinStyle::kContour)));
}

struct RoomCase {
  std::string name;
  Path path;
  bool underlay;
};

// The outer size stays 15 by 20 mm and only the stroke varies, so the cases differ in nothing but
// the room inside.
Path outlineL(double stroke) {
  return ringsShape({{{0, 0}, {stroke, 0}, {stroke, 20 - stroke}, {15, 20 - stroke}, {15, 20}, {0, 20}}});
}

// Each case requests a zigzag underlay. In the middle of a 0.6 mm stroke a point is 0.3 mm from
// the edge, short of the 0.5 mm needed, so the underlay is dropped; in a 3 mm stroke it is 1.5 mm
// away and the underlay stays.
TEST(SatinPath, DropsTheUnderlayOfAShapeWithNoRoomForIt) {
  const std::vector<RoomCase> cases = {
      {"a bar 0.6 mm wide", ringsShape({rect(0, 0, 20, 0.6)}), false},
      {"a bar 3 mm wide", ringsShape({rect(0, 0, 20, 3)}), true},
      // Polygons cut into columns, which the planner leaves to the driver.
      {"an L of 0.6 mm strokes", outlineL(0.6), false},
      {"an L of 3 mm strokes", outlineL(3), true},
  };
  for (const RoomCase& c : cases) {
    SatinCollector raw;
    (void)runsOf(shape(c.path), satin(2.5, SatinUnderlay::kZigzag, model::SatinStyle::kCenterline), {.collector = &raw});
    // A missing underlay means something only if the shape was sewn at all.
    EXPECT_FALSE(raw.cover.empty()) << c.name;
    EXPECT_EQ(!raw.underlay.empty(), c.underlay) << c.name;
  }
}

// The share of cover points lying on one of the two rails y = 0 and y = 3.
double onRails(const Runs& cover) {
  std::size_t on = 0;
  std::size_t all = 0;
  for (const Polyline& run : cover) {
    for (Point p : run) {
      ++all;
      // Adds 1 for a point within 0.01 mm of either rail and 0 otherwise.
      on += std::abs(p.y) < 0.01 || std::abs(p.y - 3) < 0.01;
    }
  }
  // An empty cover gives 0 and avoids a division by zero, so a zero share needs a check on the
  // number of covers beside it.
  return all ? static_cast<double>(on) / all : 0;
}

TEST(SatinPath, SewsTwoOpenRailsAsRungSatinUnlessTheyAreLines) {
  SatinParams contour = satin(2.5, SatinUnderlay::kNone, model::SatinStyle::kContour);
  SatinParams foam = contour;
  foam.profile.foam = true;
  SatinParams profiled = contour;
  // The profile is 2.5 mm at both ends, the same as the plain width, so its presence alone must
  // cause the change.
  profiled.profile.widthProfile = geometry::WidthProfile{{0, 2.5}, {1, 2.5}};
  const PathRef rails = shape(twoRails(3));
  SatinCollector asRails;
  SatinCollector asFoam;
  SatinCollector asProfile;
  (void)runsOf(rails, contour, {.collector = &asRails});
  (void)runsOf(rails, foam, {.collector = &asFoam});
  (void)runsOf(rails, profiled, {.collector = &asProfile});
  EXPECT_EQ(asRails.cover.size(), 1u);
  // Between the rails, apart from the ends, where the band's outline
  // closes and the column narrows to its centre.
  EXPECT_GT(onRails(asRails.cover), 0.9);
  // As lines, each subpath gets its own column 2.5 mm wide centred on it.
  EXPECT_EQ(asFoam.cover.size(), 2u);
  // Columns centred on y = 0 and y = 3 have their edges at ±1.25 and at 1.75 and 4.25, so no
  // needle point falls on a rail.
  EXPECT_EQ(onRails(asFoam.cover), 0);
  EXPECT_EQ(asProfile.cover.size(), 2u);
  EXPECT_EQ(onRails(asProfile.cover), 0);
  // 20 mm apart the lines are no column's sides.
  SatinCollector apart;
  (void)runsOf(shape(twoRails(20)), contour, {.collector = &apart});
  EXPECT_EQ(apart.cover.size(), 2u);
}

// Compares the driver's unsplit run with a direct call of satinAlongLine at the same width and
// spacing. They must match exactly, so the driver may add nothing to a single line without
// underlay.
TEST(SatinPath, LeavesTheLineCoverUnsplitWithoutALongestStitch) {
  const PathRef path = shape(lineL());
  const SatinParams params = satin(9);
  const Runs unsplit = runsOf(path, params, {.maxStitchMm = 0});
  ASSERT_EQ(unsplit.size(), 1u);
  // The line's corner is passed as an anchor and splitting is turned off, matching what the driver
  // is asked to do with maxStitchMm at 0.
  AlongLineOptions options{.cornerAnchors = {{30, 0}}, .splitMm = 0, .caps = SatinCaps{}};
  const Polyline line = geometry::pathPolylines(*path, 0.05)[0];
  EXPECT_EQ(unsplit[0], satinAlongLine(line, geometry::Closure::kOpen, 9, 0.4, options));
  // Stitches keep the full 9 mm width; the corner's are longer, but its tip
  // is cut at 2.5 half widths from the line.
  EXPECT_GT(longest(unsplit), 9.5);
  // The half width is 4.5 mm, so a corner stitch may span at most 2 × 2.5 × 4.5 = 22.5 mm.
  EXPECT_LE(longest(unsplit), 2 * 2.5 * 4.5 + 1e-9);
  const Runs split = runsOf(path, params, {.maxStitchMm = 8});
  EXPECT_LE(longest(split), 8 + 1e-9);
  // Splitting only inserts points here: stitches of 9 mm exceed the limit of 8 and need a further
  // point each.
  EXPECT_GT(pointCount(split), pointCount(unsplit));
}

struct LoneRunCase {
  std::string name;
  Runs runs;
  SatinHints hints;
  SatinUnderlay underlay;
  bool reversed;
};

// At x = 5.02 the gain is 0.4 and the run stays; at 5.03 it is 0.6, above the margin of 0.5, and
// it turns. An end hint at 4.97 mirrors this: 5.03² − 4.97² = 0.6. With hints at 30 and −20 both
// directions miss, yet each end's gap shrinks from 30 to 20, so the run still turns. The last
// three cases have no gain to weigh: an underlay, a second run, or no hint point prevents it.
TEST(TurnLoneRun, ReversesOnlyForAGainAboveHalf) {
  const Polyline run = {{0, 0}, {10, 0}};
  // Reversing a run from (0, 0) to (10, 0) with the start hint at (x, 0)
  // gains x² − (10 − x)² = 20 x − 100.
  const std::vector<LoneRunCase> cases = {
      {"a gain of 0.4", {run}, {.startNear = Point{5.02, 0}}, SatinUnderlay::kNone, false},
      {"a gain of 0.6", {run}, {.startNear = Point{5.03, 0}}, SatinUnderlay::kNone, true},
      {"the end hint alike", {run}, {.endNear = Point{4.97, 0}}, SatinUnderlay::kNone, true},
      {"both hints beyond the trim distance", {run},
       {.startNear = Point{30, 0}, .endNear = Point{-20, 0}}, SatinUnderlay::kNone, true},
      {"with an underlay", {run}, {.startNear = Point{10, 0}}, SatinUnderlay::kZigzag, false},
      {"two runs", {run, run}, {.startNear = Point{10, 0}}, SatinUnderlay::kNone, false},
      {"a locked start", {run}, {.lockStart = true}, SatinUnderlay::kNone, false},
  };
  for (const LoneRunCase& c : cases) {
    Runs runs = c.runs;
    internal::turnLoneRun(runs, c.hints, c.underlay);
    // The run's two ends differ, so finding its old end at the front proves the reversal. With two
    // runs only the first is looked at.
    EXPECT_EQ(runs[0].front() == run.back(), c.reversed) << c.name;
  }
}

struct BadInputCase {
  std::string name;
  Path path;
  SatinParams params;
  std::string error;  // empty: no error
};

// Places n points evenly on a circle of radius 30. The last does not repeat the first, so all n
// are distinct; with 100,000 of them the ring exceeds the limit of 65,536.
Polyline manyPointRing(int n) {
  Polyline ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    ring.push_back({30 * jsCos(a), 30 * jsSin(a)});
  }
  return ring;
}

// Cases without an error text must succeed but may give no runs; whatever points they do give must
// be finite. The others must fail with the stage "satin".
TEST(SatinPath, RefusesOrFloorsWhatCannotBeSewn) {
  Path single;
  // A lone anchor away from the origin, so this case also goes through the shift before it finds
  // nothing to sew.
  single.subpaths.push_back({false, {geometry::Anchor{{3, 4}}}});
  SatinParams zeroSpacing = satin(3);
  zeroSpacing.spacingMm = 0;
  const std::vector<BadInputCase> cases = {
      {"an empty path", Path{}, satin(3), ""},
      {"a single point", single, satin(3), ""},
      {"a line of zero width", lineL(), satin(0), ""},
      {"a ring of zero width", ringsShape({disc({0, 0}, 15)}), satin(0, SatinUnderlay::kZigzag,
                                                                          model::SatinStyle::kContour), ""},
      {"a self-crossing outline", ringsShape({{{0, 0}, {20, 20}, {20, 0}, {0, 20}}}), satin(3, SatinUnderlay::kZigzag), ""},
      {"a spacing of 0", lineL(), zeroSpacing, ""},
      {"an outline of 100,000 points", ringsShape({manyPointRing(100000)}), satin(3), "satin outline too complex"},
      {"a line a kilometre wide", lineL(), satin(1e6), "satin line too dense"},
  };
  for (const BadInputCase& c : cases) {
    Result<Runs> runs = satinPath(shape(c.path), c.params);
    if (!c.error.empty()) {
      ASSERT_TRUE(runs.isError()) << c.name;
      // Matches only part of the message, because the full text also carries details such as the
      // point count.
      EXPECT_NE(runs.error().message.find(c.error), std::string::npos) << c.name << ": " << runs.error().message;
      EXPECT_EQ(runs.error().stage, "satin") << c.name;
      // A failed result holds no runs to look at, so the checks below are skipped.
      continue;
    }
    ASSERT_FALSE(runs.isError()) << c.name << ": " << runs.error().message;
    for (const Polyline& run : runs.value()) {
      for (Point p : run) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
    }
  }
  // The spacing floor: a spacing of 0 sews as 0.1 does.
  SatinParams floor = satin(3);
  floor.spacingMm = 0.1;
  EXPECT_EQ(runsOf(shape(lineL()), zeroSpacing), runsOf(shape(lineL()), floor));
}

}  // namespace
}  // namespace tsr::satin
