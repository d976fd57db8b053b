// Colour groups: the stitching sequence of a whole design. Basting frames
// come first, then the objects in project order, each planned so that it
// starts near where the previous one of its colour ended and ends near where
// the next one will begin; stitch-font letters of one colour-order group may
// be stitched colour part by colour part; registration marks go to the head
// of the first group. Runs are collected into groups of one thread each.
//
//   std::vector<PlanNotice> notices;
//   std::vector<ColorGroup> groups = TSR_TRY(buildColorGroups(project, options, notices));  // a ProjectView
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/path.h"
#include "model/project_view.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

struct ColorGroupOptions {
  SettingsSnapshot settings{};
  bool stopAfterRegistration = false;
  std::optional<std::string> ithFrameRootId{};
  // Called with each planned object and the point lists it contributed.
  std::function<void(const model::ObjectView& object, const std::vector<geometry::Polyline>& runs)> onObjectRuns{};
};

// Groups in stitching order, only those holding at least one run. Every
// item carries its owner's id.
Result<std::vector<ColorGroup>> buildColorGroups(const model::ProjectView& project, const ColorGroupOptions& options,
                                                 std::vector<PlanNotice>& notices);
Result<std::vector<ColorGroup>> buildColorGroups(const Json& project, const ColorGroupOptions& options,
                                                 std::vector<PlanNotice>& notices);

// The cost pair [trims, travel] of stitching the items from the pen, with
// the previous run's trimAfter, towards endNear.
struct PlanCost {
  int trims = 0;
  double travel = 0;
};
PlanCost planCost(const std::vector<PlanItem>& items, std::optional<geometry::Point> pen,
                  std::optional<TrimAfter> previousTrimAfter, std::optional<geometry::Point> endNear, double trimMm);
bool planCostLess(const PlanCost& a, const PlanCost& b);

}  // namespace tsr::plan
