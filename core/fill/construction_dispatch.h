// One construction request of the fill driver or the underlays answered by
// the construction it names, through the given row core hooks: the request's
// row offset, angle lines and fan density turned into each construction's
// own parameters.
//
//   Result<Runs> runs = constructionRuns(request, rowCoreHooks());
#pragma once

#include "fill/construction_support.h"
#include "fill/constructions.h"

namespace tsr::fill {

// The runs of request.kind; the skeleton zigzag gives no runs where it
// finds nothing, across lines of a straight guide curve likewise.
Result<Runs> constructionRuns(const ConstructionRequest& request, const RowCoreHooks& hooks);

}  // namespace tsr::fill
