// The stitch worker's in-the-hoop jobs: the seam, cutting and fixing
// outlines and envelope folds the canvas draws, and the package of frames
// the in-the-hoop export writes.
//
//   out = TSR_TRY(ithSeamJob(payload, buffers));  // PackedRuns
#pragma once

#include "common/js_json.h"
#include "common/result.h"
#include "plan/stitch_plan.h"
#include "wasm/buffers.h"

namespace tsr::wasm::internal {

// {path, params, sourceKey?} → the runs of every seam step, packed.
Result<Json> ithSeamJob(const Json& payload, CallBuffers& buffers);
// {path, params {allowanceMm}, sourceKey?} → {error, rings} of the outline
// grown by allowanceMm; error is "invalid", "limit" or null.
Result<Json> ithOutlineJob(const Json& payload, CallBuffers& buffers);
// {path, params {envelope, allowanceMm}} → the two fold lines, packed;
// nothing (never a failure) when the envelope does not fit.
Result<Json> ithEnvelopeJob(const Json& payload, CallBuffers& buffers);
// {project} → {frames}, each frame's plan packed.
Result<Json> ithPackageJob(const Json& payload, const plan::SettingsSnapshot& settings, CallBuffers& buffers);

}  // namespace tsr::wasm::internal
