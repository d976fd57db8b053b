// The shared case table of the appliqué operations. The same file runs
// through the WebAssembly facade in the interface's tests
// (ui/engine/applique-parity.test.ts); answers compare as JSON text, so
// every needle point must agree to the last digit.
//
// TSR_UPDATE_APPLIQUE_CASES=1 rewrites the expected answers from this build.
#include "tests/case_table.h"

namespace tsr::applique {
namespace {

TEST(AppliqueCases, EveryCaseGivesItsAnswer) {
  testing::checkOrRewriteCaseTable("applique_cases.json", "TSR_UPDATE_APPLIQUE_CASES");
}

}  // namespace
}  // namespace tsr::applique
