// The shared case table of the in-the-hoop operations: seams, lines,
// envelopes, fabric pieces and whole designs with in-the-hoop objects. The
// same file runs through the WebAssembly facade in the interface's tests
// (ui/engine/ith-parity.test.ts); answers compare as JSON text, so every
// needle point must agree to the last digit.
//
// TSR_UPDATE_ITH_CASES=1 rewrites the expected answers from this build.
#include "tests/case_table.h"

namespace tsr::ith {
namespace {

TEST(IthCases, EveryCaseGivesItsAnswer) { testing::checkOrRewriteCaseTable("ith_cases.json", "TSR_UPDATE_ITH_CASES"); }

}  // namespace
}  // namespace tsr::ith
