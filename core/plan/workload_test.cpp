/*
 * Checks the workload estimate and the rule that decides between page and worker. Helpers build
 * JSON objects, closed squares and open zigzags, whose length and area can be worked out by hand;
 * these are borrowed as views and passed to estimateWorkload or, through loadOf, to designLoad.
 * One table of cases covers the numbers of each mode and another the flags around their
 * thresholds, while two shorter tests cover curve handles and overflow.
 */
#include "plan/workload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plan/internal/test_designs.h"

namespace tsr::plan {
namespace {

using testing::designObject;
using testing::polylineSubpath;

// A closed square with a corner at the origin: its outline is 4 × side and its area side², so side
// 10 gives the 40 mm and 100 mm² behind the expected values below.
Json square(const std::string& id, double side, Json params) {
  return designObject(id, "red", Json::array({polylineSubpath({{0, 0}, {side, 0}, {side, side}, {0, side}}, true)}),
                      std::move(params));
}

// An open zigzag of `anchors` points, 1 mm apart.
Json line(const std::string& id, int anchors, Json params = testing::runningParams()) {
  // Starts without anchors and appends each as a corner with no handles, so a test can set a
  // single handle afterwards.
  Json sub = polylineSubpath({});
  for (int k = 0; k < anchors; ++k) {
    sub["anchors"].push_back(Json{{"p", testing::pointJson(k, k % 2)}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return designObject(id, "red", Json::array({sub}), std::move(params));
}

DesignLoad loadOf(const Json& objects, HiddenObjects hidden = HiddenObjects::kSkip) {
  return designLoad(model::borrowObjects(objects), hidden);
}

TEST(Workload, EstimatesEachModeFromItsPathMetrics) {
  // The cases share one 10 mm square and differ in mode and params, so running gives 40 / 2.5 = 16
  // stitches and bean three times that.
  struct Case {
    const char* what;
    Json object;
    double stitches;
    double rasterCells;
  };
  // Row ends add twice this diagonal over the spacing: 2 × 14.14 / 0.4 ≈ 70.7, on top of 100 /
  // (0.4 × 4) = 62.5 stitches along the rows.
  const double diagonal = std::hypot(10, 10);
  const std::vector<Case> cases = {
      {"running: length over stitch length", square("r", 10, {{"mode", "running"}, {"stitchLenMm", 2.5}}), 16, 0},
      {"bean running, three times", square("b", 10, {{"mode", "running"}, {"stitchLenMm", 2.5}, {"style", "bean"}}), 48, 0},
      {"redwork, twice", square("w", 10, {{"mode", "running"}, {"stitchLenMm", 2.5}, {"route", "redwork"}}), 32, 0},
      {"centre-line route of a closed path rasterises at 8 px/mm",
       square("c", 10, {{"mode", "running"}, {"stitchLenMm", 2.5}, {"route", "centerline"}}), 16, 85 * 85},
      {"fill: rows and their ends",
       square("f", 10, {{"mode", "fill"}, {"spacingMm", 0.4}, {"maxStitchLenMm", 4}, {"underlay", "none"}}),
       100 / 1.6 + 2 * diagonal / 0.4, 0},
      {"fill with underlay: twice, rasterised at 4 px/mm",
       square("u", 10, {{"mode", "fill"}, {"spacingMm", 0.4}, {"maxStitchLenMm", 4}, {"underlay", "zigzag"}}),
       2 * (100 / 1.6 + 2 * diagonal / 0.4), 45 * 45},
      {"satin over a closed path rasterises at 8 px/mm", square("s", 10, {{"mode", "satin"}, {"spacingMm", 0.4}}), 100, 85 * 85},
      {"contour satin does not", square("k", 10, {{"mode", "satin"}, {"spacingMm", 0.4}, {"style", "contour"}}), 100, 0},
      {"quilt: area over pattern size plus the outline",
       square("q", 10, {{"mode", "quilt"}, {"sizeMm", 10}, {"stitchLenMm", 2.5}, {"pattern", "grid"}}), (80 + 40) / 2.5 * 2, 0},
      {"appliqué", square("a", 10, {{"mode", "applique"}}), 40 / 0.12 + 80, 0},
      {"manual: anchors and length", square("m", 10, {{"mode", "manual"}}), 4 + 80, 0},
      {"mode none counts nothing", square("n", 10, {{"mode", "none"}}), 0, 0},
  };
  for (const Case& c : cases) {
    const Workload load = estimateWorkload(model::borrowObjects(Json::array({c.object})), HiddenObjects::kSkip);
    // Stitches come from divisions and roots and so get a tolerance; the expected cells are
    // products of whole numbers, which a double holds exactly.
    EXPECT_NEAR(load.stitches, c.stitches, 1e-9) << c.what;
    EXPECT_EQ(load.rasterCells, c.rasterCells) << c.what;
  }
}

TEST(Workload, HandlesLengthenThePathAndWidenTheBox) {
  // Anchors (0,0) and (1,1): without the handle the path would be √2 long, about 0.57 stitches
  // instead of 2.09.
  Json curve = line("h", 2);
  curve["path"]["subpaths"][0]["anchors"][0]["hOut"] = testing::pointJson(0, 3);
  // 0,0 → 0,3 → 1,1: 3 + √5 of 2.5 mm stitches; the handle widens the box to 1 × 3.
  const Workload load = estimateWorkload(model::borrowObjects(Json::array({curve})), HiddenObjects::kSkip);
  EXPECT_NEAR(load.stitches, (3 + std::sqrt(5.0)) / 2.5, 1e-12);
}

TEST(Workload, ASumBeyondNumbersIsInfinite) {
  // The coordinates fit a double, but the area, 1e300 squared, passes its largest value of about
  // 1.8e308.
  const Json huge = Json::array({square("f", 1e300, {{"mode", "fill"}, {"spacingMm", 0.4}, {"maxStitchLenMm", 4}})});
  const DesignLoad load = loadOf(huge);
  EXPECT_TRUE(std::isinf(load.workload.stitches));
  EXPECT_TRUE(std::isinf(load.workload.rasterCells));
  EXPECT_TRUE(load.needsWorker);
}

TEST(Workload, TheHeavyRuleAndItsTwoHalves) {
  // Object count and anchors per object vary separately: 11 × 54 = 594 stays just under both
  // limits, while 10 × 60 = 600 meets the anchor limit with only 10 objects.
  auto lines = [](int count, int anchors) {
    Json objects = Json::array();
    for (int k = 0; k < count; ++k) objects.push_back(line("r" + std::to_string(k), anchors));
    return objects;
  };
  Json quilt = square("q", 5, {{"mode", "quilt"}, {"sizeMm", 10}, {"stitchLenMm", 2.5}, {"pattern", "grid"}});
  // The same quilt, hidden, runs under both settings: skipped it sets no flag, included it sets
  // all three.
  Json hiddenQuilt = quilt;
  hiddenQuilt["visible"] = false;
  Json ith = square("i", 5, {{"mode", "ith"}});
  Json redwork = line("w", 3, {{"mode", "running"}, {"stitchLenMm", 2.5}, {"route", "redwork"}});
  Json areas = Json::array();
  // 4 × 20 = 80 anchors meets the area limit exactly; the 40 mm spacing keeps the stitch estimate
  // tiny, so the anchors alone make it heavy.
  for (int k = 0; k < 4; ++k) areas.push_back(line("s" + std::to_string(k), 20, {{"mode", "satin"}, {"spacingMm", 40}}));
  // 100 mm square, rows 0.3 mm apart of 4 mm stitches: 8333 stitches and their row ends.
  Json bigFill = Json::array({square("f", 100, {{"mode", "fill"}, {"spacingMm", 0.3}, {"maxStitchLenMm", 4}})});

  struct Case {
    const char* what;
    Json objects;
    HiddenObjects hidden;
    bool needsWorker, complex, heavy;
  };
  const std::vector<Case> cases = {
      {"11 light objects, 594 anchors", lines(11, 54), HiddenObjects::kSkip, false, false, false},
      {"a twelfth object", lines(12, 2), HiddenObjects::kSkip, false, true, true},
      {"600 anchors", lines(10, 60), HiddenObjects::kSkip, false, true, true},
      {"any quilt", Json::array({quilt}), HiddenObjects::kSkip, true, true, true},
      {"a hidden quilt", Json::array({hiddenQuilt}), HiddenObjects::kSkip, false, false, false},
      {"a hidden quilt, counted", Json::array({hiddenQuilt}), HiddenObjects::kInclude, true, true, true},
      {"an in-the-hoop object", Json::array({ith}), HiddenObjects::kSkip, true, true, true},
      {"a redwork route", Json::array({redwork}), HiddenObjects::kSkip, true, true, true},
      {"80 anchors of areas", areas, HiddenObjects::kSkip, false, false, true},
      {"8000 estimated stitches", bigFill, HiddenObjects::kSkip, true, false, true},
  };
  for (const Case& c : cases) {
    const DesignLoad load = loadOf(c.objects, c.hidden);
    EXPECT_EQ(load.needsWorker, c.needsWorker) << c.what;
    EXPECT_EQ(load.complex, c.complex) << c.what;
    EXPECT_EQ(load.heavy, c.heavy) << c.what;
  }
}

}  // namespace
}  // namespace tsr::plan
