#include "fill/cover_thin.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "fill/internal/test_rings.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

using testing::rect;

model::ObjectViewRef viewOf(const Json& object) { return model::ObjectView::of(std::make_shared<const Json>(object)); }

std::vector<model::ObjectViewRef> viewsOf(const std::vector<Json>& objects) {
  std::vector<model::ObjectViewRef> out;
  for (const Json& object : objects) out.push_back(viewOf(object));
  return out;
}

bool insideAny(Point p, const std::vector<std::vector<Polyline>>& corridors) {
  for (const auto& rings : corridors) {
    if (pointInRings(p, rings) || testing::ringsDistance(p, rings) < 1e-6) return true;
  }
  return false;
}

TEST(CorridorWalk, TurnsThroughOverlappingCorridorsAndKeepsInside) {
  // An L from two corridors: a horizontal band and a vertical one.
  const std::vector<std::vector<Polyline>> corridors{{rect(0, 0, 40, 6)}, {rect(34, 0, 40, 40)}};
  const CorridorWalk walk = corridorWalk(corridors, 90);
  const std::optional<Polyline> path = walk({2, 3}, {37, 38});
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->front(), (Point{2, 3}));
  EXPECT_EQ(path->back(), (Point{37, 38}));
  EXPECT_LE(path->size(), 5u);  // string-pulled into a few straight stretches
  for (Point p : resamplePolyline(*path, 0.2)) EXPECT_TRUE(insideAny(p, corridors)) << p.x << "," << p.y;
  EXPECT_LT(polylineLength(*path), 90);
  // In a straight band the path is the straight line.
  const std::optional<Polyline> straight = walk({2, 3}, {30, 3});
  ASSERT_TRUE(straight.has_value());
  EXPECT_EQ(straight->size(), 2u);
}

TEST(CorridorWalk, RefusesWhatCannotBeWalked) {
  // A U: the arms' ends are 24 mm apart, the way round about 36 mm
  // (inside the search window of 14 mm around the ends).
  const std::vector<std::vector<Polyline>> u{{rect(0, 0, 6, 16)}, {rect(0, 10, 30, 16)}, {rect(24, 0, 30, 16)}};
  struct Case {
    const char* name;
    std::vector<std::vector<Polyline>> corridors;
    double limit;
    Point a, b;
  };
  const std::vector<Case> cases{
      {"same point", u, 90, {3, 2}, {3, 2}},
      {"farther than the limit", u, 10, {3, 2}, {27, 2}},
      {"the way round exceeds the limit", u, 30, {3, 2}, {27, 2}},
      {"separate corridors", {{rect(0, 0, 10, 10)}, {rect(20, 0, 30, 10)}}, 90, {5, 5}, {25, 5}},
      {"end far outside", u, 90, {3, 2}, {15, 4}},
      {"no corridors", {}, 90, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(corridorWalk(c.corridors, c.limit)(c.a, c.b).has_value());
  }
  EXPECT_TRUE(corridorWalk(u, 90)({3, 2}, {27, 2}).has_value());
}

TEST(CorridorWalk, GuardedOutlineRefusesPathsRunningAlongIt) {
  // The corridor hugs the outline's top edge for 30 mm.
  const std::vector<std::vector<Polyline>> corridors{{rect(0, -1, 40, 1.2)}};
  const std::vector<Polyline> outline{rect(0, 0, 40, 20)};
  EXPECT_TRUE(corridorWalk(corridors, 90)({2, 0.1}, {35, 0.1}).has_value());
  EXPECT_FALSE(corridorWalk(corridors, 90, &outline)({2, 0.1}, {35, 0.1}).has_value());
  // A short stretch along it is fine.
  EXPECT_TRUE(corridorWalk(corridors, 90, &outline)({2, 0.1}, {10, 0.1}).has_value());
}

}  // namespace
}  // namespace tsr::fill

namespace tsr::fill {
namespace {

Json rectPath(double x0, double y0, double x1, double y1) {
  Json anchors = Json::array();
  for (Point p : std::vector<Point>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
    anchors.push_back({{"p", {{"x", p.x}, {"y", p.y}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return {{"subpaths", Json::array({{{"closed", true}, {"anchors", anchors}}})}};
}

Json linePath(Point a, Point b) {
  Json anchors = Json::array();
  for (Point p : {a, b}) {
    anchors.push_back({{"p", {{"x", p.x}, {"y", p.y}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return {{"subpaths", Json::array({{{"closed", false}, {"anchors", anchors}}})}};
}

Json object(const std::string& id, const std::string& mode, Json path, Json params = Json::object()) {
  params["mode"] = mode;
  return {{"id", id}, {"name", id}, {"path", std::move(path)}, {"colorId", "c"}, {"params", std::move(params)}};
}

Json fillObject(const std::string& id, Json path, double spacing = 0.4) {
  return object(id, "fill", std::move(path), {{"spacingMm", spacing}});
}

TEST(CoverRegions, WhatCountsAsCover) {
  Json invisible = fillObject("a", rectPath(0, 0, 5, 5));
  invisible["visible"] = false;
  Json mark = fillObject("b", rectPath(0, 0, 5, 5));
  mark["registration"] = true;
  struct Case {
    const char* name;
    Json object;
    bool covers;
    bool sparse;
  };
  const std::vector<Case> cases{
      {"fill", fillObject("f", rectPath(0, 0, 5, 5)), true, false},
      {"sparse fill", fillObject("f", rectPath(0, 0, 5, 5), 1.5), true, true},
      {"appliqué", object("p", "applique", rectPath(0, 0, 5, 5)), true, false},
      {"satin", object("s", "satin", linePath({0, 0}, {10, 0}), {{"widthMm", 2}}), true, false},
      {"hairline satin", object("s", "satin", linePath({0, 0}, {10, 0}), {{"widthMm", 0.1}}), false, false},
      {"running", object("r", "running", linePath({0, 0}, {10, 0})), false, false},
      {"invisible", invisible, false, false},
      {"registration mark", mark, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(coversArea(*viewOf(c.object)), c.covers);
    EXPECT_EQ(isSparseFill(*viewOf(c.object)), c.sparse);
  }
}

TEST(CoverRegions, LaterCoversWithoutGradientPartnersOrSparseFills) {
  Json own = fillObject("own", rectPath(0, 0, 20, 20));
  own["genId"] = "g1";
  own["params"]["gradient"] = {{"colorId", "c2"}, {"position", 0.5}, {"width", 0.2}};
  Json partner = fillObject("partner", rectPath(0, 0, 20, 20));
  partner["genId"] = "g1";
  const std::vector<Json> later{partner, fillObject("dense", rectPath(5, 5, 10, 10)),
                                fillObject("sparse", rectPath(12, 12, 18, 18), 1.5),
                                object("satin", "satin", linePath({0, 30}, {20, 30}), {{"widthMm", 2}})};
  const std::vector<std::vector<Polyline>> regions = coverRegions(*viewOf(own), viewsOf(later));
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_NEAR(std::fabs(ringArea(regions[0][0])), 25, 1e-9);
  // The satin's band: 20 mm long, 2 mm wide, with round ends.
  double band = 0;
  for (const Polyline& ring : regions[1]) band += ringArea(ring);
  EXPECT_NEAR(std::fabs(band), 40 + M_PI, 0.3);
}

TEST(CoverRegions, SignaturesNameTheCoversThatMatter) {
  const Json own = fillObject("own", rectPath(0, 0, 20, 20));
  const Json near = fillObject("near", rectPath(15, 0, 30, 5));
  const Json far = fillObject("far", rectPath(100, 100, 110, 110));
  EXPECT_EQ(coverSignature({}), "-");
  const std::string signature = coverSignature(viewsOf({near}));
  EXPECT_EQ(signature.rfind("near:-:fill@0.4:", 0), 0u) << signature;
  EXPECT_EQ(signature.back(), '|');
  EXPECT_EQ(hiddenTravelSignature(*viewOf(own), viewsOf({near, far})), signature);
  EXPECT_EQ(hiddenTravelSignature(*viewOf(own), viewsOf({far})), "-");
  EXPECT_EQ(hiddenTravelSignature(*viewOf(object("s", "satin", linePath({0, 0}, {5, 0}), {{"widthMm", 2}})), viewsOf({near})), "-");
  Json denser = near;
  denser["params"]["spacingMm"] = 0.3;
  EXPECT_NE(hiddenTravelSignature(*viewOf(own), viewsOf({denser})), signature);
}

TEST(HiddenTravel, IslandsSeparatedByALaterCoverAreJoinedThroughIt) {
  // The fill's two islands lie left and right of a later fill band.
  Json own = fillObject("own", rectPath(0, 0, 30, 10));
  const Json cover = fillObject("cover", rectPath(8, -2, 22, 12));
  // The runs end 0.3 mm before the cover: ends may lie outside for 0.6 mm.
  const std::vector<Polyline> runs{{{2, 5}, {7.7, 5}}, {{22.3, 5}, {28, 5}}};
  const std::vector<Polyline> joined = hiddenTravelJoin(runs, *viewOf(own), viewsOf({cover}), 3);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].front(), (Point{2, 5}));
  EXPECT_EQ(joined[0].back(), (Point{28, 5}));
  // The travel between the islands is subdivided at the stitch length.
  for (std::size_t k = 2; k + 1 < joined[0].size(); ++k) {
    EXPECT_LE(distance(joined[0][k - 1], joined[0][k]), 3 + 1e-9);
  }
  // Without the cover, or with a sparse one, nothing is joined.
  EXPECT_EQ(hiddenTravelJoin(runs, *viewOf(own), {}, 3), runs);
  EXPECT_EQ(hiddenTravelJoin(runs, *viewOf(own), viewsOf({fillObject("sparse", rectPath(8, -2, 22, 12), 2)}), 3), runs);
  const std::optional<Polyline> between = hiddenTravelBetween({7.7, 5}, {22.3, 5}, *viewOf(own), viewsOf({cover}), 3);
  ASSERT_TRUE(between.has_value());
  EXPECT_EQ(between->front(), (Point{7.7, 5}));
  EXPECT_EQ(between->back(), (Point{22.3, 5}));
  EXPECT_FALSE(hiddenTravelBetween({7, 5}, {7.01, 5}, *viewOf(own), viewsOf({cover}), 3).has_value());
}

}  // namespace
}  // namespace tsr::fill

namespace tsr::fill {
namespace {

struct FillCall {
  double area = 0;
  bool walk = false;
  bool underlay = false;
  std::size_t corridors = 0;
};

// A stand-in for the driver's fill: each area gets its outline as one run.
CoverThinFillFn recordingFill(std::vector<FillCall>& calls) {
  return [&calls](const CoverThinFillRequest& request) {
    std::vector<Polyline> runs;
    double total = 0;
    for (const Polyline& ring : pathPolylines(*request.area)) {
      total += ringArea(ring);
      Polyline run = resamplePolyline(ring, 2, geometry::Closure::kClosed);
      if (run.size() >= 2) runs.push_back(std::move(run));
    }
    calls.push_back({std::fabs(total), request.walkThroughCorridors, request.withUnderlay,
                     request.corridors->size()});
    return runs;
  };
}

Json thinFill(Json path) {
  Json own = fillObject("own", std::move(path));
  own["params"]["coverThin"] = true;
  own["params"]["underlay"] = "zigzag";
  return own;
}

TEST(CoverThinFill, DenseLaterFillLeavesItsShrunkAreaUnfilled) {
  const Json own = thinFill(rectPath(0, 0, 30, 10));
  const Json cover = fillObject("cover", rectPath(10, -2, 20, 12), 0.4);
  std::vector<FillCall> calls;
  const CoverThinResult result = coverThinFill(*viewOf(own), viewsOf({cover}), recordingFill(calls), 3);
  // The hidden part is the cover shrunk by 0.75 mm: x from 10.75 to 19.25.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NEAR(calls[0].area + calls[1].area, 300 - 8.5 * 10, 0.5);
  for (const FillCall& call : calls) {
    EXPECT_TRUE(call.walk);
    EXPECT_FALSE(call.underlay);
    EXPECT_EQ(call.corridors, 2u);  // the hidden part, then the cover
  }
  EXPECT_EQ(result.islands.size(), 2u);
  // The second island is spliced into the first through the hidden part.
  ASSERT_EQ(result.runs.size(), 1u);
  EXPECT_EQ(result.cover, result.runs);
}

TEST(CoverThinFill, OtherCasesUseThePlainFill) {
  const Json own = thinFill(rectPath(0, 0, 30, 10));
  Json notThin = own;
  notThin["params"].erase("coverThin");
  struct Case {
    const char* name;
    Json object;
    std::vector<Json> later;
  };
  const std::vector<Case> cases{
      {"no coverThin", notThin, {fillObject("cover", rectPath(10, -2, 20, 12))}},
      {"sparse cover", own, {fillObject("cover", rectPath(10, -2, 20, 12), 1.5)}},
      {"satin cover", own, {object("s", "satin", linePath({15, -2}, {15, 12}), {{"widthMm", 6}})}},
      {"no later objects", own, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FillCall> calls;
    const CoverThinResult result = coverThinFill(*viewOf(c.object), viewsOf(c.later), recordingFill(calls), 3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0].area, 300, 1e-6);
    EXPECT_TRUE(calls[0].underlay);
    EXPECT_FALSE(calls[0].walk);
    EXPECT_FALSE(result.runs.empty());
  }
}

TEST(CoverThinFill, CompoundPathFillsEachIslandOnItsOwn) {
  Json path = rectPath(0, 0, 10, 10);
  path["subpaths"].push_back(rectPath(40, 0, 50, 10)["subpaths"][0]);
  const Json own = thinFill(path);
  std::vector<FillCall> calls;
  const CoverThinResult result =
      coverThinFill(*viewOf(own), viewsOf({fillObject("cover", rectPath(-5, -5, 5, 15))}), recordingFill(calls), 3);
  // The left island is partly hidden (the cover shrunk by 0.75 mm ends at
  // x = 4.25, leaving 5.75 mm of it visible), the
  // right one has no cover and gets the plain fill with underlay.
  ASSERT_EQ(calls.size(), 2u);
  double thinned = 0, plain = 0;
  for (const FillCall& call : calls) (call.underlay ? plain : thinned) += call.area;
  EXPECT_NEAR(thinned, 5.75 * 10, 0.5);
  EXPECT_NEAR(plain, 100, 1e-6);
  EXPECT_EQ(result.runs.size(), 2u);
  // Only the thinned island is left for the caller's underlay: the plain
  // one has its own already.
  ASSERT_EQ(result.islands.size(), 1u);
  EXPECT_LT(pathBox(result.islands[0]).maxX, 10 + 1e-6);
}

TEST(CoverThinFill, FullyHiddenFillHasNoStitches) {
  const Json own = thinFill(rectPath(0, 0, 10, 10));
  std::vector<FillCall> calls;
  const CoverThinResult result =
      coverThinFill(*viewOf(own), viewsOf({fillObject("cover", rectPath(-5, -5, 15, 15))}), recordingFill(calls), 3);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(result.runs.empty());
}

}  // namespace
}  // namespace tsr::fill

namespace tsr::fill {
namespace {

// A stand-in for the symmetry part's object transform: moves the path's
// anchor points only.
Json movePath(const Json& object, const std::array<double, 6>& m) {
  Json moved = object;
  for (Json& subpath : moved["path"]["subpaths"]) {
    for (Json& anchor : subpath["anchors"]) {
      const double x = anchor["p"]["x"], y = anchor["p"]["y"];
      anchor["p"]["x"] = m[0] * x + m[2] * y + m[4];
      anchor["p"]["y"] = m[1] * x + m[3] * y + m[5];
    }
  }
  return moved;
}

TEST(LocalFrame, CopyMovesBackIntoItsSourceFrame) {
  Json copy = fillObject("copy", rectPath(10, 0, 20, 10));
  // A quarter turn about the origin, then 10 mm to the right.
  copy["stitchPlacement"] = {0, 1, -1, 0, 10, 0};
  copy["symmetry"] = {{"linkId", "l"}, {"sourceId", "source"}, {"variant", 1}};
  copy["patternPose"] = {{"part", 0}, {"angle", 0}, {"x", 0}, {"y", 0}, {"rigid", true}};
  const Json local = localFrameObject(copy, movePath);
  EXPECT_EQ(local["id"], "source");
  EXPECT_FALSE(local.contains("stitchPlacement"));
  EXPECT_FALSE(local.contains("symmetry"));
  EXPECT_FALSE(local.contains("patternPose"));
  // (10, 0) came from (0, 0): numbers are rounded, so no 1e-16 residue.
  const Json& first = local["path"]["subpaths"][0]["anchors"][0]["p"];
  EXPECT_EQ(first["x"].get<double>(), 0);
  EXPECT_EQ(first["y"].get<double>(), 0);
  const Json& second = local["path"]["subpaths"][0]["anchors"][1]["p"];
  EXPECT_EQ(second["x"].get<double>(), 0);
  EXPECT_EQ(second["y"].get<double>(), -10);

  const Json later = fillObject("later", rectPath(10, 0, 12, 2));
  const std::optional<std::vector<Json>> moved = localFrameLater(copy, {later}, movePath);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ((*moved)[0]["path"]["subpaths"][0]["anchors"][0]["p"]["x"].get<double>(), 0);
  // Not for objects without placement, nor for other modes.
  EXPECT_EQ(localFrameObject(later, movePath), later);
  EXPECT_FALSE(localFrameLater(later, {copy}, movePath).has_value());
  Json satinCopy = copy;
  satinCopy["params"]["mode"] = "satin";
  EXPECT_FALSE(localFrameLater(satinCopy, {later}, movePath).has_value());
}

}  // namespace
}  // namespace tsr::fill

namespace tsr::fill {
namespace {

TEST(HiddenTravel, RouterPathsThroughOneRegionAreCheckedBeforeUse) {
  // An L-shaped cover: the straight line leaves it, a route round the
  // corner stays inside.
  Json own = fillObject("own", rectPath(0, 0, 40, 40));
  Json cover = fillObject("cover", rectPath(0, 0, 1, 1));
  cover["path"]["subpaths"][0]["anchors"] = Json::array();
  for (Point p : std::vector<Point>{{0, 0}, {30, 0}, {30, 30}, {24, 30}, {24, 6}, {0, 6}}) {
    cover["path"]["subpaths"][0]["anchors"].push_back(
        {{"p", {{"x", p.x}, {"y", p.y}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  const Point a{2, 3}, b{27, 28};
  int asked = 0;
  HiddenTravelRouters routers;
  routers.skeleton = [&](const std::vector<Polyline>&, Point from, Point to) -> std::optional<Polyline> {
    ++asked;
    return Polyline{from, {27, 3}, to};
  };
  const std::optional<Polyline> routed = hiddenTravelBetween(a, b, *viewOf(own), viewsOf({cover}), 3, routers);
  ASSERT_TRUE(routed.has_value());
  EXPECT_GE(asked, 1);
  EXPECT_NE(std::find(routed->begin(), routed->end(), Point{27, 3}), routed->end());
  // A router path that leaves the region is refused; the inside router
  // gets its turn with the simplified region.
  HiddenTravelRouters leaving;
  leaving.skeleton = [](const std::vector<Polyline>&, Point from, Point to) -> std::optional<Polyline> {
    return Polyline{from, {10, 20}, to};
  };
  int insideAsked = 0;
  leaving.inside = [&](const std::vector<Polyline>& region, Point from, Point to) -> std::optional<Polyline> {
    ++insideAsked;
    EXPECT_LE(region[0].size(), kHiddenRegionMaxPoints);
    return Polyline{from, {27, 3}, to};
  };
  EXPECT_TRUE(hiddenTravelBetween(a, b, *viewOf(own), viewsOf({cover}), 3, leaving).has_value());
  EXPECT_EQ(insideAsked, 1);
}

}  // namespace
}  // namespace tsr::fill
