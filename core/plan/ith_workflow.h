// The workflow rules every in-the-hoop object must keep before a compile:
// its references, openings, layers and the order of its steps. The compile
// runs them on the expanded project and stops at the first object that
// breaks one, before any stitch.
//
//   std::set<std::string> motifs = TSR_TRY(ithMotifObjectIds(model::expandIthProject(project).project));
#pragma once

#include <set>
#include <string>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::plan {

// The ids of the objects assigned to motif steps, after checking every
// in-the-hoop object against the workflow rules (parameters, references,
// openings, the order of layers and steps, prepared parts). Fails on the
// first object that breaks a rule. The geometric checks that need the step
// runs (placement and fixing lines, seams, envelope, attachment points)
// are not made here.
Result<std::set<std::string>> ithMotifObjectIds(const Json& project);

}  // namespace tsr::plan
