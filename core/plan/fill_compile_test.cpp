// Fill objects through the whole compile: the stitches stay in the shape,
// holes stay empty, islands are joined with as few trims as the island
// order allows, ties and colour changes are written around them, and a fill
// that encloses nothing fails instead of vanishing from the plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/calculation_error.h"
#include "geometry/affine.h"
#include "geometry/ring.h"
#include "plan/compile.h"
#include "plan/internal/test_designs.h"

namespace tsr::plan {

using geometry::Point;

namespace {

using testing::designObject;
using testing::polylineSubpath;
using testing::project;

Json fillParams(double spacingMm = 0.4, double angleDeg = 0) {
  return Json{{"mode", "fill"}, {"angleDeg", angleDeg}, {"spacingMm", spacingMm}, {"maxStitchLenMm", 3},
              {"pullCompMm", 0}, {"underlay", "none"}};
}

Json square(double x, double y, double size) {
  return polylineSubpath({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
}

Json fillSquare(const std::string& id, const std::string& colorId, double x, double y, double size = 10) {
  return designObject(id, colorId, Json::array({square(x, y, size)}), fillParams());
}

std::shared_ptr<const StitchPlan> compile(const Json& design, CompileOptions options = {}) {
  auto plan = compileProjectPlan(design, options, {});
  EXPECT_FALSE(plan.isError()) << (plan.isError() ? plan.error().message : "");
  return plan.isError() ? std::make_shared<const StitchPlan>() : plan.value();
}

// The sewn segments: consecutive stitches with no other command between.
std::vector<std::pair<Point, Point>> sewnSegments(const StitchPlan& plan) {
  std::vector<std::pair<Point, Point>> out;
  for (std::size_t i = 1; i < plan.stitches.size(); ++i) {
    const StitchCommand& a = plan.stitches[i - 1];
    const StitchCommand& b = plan.stitches[i];
    if (a.cmd == StitchCmd::kStitch && b.cmd == StitchCmd::kStitch) out.push_back({{a.x, a.y}, {b.x, b.y}});
  }
  return out;
}

int count(const StitchPlan& plan, StitchCmd cmd) {
  return static_cast<int>(std::count_if(plan.stitches.begin(), plan.stitches.end(),
                                        [&](const StitchCommand& c) { return c.cmd == cmd; }));
}

double distanceToSegment(Point p, Point a, Point b) {
  const Point ab = subtract(b, a);
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0) : 0;
  return distance(p, add(a, scale(ab, t)));
}

double nearestSewn(Point p, const std::vector<std::pair<Point, Point>>& segments) {
  double best = INFINITY;
  for (const auto& [a, b] : segments) best = std::min(best, distanceToSegment(p, a, b));
  return best;
}

TEST(FillCompile, ASquareStaysInsideWithTiesAndEndsWithATieOff) {
  auto plan = compile(project(Json::array({fillSquare("a", "red", 0, 0)})), CompileOptions{.tieStitches = true});
  ASSERT_GT(plan->stats.stitchCount, 100);
  constexpr double kOvershootMm = 0.05;
  for (const StitchCommand& c : plan->stitches) {
    EXPECT_GE(c.x, -kOvershootMm);
    EXPECT_LE(c.x, 10 + kOvershootMm);
    EXPECT_GE(c.y, -kOvershootMm);
    EXPECT_LE(c.y, 10 + kOvershootMm);
  }
  EXPECT_EQ(plan->stitches.front().cmd, StitchCmd::kJump);
  EXPECT_EQ(plan->stitches.back().cmd, StitchCmd::kEnd);
  // Tie-in: the start, a point 0.7 mm on, the start again.
  const auto& s = plan->stitches;
  EXPECT_EQ(s[1].cmd, StitchCmd::kStitch);
  EXPECT_EQ(Point(s[1].x, s[1].y), Point(s[3].x, s[3].y));
  EXPECT_NEAR(geometry::distance({s[1].x, s[1].y}, {s[2].x, s[2].y}), 0.7, 1e-9);
  // Tie-off: back 0.7 mm along the last run, then the end point again.
  const std::size_t end = s.size() - 1;
  EXPECT_EQ(Point(s[end - 1].x, s[end - 1].y), Point(s[end - 3].x, s[end - 3].y));
  EXPECT_NEAR(geometry::distance({s[end - 2].x, s[end - 2].y}, {s[end - 1].x, s[end - 1].y}), 0.7, 1e-9);
  EXPECT_EQ(plan->stats.trimCount, 0);
  EXPECT_EQ(plan->threadOrder.size(), 1u);
  ASSERT_FALSE(ownerRanges(plan).empty());
  EXPECT_EQ(ownerRanges(plan).front().objectId, "a");
}

TEST(FillCompile, SquaresOfTwoColoursAndFarApartAreCutBetween) {
  struct Case {
    const char* name;
    const char* secondColour;
    int trims;
    int colorChanges;
  };
  for (const Case& c : {Case{"another colour", "blue", 1, 1}, Case{"the same colour 20 mm away", "red", 1, 0}}) {
    SCOPED_TRACE(c.name);
    auto plan = compile(project(Json::array({fillSquare("a", "red", 0, 0), fillSquare("b", c.secondColour, 30, 0)})),
                        CompileOptions{.tieStitches = true});
    EXPECT_EQ(plan->stats.trimCount, c.trims);
    EXPECT_EQ(plan->stats.colorChanges, c.colorChanges);
    EXPECT_EQ(static_cast<int>(plan->threadOrder.size()), 1 + c.colorChanges);
    // The trim follows a tie-off and is followed by the jump to the next square.
    auto trim = std::find_if(plan->stitches.begin(), plan->stitches.end(),
                             [](const StitchCommand& cmd) { return cmd.cmd == StitchCmd::kTrim; });
    ASSERT_NE(trim, plan->stitches.end());
    const auto at = static_cast<std::size_t>(trim - plan->stitches.begin());
    EXPECT_EQ(plan->stitches[at - 1].cmd, StitchCmd::kStitch);
    EXPECT_EQ(plan->stitches[at + 1 + c.colorChanges].cmd, StitchCmd::kJump);
    EXPECT_GE(plan->stitches[at + 1 + c.colorChanges].x, 30);
  }
}

// A 20 mm square with a 6 mm hole, and a second island 10 mm to its right.
Json islandsWithHole() {
  Json subpaths = Json::array({square(0, 0, 20), square(7, 7, 6), square(30, 5, 10)});
  return designObject("f", "red", std::move(subpaths), fillParams());
}

bool insideFilledArea(Point p) {
  const bool big = p.x > 0 && p.x < 20 && p.y > 0 && p.y < 20 && !(p.x > 7 && p.x < 13 && p.y > 7 && p.y < 13);
  const bool small = p.x > 30 && p.x < 40 && p.y > 5 && p.y < 15;
  return big || small;
}

TEST(FillCompile, IslandsWithAHoleFillCompletelyAndLeaveTheHoleEmpty) {
  auto plan = compile(project(Json::array({islandsWithHole()})));
  const auto segments = sewnSegments(*plan);
  ASSERT_FALSE(segments.empty());
  // Every point of the area lies within one row spacing of a stitch.
  for (double x = 0.25; x < 40; x += 0.5) {
    for (double y = 0.25; y < 20; y += 0.5) {
      if (insideFilledArea({x, y})) EXPECT_LE(nearestSewn({x, y}, segments), 0.4) << x << "," << y;
    }
  }
  // No stitch and no sewn segment enters the hole or the gap between the islands.
  for (const auto& [a, b] : segments) {
    for (double t = 0; t <= 1; t += 0.05) {
      const Point p = add(a, scale(subtract(b, a), t));
      EXPECT_FALSE(p.x > 7.05 && p.x < 12.95 && p.y > 7.05 && p.y < 12.95) << p.x << "," << p.y;
      EXPECT_FALSE(p.x > 20.05 && p.x < 29.95) << p.x << "," << p.y;
    }
  }
  // The islands lie 10 mm apart: one trim between them, none around the hole.
  EXPECT_EQ(plan->stats.trimCount, 1);
}

// A later object of another colour that covers the gap between two fills
// hides the travel: the second fill continues from the first without a
// jump, and so do the islands of one fill.
TEST(FillCompile, TravelHiddenUnderALaterCoverReplacesTheJump) {
  const Json bridge = designObject(
      "cover", "blue", Json::array({polylineSubpath({{8, -1}, {32, -1}, {32, 11}, {8, 11}}, true)}), fillParams());
  struct Case {
    const char* name;
    Json objects;
  };
  const Case cases[] = {
      {"two fills", Json::array({fillSquare("a", "red", 0, 0), fillSquare("b", "red", 30, 0)})},
      {"two islands of one fill",
       Json::array({designObject("a", "red", Json::array({square(0, 0, 10), square(30, 0, 10)}), fillParams())})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto apart = compile(project(c.objects));
    EXPECT_EQ(apart->stats.trimCount, 1);
    Json covered = c.objects;
    covered.push_back(bridge);
    auto joined = compile(project(covered));
    // Only the colour change to the cover is cut.
    EXPECT_EQ(joined->stats.trimCount, 1);
    EXPECT_EQ(joined->stats.colorChanges, 1);
    const auto change = std::find_if(joined->stitches.begin(), joined->stitches.end(),
                                     [](const StitchCommand& cmd) { return cmd.cmd == StitchCmd::kColorChange; });
    EXPECT_EQ(std::count_if(joined->stitches.begin(), change,
                            [](const StitchCommand& cmd) { return cmd.cmd == StitchCmd::kJump; }),
              1);
    // The hidden travel stays inside the cover between the squares.
    for (auto it = joined->stitches.begin(); it != change; ++it) {
      if (it->x > 10.05 && it->x < 29.95) {
        EXPECT_TRUE(it->y > -1 && it->y < 11) << it->x << "," << it->y;
      }
    }
  }
}

TEST(FillCompile, AnOutlineWithoutAreaFailsNamingTheFill) {
  struct Case {
    const char* name;
    Json subpath;
  };
  const Case cases[] = {
      {"points on one line", polylineSubpath({{0, 0}, {5, 0}, {10, 0}}, true)},
      {"one point repeated", polylineSubpath({{3, 3}, {3, 3}, {3, 3}, {3, 3}}, true)},
      {"two points", polylineSubpath({{0, 0}, {10, 10}}, true)},
      {"a line there and back", polylineSubpath({{0, 0}, {10, 0}, {10, 5}, {10, 0}}, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json flat = designObject("f", "red", Json::array({c.subpath}), fillParams());
    auto plan = compileProjectPlan(project(Json::array({testing::runningLine("a", "red", {{0, 0}, {10, 0}}), flat})),
                                   {}, {});
    ASSERT_TRUE(plan.isError());
    EXPECT_EQ(plan.error().message, "fill outline encloses no area");
    ASSERT_TRUE(plan.error().diagnostic);
    EXPECT_EQ(plan.error().diagnostic->stage, "fill");
    EXPECT_EQ(plan.error().diagnostic->objectId, "f");
    EXPECT_EQ(plan.error().diagnostic->objectName, "Object f");
  }
}

TEST(FillCompile, AFlatSubpathBesideARealOneIsNoFailure) {
  Json object = designObject("f", "red",
                             Json::array({square(0, 0, 10), polylineSubpath({{20, 0}, {25, 0}, {30, 0}}, true)}),
                             fillParams());
  auto plan = compile(project(Json::array({object})));
  EXPECT_GT(plan->stats.stitchCount, 100);
  EXPECT_LE(plan->stats.maxX, 10.05);
}

TEST(FillCompile, ATurnedCopyStitchesItsSourceTurned) {
  const Json source = designObject("src", "red", Json::array({polylineSubpath({{0, 0}, {8, 0}, {8, 4}, {0, 4}}, true)}),
                                   fillParams(0.5));
  const geometry::Affine turn{0, 1, -1, 0, 30, 0};
  Json copy = designObject("cp", "red",
                           Json::array({polylineSubpath({{30, 0}, {30, 8}, {26, 8}, {26, 0}}, true)}), fillParams(0.5));
  copy["stitchPlacement"] = Json::array({0, 1, -1, 0, 30, 0});
  copy["symmetry"] = Json{{"linkId", "k"}, {"sourceId", "src"}, {"variant", 1}};
  auto alone = compile(project(Json::array({source})));
  auto turned = compile(project(Json::array({copy})));
  ASSERT_EQ(alone->stitches.size(), turned->stitches.size());
  ASSERT_GT(alone->stats.stitchCount, 20);
  for (std::size_t i = 0; i < alone->stitches.size(); ++i) {
    const Point expected = applyAffine(turn, Point{alone->stitches[i].x, alone->stitches[i].y});
    EXPECT_EQ(turned->stitches[i].cmd, alone->stitches[i].cmd);
    EXPECT_NEAR(turned->stitches[i].x, expected.x, 1e-6);
    EXPECT_NEAR(turned->stitches[i].y, expected.y, 1e-6);
  }
  EXPECT_EQ(ownerRanges(turned).front().objectId, "cp");
}

// The cover is moved into the copy's frame with it: the copy's islands
// are joined under it as the source's are under the source's cover.
TEST(FillCompile, ATurnedCopyHidesItsTravelUnderTheLaterCoverToo) {
  const geometry::Affine turn{0, 1, -1, 0, 60, 0};
  auto turned = [&](std::initializer_list<std::pair<double, double>> points) {
    Json subpath = polylineSubpath(points, true);
    for (Json& anchor : subpath["anchors"]) {
      const Point p = applyAffine(turn, Point{anchor["p"]["x"].get<double>(), anchor["p"]["y"].get<double>()});
      anchor["p"] = testing::pointJson(p.x, p.y);
    }
    return subpath;
  };
  Json copy = designObject("cp", "red",
                           Json::array({turned({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                        turned({{30, 0}, {40, 0}, {40, 10}, {30, 10}})}),
                           fillParams());
  copy["stitchPlacement"] = Json::array({0, 1, -1, 0, 60, 0});
  copy["symmetry"] = Json{{"linkId", "k"}, {"sourceId", "src"}, {"variant", 1}};
  const Json cover =
      designObject("cover", "blue", Json::array({turned({{-1, -1}, {41, -1}, {41, 11}, {-1, 11}})}), fillParams());
  EXPECT_EQ(compile(project(Json::array({copy})))->stats.trimCount, 1);
  auto plan = compile(project(Json::array({copy, cover})));
  // Only the colour change to the cover is cut.
  EXPECT_EQ(plan->stats.trimCount, 1);
  EXPECT_EQ(plan->stats.colorChanges, 1);
}

TEST(FillCompile, TrimAfterJumpLeavesTheLastRunOnlyAndIsHonoured) {
  Json first = fillSquare("a", "red", 0, 0);
  first["trimAfter"] = "jump";
  auto plan = compile(project(Json::array({first, fillSquare("b", "red", 40, 0)})));
  EXPECT_EQ(plan->stats.trimCount, 0);
  EXPECT_EQ(count(*plan, StitchCmd::kJump), 2);
}

}  // namespace
}  // namespace tsr::plan
