// The fill constructions on the row fill core: every stitch stays inside
// its shape (within the connector tolerance), holes stay empty, the
// engine's floors of spacing and stitch length hold, and every kind of
// request reaches its construction.
#include "fill/constructions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fill/angle_line_fill.h"
#include "fill/contour_fill.h"
#include "fill/cover_thin.h"
#include "fill/fill_driver.h"
#include "fill/fill_params.h"
#include "fill/guide_curve_fill.h"
#include "fill/internal/test_rings.h"
#include "fill/skeleton_fill.h"
#include "geometry/path_json.h"
#include "geometry/ring.h"

namespace tsr::fill {

using geometry::Path;
using geometry::Point;
using geometry::Polyline;

namespace {

using testing::disc;
using testing::outsideBy;
using testing::rect;
using Runs = std::vector<Polyline>;
using Rings = std::vector<Polyline>;

// How far the needle points, and the stitches between them (sampled every
// 0.1 mm), lie outside the rings at worst. Needle points may lie outside by
// the inside tolerance of connectors; a stitch along a curved or cornered
// outline cuts across by its chord's sagitta, while a stitch across a hole
// or a notch lies millimetres outside.
struct Outside {
  double points = 0;
  double stitches = 0;
};

Outside worstOutside(const Runs& runs, const Rings& rings) {
  Outside worst;
  auto depth = [&](Point p) { return outsideBy(p, rings); };
  for (const Polyline& run : runs) {
    for (std::size_t k = 0; k < run.size(); ++k) {
      worst.points = std::max(worst.points, depth(run[k]));
      if (k == 0) continue;
      const int n = std::max(1, static_cast<int>(std::ceil(distance(run[k - 1], run[k]) / 0.1)));
      for (int i = 1; i < n; ++i) {
        worst.stitches = std::max(worst.stitches, depth(lerp(run[k - 1], run[k], static_cast<double>(i) / n)));
      }
    }
  }
  return worst;
}

constexpr double kPointOvershootMm = 0.06;
// A 3 mm chord on the 4 mm hole circle of the donut dips 0.29 mm into it.
constexpr double kStitchOvershootMm = 0.3;

void expectInside(const Runs& runs, const Rings& rings) {
  const Outside worst = worstOutside(runs, rings);
  EXPECT_LE(worst.points, kPointOvershootMm);
  EXPECT_LE(worst.stitches, kStitchOvershootMm);
}

std::size_t pointCount(const Runs& runs) {
  std::size_t n = 0;
  for (const Polyline& run : runs) n += run.size();
  return n;
}

// Rings of a 30 × 20 mm plate with a 6 × 4 mm window, and of a 10 mm disc
// with a 4 mm hole.
Rings plate() { return {rect(0, 0, 30, 20), rect(12, 8, 18, 12)}; }
Rings donut() { return {disc({0, 0}, 10, 96), disc({0, 0}, 4, 64)}; }

Polyline waveCurve() {
  Polyline curve;
  for (int i = 0; i <= 20; ++i) curve.push_back({-5.0 + 2 * i, 10 + 3 * std::sin(i * 0.4)});
  return curve;
}

const std::vector<AngleLine> kTurningLines{{{-5, 0}, {35, 0}}, {{-5, 20}, {35, 20 + 40 * std::tan(10 * M_PI / 180)}}};

// One construction at a spacing and stitch length.
struct Construction {
  const char* name;
  Rings rings;
  std::function<Result<Runs>(const Rings&, double spacing, double stitch)> fill;
};

std::vector<Construction> constructions() {
  return {
      {"contour plate", plate(),
       [](const Rings& r, double s, double l) { return contourFill(r, {}, s, l); }},
      {"contour donut", donut(),
       [](const Rings& r, double s, double l) { return contourFill(r, {}, s, l); }},
      {"guide curve plate", plate(),
       [](const Rings& r, double s, double l) {
         return guideCurveFill(r, waveCurve(), {.spacing = s, .stitchLength = l});
       }},
      {"guide curve donut", donut(),
       [](const Rings& r, double s, double l) {
         return guideCurveFill(r, {{-12, -3}, {0, 2}, {12, -3}}, {.spacing = s, .stitchLength = l});
       }},
      {"angle lines plate", plate(),
       [](const Rings& r, double s, double l) {
         return angleLineFill(r, kTurningLines, {.spacing = s, .stitchLength = l});
       }},
      {"angle lines crossing in the donut", donut(),
       [](const Rings& r, double s, double l) {
         return angleLineFill(r, {{{-12, -12}, {12, 12}}, {{-12, 12}, {12, -12}}},
                              {.spacing = s, .stitchLength = l});
       }},
      {"euler rows plate", plate(),
       [](const Rings& r, double s, double l) {
         return eulerRowFill(r, {.angleDeg = 30, .spacing = s, .stitchLength = l});
       }},
      {"euler rows donut", donut(),
       [](const Rings& r, double s, double l) {
         return eulerRowFill(r, {.angleDeg = 0, .spacing = s, .stitchLength = l});
       }},
  };
}

TEST(Constructions, StitchInsideTheShapeAndLeaveHolesEmpty) {
  for (const Construction& c : constructions()) {
    SCOPED_TRACE(c.name);
    Result<Runs> runs = c.fill(c.rings, 0.5, 3);
    ASSERT_FALSE(runs.isError()) << runs.error().message;
    ASSERT_FALSE(runs.value().empty());
    expectInside(runs.value(), c.rings);
    // The stitches cover the shape: about one needle point per stitch
    // length along rows 0.5 mm apart, so far more than the outline alone.
    EXPECT_GT(pointCount(runs.value()), 200u);
  }
}

TEST(Constructions, SpacingAndStitchLengthAreFlooredByTheEngine) {
  // Below the floors the constructions stitch exactly as at the floors.
  const Rings small{disc({0, 0}, 3, 48)};
  for (Construction c : constructions()) {
    SCOPED_TRACE(c.name);
    Result<Runs> below = c.fill(small, 0.01, 0.1);
    Result<Runs> floor = c.fill(small, kMinSpacingMm, kMinStitchLenMm);
    ASSERT_FALSE(below.isError());
    ASSERT_FALSE(floor.isError());
    EXPECT_EQ(below.value(), floor.value());
  }
}

TEST(Constructions, EulerRowsOfOneComponentGetTheOutlineRun) {
  // The driver's outline run follows the rows when they became one run:
  // the plate's outer corners are needle points (its window is a hole and
  // gets no lap).
  Result<Runs> runs = eulerRowFill(plate(), {.angleDeg = 0, .spacing = 1, .stitchLength = 3});
  ASSERT_FALSE(runs.isError());
  ASSERT_EQ(runs.value().size(), 1u);
  for (Point corner : rect(0, 0, 30, 20)) {
    const bool stitched = std::any_of(runs.value()[0].begin(), runs.value()[0].end(),
                                      [&](Point p) { return distance(p, corner) < 1e-6; });
    EXPECT_TRUE(stitched) << corner.x << ", " << corner.y;
  }
  expectInside(runs.value(), plate());
}

TEST(Constructions, ThinningDropsCrowdedPointsOnlyWhereTheShortcutIsSafe) {
  const Rings square{rect(0, 0, 10, 10)};
  // With L = 3 points nearer than 0.9 mm to the last kept one crowd it.
  const Polyline run{{1, 5}, {1.5, 5.1}, {2, 5}, {4, 5}};
  struct Case {
    const char* name;
    Rings rings;
    std::vector<bool> keep;
    Polyline expected;
  };
  const std::vector<Case> cases{
      {"crowded point on a straight line goes", square, {}, {{1, 5}, {2, 5}, {4, 5}}},
      // The pinned point then crowds the next one, whose shortcut is safe.
      {"a kept flag pins it", square, {false, true, false, false}, {{1, 5}, {1.5, 5.1}, {4, 5}}},
      // A hole under the shortcut from (1, 5) to (2, 5), just below the
      // point at (1.5, 5.1).
      {"shortcut across a hole keeps it", {rect(0, 0, 10, 10), rect(1.2, 4.5, 1.8, 5.08)}, {},
       {{1, 5}, {1.5, 5.1}, {4, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thinnedRun(run, geometry::SegmentIndex(c.rings), 3, c.keep.empty() ? nullptr : &c.keep), c.expected);
  }
  // A point off the chord by more than 0.4 mm stays.
  const Polyline bent{{1, 5}, {1.5, 5.5}, {2, 5}};
  EXPECT_EQ(thinnedRun(bent, geometry::SegmentIndex(square), 3), bent);
}

TEST(Constructions, AngleLineRowsKeepTheirEndsThroughThinning) {
  // Rows 0.3 mm apart: the turn from one row's end to the next row's start
  // is within the thinning distance, yet every row reaches the outline.
  std::vector<AngleGradientRow> rows;
  Result<Runs> runs = angleLineFill({rect(0, 0, 30, 20)}, kTurningLines, {.spacing = 0.3, .stitchLength = 3}, &rows);
  ASSERT_FALSE(runs.isError());
  ASSERT_FALSE(rows.empty());
  auto stitched = [&](Point q) {
    for (const Polyline& run : runs.value()) {
      for (Point p : run) {
        if (distance(p, q) <= kAnglePointSnapMm) return true;
      }
    }
    return false;
  };
  std::size_t lost = 0;
  for (const AngleGradientRow& row : rows) lost += !stitched(row.pts.front()) + !stitched(row.pts.back());
  EXPECT_EQ(lost, 0u);
}

TEST(RunConstruction, EveryKindAnswers) {
  // A plus-shaped plate: wide enough for rows, branching for the skeleton.
  const Rings plus{{{10, 0}, {20, 0}, {20, 10}, {30, 10}, {30, 20}, {20, 20}, {20, 30}, {10, 30}, {10, 20},
                    {0, 20}, {0, 10}, {10, 10}}};
  FillParams params;
  params.guideCurve = {{-2, 5}, {8, 14}, {15, 12}, {22, 18}, {32, 25}};
  params.fillAngleLines = {{{-5, 0}, {35, 4}}, {{-5, 30}, {35, 22}}};
  const auto rings = std::make_shared<const Rings>(plus);
  struct Case {
    fill::Construction kind;
    double spacing;
  };
  const std::vector<Case> cases{
      {fill::Construction::kContour, 0.5},      {fill::Construction::kGuideAcross, 0.5},
      {fill::Construction::kGuideCurve, 0.5},   {fill::Construction::kAngleLines, 0.5},
      {fill::Construction::kSkeletonZigzag, 2}, {fill::Construction::kEulerRowFill, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(constructionName(c.kind)));
    const ConstructionRequest request{.kind = c.kind, .rings = rings, .holes = {false}, .params = &params,
                                      .angleDeg = 90, .spacingMm = c.spacing, .stitchLenMm = 3,
                                      .endNear = Point{15, 29}};
    Result<Runs> runs = runConstruction(request);
    ASSERT_FALSE(runs.isError()) << runs.error().message;
    ASSERT_FALSE(runs.value().empty());
    expectInside(runs.value(), plus);
  }
  // The fan density reaches the angle-line fill: crossing lines fan, and
  // "strong" keeps more rows off the pivot than "off".
  params.fillAngleLines = {{{0, 0}, {30, 30}}, {{0, 30}, {30, 0}}};
  std::size_t counts[2] = {};
  for (int k = 0; k < 2; ++k) {
    const ConstructionRequest request{.kind = fill::Construction::kAngleLines, .rings = rings,
                                      .holes = {false}, .params = &params, .spacingMm = 0.5,
                                      .stitchLenMm = 3, .fanDensity = k == 0 ? "off" : "strong"};
    Result<Runs> runs = runConstruction(request);
    ASSERT_FALSE(runs.isError());
    counts[k] = pointCount(runs.value());
  }
  EXPECT_GT(counts[0], counts[1]);
}

// Objects as the cover-thin road reads them.
Json rectPathJson(double x0, double y0, double x1, double y1) {
  Json anchors = Json::array();
  for (Point p : rect(x0, y0, x1, y1)) {
    anchors.push_back({{"p", {{"x", p.x}, {"y", p.y}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return {{"subpaths", Json::array({{{"closed", true}, {"anchors", anchors}}})}};
}

Json fillObject(const std::string& id, Json path, double spacing) {
  return {{"id", id},
          {"name", id},
          {"path", std::move(path)},
          {"colorId", "c"},
          {"params", {{"mode", "fill"}, {"spacingMm", spacing}, {"maxStitchLenMm", 3}, {"angleDeg", 0}}}};
}

// The driver's fill for the cover-thin road: the object's params on the
// requested area with its corridors.
CoverThinFillFn driverFill(const Json& object) {
  return [object](const CoverThinFillRequest& request) {
    FillParams params = fillParamsFrom(object["params"]);
    if (!request.withUnderlay) params.underlay = FillUnderlay::kNone;
    Result<Runs> runs = fillPath(std::make_shared<const Path>(*request.area), params, *request.corridors);
    return runs.isError() ? Runs{} : runs.releaseValue();
  };
}

TEST(Constructions, CoverThinLeavesTheHiddenPartUnfilledWithTheDriverFill) {
  // A 30 × 10 mm fill under a dense later fill across its middle: the cover
  // shrunk by 0.75 mm (x from 10.75 to 19.25) stays unfilled, apart from
  // the travel that splices the right part into the left one.
  Json own = fillObject("own", rectPathJson(0, 0, 30, 10), 0.4);
  own["params"]["coverThin"] = true;
  const Json cover = fillObject("cover", rectPathJson(10, -2, 20, 12), 0.4);
  const CoverThinResult thin = coverThinFill(*model::ObjectView::borrow(own), std::vector{model::ObjectView::borrow(cover)}, driverFill(own), 3);
  ASSERT_FALSE(thin.runs.empty());
  expectInside(thin.runs, {rect(0, 0, 30, 10)});
  std::size_t hidden = 0;
  for (const Polyline& run : thin.runs) {
    hidden += std::count_if(run.begin(), run.end(), [](Point p) { return p.x > 11.5 && p.x < 18.5; });
  }
  // At most a walk out and one back, needle points 3 mm apart at most
  // 0.4 mm, against some 25 rows of needle points in a plain fill.
  EXPECT_LE(hidden, 2u * (7 / 0.4 + 2));
  Json plain = own;
  plain["params"].erase("coverThin");
  const CoverThinResult full = coverThinFill(*model::ObjectView::borrow(plain), std::vector{model::ObjectView::borrow(cover)}, driverFill(plain), 3);
  std::size_t plainHidden = 0;
  for (const Polyline& run : full.runs) {
    plainHidden += std::count_if(run.begin(), run.end(), [](Point p) { return p.x > 11.5 && p.x < 18.5; });
  }
  EXPECT_GT(plainHidden, 4 * hidden);
}

TEST(LocalFrame, MirroredCopyComesBackAsItsSourceWithTheSymmetryTransform) {
  Json source = fillObject("source", rectPathJson(2, 1, 12, 6), 0.4);
  source["params"]["angleDeg"] = 30;
  // The copy mirrored across the line x = 20, as the symmetry registry
  // places it: transformed, with its placement and its source named.
  const geometry::Affine mirror{-1, 0, 0, 1, 40, 0};
  Json copy = geometry::transformObject(source, mirror);
  copy["id"] = "copy";
  copy["symmetry"] = {{"linkId", "l"}, {"sourceId", "source"}, {"variant", 1}};
  const Json local = localFrameObject(copy);
  EXPECT_EQ(local["id"], "source");
  EXPECT_FALSE(local.contains("stitchPlacement"));
  EXPECT_FALSE(local.contains("symmetry"));
  // Row angles repeat every 180°.
  const double angle = local["params"]["angleDeg"].get<double>();
  EXPECT_NEAR(std::remainder(angle - 30, 180), 0, 1e-9) << angle;
  Result<Path> back = geometry::pathFromJson(local["path"]);
  Result<Path> original = geometry::pathFromJson(source["path"]);
  ASSERT_FALSE(back.isError());
  ASSERT_FALSE(original.isError());
  EXPECT_EQ(pathPolylines(back.value()), pathPolylines(original.value()));

  // A later object moves into the copy's frame the same way.
  const Json later = fillObject("later", rectPathJson(28, 0, 30, 2), 0.4);
  const std::optional<std::vector<Json>> moved = localFrameLater(copy, {later});
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ((*moved)[0]["path"]["subpaths"][0]["anchors"][0]["p"]["x"].get<double>(), 12);
}

}  // namespace
}  // namespace tsr::fill
