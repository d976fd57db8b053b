// What the design checks share: every object's stitches as the checks see
// them, and the texts their messages carry.
#pragma once

#include <string>
#include <vector>

#include "geometry/point.h"
#include "model/project_view.h"
#include "plan/design_checks.h"
#include "plan/stitch_plan.h"

namespace tsr::plan::internal {

struct CheckedObject {
  const model::ObjectView* view = nullptr;
  std::vector<geometry::Polyline> runs{};  // compiled alone (bad angle, long manual)
  geometry::Polyline stitches{};           // what the hoop, overlap and location checks read
};

// Number.prototype.toFixed: the decimal nearest the value's exact binary
// expansion, halves away from zero; "-0" stays "0".
std::string toFixedText(double value, int decimals);

// The visible object with a stitch nearest to the point, the later one on
// ties; -1 when no visible object has stitches.
int nearestVisibleObject(const std::vector<CheckedObject>& objects, geometry::Point point);

// The commands' owners as object indices, -1 where the owner is not a
// visible object of the design.
std::vector<int> visibleOwnerPerCommand(const StitchPlan& plan, const std::vector<OwnerRange>& ranges,
                                        const std::vector<CheckedObject>& objects);

void appendThreadPileChecks(const StitchPlan& plan, const std::vector<int>& owners,
                            const std::vector<CheckedObject>& objects, std::vector<CheckMessage>& out);
void appendMicroSeriesChecks(const StitchPlan& plan, const std::vector<CheckedObject>& objects,
                             std::vector<CheckMessage>& out);
void appendSymmetryOverlapChecks(const std::vector<CheckedObject>& objects, std::vector<CheckMessage>& out);

}  // namespace tsr::plan::internal
