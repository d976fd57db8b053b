// Plan items of in-the-hoop steps: an action step is an operator stop whose
// message names the object's measures; a placement, fixing or seam step is
// its runs, each cut off with a trim so the operator can lay or trim fabric
// between them, seams tied whatever the design's tie setting.
//
//   std::vector<PlanItem> items = TSR_TRY(ithStepItems(object, step));
#pragma once

#include <vector>

#include "common/result.h"
#include "model/object_view.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

inline constexpr const char* kIthCustomAction = "ith.action.custom";
inline constexpr const char* kIthTrimFront = "ith.action.trimFront";

// The stop of an action step, or the runs of a sewn step; nothing for motif
// and finish steps, whose objects the colour grouping places.
Result<std::vector<PlanItem>> ithStepItems(const model::ObjectView& object, const model::IthStep& step);

// The stop {messageKey, params: the action values with extra members}.
PlanItem ithStopItem(const model::ObjectView& object, const std::string& messageKey, Json params);

// Every step of the object in order, as one object compiled on its own.
Result<std::vector<PlanItem>> ithObjectItems(const model::ObjectView& object);

}  // namespace tsr::plan
