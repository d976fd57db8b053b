// The shared case table of the quilt and contour operations. The same file
// runs through the WebAssembly facade in the interface's tests
// (ui/engine/quilt-parity.test.ts); answers compare as JSON text, so every
// needle point must agree to the last digit.
//
// TSR_UPDATE_QUILT_CASES=1 rewrites the expected answers from this build.
#include "tests/case_table.h"

namespace tsr::quilt {
namespace {

TEST(QuiltCases, EveryCaseGivesItsAnswer) {
  testing::checkOrRewriteCaseTable("quilt_cases.json", "TSR_UPDATE_QUILT_CASES");
}

}  // namespace
}  // namespace tsr::quilt
