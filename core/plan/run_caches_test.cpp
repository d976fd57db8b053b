// The run caches across compiles: the keys change exactly with what a
// result depends on, a compile plans each fill once, an equal design
// compiled again plans nothing, and a seed carries what one engine copy
// computed into another (here: the same registry emptied in between).
#include "plan/run_caches.h"

#include <gtest/gtest.h>

#include "common/cache_registry.h"
#include "model/object_view.h"
#include "plan/compile.h"
#include "plan/internal/test_designs.h"
#include "plan/packed_plan.h"

namespace tsr::plan {
namespace {

using testing::designObject;
using testing::polylineSubpath;
using testing::project;

Json fillParams() {
  return Json{{"mode", "fill"}, {"angleDeg", 0},   {"spacingMm", 0.4}, {"maxStitchLenMm", 3},
              {"pullCompMm", 0}, {"underlay", "none"}};
}

Json squareAt(const std::string& id, const std::string& colorId, double x, double y) {
  const double s = 8;
  return designObject(id, colorId,
                      Json::array({polylineSubpath({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}, true)}),
                      fillParams());
}

// Four fills in one colour side by side, so every one is planned between
// the pen of the one before and the start of the one after.
Json rowOfFills() {
  Json objects = Json::array();
  for (int i = 0; i < 4; ++i) objects.push_back(squareAt("f" + std::to_string(i), "red", -30 + 12.0 * i, 0));
  return project(objects);
}

std::string keyOf(const Json& object, const SettingsSnapshot& settings = {}) {
  return objectCacheKey(*model::ObjectView::borrow(object), settings);
}

std::uint64_t fillPlannings() { return CacheRegistry::current().counters("plan.fillPlannings").misses; }

std::vector<std::uint8_t> packedBytes(const Json& design) {
  Result<std::shared_ptr<const StitchPlan>> plan = compileProjectPlan(design, {}, {});
  EXPECT_FALSE(plan.isError()) << (plan.isError() ? plan.error().message : "");
  if (plan.isError()) return {};
  PackedPlan packed = packStitchPlan(plan.value());
  std::vector<std::uint8_t> out(packed.commands);
  const auto* xy = reinterpret_cast<const std::uint8_t*>(packed.xy.data());
  out.insert(out.end(), xy, xy + packed.xy.size() * sizeof(double));
  const std::string meta = toJsonText(packed.meta);
  out.insert(out.end(), meta.begin(), meta.end());
  return out;
}

class RunCaches : public ::testing::Test {
 protected:
  void SetUp() override {
    CacheRegistry::current().clearAll();
    CacheRegistry::current().resetCounters();
    clearRequestSeed();
  }
};

TEST_F(RunCaches, KeysFollowWhatTheStitchesDependOn) {
  Json fill = squareAt("a", "red", 0, 0);
  Json nudged = fill;
  nudged["path"]["subpaths"][0]["anchors"][1]["p"]["x"] = 8.004;
  Json quilt = fill;
  quilt["params"] = Json{{"mode", "quilt"}};
  Json nudgedQuilt = nudged;
  nudgedQuilt["params"] = quilt["params"];
  Json locked = quilt;
  locked["startLocked"] = true;

  EXPECT_EQ(keyOf(nudged), keyOf(fill)) << "a move below the hundredths plans the same fill";
  EXPECT_NE(keyOf(nudgedQuilt), keyOf(quilt)) << "a quilt route follows every digit";
  EXPECT_NE(keyOf(fill, {.maxSatinStitchMm = 7}), keyOf(fill));
  EXPECT_NE(keyOf(locked), keyOf(quilt)) << "a pinned quilt starts elsewhere";
  EXPECT_EQ(keyOf(fill).substr(0, keyOf(fill).find('\n')),
            "c0.00,0.00>*>*k;8.00,0.00>*>*k;8.00,8.00>*>*k;0.00,8.00>*>*k;|");
}

TEST(RunCacheKeys, PointTextRoundsToHundredths) {
  struct Case {
    std::optional<geometry::Point> point;
    const char* text;
  };
  const Case cases[] = {
      {geometry::Point{1.004, -2.5}, "1.00,-2.50"},
      {geometry::Point{-0.001, 0.005}, "0.00,0.01"},  // rounding towards +infinity, and no "-0.00"
      {geometry::Point{-1.235, 12345.678}, "-1.24,12345.68"},
      {std::nullopt, "*"},
  };
  for (const Case& c : cases) EXPECT_EQ(cachePointText(c.point), c.text);
}

TEST_F(RunCaches, ACompilePlansEachFillOnceForEachSetOfHintsAndAnEqualDesignNotAgain) {
  const Json design = rowOfFills();
  const std::vector<std::uint8_t> first = packedBytes(design);
  // The first fill is planned from no pen; every later one once for the
  // planned start of the fill before it and once after that fill. The
  // colour grouping asks for each pair twice, the second time with the
  // hints of the first: those plans are found, not made again.
  EXPECT_EQ(fillPlannings(), 1u + 3u * 2u);
  EXPECT_EQ(collectSeed().items.size(), fillPlannings()) << "every planning is kept under a key of its own";

  CacheRegistry::current().resetCounters();
  const Json equal = parseJson(toJsonText(design));  // new records, same content
  EXPECT_EQ(packedBytes(equal), first);
  EXPECT_EQ(fillPlannings(), 0u);
}

TEST_F(RunCaches, ASeedCarriesTheRequestsItemsIntoEmptyCaches) {
  const Json design = rowOfFills();
  const std::vector<std::uint8_t> first = packedBytes(design);
  const SharedSeed seed = collectSeed();
  EXPECT_FALSE(seed.items.empty());
  EXPECT_EQ(seed.designTokens.size(), 4u);

  // Another engine copy: nothing cached, only the seed.
  CacheRegistry::current().clearAll();
  CacheRegistry::current().resetCounters();
  installSeed(seed);
  EXPECT_EQ(packedBytes(design), first);
  EXPECT_EQ(fillPlannings(), 0u);
  EXPECT_EQ(designTokens(), seed.designTokens);
}

TEST_F(RunCaches, TheSeedHoldsOnlyWhatTheRequestStored) {
  (void)packedBytes(rowOfFills());
  const std::vector<std::string> tokens = designTokens();
  clearRequestSeed();
  (void)packedBytes(rowOfFills());
  const SharedSeed again = collectSeed();
  EXPECT_TRUE(again.items.empty()) << "every item came from the cache";
  EXPECT_EQ(again.designTokens, tokens) << "the design was compiled in this request too";

  installSeed(SharedSeed{});
  EXPECT_EQ(designTokens(), tokens) << "an empty token list keeps the tokens";
}

TEST_F(RunCaches, ACompensatedCompileRecordsItsDesignToo) {
  Json design = rowOfFills();
  (void)packedBytes(design);
  const std::vector<std::string> plain = designTokens();
  ASSERT_EQ(plain.size(), 4u);
  CacheRegistry::current().clearAll();
  clearRequestSeed();
  design["positionCompensation"] =
      Json{{"enabled", true}, {"modelVersion", 1}, {"strengthPct", 10}, {"rangeMm", 20}, {"maxShiftMm", 0.3}};
  (void)packedBytes(design);
  EXPECT_EQ(collectSeed().designTokens, plain);
  EXPECT_EQ(designTokens(), plain);
}

TEST_F(RunCaches, AnObjectCompiledAloneIsKeptWithTheTrimThreshold) {
  const Json object = squareAt("a", "red", 0, 0);
  Result<std::vector<geometry::Polyline>> first = objectStitchRuns(object, {});
  ASSERT_FALSE(first.isError());
  Result<std::vector<geometry::Polyline>> again = objectStitchRuns(object, {});
  ASSERT_FALSE(again.isError());
  EXPECT_EQ(again.value(), first.value());
  EXPECT_EQ(CacheRegistry::current().counters("plan.solos").hits, 1u);
  ASSERT_FALSE(objectStitchRuns(object, {.trimThresholdMm = 2}).isError());
  EXPECT_EQ(CacheRegistry::current().counters("plan.solos").entries, 2u);
}

}  // namespace
}  // namespace tsr::plan
