// The fill patterns as the facade lists them: the interface builds its
// pattern list and its gradient rule from this answer alone.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/case_table.h"

namespace tsr::wasm {
namespace {

using tsr::testing::runOperation;

constexpr char kListedPatterns[] =
    R"([{"name":"standard","takesGradient":true},{"name":"brick","takesGradient":true},)"
    R"({"name":"diagonal","takesGradient":true},{"name":"random","takesGradient":true},)"
    R"({"name":"lanes","takesGradient":true},{"name":"wave","takesGradient":true},)"
    R"({"name":"tile","takesGradient":true},{"name":"crosshatch","takesGradient":false},)"
    R"({"name":"contour","takesGradient":false},{"name":"satin","takesGradient":false},)"
    R"({"name":"meander","takesGradient":true},{"name":"chevron","takesGradient":false}])";

TEST(FillOperations, PatternsComeInTheirListedOrderWithTheGradientRule) {
  const Result<Json> patterns = runOperation("fillPatterns", Json::array());
  ASSERT_FALSE(patterns.isError()) << patterns.error().message;
  EXPECT_EQ(toJsonText(patterns.value()), kListedPatterns);
}

// A name the record reader would drop could be offered but never kept.
TEST(FillOperations, EveryListedPatternIsOneTheReaderKeeps) {
  const Result<Json> patterns = runOperation("fillPatterns", Json::array());
  ASSERT_FALSE(patterns.isError());
  std::set<std::string> seen;
  for (const Json& entry : patterns.value()) {
    const std::string name = entry["name"].get<std::string>();
    EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
    const Json params = {{"mode", "fill"}, {"angleDeg", 45}, {"spacingMm", 0.4}, {"maxStitchLenMm", 4}, {"pullCompMm", 0},
                         {"underlay", "none"}, {"pattern", name}};
    const Result<Json> kept = runOperation("validateStitchParams", Json::array({params, "object 1"}));
    ASSERT_FALSE(kept.isError()) << kept.error().message;
    EXPECT_EQ(kept.value().value("pattern", ""), name);
  }
}

}  // namespace
}  // namespace tsr::wasm
