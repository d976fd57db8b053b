// The run ordering of one line object: each run's direction and, for a
// closed run, the seam at which it is entered, chosen by the cost pair
// [trims, travel] from where the pen comes from to where the next object
// begins. The runs keep their order.
//
// Kept behind this one function so the plan items do not depend on where
// the ordering lives; it moves to the travel router of geometry once that
// offers the same call.
#pragma once

#include <optional>
#include <vector>

#include "geometry/path.h"
#include "plan/stitch_plan.h"

namespace tsr::internal {

struct RunToOrder {
  Polyline points{};
  bool reverse = false;            // an open run may be stitched backwards
  std::vector<int> seams{};        // entry indexes of a closed run
  bool trimBefore = false;
  bool forceTrimBefore = false;
  TrimAfter trimAfter = TrimAfter::kAuto;
};

// The runs' point lists in the given order, each possibly reversed or
// re-entered at a seam; unchanged without startNear and endNear.
std::vector<Polyline> orderRunsAndSeams(const std::vector<RunToOrder>& runs, const PlanningHints& hints);

}  // namespace tsr::internal
