// Compiling a design into its stitch plan: the objects become plan items,
// the items colour groups, and the emission (plan/emission.h) writes their
// machine commands.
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
