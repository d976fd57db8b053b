// The appliqué operations the interface calls by name.
//
//   appliqueSteps(path, params, maxSatinStitchMm?, dynamicStrength?)
//     → {steps: [{kind, hintKey, stopAfterKey?, runs}]}: placement, tack and
//       cover in that order, each run a flat list x0, y0, x1, y1, … in mm
//
// params is a stored appliqué record; the longest satin stitch defaults to
// 8 mm and the dynamic strength to 0.
#include <cmath>

#include "applique/applique_steps.h"
#include "model/stitch_params.h"
#include "wasm/internal/arguments.h"
#include "wasm/internal/stitch_options.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using geometry::Point;
using geometry::Polyline;

namespace {

using internal::requestFault;

Result<model::AppliqueParams> appliqueParamsArg(const Json& raw) {
  const Json params = TSR_TRY(model::validateStitchParams(raw, "appliqué request"));
  const model::StitchParams typed = model::stitchParamsFrom(params);
  const model::AppliqueParams* applique = typed.as<model::AppliqueParams>();
  if (!applique) return requestFault("appliqué params must have the mode applique");
  return *applique;
}

Result<double> optionalNumber(const Json& raw, double fallback, const char* what) {
  if (raw.is_null()) return fallback;
  if (!raw.is_number() || !std::isfinite(raw.get<double>())) {
    return requestFault(std::string("the ") + what + " must be a finite number");
  }
  return raw.get<double>();
}

Result<Json> runAppliqueSteps(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const model::AppliqueParams params = TSR_TRY(appliqueParamsArg(arg(a, 1)));
  const double maxSatin = TSR_TRY(optionalNumber(arg(a, 2), 8, "longest satin stitch"));
  const double strength = TSR_TRY(optionalNumber(arg(a, 3), 0, "dynamic strength"));
  const applique::AppliqueSteps steps =
      TSR_TRY(applique::appliqueSteps(path ? *path : geometry::Path{}, params, maxSatin, strength));
  Json out = jsonRecord(1);
  out["steps"] = Json::array();
  for (const applique::AppliqueStep& step : steps.steps) {
    Json entry = jsonRecord(4);
    entry["kind"] = applique::appliquePhaseName(step.kind);
    entry["hintKey"] = step.hintKey;
    if (step.stopAfterKey) entry["stopAfterKey"] = *step.stopAfterKey;
    entry["runs"] = Json::array();
    for (const Polyline& run : step.runs) entry["runs"].push_back(internal::flatRunJson(run));
    out["steps"].push_back(std::move(entry));
  }
  return out;
}

constexpr Operation kAppliqueOperations[] = {
    Operation{"appliqueSteps", runAppliqueSteps},
};

}  // namespace

std::span<const Operation> appliqueOperations() { return kAppliqueOperations; }

}  // namespace tsr::wasm
