// The sewn steps of an in-the-hoop object and the texts of its operator
// stops.
//
// Placement sews the cutting outline once, fixing sews the front line once,
// and the seam sews the outline with its openings left open (the envelope
// kind closes its seam all round, its back overlaps instead). The stop of an
// action step fills its message with the object's measures.
//
//   std::vector<Polyline> runs = TSR_TRY(ithStepRuns(object, model::IthStepKind::kSeam, OpeningUse::kUse));
//   Json params = ithActionParams(ith, step.note.value_or(""));
#pragma once

#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "ith/ith_seam.h"
#include "model/object_view.h"

namespace tsr::ith {

// The values the action texts name: {text, parts, zipFold, offset, hemFold,
// overlap}.
Json ithActionParams(const model::IthParams& params, const std::string& note = "");

// The stage a failure of the step is reported under: "ith-placement",
// "ith-front" (fixing) or "ith-seam".
const char* ithStepStage(model::IthStepKind kind);

// The runs of a placement, fix or seam step of an in-the-hoop object (none
// for other kinds). Fails with "ith.error.unavailable" for a kind the
// engine refuses, with the envelope's failure for an envelope whose panels
// do not fit, and with the line's or seam's own failure.
Result<std::vector<Polyline>> ithStepRuns(const model::ObjectView& object, model::IthStepKind kind,
                                          OpeningUse use = OpeningUse::kUse);
// The same over a path and parameters of the object's.
Result<std::vector<Polyline>> ithStepRuns(const geometry::PathRef& path, const model::IthParams& params,
                                          model::IthStepKind kind, OpeningUse use = OpeningUse::kUse);

}  // namespace tsr::ith
