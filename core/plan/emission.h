// Emission: the colour groups of a design written as machine commands
// (colour changes, trims where the gap is long or a run asks for one, jumps
// to every run start, tie-ins and tie-offs, the operator stops, the final
// "end") with the statistics and the owner ranges. Both the plain compile
// and the position-compensated one end here, so neither calls the other.
//
//   const std::vector<ColorGroup> groups = TSR_TRY(buildColorGroups(project, grouping, notices));
//   return emitStitchPlan(groups, project, options, settings, std::move(notices));
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/path.h"
#include "model/project_view.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

// Tie stitches are at least this long, whatever the setting says.
inline constexpr double kMinTieMm = 0.2;
// Thread estimate: the sewn length plus what the bobbin and the tension take.
inline constexpr double kThreadFactor = 1.25 * 1.15;

// Writes the machine commands of the colour groups; the project gives the
// palette and the objects' names.
Result<std::shared_ptr<const StitchPlan>> emitStitchPlan(const std::vector<ColorGroup>& groups,
                                                         const model::ProjectView& project,
                                                         const CompileOptions& options,
                                                         const SettingsSnapshot& settings,
                                                         std::vector<PlanNotice> notices = {});
Result<std::shared_ptr<const StitchPlan>> emitStitchPlan(const std::vector<ColorGroup>& groups, const Json& project,
                                                         const CompileOptions& options,
                                                         const SettingsSnapshot& settings,
                                                         std::vector<PlanNotice> notices = {});

// The run's points turned to start near the pen: an open run may be
// reversed, a ring starts at the vertex nearest the pen.
geometry::Polyline orientRun(const PlanRun& run, const std::optional<geometry::Point>& pen);

// The point `length` along the run from its end (backwards) or its start.
enum class TieDirection {
  kBackFromEnd,       // for the tie-off
  kForwardFromStart,  // for the tie-in
};
geometry::Point tiePoint(const geometry::Polyline& points, double length, TieDirection direction);

}  // namespace tsr::plan
