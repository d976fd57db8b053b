// The joining seam of an in-the-hoop item: every ring of its outline sewn
// in evenly spaced stitches, except where a turning or filling opening is
// left unsewn.
//
// An opening is centred at its position along its ring; what is left of the
// ring between the openings is sewn as one run per stretch. With two passes
// every run goes out and back to its start, so the seam is sewn twice
// without a trim.
//
//   std::vector<Polyline> runs = TSR_TRY(ithSeam(path, params, OpeningUse::kUse));
#pragma once

#include <span>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "model/ith_params.h"

namespace tsr::ith {

using geometry::Polyline;

inline constexpr double kSeamFlattenMm = 0.025;
inline constexpr double kMinSeamStitchMm = 0.1;
inline constexpr double kMaxSeamStitchMm = 12;
// Vertices turning this much or more keep a needle point of their own.
inline constexpr double kSeamCornerDeg = 30;

// Whether a seam leaves the object's openings unsewn.
enum class OpeningUse {
  kUse,     // the openings stay open
  kIgnore,  // the ring is sewn all round
};

// A stretch of a ring from `from` to `to` in millimetres along it; `to` may
// pass the ring's length when the stretch runs across the ring's start.
struct StitchedArc {
  double from = 0;
  double to = 0;
};

// What is left of a ring of the given length once the openings are taken
// out. Fails with "ith.error.opening" for an opening outside the ring or
// when nothing is left to sew.
Result<std::vector<StitchedArc>> stitchedArcs(double ringLength, std::span<const model::IthOpening> openings);

// One run per stitched arc of every ring. Fails with "ith.error.workflow"
// (passes, stitch length), "ith.error.closed" (an open or degenerate ring)
// or "ith.error.opening". Kept per path for the last 8 settings.
Result<std::vector<Polyline>> ithSeamRuns(const geometry::PathRef& path, std::span<const model::IthOpening> openings,
                                          double stitchLenMm, int passes);

// The object's seam with its own openings, stitch length and passes.
Result<std::vector<Polyline>> ithSeam(const geometry::PathRef& path, const model::IthParams& params,
                                      OpeningUse use = OpeningUse::kUse);

}  // namespace tsr::ith
