// Appliqué steps: the placement line that shows where the fabric goes, the
// tack line that holds the laid fabric 0.5 mm inside its edge, and the cover
// (satin or running) over the trimmed edge, with the machine stops between
// them as message keys.
//
//   AppliqueSteps steps = TSR_TRY(appliqueSteps(path, params, maxSatinStitchMm, strength));
//   for (const AppliqueStep& step : steps.steps) { ... step.hintKey, step.runs ... }
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "model/project_view.h"
#include "model/stitch_modes.h"

namespace tsr::applique {

using model::AppliqueParams;

inline constexpr double kTackInsetMm = 0.5;
// Past this many estimated needle points an appliqué fails with a bound
// message instead of building them.
inline constexpr double kMaxAppliquePoints = 5'000'000;

enum class AppliquePhase {
  kPlacement,  // the line that shows where the fabric goes
  kTack,       // the line that holds the laid fabric
  kCover,      // the satin or running stitches over the trimmed edge
};

// "placement", "tack" or "cover".
const char* appliquePhaseName(AppliquePhase phase);

struct AppliqueStep {
  AppliquePhase kind = AppliquePhase::kPlacement;
  std::string hintKey;                      // the stop before the step; empty for none
  std::optional<std::string> stopAfterKey;  // the stop after the step
  std::vector<geometry::Polyline> runs;
};

struct AppliqueSteps {
  std::array<AppliqueStep, 3> steps;
};

// The three steps of an appliqué over the outlines of the path (its
// subpaths of 3 or more anchors, each read as closed).
Result<AppliqueSteps> appliqueSteps(const geometry::Path& path, const AppliqueParams& params,
                                    double maxSatinStitchMm = 8, double dynamicStrength = 0);

// A visible appliqué, not a registration mark, marked as the base fabric of
// a patch.
bool isPatchObject(const model::ObjectView& object);
// The project batches its patches (bundlePatches) and holds two or more, so
// the colour grouping sews them phase by phase.
bool patchesBundled(const model::ProjectView& project);

}  // namespace tsr::applique
