// The envelope kind: an in-the-hoop item whose back is two hemmed panels
// that overlap across a split line, so it turns through the overlap and
// needs no opening in its seam.
//
// The front is the cutting outline. Each back panel reaches past the split
// line by half the overlap plus its hem; the fold lines are where the
// hemmed edges lie, half the overlap to either side of the split line.
//
//   EnvelopeGeometry envelope = TSR_TRY(envelopeGeometry(path, params));
#pragma once

#include <array>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "model/ith_params.h"

namespace tsr::ith {

struct EnvelopeGeometry {
  geometry::PathRef front;                         // the cutting outline
  std::array<geometry::PathRef, 2> backs;          // the back panels
  std::array<geometry::Polyline, 2> folds;         // two points each
};

// Fails with "ith.error.envelope" when the record is missing or out of
// range, the outline is not one closed ring, it does not reach far enough
// beyond the overlap on either side, or a cut does not give one piece.
// Kept per path for the last 8 envelope records.
Result<EnvelopeGeometry> envelopeGeometry(const geometry::PathRef& path, const model::IthParams& params);

}  // namespace tsr::ith
