/*
 * Runs the job operations by name, the way a caller outside the engine does, and compares their
 * answers with what the planner, the checks and the satin code give when called directly. Each
 * call goes through runJob, which returns the Json together with the buffers it refers to; a
 * binary value in the Json carries the index of its buffer as subtype. The caches are shared by
 * all the tests in the process, so a test that counts hits, misses or seed entries clears them
 * first. Other tests feed the buffers of one answer into the next call, as the page and its worker
 * do.
 */
#include <gtest/gtest.h>

#include "common/cache_registry.h"
#include "common/calculation_error.h"
#include "model/internal/ith_test_projects.h"
#include "model/project.h"
#include "plan/compile.h"
#include "plan/design_checks.h"
#include "plan/internal/test_designs.h"
#include "plan/packed_plan.h"
#include "tests/case_table.h"
#include "wasm/buffers.h"

namespace tsr::wasm {
namespace {

using plan::testing::project;
using plan::testing::runningLine;

// The value and its buffers belong together: a marker in the Json is an index into this list, so
// neither can be read or passed on without the other.
struct Answer {
  Result<Json> value;
  std::vector<Buffer> buffers;
};

// Makes a fresh context for each call, so calls share nothing but the engine's caches. The payload
// becomes the single argument, and attached stands for the buffers sent along with it. The name
// must be a registered operation, as the lookup result is used without a test.
Answer runJob(const std::string& fn, const Json& payload, std::vector<Buffer> attached = {}) {
  SequenceUuidSource uuids;
  // Declared before the context, which keeps a pointer to it, and so outlives it.
  HeldBuffers held(std::move(attached));
  OperationContext context{uuids, CallBuffers(&held)};
  Result<Json> value = findOperation(fn)->run(Json::array({payload}), context);
  // Taken after the run, since the operation attaches its buffers while it works.
  return {std::move(value), context.buffers.takeAnswer()};
}

Json sampleProject() {
  return project(Json::array({runningLine("a", "red", {{0, 0}, {10, 0}}), runningLine("b", "blue", {{0, 5}, {8, 9}})}));
}

// An otherwise valid in-the-hoop object whose kind the engine refuses, so that the kind is the one
// reason for a refusal.
Json zipPouchObject() {
  Json params = model::testing::turnFlatParams();
  params["kind"] = "zip-pouch";
  return model::testing::ithObject("z", model::testing::squarePath(0, 0, 10), params);
}

TEST(StitchJobs, CompileAnswersThePlannersPlanPacked) {
  for (const char* kind : {"compile", "canonical-plan"}) {
    SCOPED_TRACE(kind);
    const Answer answer = runJob("runStitchJob", {{"kind", kind}, {"snap", Json::object()}, {"project", sampleProject()},
                                                  {"options", {{"tieStitches", true}}}});
    ASSERT_FALSE(answer.value.isError()) << answer.value.error().message;
    // The job normalizes the project itself, so the expected plan has to start from the normalized
    // form too.
    const Json normalized = model::normalizeProject(sampleProject()).value();
    const auto expected = plan::compileProjectPlan(normalized, {.tieStitches = true}, {}).value();
    const plan::PackedPlan packed = plan::packStitchPlan(expected);
    ASSERT_GE(answer.buffers.size(), 2u) << "the plan's two, then the seed's";
    // The plan is packed before the seed, so its coordinates and commands are at 0 and 1 whatever
    // the seed adds.
    EXPECT_EQ(std::get<std::vector<double>>(answer.buffers[0]), packed.xy);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(answer.buffers[1]), packed.commands);
    EXPECT_EQ(answer.value.value()["value"]["meta"], packed.meta);
  }
}

// A design with a symmetric copy: the worker computes the copy through its
// source's frame, and its reply carries that prototype for the page.
Json copyProject() {
  Json source = plan::testing::designObject(
      "src", "red", Json::array({plan::testing::polylineSubpath({{0, 0}, {8, 0}, {8, 4}, {0, 4}}, true)}),
      Json{{"mode", "fill"}, {"angleDeg", 0}, {"spacingMm", 0.5}, {"maxStitchLenMm", 3}, {"underlay", "none"}});
  Json copy = source;
  copy["id"] = "cp";
  copy["path"]["subpaths"][0] = plan::testing::polylineSubpath({{30, 0}, {30, 8}, {26, 8}, {26, 0}}, true);
  // Maps (x, y) to (30 - y, x), a quarter turn and a shift: the corner (8, 4) of the source goes
  // to (26, 8). The path above lists the source's corners in the same order after this mapping, so
  // path and placement agree.
  copy["stitchPlacement"] = Json::array({0, 1, -1, 0, 30, 0});
  copy["symmetry"] = Json{{"linkId", "k"}, {"sourceId", "src"}, {"variant", 1}};
  return Json::array({runningLine("a", "red", {{0, 20}, {10, 20}}), source, copy});
}

TEST(StitchJobs, InstanceMissesAnswerThePreviewRunsAndCarryThePrototypes) {
  // A prototype left by an earlier test would be found, not stored, and the seed below would come
  // out empty.
  CacheRegistry::current().clearAll();
  const Json payload{{"kind", "instance-misses"}, {"snap", Json::object()}, {"objects", copyProject()},
                     {"missIdx", {0, 2}}};
  const Answer answer = runJob("runStitchJob", payload);
  ASSERT_FALSE(answer.value.isError()) << answer.value.error().message;
  const Json& value = answer.value.value();
  ASSERT_EQ(value["value"].size(), 2u);
  // One prototype, although the source at index 1 was not among the misses: the copy at index 2
  // brings it in.
  EXPECT_EQ(value["seed"]["prototypes"].size(), 1u);
  // The running line: 10 mm in four stitches, as x, y pairs.
  const Json& line = value["value"][0];
  // The subtype is the buffer's index. Reading through it keeps the test free of assumptions about
  // the order in which buffers are attached.
  const auto offsets = std::get<std::vector<std::uint32_t>>(answer.buffers[line["offsets"].get_binary().subtype()]);
  const auto xy = std::get<std::vector<double>>(answer.buffers[line["xy"].get_binary().subtype()]);
  // Four stitches have five points, so the single run spans points 0 to 5.
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 5}));
  EXPECT_EQ(xy.front(), 0);
  // The fifth point starts at 2 × 4 = 8 in the flat list of x, y pairs.
  EXPECT_EQ(xy[8], 10);
}

TEST(StitchJobs, InstancesAnswerFloatBuffersWithTheirRanges) {
  const Json payload{{"kind", "instances"},
                     {"snap", Json::object()},
                     {"objects", copyProject()},
                     {"colors", {{"red", "#ff0000"}}}};
  const Answer answer = runJob("runStitchJob", payload);
  ASSERT_FALSE(answer.value.isError()) << answer.value.error().message;
  const Json& value = answer.value.value();
  const std::size_t count = value["count"].get<std::size_t>();
  const auto& segs = std::get<std::vector<float>>(answer.buffers[value["segs"].get_binary().subtype()]);
  const auto& cols = std::get<std::vector<float>>(answer.buffers[value["cols"].get_binary().subtype()]);
  const auto& depth = std::get<std::vector<float>>(answer.buffers[value["depth"].get_binary().subtype()]);
  // For each instance four floats of segment, three of colour and one of depth; the lengths must
  // agree, or the arrays would drift apart when read together.
  EXPECT_EQ(segs.size(), 4 * count);
  EXPECT_EQ(cols.size(), 3 * count);
  EXPECT_EQ(depth.size(), count);
  ASSERT_EQ(value["ranges"].size(), 3u);
  // The line's four stitches are four instances, one for each segment between its five points.
  EXPECT_EQ(value["ranges"][0], Json::array({"a", {{"start", 0}, {"count", 4}}}));
  // The last range ends exactly at the count, so no instance at the end is left without an object.
  EXPECT_EQ(value["ranges"][2][1]["start"].get<std::size_t>() + value["ranges"][2][1]["count"].get<std::size_t>(),
            count);
  EXPECT_TRUE(value.contains("seed"));
}

// Each case checks the stage as well as the message, because the stage tells which layer refused:
// "worker" for an unknown kind, "facade" for a malformed argument and "ith-validation" for what
// the engine cannot compute.
TEST(StitchJobs, RefusalsComeBeforeAnyWork) {
  struct Case {
    const char* name;
    Json payload;
    const char* message;
    const char* stage;
  };
  // Made from the same object as the refused cases, with nothing changed but its visibility.
  Json hiddenZip = zipPouchObject();
  hiddenZip["visible"] = false;
  const Case cases[] = {
      {"unknown kind", {{"kind", "bake-bread"}}, "unknown stitch job kind bake-bread", "worker"},
      {"misses that name no object", {{"kind", "instance-misses"}, {"objects", Json::array()}, {"missIdx", {0}}},
       "the misses of a preview job are a list of object indices", "facade"},
      // The refusal comes before the kind's own work: the page shows why.
      {"zip pouch in a project", {{"kind", "analyze"}, {"project", project(Json::array({zipPouchObject()}))}},
       "ith.error.unavailable", "ith-validation"},
      {"zip pouch among objects", {{"kind", "counts"}, {"objects", Json::array({zipPouchObject()})}},
       "ith.error.unavailable", "ith-validation"},
      {"zip-pouch parameters", {{"kind", "ith-seam"}, {"params", {{"kind", "zip-pouch"}}}}, "ith.error.unavailable",
       "ith-validation"},
      {"ith-zip always", {{"kind", "ith-zip"}, {"params", Json::object()}}, "ith.error.unavailable", "ith-validation"},
      {"malformed job", Json::array(), "a stitch job is {kind, snap, …}", "facade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer answer = runJob("runStitchJob", c.payload);
    ASSERT_TRUE(answer.value.isError());
    EXPECT_EQ(answer.value.error().message, c.message);
    EXPECT_EQ(answer.value.error().stage, c.stage);
  }
  // A hidden zip pouch stops nothing.
  const Json withHidden = project(Json::array({hiddenZip, runningLine("a", "red", {{0, 0}, {10, 0}})}));
  // The request has no snap either, which must be taken as default settings.
  const Answer hidden = runJob("runStitchJob", {{"kind", "compile"}, {"project", withHidden}});
  EXPECT_FALSE(hidden.value.isError());
}

// Covers the kinds that work object by object. Position is the one link between request and answer
// for counts and footprints, so the two objects are chosen to give different results.
TEST(StitchJobs, PerObjectKindsAnswerInOrderAndNameTheFailingObject) {
  const Json objects = Json::array({runningLine("a", "red", {{0, 0}, {10, 0}}), runningLine("b", "blue", {{0, 5}, {0, 9}})});
  const Answer counts = runJob("runStitchJob", {{"kind", "counts"}, {"objects", objects}});
  ASSERT_FALSE(counts.value.isError());
  const plan::SettingsSnapshot settings{};
  EXPECT_EQ(counts.value.value(), Json::array({plan::objectStitchPoints(objects[0], settings).value().size(),
                                               plan::objectStitchPoints(objects[1], settings).value().size()}));

  const Answer footprints = runJob("runStitchJob", {{"kind", "footprints"}, {"objects", objects}});
  ASSERT_FALSE(footprints.value.isError());
  // A vertical line has a box of no width. It must come back as a box with equal x values, not as
  // null, which stands for an empty one.
  EXPECT_EQ(footprints.value.value()[1], Json({{"minX", 0}, {"minY", 5}, {"maxX", 0}, {"maxY", 9}}));

  const Answer bake = runJob("runStitchJob", {{"kind", "live-bake"}, {"objects", objects}});
  ASSERT_FALSE(bake.value.isError());
  EXPECT_EQ(bake.value.value()["value"].size(), 2u);
  EXPECT_TRUE(bake.value.value().contains("seed"));
  EXPECT_FALSE(counts.value.value().is_object()) << "a list of counts carries no seed";

  Json broken = objects;
  // A valid object stays at index 0, so the reported index 1 shows that the position was counted
  // and is not a default.
  broken[1] = plan::testing::designObject(
      "f", "red", Json::array({plan::testing::polylineSubpath({{0, 0}, {10, 10}}, true)}),
      Json{{"mode", "fill"}, {"angleDeg", 0}, {"spacingMm", 0.4}, {"maxStitchLenMm", 3}, {"pullCompMm", 0},
           {"underlay", "none"}});  // encloses no area
  const Answer failed = runJob("runStitchJob", {{"kind", "live-bake"}, {"objects", broken}});
  ASSERT_TRUE(failed.value.isError());
  ASSERT_TRUE(failed.value.error().diagnostic);
  EXPECT_EQ(failed.value.error().diagnostic->objectIndex, 1);
}

// Plays both sides of the seed's way in one process: a first request fills the caches and carries
// the seed, clearing the caches stands for the other engine copy, and after installSeed the same
// request must be answered from the seed.
TEST(StitchJobs, AReplysSeedHoldsWhatItsRequestStoredAndInstallsElsewhere) {
  CacheRegistry::current().clearAll();
  Json design = sampleProject();
  design["objects"].push_back(plan::testing::designObject(
      "f", "red", Json::array({plan::testing::polylineSubpath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)}),
      Json{{"mode", "fill"}, {"angleDeg", 0}, {"spacingMm", 0.4}, {"maxStitchLenMm", 3}, {"pullCompMm", 0},
           {"underlay", "none"}}));
  design["objects"][2]["stopAfter"] = true;
  const Json compile = {{"kind", "compile"}, {"project", design}};
  Answer first = runJob("runStitchJob", compile);
  ASSERT_FALSE(first.value.isError()) << first.value.error().message;
  const Json seed = first.value.value()["seed"];
  // One item for each of the three objects: the two lines and the fill.
  EXPECT_EQ(seed["items"].size(), 3u);
  EXPECT_EQ(seed["designTokens"].size(), 3u);

  // The same request against warm caches. Its answer also serves as the expected result further
  // down.
  const Answer again = runJob("runStitchJob", compile);
  ASSERT_FALSE(again.value.isError());
  EXPECT_TRUE(again.value.value()["seed"]["items"].empty()) << "nothing was stored by the second request";

  // Another engine copy: empty caches, then the seed.
  CacheRegistry::current().clearAll();
  // Clears the counts of the two earlier requests, so that the misses read below belong to the
  // seeded one.
  CacheRegistry::current().resetCounters();
  // The seed's markers index the full list of the first reply, so all its buffers go along, the
  // plan's two included. The list is moved and cannot be used afterwards, which is why the
  // comparisons read from again.
  const Answer installed = runJob("installSeed", seed, std::move(first.buffers));
  ASSERT_FALSE(installed.value.isError()) << installed.value.error().message;
  const Answer seeded = runJob("runStitchJob", compile);
  ASSERT_FALSE(seeded.value.isError());
  EXPECT_EQ(seeded.buffers[0], again.buffers[0]);
  EXPECT_EQ(seeded.buffers[1], again.buffers[1]);
  EXPECT_EQ(seeded.value.value()["value"]["meta"], again.value.value()["value"]["meta"]);
  // Equal output alone would also come from a recompute; zero misses show that the items and the
  // fill planning were found in what the seed installed.
  EXPECT_EQ(CacheRegistry::current().counters("plan.items").misses, 0u);
  EXPECT_EQ(CacheRegistry::current().counters("plan.fillPlannings").misses, 0u);

  // An item with a number where its content should be is refused while the argument is read.
  const Answer broken = runJob("installSeed", Json{{"items", Json::array({Json::array({"k", 3})})}});
  ASSERT_TRUE(broken.value.isError());
  EXPECT_EQ(broken.value.error().stage, "facade");
}

// The same checks must come out whether the job compiles the plan itself or gets one packed. The
// expected list comes from a direct call of analyzeDesign on the normalized project.
TEST(StitchJobs, AnalyzeAnswersTheDesignChecksOverThePlanItIsSentOrItsOwn) {
  Json design = sampleProject();
  design["objects"].push_back(runningLine("far", "red", {{45, 0}, {70, 0}}));  // leaves the 100 mm hoop
  const Json normalized = model::normalizeProject(design).value();
  const auto messages = plan::analyzeDesign(model::ProjectView::borrow(normalized), {}, {}).value();
  // Two empty lists would be equal too, so the design has to give at least one message.
  ASSERT_FALSE(messages.empty());
  Json expected = Json::array();
  for (const plan::CheckMessage& message : messages) expected.push_back(plan::checkMessageToJson(message));

  // The extra tabId is a member the job does not read and must not be refused.
  const Answer own = runJob("runStitchJob", {{"kind", "analyze"}, {"project", design}, {"tabId", "t"}});
  ASSERT_FALSE(own.value.isError()) << own.value.error().message;
  EXPECT_EQ(own.value.value()["value"], expected);
  EXPECT_TRUE(own.value.value().contains("seed"));

  Answer compiled = runJob("runStitchJob", {{"kind", "compile"}, {"project", design}, {"options", {{"tieStitches", true}}}});
  ASSERT_FALSE(compiled.value.isError());
  // The plan from the compile answer goes in unchanged with all its buffers, so its markers still
  // point at the right ones. The null badAngle shows that null is accepted there.
  const Answer given = runJob("runStitchJob",
                              {{"kind", "analyze"}, {"project", design}, {"badAngle", nullptr},
                               {"plan", compiled.value.value()["value"]}},
                              std::move(compiled.buffers));
  ASSERT_FALSE(given.value.isError()) << given.value.error().message;
  EXPECT_EQ(given.value.value()["value"], expected);
}

// Counts cache traffic over three requests: the first misses, equal content in another Json value
// hits, and the same content under other settings misses again. That gives one hit and two misses.
TEST(StitchJobs, FootprintsAreKeptByContentAndSettings) {
  CacheRegistry::current().clearAll();
  CacheRegistry::current().resetCounters();
  const Json objects = Json::array({runningLine("a", "red", {{0, 0}, {10, 0}})});
  const Json copy = objects;  // equal content, another value: what each message of a worker brings
  const Json other = {{"tieStitchMm", 0.3}};
  // The first two payloads leave out snap, so they share the default settings and with them the
  // first part of the key.
  for (const Json& payload : {Json{{"kind", "footprints"}, {"objects", objects}},
                              Json{{"kind", "footprints"}, {"objects", copy}},
                              Json{{"kind", "footprints"}, {"objects", copy}, {"snap", other}}}) {
    ASSERT_FALSE(runJob("runStitchJob", payload).value.isError());
  }
  const CacheCounters counters = CacheRegistry::current().counters("wasm.footprints");
  EXPECT_EQ(counters.hits, 1u);
  EXPECT_EQ(counters.misses, 2u);
}

TEST(StitchJobs, PlanHeatReadsThePackedPlanItIsSent) {
  // A packed plan written by hand: the markers 0 and 1 name the two buffers given with the call,
  // and the coordinates hold two points 1 mm apart.
  const Json plan = {{"meta", plan::planMetaToJson(plan::StitchPlan{})}, {"owners", Json::array()},
                     {"xy", bufferMarker(0)}, {"commands", bufferMarker(1)}};
  const Answer heat = runJob("runStitchJob", {{"kind", "plan-heat"}, {"plan", plan}},
                             {std::vector<double>{0, 0, 1, 0}, std::vector<std::uint8_t>{0, 0}});
  ASSERT_FALSE(heat.value.isError()) << heat.value.error().message;
  EXPECT_EQ(heat.value.value()["cells"].size(), 12u);
  // Two points but a single command: the lengths do not match, and the plan must be refused when
  // it is unpacked rather than read past the end.
  const Answer broken = runJob("runStitchJob", {{"kind", "plan-heat"}, {"plan", plan}},
                               {std::vector<double>{0, 0, 1, 0}, std::vector<std::uint8_t>{0}});
  ASSERT_TRUE(broken.value.isError());
  EXPECT_EQ(broken.value.error().stage, "facade");
}

TEST(StitchJobs, SatinStylesAnswerWhatEachPathResolvesTo) {
  // A closed square, a donut and an open stroke, asked for with and without a style.
  const Json square = model::testing::squarePath(0, 0, 10);
  // The second ring, from 5 to 15, lies inside the square from 0 to 20 and makes the hole.
  Json donut = model::testing::squarePath(0, 0, 20);
  donut["subpaths"].push_back(model::testing::squarePath(5, 5, 10)["subpaths"][0]);
  const Json stroke = {{"subpaths", Json::array({plan::testing::polylineSubpath({{0, 0}, {30, 0}, {30, 20}})})}};
  const Json asked = Json::array({Json{{"path", square}}, Json{{"path", donut}, {"style", "centerline"}},
                                  Json{{"path", stroke}, {"style", "contour"}}, Json{{"path", square}, {"style", "rails"}}});
  const Answer styles = runJob("runStitchJob", {{"kind", "satin-styles"}, {"paths", asked}});
  ASSERT_FALSE(styles.value.isError()) << styles.value.error().message;
  ASSERT_EQ(styles.value.value().size(), asked.size());
  // Each answer is compared with resolveSatinStyle for the same path and style, so the list form
  // and the single form cannot drift apart. An entry without a style is asked with null.
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const Json& entry = asked[i];
    SequenceUuidSource uuids;
    HeldBuffers held;
    OperationContext context{uuids, CallBuffers(&held)};
    const Result<Json> single = findOperation("resolveSatinStyle")->run(
        Json::array({entry["path"], entry.value("style", Json())}), context);
    ASSERT_FALSE(single.isError());
    EXPECT_EQ(styles.value.value()[i], single.value()) << i;
  }
  EXPECT_EQ(styles.value.value()[2], "contour");  // contour stays contour

  // No list at all, an entry that is not an object, and a style that is not text. The last is
  // refused by the reader of the style, whose error has no stage, hence the empty text.
  const std::pair<Json, const char*> refusals[] = {
      {Json{{"kind", "satin-styles"}}, "facade"},
      {Json{{"kind", "satin-styles"}, {"paths", Json::array({7})}}, "facade"},
      {Json{{"kind", "satin-styles"}, {"paths", Json::array({Json{{"path", square}, {"style", 3}}})}}, ""},
  };
  for (const auto& [payload, stage] : refusals) {
    const Answer refused = runJob("runStitchJob", payload);
    ASSERT_TRUE(refused.value.isError()) << payload.dump();
    EXPECT_EQ(refused.value.error().stage, stage) << payload.dump();
  }
}

// The in-the-hoop kinds: runs and rings packed as xy with run offsets.
TEST(StitchJobs, InTheHoopKindsAnswerTheirOutlinesPacked) {
  using namespace model::testing;
  const Json path = squarePath(0, 0, 40);
  const Answer seam = runJob("runStitchJob", {{"kind", "ith-seam"}, {"snap", Json::object()}, {"path", path},
                                              {"params", turnFlatParams()}, {"sourceKey", "path:1"}});
  ASSERT_FALSE(seam.value.isError()) << seam.value.error().message;
  // One arc left by the opening, sewn out and back.
  EXPECT_EQ(std::get<std::vector<std::uint32_t>>(seam.buffers[1]).size(), 2u);
  // A later request under the same key computes against the first path.
  const Answer again = runJob("runStitchJob", {{"kind", "ith-seam"}, {"snap", Json::object()},
                                               {"path", squarePath(0, 0, 80)}, {"params", turnFlatParams()},
                                               {"sourceKey", "path:1"}});
  // The second path is twice as large, so equal coordinates can come from nothing but the outline
  // kept under the key.
  EXPECT_EQ(std::get<std::vector<double>>(again.buffers[0]), std::get<std::vector<double>>(seam.buffers[0]));

  const Answer cut = runJob("runStitchJob", {{"kind", "ith-cut"}, {"snap", Json::object()}, {"path", path},
                                             {"params", {{"allowanceMm", 5}}}});
  ASSERT_FALSE(cut.value.isError()) << cut.value.error().message;
  // The cut answers its error as a member of the value, so a call that did not fail still has to
  // be checked for it.
  EXPECT_TRUE(cut.value.value()["error"].is_null());
  EXPECT_EQ(std::get<std::vector<std::uint32_t>>(cut.buffers[1]).size(), 2u);

  // An envelope that does not fit answers no folds rather than failing.
  const Json tooWide{{"start", {{"x", 0}, {"y", 20}}}, {"end", {{"x", 40}, {"y", 20}}}, {"overlapMm", 60}, {"hemMm", 10}};
  const Answer folds = runJob("runStitchJob", {{"kind", "ith-envelope"}, {"snap", Json::object()}, {"path", path},
                                               {"params", {{"envelope", tooWide}, {"allowanceMm", 5}}}});
  ASSERT_FALSE(folds.value.isError());
  // The single offset 0 is how a list of no runs is packed.
  EXPECT_EQ(std::get<std::vector<std::uint32_t>>(folds.buffers[1]), std::vector<std::uint32_t>{0});

  const Answer package = runJob("runStitchJob", {{"kind", "ith-package"}, {"snap", Json::object()},
                                                 {"project", projectOf({ithObject("i", path)})}});
  ASSERT_FALSE(package.value.isError()) << package.value.error().message;
  // One in-the-hoop object in the project, so one frame, whose plan is packed like that of a
  // compile.
  ASSERT_EQ(package.value.value()["frames"].size(), 1u);
  EXPECT_TRUE(package.value.value()["frames"][0]["plan"].contains("xy"));
}

// Covers both kinds of the redwork worker. The preview is checked on a path whose route can be
// worked out by hand, the bake against a direct compile of the same line.
TEST(RedworkJobs, PreviewAndBake) {
  // The first two strokes cross at (5, 0) and form one component. The third starts 20 mm away, far
  // beyond the gap of 0.5, and is a second one.
  const Json cross = {{"subpaths", Json::array({plan::testing::polylineSubpath({{0, 0}, {10, 0}}),
                                                plan::testing::polylineSubpath({{5, -5}, {5, 5}}),
                                                plan::testing::polylineSubpath({{30, 0}, {40, 0}})})}};
  const Answer preview = runJob("runRedworkJob", {{"kind", "preview"}, {"paths", Json::array({cross})}, {"gapMm", 0.5}});
  ASSERT_FALSE(preview.value.isError()) << preview.value.error().message;
  const Json& route = preview.value.value()[0];
  EXPECT_EQ(route["componentCount"], 2);
  // Two components need one jump between them, and each has its own start.
  EXPECT_EQ(route["jumpCount"], 1);
  // Three strokes of 10 mm each.
  EXPECT_DOUBLE_EQ(route["sourceLengthMm"].get<double>(), 30);
  EXPECT_EQ(route["starts"].size(), 2u);

  const Json line = runningLine("a", "red", {{0, 0}, {10, 0}});
  const Answer bake = runJob("runRedworkJob", {{"kind", "bake"}, {"objects", Json::array({line})}, {"snap", Json::object()}});
  ASSERT_FALSE(bake.value.isError());
  const auto stitches = plan::compileObjectStitches(line, {}).value();
  // One byte for each stitch command, so the packed length must equal the number of compiled
  // commands.
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bake.buffers[1]).size(), stitches.size());
  // The bake fills in nothing but the stitches, so the rest of the plan has to read like an empty
  // one.
  EXPECT_EQ(bake.value.value()[0]["meta"], plan::planMetaToJson(plan::StitchPlan{}));
}

}  // namespace
}  // namespace tsr::wasm
