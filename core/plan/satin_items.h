// The plan items of one satin object: what the compile road asks of a
// design object in mode "satin". The runs come from the satin driver with
// the object's longest stitch (its own, else the setting's) and the
// design's free-end test; against the pen a contour satin may start
// elsewhere on its path or run backwards, and a satin without underlay may
// lead in from the outline point nearest the pen. A foam satin is its
// outline in running stitches, an operator stop for the foam, then the
// satin without underlay.
//
//   SatinItemContext context{.settings = settings, .freeEnds = &freeEnds, .hints = hints};
//   std::vector<PlanItem> items = TSR_TRY(satinObjectItems(*object, context));
#pragma once

#include <optional>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "model/object_view.h"
#include "model/satin_params.h"
#include "plan/stitch_plan.h"
#include "satin/satin_driver.h"

namespace tsr::plan {

inline constexpr char kFoamStopKey[] = "satin.foamStop";
inline constexpr double kFoamOutlineStitchMm = 2.5;
// The longest lead-in a satin takes from the outline to its first stitch,
// and the stitches it is walked in.
inline constexpr double kLeadInMaxMm = 60;
inline constexpr double kLeadInStepMm = 2.5;
inline constexpr double kLeadInFlattenMm = 0.1;

struct SatinItemContext {
  SettingsSnapshot settings{};
  // The design's free-end index; none answers every end free.
  const FreeEndIndex* freeEnds = nullptr;
  std::optional<PlanningHints> hints{};
};

// The satin object's items. Failures name the object with the stage "satin".
Result<std::vector<PlanItem>> satinObjectItems(const model::ObjectView& object, const SatinItemContext& context);

// Whether the satin's items depend on the planning hints: not for foam
// and not for a locked start, whose satin starts where its path does.
bool satinItemsReadHints(const model::ObjectView& object);

// The runs of the satin planned against the hints: the path as drawn, then,
// for a contour satin of one subpath whose start is no sharp inner corner,
// the path started at other anchors, split where the pen stands, or
// reversed, keeping the first variant that misses fewer hints.
Result<satin::Runs> satinStartVariants(const geometry::PathRef& path, const model::SatinParams& params,
                                       const satin::SatinPathOptions& options);

// Travel inside the shape from the outline point nearest startNear to the
// first stitch, in stitches of at most 2.5 mm; none when the first stitch
// lies within the trim distance of startNear already, the outline is
// farther than that, or no inside path of at most 60 mm exists. Its last
// point is the first stitch.
std::optional<geometry::Polyline> satinLeadIn(const geometry::PathRef& path, geometry::Point startNear,
                                              geometry::Point firstStitch, double trimMm);

// Whether the first subpath is closed and starts on a corner that turns
// by more than 30 degrees against the ring (an inner corner), measured
// between the points 1 mm before and after its start.
bool sharpStartCorner(const geometry::Path& path);

// The path with its first subpath started at another point: restarted at
// anchor k of a closed subpath, or reversed when it is open.
geometry::Path restartedAt(const geometry::Path& path, std::size_t anchor);
geometry::Path reversedFirstSubpath(const geometry::Path& path);
// The closed first subpath started at its point nearest p: at an anchor
// when p is nearest within 2 % of a segment's end, else at a new anchor
// split into the segment there.
geometry::Path splitNearest(const geometry::Path& path, geometry::Point p);

}  // namespace tsr::plan
