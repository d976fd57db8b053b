// Compiling a design into its stitch plan: the objects become plan items,
// the items colour groups, and the emission writes the machine commands
// (colour changes, trims where the gap is long or a run asks for one, jumps
// to every run start, tie-ins and tie-offs, the operator stops, the final
// "end") with the statistics and the owner ranges.
//
//   SettingsSnapshot settings = settingsSnapshotFromJson(snap);
//   std::shared_ptr<const StitchPlan> plan = TSR_TRY(compileProjectPlan(project, {}, settings));
//
// The planner reads the project through its typed view (model/project_view.h);
// the JSON forms below make that view once and compile it.
//   for (const OwnerRange& range : ownerRanges(plan)) ...
#pragma once

#include <memory>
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

// The plan of a project; any failure is a calculation error of stage
// "stitch-plan" (or the inner stage) naming the failing object.
Result<std::shared_ptr<const StitchPlan>> compileProjectPlan(const model::ProjectView& project,
                                                             const CompileOptions& options,
                                                             const SettingsSnapshot& settings);
Result<std::shared_ptr<const StitchPlan>> compileProjectPlan(const Json& project, const CompileOptions& options,
                                                             const SettingsSnapshot& settings);

// The plan of a project whose in-the-hoop objects are already expanded.
Result<std::shared_ptr<const StitchPlan>> compileStitchPlan(const model::ProjectView& project,
                                                            const CompileOptions& options,
                                                            const SettingsSnapshot& settings);
Result<std::shared_ptr<const StitchPlan>> compileStitchPlan(const Json& project, const CompileOptions& options,
                                                            const SettingsSnapshot& settings);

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

// The plan of one object alone: a design with an empty name, that object,
// a palette of its colour as black and the first built-in hoop.
Result<std::shared_ptr<const StitchPlan>> compileObjectPlan(const Json& object, const SettingsSnapshot& settings);
// Its commands without "end" and "colorChange".
Result<std::vector<StitchCommand>> compileObjectStitches(const Json& object, const SettingsSnapshot& settings);

// The stitched runs of one object alone, compiled as visible in a hoop too
// large to matter; the commands are cut into runs at every command that is
// not a stitch.
Result<std::vector<geometry::Polyline>> objectStitchRuns(const Json& object, const SettingsSnapshot& settings);
// All points of objectStitchRuns in one list.
Result<geometry::Polyline> objectStitchPoints(const Json& object, const SettingsSnapshot& settings);

// Compile options as the interface sends them: {tieStitches, multiHoop,
// stopAfterRegistration, ithFrameRootId}, each optional.
CompileOptions compileOptionsFromJson(const Json& raw);

}  // namespace tsr::plan
