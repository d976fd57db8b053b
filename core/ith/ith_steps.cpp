/*
 * Turns a step of an in-the-hoop object into the lines to sew. The overload on an object fetches
 * its parameters, checks its availability and hands path and parameters to the other overload,
 * which picks the line for the step; a failure there comes back tagged with the object and a
 * stage. The measures for the operator texts are read from the same parameters.
 */
#include "ith/ith_steps.h"

#include "common/calculation_error.h"
#include "ith/ith_envelope.h"
#include "ith/ith_lines.h"
#include "model/ith_expansion.h"

namespace tsr::ith {

using model::IthKind;
using model::IthStepKind;

namespace {

// These stand in when the object has no zip or envelope record, so the texts still get a number.
constexpr double kDefaultZipFoldMm = 6;
constexpr double kDefaultZipOffsetMm = 5;
constexpr double kDefaultHemMm = 10;
constexpr double kDefaultOverlapMm = 20;

// The line sewn once along, without openings.
Result<std::vector<Polyline>> singleLine(const geometry::PathRef& line, const model::IthParams& params) {
  // A fixed single pass; the object's own pass count applies to the seam.
  return ithSeamRuns(line, {}, params.stitchLenMm, 1);
}

}  // namespace

Json ithActionParams(const model::IthParams& params, const std::string& note) {
  Json out = jsonRecord(6);
  out["text"] = note;
  out["parts"] = note;
  out["zipFold"] = params.zip ? params.zip->foldMm : kDefaultZipFoldMm;
  out["offset"] = params.zip ? params.zip->stitchOffsetMm : kDefaultZipOffsetMm;
  // The fold is half the hem, so the default of 10 mm gives 5.
  out["hemFold"] = (params.envelope ? params.envelope->hemMm : kDefaultHemMm) / 2;
  out["overlap"] = params.envelope ? params.envelope->overlapMm : kDefaultOverlapMm;
  return out;
}

const char* ithStepStage(IthStepKind kind) {
  switch (kind) {
    case IthStepKind::kPlacement: return "ith-placement";
    case IthStepKind::kFix: return "ith-front";
    default: return "ith-seam";
  }
}

Result<std::vector<Polyline>> ithStepRuns(const geometry::PathRef& path, const model::IthParams& params,
                                          IthStepKind kind, OpeningUse use) {
  if (params.kind == IthKind::kZipPouch) return ithError("unavailable");
  // Run only for its failure, the geometry is dropped. It stands before the switch, so an envelope
  // that does not fit fails at its placement step too.
  if (params.kind == IthKind::kEnvelope) TSR_TRY(envelopeGeometry(path, params));
  switch (kind) {
    case IthStepKind::kSeam:
      // Only a raw-edge object may come without openings here; kIgnore skips the check because the
      // ring is then sewn all round.
      if (use == OpeningUse::kUse && params.kind != IthKind::kRawEdge && params.openings.empty()) {
        return ithError("opening");
      }
      return ithSeam(path, params, use);
    case IthStepKind::kPlacement:
      return singleLine(TSR_TRY(ithAllowanceLine(path, params)), params);
    case IthStepKind::kFix:
      return singleLine(TSR_TRY(ithFrontLine(path, params)), params);
    default:
      return std::vector<Polyline>{};
  }
}

Result<std::vector<Polyline>> ithStepRuns(const model::ObjectView& object, IthStepKind kind, OpeningUse use) {
  const model::IthParams* params = object.params().as<model::IthParams>();
  if (!params) return std::vector<Polyline>{};
  // This failure is returned without the stage that is added below.
  TSR_TRY(model::ithAvailability(object.raw()));
  Result<std::vector<Polyline>> runs = ithStepRuns(object.path(), *params, kind, use);
  if (runs.isError()) {
    Error error = runs.releaseError();
    // An id already set closer to the cause is kept.
    if (error.objectId.empty()) error.objectId = object.id();
    return wrapCalculationError(error, ithStepStage(kind), ObjectRef{object.id(), object.name()});
  }
  return runs;
}

}  // namespace tsr::ith
