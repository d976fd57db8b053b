// The stitch order of the object list: sorting by colour, and the route
// optimiser that repairs the layering (appliqué bases first, basting frames
// first) and then reorders each colour's objects for fewer trims and less
// travel. Neither moves an object past one whose stitches it overlaps, past
// a machine stop, or out of its colour and in-the-hoop segment.
//
//   OrderOptimization best = TSR_TRY(optimizeObjectOrder(project, settings));
//   if (best.changed) applyOrder(best.order);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "model/object_view.h"
#include "model/project_view.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

struct TravelFigures {
  double travelMm = 0;  // the length of every jump
  int trims = 0;
  friend bool operator==(const TravelFigures&, const TravelFigures&) = default;
};

struct OrderOptimization {
  std::vector<std::string> order;  // object ids
  bool changed = false;
  bool repaired = false;  // the layering repair alone changed the order
  TravelFigures before{};
  TravelFigures after{};
};

struct ColorSort {
  std::vector<std::string> order;
  bool changed = false;
};

TravelFigures planTravel(const StitchPlan& plan);

// Appliqué bases move in front of the earliest earlier object lying on them.
std::vector<model::ObjectViewRef> repairAppliqueOrder(std::vector<model::ObjectViewRef> objects);
// Basting frames lead, in their order, when one does not already.
std::vector<model::ObjectViewRef> bastingFramesFirst(std::vector<model::ObjectViewRef> objects);

ColorSort sortObjectsByColor(const model::ProjectView& project);
ColorSort sortObjectsByColor(const Json& project);
// Compile failures of any candidate fail the optimisation.
Result<OrderOptimization> optimizeObjectOrder(const Json& project, const SettingsSnapshot& settings);

Json travelFiguresToJson(const TravelFigures& figures);
Json orderOptimizationToJson(const OrderOptimization& result);

}  // namespace tsr::plan
