// Preview runs and their caches: the key moves with what the lines depend
// on, a symmetric copy is its source's lines moved, the page completes
// copies from prototypes the worker sent, and the path text and instance
// buffers draw exactly those lines.
#include "plan/preview_runs.h"

#include <gtest/gtest.h>

#include "common/cache_registry.h"
#include "geometry/affine.h"
#include "model/object_view.h"
#include "plan/free_end_index.h"
#include "plan/instance_buffers.h"
#include "plan/internal/test_designs.h"

namespace tsr::plan {
namespace {

using geometry::Point;
using geometry::Polyline;
using model::ObjectView;
using model::ObjectViewRef;
using testing::designObject;
using testing::polylineSubpath;
using testing::runningLine;

// Without underlay or pull compensation the fill's lines are the plain rows, unless a test asks
// for an underlay.
Json fillParams(const char* underlay = "none") {
  return Json{{"mode", "fill"}, {"angleDeg", 0},   {"spacingMm", 0.4}, {"maxStitchLenMm", 3},
              {"pullCompMm", 0}, {"underlay", underlay}};
}

Json square(const std::string& id, double x, double y, double s, Json params = fillParams()) {
  return designObject(id, "red",
                      Json::array({polylineSubpath({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}, true)}),
                      std::move(params));
}

// The automatic cap is what makes this object's key read the free ends of the design.
Json satinLine(const std::string& id, double x0, double y0, double x1, double y1) {
  return designObject(id, "blue", Json::array({polylineSubpath({{x0, y0}, {x1, y1}})}),
                      Json{{"mode", "satin"}, {"widthMm", 1}, {"spacingMm", 0.4}, {"cap", "auto"}});
}

std::vector<ObjectViewRef> views(const Json& objects) {
  std::vector<ObjectViewRef> out;
  for (const Json& object : objects) out.push_back(ObjectView::of(std::make_shared<const Json>(object)));
  return out;
}

// Passes the objects after i as the later ones, but builds the free-end index from the whole list,
// as the split does. A failure is recorded and gives null.
RunsRef runsOf(const std::vector<ObjectViewRef>& objects, std::size_t i, const SettingsSnapshot& settings = {}) {
  const model::ObjectViews all = objects;
  Result<RunsRef> runs = previewRuns(*objects[i], all.subspan(i + 1), freeEndIndexOf(all), settings);
  EXPECT_FALSE(runs.isError()) << (runs.isError() ? runs.error().message : "");
  return runs.isError() ? nullptr : runs.value();
}

std::string keyOf(const std::vector<ObjectViewRef>& objects, std::size_t i, const SettingsSnapshot& settings = {}) {
  const model::ObjectViews all = objects;
  return previewKey(*objects[i], all.subspan(i + 1), freeEndIndexOf(all), settings);
}

std::uint64_t hits(const char* cache) { return CacheRegistry::current().counters(cache).hits; }

class PreviewRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    // The caches outlive a single test, so entries, counters and an installed seed from an earlier
    // one could otherwise answer here.
    CacheRegistry::current().clearAll();
    CacheRegistry::current().resetCounters();
    clearRequestSeed();
  }
};

TEST_F(PreviewRuns, ARunningLineDrawsItsStitchesWithoutTiesOrJumps) {
  const auto objects = views(Json::array({runningLine("a", "red", {{0, 0}, {10, 0}})}));
  const RunsRef runs = runsOf(objects, 0);
  ASSERT_EQ(runs->size(), 1u);
  EXPECT_EQ(runs->front().front(), (Point{0, 0}));
  EXPECT_EQ(runs->front().back(), (Point{10, 0}));
  // Four stitches of 2.5 along 10 make five points.
  EXPECT_EQ(runs->front().size(), 5u);
  // Asked again, the very list comes back.
  EXPECT_EQ(runsOf(objects, 0).get(), runs.get());
}

TEST_F(PreviewRuns, TheKeyNamesTheSettingsTheLaterCoversAndTheFreeEnds) {
  const Json fill = square("f", 0, 0, 10);
  const Json cover = square("c", 2, 2, 4);
  const Json far = square("far", 40, 40, 4);
  const auto alone = views(Json::array({fill}));
  const auto covered = views(Json::array({fill, cover}));
  const auto farAway = views(Json::array({fill, far}));
  // The far square spans 40 to 44 and misses the fill at 0 to 10, so it adds nothing to the key.
  // The cover at 2 to 6 lies inside the fill and must change it.
  EXPECT_EQ(keyOf(alone, 0), keyOf(farAway, 0));
  EXPECT_NE(keyOf(alone, 0), keyOf(covered, 0));
  // The same object under another setting must not find the old lines.
  EXPECT_NE(keyOf(alone, 0), keyOf(alone, 0, {.maxSatinStitchMm = 7}));

  // A satin with automatic caps reads the open lines near its ends.
  const auto satin = views(Json::array({satinLine("s", 0, 0, 10, 0)}));
  // The crossing line stands at x = 10.5, half a unit beyond the satin's end at x = 10.
  const auto crossed = views(Json::array({satinLine("s", 0, 0, 10, 0), runningLine("r", "red", {{10.5, -5}, {10.5, 5}})}));
  EXPECT_NE(keyOf(satin, 0).find("\ncaps:s:"), std::string::npos);
  EXPECT_NE(keyOf(satin, 0), keyOf(crossed, 0));
  // The running line's key does not read the objects around it.
  EXPECT_EQ(keyOf(crossed, 1), keyOf(views(Json::array({runningLine("r", "red", {{10.5, -5}, {10.5, 5}})})), 0));
}

TEST_F(PreviewRuns, AFillUnderALaterCoverDrawsWhatTheCompileStitches) {
  Json fill = square("f", 0, 0, 10);
  fill["params"]["coverThin"] = true;
  // The cover spans x from -1 to 11 and y from 4 to 16, so it hides the fill from y = 4 up to its
  // edge at 10 and reaches past both sides.
  const auto objects = views(Json::array({fill, square("c", -1, 4, 12, fillParams())}));
  const RunsRef covered = runsOf(objects, 0);
  const RunsRef plain = runsOf(views(Json::array({fill})), 0);
  // Without this check, a fill that failed and drew nothing would pass the comparison below.
  ASSERT_FALSE(covered->empty());
  std::size_t coveredPoints = 0, plainPoints = 0;
  // Points are summed over the runs, so the result does not hang on how many runs each fill is cut
  // into.
  for (const Polyline& run : *covered) coveredPoints += run.size();
  for (const Polyline& run : *plain) plainPoints += run.size();
  // The band the cover hides is left unfilled.
  EXPECT_LT(coveredPoints, plainPoints);
}

// The anchors are stored already turned and the same transform is recorded as the placement, so
// undoing it gives back the s by s/2 rectangle. With s = 8 that is the 8 by 4 source.
Json turnedCopy(const std::string& id, const geometry::Affine& turn, double s) {
  Json subpath = polylineSubpath({{0, 0}, {s, 0}, {s, s / 2}, {0, s / 2}}, true);
  for (Json& anchor : subpath["anchors"]) {
    const Point p = applyAffine(turn, Point{anchor["p"]["x"].get<double>(), anchor["p"]["y"].get<double>()});
    anchor["p"] = testing::pointJson(p.x, p.y);
  }
  Json copy = designObject(id, "red", Json::array({subpath}), fillParams());
  copy["stitchPlacement"] = Json::array({turn[0], turn[1], turn[2], turn[3], turn[4], turn[5]});
  copy["symmetry"] = Json{{"linkId", "k"}, {"sourceId", "src"}, {"variant", 1}};
  return copy;
}

// One copy is a quarter turn with an offset of 30, the other a plain shift by 40. Both lead back
// to the same rectangle, so they must agree on one prototype.
TEST_F(PreviewRuns, CopiesOfOneSourceShareItsPrototype) {
  const geometry::Affine turn{0, 1, -1, 0, 30, 0};
  const geometry::Affine shift{1, 0, 0, 1, 0, 40};
  const Json source = designObject("src", "red", Json::array({polylineSubpath({{0, 0}, {8, 0}, {8, 4}, {0, 4}}, true)}),
                                   fillParams());
  const auto objects = views(Json::array({source, turnedCopy("a", turn, 8), turnedCopy("b", shift, 8)}));
  const RunsRef original = runsOf(objects, 0);
  const RunsRef turned = runsOf(objects, 1);
  // Sizes are asserted before points are compared, since the loops index both lists by the
  // original's sizes.
  ASSERT_EQ(turned->size(), original->size());
  for (std::size_t r = 0; r < original->size(); ++r) {
    ASSERT_EQ((*turned)[r].size(), (*original)[r].size());
    for (std::size_t i = 0; i < (*original)[r].size(); ++i) {
      const Point expected = applyAffine(turn, (*original)[r][i]);
      // A tolerance is needed because the copy goes into its own frame and back in floating point.
      EXPECT_NEAR((*turned)[r][i].x, expected.x, 1e-6);
      EXPECT_NEAR((*turned)[r][i].y, expected.y, 1e-6);
    }
  }
  EXPECT_NE(keyOf(objects, 1).find("\nframe:0,1,-1,0,30,0"), std::string::npos);
  // The first copy has stored the prototype by now, so the second must find it with exactly one
  // hit.
  const std::uint64_t before = hits("plan.prototypes");
  runsOf(objects, 2);
  EXPECT_EQ(hits("plan.prototypes"), before + 1);
  // The source object itself has no placement and stores no prototype, so two copies leave one
  // entry.
  EXPECT_EQ(collectSeed().prototypes.size(), 1u);
}

TEST_F(PreviewRuns, ThePageSplitsHitsFromMissesAndCompletesCopiesFromTheSeed) {
  const geometry::Affine turn{0, 1, -1, 0, 30, 0};
  // The hidden line and the one with mode "none" take indices 1 and 2, which makes positions among
  // the drawable objects differ from object indices.
  Json hidden = runningLine("h", "red", {{0, 20}, {10, 20}});
  hidden["visible"] = false;
  Json none = runningLine("n", "red", {{0, 30}, {10, 30}});
  none["params"] = Json{{"mode", "none"}};
  const auto objects =
      views(Json::array({runningLine("a", "red", {{0, 0}, {10, 0}}), hidden, none, turnedCopy("c", turn, 8)}));
  CachedPreviewRuns first = splitCachedPreviewRuns(objects, {});
  EXPECT_EQ(first.drawable, (std::vector<std::size_t>{0, 3}));
  // The copy is a miss too, as no prototype has been computed yet.
  EXPECT_EQ(first.missIdx, (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(first.keys[0], keyOf(objects, 0));

  // The worker computes the misses; its seed brings the copy's prototype.
  runsOf(objects, 0);
  const RunsRef copy = runsOf(objects, 3);
  const SharedSeed seed = collectSeed();
  // Held by shared pointer, so the list survives the clearing below.
  const RunsRef line = cachedPreviewRuns(first.keys[0]);
  clearPreviewCaches();
  CacheRegistry::current().clearAll();
  installSeed(seed);
  // Only the line is handed back. The copy's runs are left out on purpose, so the split has to
  // build them from the seeded prototype.
  storePreviewRuns(first.keys[0], line);
  CachedPreviewRuns second = splitCachedPreviewRuns(objects, {});
  EXPECT_TRUE(second.missIdx.empty());
  // Position 1 is the second drawable object, the copy at object index 3.
  ASSERT_TRUE(second.cached[1]);
  EXPECT_EQ(*second.cached[1], *copy);
}

TEST_F(PreviewRuns, PathDataWritesSegmentsOrPolylinesInHundredths) {
  // The ends are chosen for the rounding: -0.001 must be written "0" and not "-0", 5.004 becomes
  // "5", and the halfway point 2.5015 becomes "2.5".
  const auto objects = views(Json::array({runningLine("a", "red", {{-0.001, 0}, {5.004, 0}})}));
  const ObjectView& line = *objects[0];
  struct Case {
    PathDataForm form;
    const char* text;
  };
  for (const Case& c : {Case{PathDataForm::kSegments, "M 0 0 L 2.5 0 M 2.5 0 L 5 0"},
                        Case{PathDataForm::kPolyline, "M 0 0 L 2.5 0 L 5 0"}}) {
    EXPECT_EQ(previewRunsPathData(line, {.form = c.form}, {}), std::optional<std::string>(c.text));
  }
}

TEST_F(PreviewRuns, TheCoverVariantLeavesTheUnderlayOutAndCachedOnlyWaitsForRuns) {
  const auto objects = views(Json::array({square("f", 0, 0, 10, fillParams("edgeRun"))}));
  const ObjectView& fill = *objects[0];
  const PathDataRequest waiting{.source = PathDataSource::kCachedOnly};
  // Nothing has been computed, so a cached-only request has no answer. The same request succeeds
  // further down, which shows that this none was not kept.
  EXPECT_EQ(previewRunsPathData(fill, waiting, {}), std::nullopt);
  const auto all = previewRunsPathData(fill, {}, {});
  const auto cover = previewRunsPathData(fill, {.variant = PathDataVariant::kCover}, {});
  ASSERT_TRUE(all && cover);
  // The underlay's runs are missing from the cover text, which makes it shorter.
  EXPECT_LT(cover->size(), all->size());
  EXPECT_EQ(previewRunsPathData(fill, waiting, {}), all);
  clearPreviewCaches();
  // Clearing drops the path text along with the runs, otherwise the old text would still answer.
  EXPECT_EQ(previewRunsPathData(fill, waiting, {}), std::nullopt);
}

TEST_F(PreviewRuns, InstanceBuffersGiveEveryStitchItsColourAndDepth) {
  EXPECT_EQ(hexColor("#ff8000"), (std::array<double, 3>{1, 128 / 255.0, 0}));
  // Short and unreadable colours both fall back to mid grey.
  EXPECT_EQ(hexColor("#f80"), (std::array<double, 3>{0.5, 0.5, 0.5}));
  EXPECT_EQ(hexColor("#zz0000"), (std::array<double, 3>{0.5, 0.5, 0.5}));

  Json hidden = runningLine("h", "red", {{0, 20}, {10, 20}});
  hidden["visible"] = false;
  const auto objects = views(Json::array({runningLine("a", "red", {{0, 0}, {10, 0}}), hidden,
                                          runningLine("b", "blue", {{0, 5}, {5, 5}})}));
  const InstanceBuffers buffers =
      instanceBuffers(objects, {{"red", "#ff0000"}, {"blue", "#0000ff"}}, {}).value();
  // Four stitches for "a" and two for "b"; the hidden line adds none. Each stitch takes four
  // segment numbers and three colour numbers, giving 24 and 18.
  ASSERT_EQ(buffers.count, 6u);
  EXPECT_EQ(buffers.segs.size(), 24u);
  EXPECT_EQ(buffers.cols.size(), 18u);
  ASSERT_EQ(buffers.ranges.size(), 2u);
  EXPECT_EQ(buffers.ranges[1].first, "b");
  EXPECT_EQ(buffers.ranges[1].second.start, 4u);
  EXPECT_EQ(buffers.ranges[1].second.count, 2u);
  // Two bands of 0.43: the first object's four stitches rise through 95 % of theirs.
  EXPECT_FLOAT_EQ(buffers.depth[0], 0.07f);
  EXPECT_FLOAT_EQ(buffers.depth[3], static_cast<float>(0.07 + 0.43 * 0.95));
  // The first object's last stitch is at 0.4785 and the second object's band begins at 0.5, so the
  // two do not meet.
  EXPECT_FLOAT_EQ(buffers.depth[4], static_cast<float>(0.07 + 0.43));
  // A horizontal stitch at y = 0 lies on its own normal's zero: full red, a sheen of sin(1.7).
  EXPECT_FLOAT_EQ(buffers.cols[0], 1.0f);
  EXPECT_FLOAT_EQ(buffers.cols[2], 0.0f);
  // Index 14 is the blue channel of stitch 4, the first one of "b": 4 * 3 + 2.
  EXPECT_LT(buffers.cols[14], 1.0f);
  EXPECT_GT(buffers.cols[14], 0.99f);

  const InstanceBuffers empty = instanceBuffers(views(Json::array({hidden})), {}, {}).value();
  EXPECT_EQ(empty.count, 0u);
  EXPECT_TRUE(empty.segs.empty() && empty.ranges.empty());
}

}  // namespace
}  // namespace tsr::plan
