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
#include "model/object_view.h"

namespace tsr::plan {

// Whether the workflow checks also build the geometry the steps sew.
enum class IthGeometry {
  kChecked,  // placement and fixing lines, envelope, seam and attachment points
  kSkipped,  // the rules of the records alone
};

// The ids of the objects assigned to motif steps, after checking every
// in-the-hoop object against the workflow rules (parameters, references,
// openings, the order of layers and steps, prepared parts). Fails on the
// first object that breaks a rule. With the geometry checked, a line, seam,
// envelope or attachment that cannot be built fails here too, with the
// stage of its step. `views` are the expanded project's objects when the
// caller holds them (their parsed paths are reused), else empty.
Result<std::set<std::string>> ithMotifObjectIds(const Json& project, IthGeometry geometry = IthGeometry::kChecked,
                                                model::ObjectViews views = {});

}  // namespace tsr::plan
