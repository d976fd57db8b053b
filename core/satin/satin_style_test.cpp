#include "satin/satin_style.h"

#include <gtest/gtest.h>

#include <string>

#include "common/cache_registry.h"
#include "fill/internal/test_rings.h"
#include "satin/internal/test_shapes.h"

namespace tsr::satin {
namespace {

using fill::testing::disc;
using fill::testing::rect;
using geometry::Path;
using geometry::PathRef;
using geometry::Polyline;
using model::SatinStyle;
using testing::openLines;
using testing::ringsShape;
using testing::stadium;

PathRef shape(Path path) { return std::make_shared<const Path>(std::move(path)); }

struct StyleCase {
  std::string name;
  PathRef path;
  std::optional<SatinStyle> requested;
  ResolvedSatinStyle expected;
};

TEST(ResolveSatinStyle, FollowsTheShapeUnlessContourIsAsked) {
  const PathRef ring3 = shape(ringsShape({disc({0, 0}, 10), disc({0, 0}, 7)}));
  // 14 mm between the rings: past the 12 mm that rails may span alone.
  const PathRef ring14 = shape(ringsShape({disc({0, 0}, 20), disc({0, 0}, 6)}));
  const PathRef band = shape(ringsShape({stadium({0, 0}, 30, 3)}));
  const PathRef line = shape(openLines({{{0, 0}, {30, 0}}}));
  // Far too wide for a centre line, and one piece without a stroke.
  const PathRef block = shape(ringsShape({disc({0, 0}, 15)}));
  // Bands wider than 6 mm: their area over the perimeter is about twice
  // their width, yet they are strokes to be crossed, not outlines to follow.
  const PathRef bar8 = shape(ringsShape({rect(0, 0, 40, 8)}));
  const PathRef bar12 = shape(ringsShape({rect(0, 0, 80, 12)}));
  // As wide as it is long: a block, whose outline is followed.
  const PathRef square = shape(ringsShape({rect(0, 0, 13, 12)}));
  const std::vector<StyleCase> cases = {
      {"an O, auto", ring3, std::nullopt, ResolvedSatinStyle::kRails},
      {"a rectangle 8 by 40 mm", bar8, std::nullopt, ResolvedSatinStyle::kCenterline},
      {"a rectangle 12 by 80 mm", bar12, std::nullopt, ResolvedSatinStyle::kCenterline},
      {"a rectangle 12 by 13 mm", square, std::nullopt, ResolvedSatinStyle::kContour},
      {"an O, asked auto", ring3, SatinStyle::kAuto, ResolvedSatinStyle::kRails},
      {"an O, asked centerline", ring3, SatinStyle::kCenterline, ResolvedSatinStyle::kRails},
      {"an O, asked contour", ring3, SatinStyle::kContour, ResolvedSatinStyle::kContour},
      {"rings 14 mm apart", ring14, std::nullopt, ResolvedSatinStyle::kContour},
      {"a band with round ends", band, std::nullopt, ResolvedSatinStyle::kRails},
      {"an open line", line, std::nullopt, ResolvedSatinStyle::kContour},
      {"an open line, asked centerline", line, SatinStyle::kCenterline, ResolvedSatinStyle::kContour},
      {"a wide disc", block, std::nullopt, ResolvedSatinStyle::kContour},
      {"a wide disc, asked centerline", block, SatinStyle::kCenterline, ResolvedSatinStyle::kContour},
  };
  for (const StyleCase& c : cases) {
    EXPECT_EQ(resolveSatinStyle(c.path, c.requested), c.expected) << c.name;
  }
  EXPECT_EQ(autoSatinStyle(ring14), ResolvedSatinStyle::kContour);
  EXPECT_EQ(satinStyleName(autoSatinStyle(ring3)), "rails");
}

TEST(ResolveSatinStyle, IsWorkedOutOncePerPathRecord) {
  CacheRegistry::current().clearAll();
  const PathRef path = shape(ringsShape({disc({0, 0}, 10), disc({0, 0}, 7)}));
  const ResolvedSatinStyle first = resolveSatinStyle(path, std::nullopt);
  CacheRegistry::current().resetCounters();
  EXPECT_EQ(resolveSatinStyle(path, std::nullopt), first);
  EXPECT_EQ(resolveSatinStyle(path, SatinStyle::kCenterline), first);
  const CacheCounters facts = CacheRegistry::current().counters("satin.pathFacts");
  EXPECT_EQ(facts.hits, 2u);
  EXPECT_EQ(facts.misses, 0u);
  // The rail pairs were measured once, for the first answer.
  EXPECT_EQ(CacheRegistry::current().counters("satin.railPairs").hits, 0u);
  // An equal path in a new record is a record of its own.
  const PathRef copy = shape(*path);
  EXPECT_EQ(resolveSatinStyle(copy, std::nullopt), first);
  EXPECT_EQ(CacheRegistry::current().counters("satin.pathFacts").misses, 1u);
}

TEST(SatinMeasure, StyleAndWidthsOfEachConstruction) {
  struct MeasureCase {
    std::string name;
    PathRef path;
    std::optional<SatinStyle> requested;
    ResolvedSatinStyle resolved;
    std::optional<double> widthMm;  // about this wide at its widest
    double narrowestMm = -1;        // about this narrow at its narrowest; -1: as wide
  };
  const PathRef ring3 = shape(ringsShape({disc({0, 0}, 10), disc({0, 0}, 7)}));
  // 9 mm rails: served as rails, but wider than a satin stitch should be.
  const PathRef ring9 = shape(ringsShape({disc({0, 0}, 20), disc({0, 0}, 11)}));
  const PathRef pair = shape(openLines({{{0, 0}, {30, 0}}, {{0, 3}, {30, 3}}}));
  const std::vector<MeasureCase> cases = {
      {"an O 3 mm wide", ring3, std::nullopt, ResolvedSatinStyle::kRails, 3},
      {"an O 9 mm wide", ring9, std::nullopt, ResolvedSatinStyle::kRails, 9},
      {"an O asked contour has no widths", ring3, SatinStyle::kContour, ResolvedSatinStyle::kContour, std::nullopt},
      // The rungs shrink to nothing round the ends.
      {"a band with round ends", shape(ringsShape({stadium({0, 0}, 30, 3)})), std::nullopt, ResolvedSatinStyle::kRails, 3, 0},
      {"two open lines 3 mm apart, even asked contour", pair, SatinStyle::kContour, ResolvedSatinStyle::kRails, 3},
      {"an open line", shape(openLines({{{0, 0}, {30, 0}}})), std::nullopt, ResolvedSatinStyle::kContour, std::nullopt},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SatinMeasure measure = satinMeasure(c.path, c.requested);
    EXPECT_EQ(measure.resolved, c.resolved);
    ASSERT_EQ(measure.maxWidthMm.has_value(), c.widthMm.has_value());
    if (!c.widthMm) continue;
    EXPECT_NEAR(*measure.maxWidthMm, *c.widthMm, 0.3);
    EXPECT_NEAR(*measure.minWidthMm, c.narrowestMm < 0 ? *c.widthMm : c.narrowestMm, 0.3);
  }
}

TEST(SatinMeasure, CentrelinesTakeTheirSkeletonWidths) {
  // A bar 4 mm wide: the skeleton is 4 mm wide along its length and
  // narrows only into the corners.
  const SatinMeasure bar = satinMeasure(shape(ringsShape({rect(0, 0, 30, 4)})), std::nullopt);
  EXPECT_EQ(bar.resolved, ResolvedSatinStyle::kCenterline);
  ASSERT_TRUE(bar.maxWidthMm && bar.minWidthMm);
  EXPECT_NEAR(*bar.maxWidthMm, 4, 0.3);
  EXPECT_GT(*bar.minWidthMm, 0);
  EXPECT_LE(*bar.minWidthMm, *bar.maxWidthMm);
}

}  // namespace
}  // namespace tsr::satin
