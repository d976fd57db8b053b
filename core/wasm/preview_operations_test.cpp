// The preview operations' shared case table (tests/data/preview_cases.json),
// which the interface's tests run through the WebAssembly build too
// (ui/engine/preview-parity.test.ts): the same lines, keys and path texts.
// TSR_UPDATE_PREVIEW_CASES=1 rewrites the expected answers from this build.
#include <gtest/gtest.h>

#include "common/cache_registry.h"
#include "plan/internal/test_designs.h"
#include "tests/case_table.h"

namespace tsr::wasm {
namespace {

TEST(PreviewCases, EveryCaseGivesItsAnswerOrItsFailure) {
  CacheRegistry::current().clearAll();
  testing::checkOrRewriteCaseTable("preview_cases.json", "TSR_UPDATE_PREVIEW_CASES");
}

// Faults of the crossing, which the interface raises as its own errors.
TEST(PreviewCases, MalformedArgumentsFailAtTheFacade) {
  const Json running = plan::testing::runningLine("a", "red", {{0, 0}, {10, 0}});
  const Json design = plan::testing::project(Json::array({running}));
  struct Case {
    const char* fn;
    Json args;
    const char* message;
  };
  const Case cases[] = {
      {"previewRuns", Json::array({design, 1, Json::object()}), "the object index must name an object of the design"},
      {"previewRuns", Json::array({design, -1, Json::object()}), "the object index must name an object of the design"},
      {"previewRunsPathData", Json::array({design, 0, {{"form", "dots"}}, Json::object()}),
       "the form is \"segments\" or \"polyline\""},
      {"previewRunsPathData", Json::array({design, 0, {{"form", 3}}, Json::object()}),
       "the form is \"segments\" or \"polyline\""},
      {"previewRunsPathData", Json::array({design, 0, {{"variant", "under"}}, Json::object()}),
       "the variant is \"all\" or \"cover\""},
      {"storePreviewRuns", Json::array({"k", Json::array({Json::array({1, 2, 3})})}), "runs are a list of flat x, y lists"},
      {"storePreviewRuns", Json::array({7, Json::array()}), "preview runs are stored under their key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const Result<Json> answer = testing::runOperation(c.fn, c.args);
    ASSERT_TRUE(answer.isError());
    EXPECT_EQ(answer.error().message, c.message);
    EXPECT_EQ(answer.error().stage, "facade");
  }
}

}  // namespace
}  // namespace tsr::wasm
