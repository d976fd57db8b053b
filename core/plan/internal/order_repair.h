// What the route optimiser keeps of the layering: how far an object's
// stitches may reach, which fills are too far apart to matter, and the
// repair that undoes every proposed move breaking an order constraint.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/point.h"
#include "model/object_view.h"
#include "plan/stitch_plan.h"

namespace tsr::plan::internal {

geometry::Box stitchExtent(const model::ObjectView& object);

using PairIsolated = std::function<bool(const model::ObjectView& a, const model::ObjectView& b)>;
// Answers false after 4,096 questions: the test is costly and only a hint.
PairIsolated fillPairIsolated(const std::shared_ptr<const StitchPlan>& plan, const std::vector<model::ObjectViewRef>& objects);

// The proposal (ids) with every move undone that breaks a constraint;
// the current order when the proposal is not a permutation of it.
using OrderRepair = std::function<std::vector<std::string>(const std::vector<std::string>& proposal)>;
OrderRepair orderRepairer(const std::vector<model::ObjectViewRef>& objects, const std::vector<bool>& fixed,
                          const std::vector<geometry::Box>& stitchBoxes, const std::vector<std::string>& keys,
                          const PairIsolated& isolated);

}  // namespace tsr::plan::internal
